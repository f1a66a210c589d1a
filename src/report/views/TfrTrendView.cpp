/*
 * Builds and draws a time trend from stored times and values. setValues turns a series into
 * date-time points in days, with NaN where a value is refused. customDraw lays out the axes from
 * the current font, then drawScales paints the background, dotted grid and labels, and drawTrace
 * draws the series through drawViewTrace, which the x-y plot shares. Both are skipped while either
 * limit span is unusable or the graph area is empty. drawScales rewrites both intervals on every
 * draw, so the saved intervals are the last drawn.
 */
#include "report/views/TfrTrendView.h"

#include "analysis/trend.h"
#include "platform/dateTime.h"
#include "platform/draw/chartScale.h"
#include "platform/draw/chartTrace.h"
#include "platform/formatPattern.h"

#include <cmath>
#include <limits>

namespace holter::rpt {

double reportTimeStepSeconds(double s)
{
    // 45 s gives 60; anything above 5400, or NaN, gives 7200.
    for (double step : {1.0, 5.0, 10.0, 30.0, 60.0, 300.0, 600.0, 1800.0, 3600.0, 5400.0})
        if (s <= step)
            return step;
    return 7200.0;
}

TViewAxes viewAxes(int left, int top, int width, int height, int th, int tw)
{
    // With th 10 and tw 30 on a 400 by 200 view at 0, 0: margins 15 and 45, graph (45, 0, 400,
    // 185), value scale (0, 0, 45, 185), x scale (45, 185, 400, 200).
    const int bottomMargin = int(1.5 * th);
    const int leftMargin = int(1.5 * tw);
    TViewAxes a;
    a.graph = {left + leftMargin, top, left + width, top + height - bottomMargin};
    a.valueScale = {left, top, left + leftMargin, top + height - bottomMargin};
    a.xScale = {left + leftMargin, top + height - bottomMargin, left + width, top + height};
    return a;
}

TViewAxes viewAxes(GdiCanvas& canvas, int left, int top, int width, int height)
{
    return viewAxes(left, top, width, height, canvas.textHeight(QStringLiteral("1")),
                    canvas.textWidth(QStringLiteral("000.0")));
}

void TfrTrendView::setValues(double start, const TTrend& trend, bool line, TMeasuredBy measuredBy)
{
    const int n = std::max(0, trend.count());
    times_.resize(std::size_t(n));
    values_.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Times become days past start, matching the limits and formatDateTime.
        times_[std::size_t(i)] = start + trend.getTime(i) / kSecondsPerDay;
        values_[std::size_t(i)] = measuredBy.refuses(i) ? std::numeric_limits<double>::quiet_NaN()
                                  : line                ? trendLineValue(trend, i)
                                                        : trend.getValue(i);
    }
}

void TfrTrendView::setTimeLimits(double from, double to)
{
    timeMin_ = from;
    timeMax_ = to;
}

void TfrTrendView::setValueLimits(double min, double max)
{
    valueMin_ = min;
    valueMax_ = max;
}

void TfrTrendView::setScaleInterval(double time, double value)
{
    timeInterval_ = time;
    valueInterval_ = value;
}

bool TfrTrendView::drawable() const
{
    return chartSpanUsable(timeMin_, timeMax_) && chartSpanUsable(valueMin_, valueMax_) && !axes_.graph.empty();
}

void TfrTrendView::customDraw(GdiCanvas& canvas)
{
    if (dx <= 0 || dy <= 0)
        return;
    canvas.setFont(viewFont());
    // Measured after the font is set, so the margins fit the label text.
    axes_ = viewAxes(canvas, x, y, dx, dy);
    drawScales(canvas);
    drawTrace(canvas, style_ != 0);
}

