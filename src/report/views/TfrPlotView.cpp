#include "report/views/TfrPlotView.h"

#include "platform/draw/chartScale.h"
#include "platform/formatPattern.h"

#include <cmath>

namespace holter::rpt {

QString plotLabel(const QString& format, double value)
{
    return isDateTimePattern(format) ? formatDateTime(format, value) : formatFloat(format, value);
}

void beginPlotGrid(GdiCanvas& c)
{
    c.setPen(kViewBlack);
    c.setTextColor(kViewBlack);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Dot);
}

void drawPlotValueLabels(GdiCanvas& c, const TViewAxes& axes, const QString& format, double min, double scale,
                         double interval, const std::function<void(int py)>& line)
{
    const TViewArea& va = axes.valueScale;
    const int th = c.textHeight(QStringLiteral("1"));
    const double step = chartLabelStep(1.5 * th, scale, interval);
    const int w = c.textWidth(format);
    walkChartLabels(chartFirstLabel(min, step), step, [&](double v) {
        const int py = chartPixel((v - min) * scale) + va.bottom;
        if (!(py > va.top))
            return false;
        line(py);
        // The top label stays inside the picture.
        c.textOut(va.left + w / 4, labelInside(py - th / 2, th, va.top, va.bottom), plotLabel(format, v));
        return true;
    });
}

void drawPlotXLabels(GdiCanvas& c, const TViewAxes& axes, const QString& format, double min, double scale,
                     double interval, const std::function<void(int px)>& line)
{
    const TViewArea& xa = axes.xScale;
    const int th = c.textHeight(QStringLiteral("1"));
    const int w = c.textWidth(format);
    const double step = chartLabelStep(1.5 * w, scale, interval);
    walkChartLabels(chartFirstLabel(min, step), step, [&](double v) {
        const int px = chartPixel((v - min) * scale) + xa.left;
        if (!(px < xa.right))
            return false;
        line(px);
        const QString label = plotLabel(format, v);
        c.textOut(labelInside(px - c.textWidth(label) / 2, c.textWidth(label), xa.left - w / 2, xa.right), xa.bottom - th,
                  label);
        return true;
    });
}

void drawPlotAxes(GdiCanvas& c, const TViewAxes& axes)
{
    const TViewArea& va = axes.valueScale;
    const TViewArea& xa = axes.xScale;
    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    c.setPenWidth(2);
    c.line(va.right, va.top, va.right, va.bottom);
    c.line(xa.left, xa.top, xa.right, xa.top);
    c.setPenWidth(1);
}

void TfrPlotView::setValues(int n, const double* xs, const double* ys)
{
    x_.clear();
    y_.clear();
    if (n <= 0 || !xs || !ys)
        return;
    x_.assign(xs, xs + n);
    y_.assign(ys, ys + n);
}

void TfrPlotView::customDraw(GdiCanvas& c)
{
    if (dx <= 0 || dy <= 0)
        return;
    c.setFont(viewFont());
    axes_ = viewAxes(c, x, y, dx, dy);
    if (!drawBackground(c))
        return;
    if (style_ == 0)
        drawPoints(c);
    else
        drawViewTrace(c, axes_.graph, x_, y_, xMin_, xMax_, yMin_, yMax_, color_, style_ != 1);
}

bool TfrPlotView::drawBackground(GdiCanvas& c)
{
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    const TViewArea& g = axes_.graph;
    if (x_.empty() || !chartSpanUsable(xMin_, xMax_) || !chartSpanUsable(yMin_, yMax_) || g.empty())
        return false;
    const double xs = (g.right - g.left) / (xMax_ - xMin_);
    const double ys = (g.top - g.bottom) / (yMax_ - yMin_);
    beginPlotGrid(c);
    drawPlotValueLabels(c, axes_, yFormat_, yMin_, ys, yInterval_, [&](int py) { c.line(g.left - 10, py, g.right, py); });
    drawPlotXLabels(c, axes_, xFormat_, xMin_, xs, xInterval_, [&](int px) { c.line(px, g.top, px, g.bottom + 10); });
    drawPlotAxes(c, axes_);
    return true;
}

void TfrPlotView::drawPoints(GdiCanvas& c)
{
    const TViewArea& g = axes_.graph;
    const int w = g.right - g.left, h = g.bottom - g.top;
    const double xs = w / (xMax_ - xMin_);
    const double ys = (g.top - g.bottom) / (yMax_ - yMin_);
    // One cell per pixel, so a 24-hour plot writes each covered pixel once.
    std::vector<bool> cells(std::size_t(w) * std::size_t(h), false);
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i]))
            continue;
        const int ix = chartPixel((x_[i] - xMin_) * xs);
        const int iy = -chartPixel((y_[i] - yMin_) * ys);
        if (ix >= 0 && ix < w && iy >= 0 && iy < h)
            cells[std::size_t(iy) * std::size_t(w) + std::size_t(ix)] = true;
    }
    for (int iy = 0; iy < h; ++iy)
        for (int ix = 0; ix < w; ++ix)
            if (cells[std::size_t(iy) * std::size_t(w) + std::size_t(ix)])
                c.setPixel(g.left + ix, g.bottom - iy, color_);
}

void TfrPlotView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    out.putI32(std::int32_t(x_.size()));
    for (double v : x_)
        out.putF64(v);
    for (double v : y_)
        out.putF64(v);
    out.putF64(xInterval_);
    out.putF64(yInterval_);
    out.putF64(xMin_);
    out.putF64(xMax_);
    out.putF64(yMin_);
    out.putF64(yMax_);
    out.putFixedText(xFormat_, 10);
    out.putFixedText(yFormat_, 10);
    out.putFixedText(title_, 40);
    out.putU32(color_);
    out.putU8(style_);
}

void TfrPlotView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    const int n = in.getCount(16);
    x_.assign(std::size_t(n), 0.0);
    y_.assign(std::size_t(n), 0.0);
    for (double& v : x_)
        v = in.getF64();
    for (double& v : y_)
        v = in.getF64();
    xInterval_ = in.getF64();
    yInterval_ = in.getF64();
    xMin_ = in.getF64();
    xMax_ = in.getF64();
    yMin_ = in.getF64();
    yMax_ = in.getF64();
    xFormat_ = in.getFixedText(10);
    yFormat_ = in.getFixedText(10);
    title_ = in.getFixedText(40);
    color_ = in.getU32();
    style_ = in.getU8();
}

} // namespace holter::rpt
