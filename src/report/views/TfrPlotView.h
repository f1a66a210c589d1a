#pragma once
// An x-y plot on a report page (Lorenz plot, spectra, QT against RR): points,
// a line or bars over numeric or date-time scales.
#include "report/views/TfrTrendView.h"

#include <functional>
#include <vector>

namespace holter::rpt {

// A label: FormatDateTime when the format is a date-time format, else
// FormatFloat.
QString plotLabel(const QString& format, double value);

// The plot views' scales, drawn the same way: a dotted black grid line per
// label, left to `line` (given the label's pixel row or column), then the
// label; labels stand at least 1.5 label heights (widths across) apart and
// stop at the end of their scale area. `scale` is pixels per unit.
void beginPlotGrid(GdiCanvas& canvas);
void drawPlotValueLabels(GdiCanvas& canvas, const TViewAxes& axes, const QString& format, double min, double scale,
                         double interval, const std::function<void(int py)>& line);
void drawPlotXLabels(GdiCanvas& canvas, const TViewAxes& axes, const QString& format, double min, double scale,
                     double interval, const std::function<void(int px)>& line);
// The solid value and x axis lines, over the grid.
void drawPlotAxes(GdiCanvas& canvas, const TViewAxes& axes);

class TfrPlotView : public TfrCustomGraphicView {
public:
    QString className() const override { return QStringLiteral("TfrPlotView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrPlotView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    // n <= 0 (or null arrays) empties the plot.
    void setValues(int n, const double* xs, const double* ys);
    void setStyle(std::uint8_t style) { style_ = style; }
    void setXValueLimits(double min, double max) { xMin_ = min; xMax_ = max; }
    void setYValueLimits(double min, double max) { yMin_ = min; yMax_ = max; }
    void setScaleInterval(double xInterval, double yInterval) { xInterval_ = xInterval; yInterval_ = yInterval; }
    void setNumberFormat(const QString& xFormat, const QString& yFormat) { xFormat_ = xFormat; yFormat_ = yFormat; }
    void setTitle(const QString& title) { title_ = title; }

    int count() const { return int(x_.size()); }
    const std::vector<double>& xValues() const { return x_; }
    const std::vector<double>& yValues() const { return y_; }
    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double yMin() const { return yMin_; }
    double yMax() const { return yMax_; }
    double xInterval() const { return xInterval_; }
    double yInterval() const { return yInterval_; }
    const QString& xFormat() const { return xFormat_; }
    const QString& yFormat() const { return yFormat_; }
    const QString& title() const { return title_; }
    std::uint8_t style() const { return style_; }
    const TViewAxes& axes() const { return axes_; }

    std::uint32_t color_ = 0;

private:
    bool drawBackground(GdiCanvas& canvas);
    void drawPoints(GdiCanvas& canvas);

    std::vector<double> x_, y_;
    double xMin_ = -1.0, yMin_ = -1.0, xMax_ = 1.0, yMax_ = 1.0;
    double xInterval_ = 1.0, yInterval_ = 1.0;
    QString xFormat_ = QStringLiteral("0.0"), yFormat_ = QStringLiteral("0.0");
    QString title_;
    std::uint8_t style_ = 0;
    TViewAxes axes_;
};

} // namespace holter::rpt