void TfrTrendView::drawScales(GdiCanvas& c)
{
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    if (!drawable())
        return;
    const TViewArea& g = axes_.graph;
    const TViewArea& va = axes_.valueScale;
    const TViewArea& ta = axes_.xScale;
    const double xs = (g.right - g.left) / (timeMax_ - timeMin_);
    // Pixels per day and per value unit; ys is negative because larger values sit higher, at
    // smaller y.
    const double ys = (g.top - g.bottom) / (valueMax_ - valueMin_);
    c.setPen(kViewBlack);
    c.setTextColor(kViewBlack);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Dot);

    const int th = c.textHeight(QStringLiteral("1"));
    // The value step is chosen for the value span of 1.5 text heights, so labels stay that far
    // apart.
    valueInterval_ = trendValueStep(1.5 * th / -ys);
    const double valueStep = chartLabelStep(1.5 * th, ys, valueInterval_);
    const int tw = c.textWidth(QStringLiteral("000.0"));
    walkChartLabels(chartFirstLabel(valueMin_, valueStep), valueStep, [&](double v) {
        const int py = chartPixel((v - valueMin_) * ys) + g.bottom;
        if (!(py > va.top))
            return false;
        // Ten pixels past the graph's left edge, the grid line doubles as a tick on the scale.
        c.line(g.left - 10, py, g.right, py);
        c.textOut(va.left + tw / 4, labelInside(py - th / 2, th, va.top, va.bottom), formatFloat(numberFormat_, v));
        return true;
    });

    const int tw2 = c.textWidth(QStringLiteral("00:00:00"));
    // With 50 px labels on a 500 px hour, xs is 12000 px a day, 65 px span 468 s, so labels fall
    // every 600 s.
    timeInterval_ = reportTimeStepSeconds(1.3 * tw2 * kSecondsPerDay / xs) / kSecondsPerDay;
    const double timeStep = chartLabelStep(1.3 * tw2, xs, timeInterval_);
    walkChartLabels(chartFirstLabel(timeMin_, timeStep), timeStep, [&](double t) {
        const int px = chartPixel((t - timeMin_) * xs) + g.left;
        if (!(px < ta.right))
            return false;
        c.line(px, g.top, px, g.bottom + 10);
        c.textOut(labelInside(px - tw2 / 2, tw2, va.left, ta.right), ta.bottom - th,
                  formatDateTime(QStringLiteral("hh:nn:ss"), t));
        return true;
    });

    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    c.setPenWidth(2);
    c.line(va.right, va.top, va.right, va.bottom);
    c.line(ta.left, ta.top, ta.right, ta.top);
    c.setPenWidth(1);
}

void drawViewTrace(GdiCanvas& c, const TViewArea& g, const std::vector<double>& pos, const std::vector<double>& val,
                   double xMin, double xMax, double yMin, double yMax, std::uint32_t color, bool bars)
{
    if (!chartSpanUsable(xMin, xMax) || !chartSpanUsable(yMin, yMax) || g.empty())
        return;
    // The same scaling as drawScales, so the trace lines up with the grid; n is the shorter of the
    // two series.
    const double xs = (g.right - g.left) / (xMax - xMin);
    const double ys = (g.top - g.bottom) / (yMax - yMin);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    c.setPen(color);
    c.setBrush(color);
    const int n = int(std::min(pos.size(), val.size()));
    // A value beyond the limits stops at the graph area's edge (its axes
    // included) rather than running over the labels.
    c.setClip(g.left, g.top, g.right + 1, g.bottom + 1);
    drawChartTrace(
        c, n, [&](int i) { return pos[std::size_t(i)]; }, [&](int i) { return val[std::size_t(i)]; }, xMin, xMax,
        1.0 / xs, [&](double t) { return chartPixel((t - xMin) * xs) + g.left; },
        [&](double v) { return chartPixel((v - yMin) * ys) + g.bottom; }, bars);
    // Cleared so later drawing on the canvas is not clipped.
    c.clearClip();
}

void TfrTrendView::drawTrace(GdiCanvas& c, bool bars)
{
    if (!drawable())
        return;
    drawViewTrace(c, axes_.graph, times_, values_, timeMin_, timeMax_, valueMin_, valueMax_, color_, bars);
}

void TfrTrendView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    // One count covers both series, written as all times then all values; loadFromStream reads the
    // same order, with text fields of 10 and 40.
    out.putI32(std::int32_t(times_.size()));
    for (double t : times_)
        out.putF64(t);
    for (double v : values_)
        out.putF64(v);
    out.putF64(timeInterval_);
    out.putF64(valueInterval_);
    out.putF64(timeMin_);
    out.putF64(timeMax_);
    out.putF64(valueMin_);
    out.putF64(valueMax_);
    out.putFixedText(numberFormat_, 10);
    out.putFixedText(title_, 40);
    out.putU32(color_);
    out.putU8(style_);
}

void TfrTrendView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    // 16 matches a time and a value of eight bytes each per point.
    const int n = in.getCount(16);
    times_.assign(std::size_t(n), 0.0);
    values_.assign(std::size_t(n), 0.0);
    for (double& t : times_)
        t = in.getF64();
    for (double& v : values_)
        v = in.getF64();
    timeInterval_ = in.getF64();
    valueInterval_ = in.getF64();
    timeMin_ = in.getF64();
    timeMax_ = in.getF64();
    valueMin_ = in.getF64();
    valueMax_ = in.getF64();
    numberFormat_ = in.getFixedText(10);
    title_ = in.getFixedText(40);
    color_ = in.getU32();
    style_ = in.getU8();
}

} // namespace holter::rpt
