#pragma once
// One page of full disclosure: rows of equal length (40 rows of 30 s by
// default), the chosen channels one under the other in each row, the clock
// time of each row at its left and the date at the top. A page set from a
// signal keeps only its span of that signal and reads the samples when it is
// drawn, so a prepared report of any length holds no samples; the signal must
// outlive the page. A page read from a record holds the record's samples.
#include "report/views/TfrCustomGraphicView.h"

#include <memory>
#include <vector>

struct TSignalGate;

namespace holter::rpt {

// Minimum and maximum of each of `columns` columns over `count` samples:
// nothing when either is 0 or count < columns. A column starts at the last
// sample of the one before, so neighbouring columns share a sample; columns
// of more than 16 samples are sub-sampled with the step ((q - 1) >> 4) + 1.
void fullDisclosureEnvelope(const std::int16_t* samples, int count, int columns, int* minima, int* maxima);

class TfrFullDisclosureView : public TfrCustomGraphicView {
public:
    QString className() const override { return QStringLiteral("TfrFullDisclosureView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrFullDisclosureView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    void setSignalStart(double dateTime) { signalStart_ = dateTime; }
    void setStartTime(double seconds) { startTime_ = seconds; }
    // 0 or less is ignored.
    void setLineCount(int rows);
    // Below 10 s is ignored.
    void setLineLength(double seconds);
    void setHeightFactor(double factor) { heightFactor_ = factor; }
    // The page's span: row count x row length seconds from the start time of
    // the channels whose mask byte is not 0 (mask: one byte per channel), of
    // the signal behind `recording`. Pages are drawn off the thread that
    // shows the study: they read the signal through its gate, like every
    // reader of a signal shared between threads.
    void setSignal(std::shared_ptr<TSignalGate> recording, const std::uint8_t* mask);
    bool refersToSource() const override { return recording_ != nullptr; }

    int channelCount() const { return int(recording_ ? channels_.size() : samples_.size()); }
    int sampleCount() const;
    // The first samples of the page that the recording holds: its end may
    // cut the last page. A record carries it.
    int recordedCount() const;
    // The page's samples, channel after channel, each truncated toward zero.
    std::vector<std::vector<std::int16_t>> samples() const;
    int lineCount() const { return rows_; }
    double lineLength() const { return rowLength_; }
    double heightFactor() const { return heightFactor_; }
    double startTime() const { return startTime_; }
    double signalStart() const { return signalStart_; }
    int samplingRate() const { return samplingRate_; }
    int resolution() const { return resolution_; }
    // Clock time, in whole seconds of the day (not wrapped at midnight), of
    // the first sample of row i: the real start, never a later second.
    long long rowClockSeconds(int row) const;
    // Whether the last drawing drew min-max columns (rows longer than the
    // view is wide).
    bool drewCompressed() const { return compressed_; }

protected:
    void beginBands() override;
    void endBands() noexcept override;

private:
    void drawTimeLabels(GdiCanvas& canvas);
    void drawSignal(GdiCanvas& canvas);
    // `count` samples of the page's channel j from its sample `from`, as
    // samples() gives them.
    void readSamples(int j, int from, int count, std::int16_t* out) const;

    // While a drawing is made in bands: the rows [first, last] each trace
    // (row and channel) reaches, learnt as it is drawn, so a band leaves out
    // the traces it cannot show; and the ends of the min-max columns, so the
    // envelope is computed once.
    struct Bands {
        std::vector<std::pair<int, int>> reach;
        std::vector<int> columns;
    };
    std::shared_ptr<Bands> bands_;

    // Set from a signal: its gate (the signal is not owned), its channels on
    // the page and the page's first sample and sample count.
    std::shared_ptr<TSignalGate> recording_;
    std::vector<int> channels_;
    int firstSample_ = 0, samplesPerChannel_ = 0;
    // Read from a record.
    std::vector<std::vector<std::int16_t>> samples_;
    int recorded_ = 0;
    int samplingRate_ = 0, resolution_ = 0;
    double minimum_ = 0, maximum_ = 0;
    double startTime_ = 0, rowLength_ = 30.0;
    int rows_ = 40;
    double heightFactor_ = 2.5;
    double signalStart_ = 0;
    bool compressed_ = false;
};

} // namespace holter::rpt
