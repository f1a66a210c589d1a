#pragma once
// Counts a series into equal bins over a fixed range and draws the counts
// as shaded bars above a value axis.
#include "controls/chartFrame.h"
#include "platform/draw/axisLabels.h"

#include <QString>

#include <cstdint>
#include <vector>

class THistogramGraphic : public holter::TChartFrame {
    Q_OBJECT
public:
    class IHistogramValues {
    public:
        virtual ~IHistogramValues() = default;
        virtual int count() = 0;
        virtual double value(int i) = 0;
        // Every value in order, for a recount read at once.
        virtual void valuesInto(std::vector<double>& out)
        {
            out.clear();
            for (int i = 0, n = count(); i < n; ++i)
                out.push_back(value(i));
        }
    };

    explicit THistogramGraphic(QWidget* parent = nullptr);

    void setValues(IHistogramValues* values);
    void recalculate();
    void clear();
    void addValue(double v);
    void setMinValue(double min);
    void setMaxValue(double max);
    void setBinSize(double size);
    void setScaleInterval(double interval);
    void setNumberFormat(const QString& format);
    // Values beyond the range counted in the first or last bin, rather than
    // left out.
    void setOutliersAtEdges(bool atEdges);

    const std::vector<int>& bins() const { return bins_; }
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    double binSize() const { return binSize_; }
    // The value labels of the last drawing, left to right.
    const std::vector<holter::AxisLabel>& drawnLabels() const { return labels_; }

protected:
    void draw() override;
    // No mouse or keyboard interaction.
    void paintBoxDblClick(QMouseEvent*) override {}

private:
    // The bin of v among n at `scale` bins per unit; -1 for none.
    int binOf(double v, double scale, int n) const;

    IHistogramValues* values_ = nullptr;
    std::vector<int> bins_;
    std::vector<double> read_; // the values of the last recount
    double min_ = 0, max_ = 1;
    double binSize_ = 0.1;
    QString numberFormat_ = QStringLiteral("0.0");
    double labelInterval_ = 0.1;
    bool outliersAtEdges_ = false;
    std::vector<holter::AxisLabel> labels_;
};

namespace holter {

// Refused ranges and bin sizes give -1: bin size not finite and positive,
// range not finite and increasing, or more than kMaxHistogramBins bins.
constexpr int kMaxHistogramBins = 100000;
int histogramBinCount(double min, double max, double binSize);
// Bin of v among n bins over [min, max), or -1 when not counted. Values
// less than one bin below min fall in bin 0.
int histogramBinIndex(double v, double min, double max, int n);
// The same, its factor n / (max - min) given: a recount takes it once.
int histogramBinIndexAt(double v, double min, double scale, int n);
// Bar colour of a bin with count c of cMax: from half intensity to color.
std::uint32_t histogramBarColor(std::uint32_t color, int c, int cMax);

} // namespace holter
