#pragma once
// A time trend on a report page: value scale left, time-of-day scale below,
// dotted grid, the series as a line or as bars.
#include "analysis/measuredBy.h"
#include "report/views/TfrCustomGraphicView.h"

#include <vector>

class TTrend;

namespace holter::rpt {

// The seconds between time labels for s seconds covered by 1.3 label widths:
// 1, 5, 10, 30, 60, 300, 600, 1800, 3600, 5400, else 7200.
double reportTimeStepSeconds(double s);

// The value and time axes of the trend and plot views: graph area, value
// scale area to its left and x scale area below it, from the label font's
// TextHeight("1") and TextWidth("000.0").
struct TViewAxes {
    TViewArea graph, valueScale, xScale;
};
TViewAxes viewAxes(int left, int top, int width, int height, int th, int tw);
// The same, measured with the canvas's current font.
TViewAxes viewAxes(GdiCanvas& canvas, int left, int top, int width, int height);

class TfrTrendView : public TfrCustomGraphicView {
public:
    QString className() const override { return QStringLiteral("TfrTrendView"); }
    std::unique_ptr<View> clone() const override { return std::unique_ptr<View>(new TfrTrendView(*this)); }
    void saveToStream(RecordWriter& out) const override;
    void loadFromStream(RecordReader& in) override;
    void customDraw(GdiCanvas& canvas) override;

    // Point i at start + the series' time i in seconds; limits unchanged.
    // With line set, a point without a reading (0) is kept as NaN, which the
    // trace leaves out, as is a point its analysis has not the data for.
    void setValues(double start, const TTrend& trend, bool line = false, TMeasuredBy measuredBy = {});
    void setStyle(std::uint8_t style) { style_ = style; }
    void setTimeLimits(double from, double to);
    void setValueLimits(double min, double max);
    void setScaleInterval(double time, double value);
    void setNumberFormat(const QString& format) { numberFormat_ = format; }
    void setTitle(const QString& title) { title_ = title; }

    int count() const { return int(times_.size()); }
    const std::vector<double>& times() const { return times_; }
    const std::vector<double>& values() const { return values_; }
    double timeMin() const { return timeMin_; }
    double timeMax() const { return timeMax_; }
    double valueMin() const { return valueMin_; }
    double valueMax() const { return valueMax_; }
    double timeInterval() const { return timeInterval_; }
    double valueInterval() const { return valueInterval_; }
    const QString& numberFormat() const { return numberFormat_; }
    const QString& title() const { return title_; }
    std::uint32_t color() const { return color_; }
    std::uint8_t style() const { return style_; }
    const TViewAxes& axes() const { return axes_; }

    // The colour has no setter of its own; the report leaves it black.
    std::uint32_t color_ = 0;

private:
    void drawScales(GdiCanvas& canvas);
    void drawTrace(GdiCanvas& canvas, bool bars);
    bool drawable() const;

    std::vector<double> times_, values_;
    double timeMin_ = 0, valueMin_ = -1.0, timeMax_ = 0, valueMax_ = 1.0;
    double timeInterval_ = 10.0 / 86400.0, valueInterval_ = 1.0;
    QString numberFormat_ = QStringLiteral("0.0");
    QString title_;
    std::uint8_t style_ = 0;
    TViewAxes axes_;
};

// Line or bar trace of ascending positions over an axes' graph area, the
// walk the trend chart draws with: shared by the trend and x-y views.
void drawViewTrace(GdiCanvas& canvas, const TViewArea& graph, const std::vector<double>& pos,
                   const std::vector<double>& val, double xMin, double xMax, double yMin, double yMax,
                   std::uint32_t color, bool bars);

} // namespace holter::rpt
