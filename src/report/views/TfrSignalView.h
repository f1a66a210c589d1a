#pragma once
// An ECG strip on a report page: a few seconds of the chosen channels on
// millimetre paper, their names, clock times, the date, a mark with its RR
// over every usable beat and the strip's mean rate. The view draws only from
// its own copies of samples and marks.
#include "report/views/TfrCustomGraphicView.h"

#include <QString>

#include <vector>

class TBeatClassification;
class TBeatList;
class TSignal;

namespace holter::rpt {

// The date under strips and full-disclosure pages, in the user's short form.
QString reportDateText(double dateTime);
// "hh:mm:ss" of a second of the day (hours taken mod 24).
QString reportClockText(long long second);

class TfrSignalView : public TfrCustomGraphicView {
public:
    struct Mark {
        double time = 0; // s from the recording start
        double rr = 0;   // s
    };
    static constexpr int kNameLength = 31;

    QString className() const override { return QStringLiteral("TfrSignalView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrSignalView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    void setSignalStart(double dateTime) { signalStart_ = dateTime; }
    // Below 0.1 s is ignored.
    void setViewTime(double seconds);
    void setStartTime(double seconds) { startTime_ = seconds; }
    // Every channel of the signal, in order.
    void setSignal(TSignal& signal, TBeatList* beats, TBeatClassification* classification);
    // Copies view time seconds from the start time of the listed channels
    // and one mark per usable beat of the span (none without a beat list).
    // The classification is not consulted.
    void setSignalChannels(TSignal& signal, TBeatList* beats, TBeatClassification* classification, int count,
                           const int* channels);

    int channelCount() const { return int(samples_.size()); }
    int sampleCount() const { return samples_.empty() ? 0 : int(samples_.front().size()); }
    const std::vector<std::vector<std::int16_t>>& samples() const { return samples_; }
    const std::vector<Mark>& marks() const { return marks_; }
    // Beats a minute over the marks' intervals; NaN without one.
    double heartRate() const;
    const std::vector<QString>& names() const { return names_; }
    double viewTime() const { return viewTime_; }
    double startTime() const { return startTime_; }
    double signalStart() const { return signalStart_; }
    int samplingRate() const { return samplingRate_; }
    int resolution() const { return resolution_; }

    // No setters: standard paper.
    double verticalOffset_ = 0;
    double heightUnit_ = 1.0;

private:
    void drawGrid(GdiCanvas& canvas, double box);
    void drawSignal(GdiCanvas& canvas, int unit, int band);
    void drawTimeLabels(GdiCanvas& canvas);
    void drawNameLabels(GdiCanvas& canvas, int unit, int band);
    void drawAnnotation(GdiCanvas& canvas);

    std::vector<std::vector<std::int16_t>> samples_;
    std::vector<Mark> marks_;
    std::vector<QString> names_;
    int samplingRate_ = 0, resolution_ = 0;
    double minimum_ = 0, maximum_ = 0;
    double startTime_ = 0, viewTime_ = 10.0, signalStart_ = 0;
};

} // namespace holter::rpt
