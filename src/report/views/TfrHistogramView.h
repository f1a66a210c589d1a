#pragma once
// A histogram on a report page: bars of equal width between the bounds,
// shaded from half to full colour by height, a value scale below them. The
// view keeps only the bin counts.
#include "platform/draw/axisLabels.h"
#include "report/views/TfrCustomGraphicView.h"

#include <vector>

class TTrend;

namespace holter::rpt {

// trunc((max - min) / binSize) in plain double arithmetic (2 / 0.01 gives
// 200); 0 for a bin size or range that gives no finite positive count or an
// absurd one.
int histogramBinCount(double min, double max, double binSize);

class TfrHistogramView : public TfrCustomGraphicView {
public:
    TfrHistogramView();

    QString className() const override { return QStringLiteral("TfrHistogramView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrHistogramView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    // Taken only below the maximum (above the minimum); nothing is recounted.
    void setMinValue(double v);
    void setMaxValue(double v);
    void setBinSize(double v) { binSize_ = v; }
    void setScaleInterval(double v) { scaleInterval_ = v; }
    void setNumberFormat(const QString& format) { numberFormat_ = format; }
    void setTitle(const QString& title) { title_ = title; }
    // Values beyond the bounds counted in the first or last bin by the next
    // setValues, rather than dropped.
    void setOutliersAtEdges(bool atEdges) { outliersAtEdges_ = atEdges; }
    // Counts the series' values into new bins with the bounds and bin size
    // in force; values outside them (unless counted at the edges) or not
    // finite are dropped.
    void setValues(const TTrend& trend);

    const std::vector<std::int32_t>& bins() const { return bins_; }
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    double binSize() const { return binSize_; }
    double scaleInterval() const { return scaleInterval_; }
    const QString& numberFormat() const { return numberFormat_; }
    const QString& title() const { return title_; }
    // The value labels of the last drawing, left to right.
    const std::vector<AxisLabel>& drawnLabels() const { return labels_; }

    std::uint32_t color_ = 0;

private:
    std::vector<std::int32_t> bins_;
    double min_ = 0.0, max_ = 1.0, binSize_ = 0.1, scaleInterval_ = 0.1;
    bool outliersAtEdges_ = false;
    std::vector<AxisLabel> labels_;
    QString numberFormat_ = QStringLiteral("0.0");
    QString title_;
};

} // namespace holter::rpt
