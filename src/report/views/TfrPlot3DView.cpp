#include "report/views/TfrPlot3DView.h"

#include "platform/draw/chartScale.h"
#include "platform/report/reportErrors.h"
#include "report/views/TfrPlotView.h"

#include <string>

#include <cmath>

namespace holter::rpt {

void TfrPlot3DView::setValues(int nx, int ny, const double* xs, const double* ys, const double* zs)
{
    nx_ = ny_ = 0;
    x_.clear();
    y_.clear();
    z_.clear();
    if (nx <= 0 || ny < 0 || !xs || (ny > 0 && (!ys || !zs)))
        return;
    nx_ = nx;
    ny_ = ny;
    x_.assign(xs, xs + nx);
    if (ny > 0) {
        y_.assign(ys, ys + ny);
        z_.assign(zs, zs + std::size_t(nx) * std::size_t(ny));
    }
}

void TfrPlot3DView::customDraw(GdiCanvas& c)
{
    if (dx <= 0 || dy <= 0)
        return;
    c.setFont(viewFont());
    axes_ = viewAxes(c, x, y, dx, dy);
    depthX_ = widthMm > 0 ? chartTrunc(dx * 40.0 / widthMm) : 0;
    depthY_ = heightMm > 0 ? chartTrunc(dy * 40.0 / heightMm) : 0;
    if (!drawBackground(c))
        return;
    if (style_ == 0)
        drawSeries(c);
}

bool TfrPlot3DView::drawBackground(GdiCanvas& c)
{
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    const TViewArea& g = axes_.graph;
    const int ddx = depthX_, ddy = depthY_;
    if (!chartSpanUsable(xMin_, xMax_) || !chartSpanUsable(yMin_, yMax_) || !chartSpanUsable(zMin_, zMax_) ||
        g.right - ddx <= g.left || g.top + ddy >= g.bottom)
        return false;
    const int gw = g.right - g.left;
    const double xs = (gw - ddx) / (xMax_ - xMin_);
    const double zs = (g.top - g.bottom) / (zMax_ - zMin_);
    const double ySpan = yMax_ - yMin_;
    beginPlotGrid(c);
    const int th = c.textHeight(QStringLiteral("1"));
    drawPlotValueLabels(c, axes_, zFormat_, zMin_, zs, zInterval_, [&](int py) {
        c.polyline({{g.left - 10, py}, {g.left, py}, {g.left + ddx, py - ddy}, {g.right, py - ddy}});
    });
    drawPlotXLabels(c, axes_, xFormat_, xMin_, xs, xInterval_, [&](int px) {
        c.polyline({{px, g.bottom + 10}, {px, g.bottom}, {px + ddx, g.bottom - ddy}, {px + ddx, g.top}});
    });

    // Depth labels run from the back (y minimum) to the front.
    const double yStep = chartLabelStep(1.5 * th, ddy / ySpan, yInterval_);
    walkChartLabels(chartFirstLabel(yMin_, yStep), yStep, [&](double v) {
        const int ox = chartPixel((v - yMin_) * ddx / ySpan);
        const int oy = chartPixel((v - yMin_) * ddy / ySpan);
        const int py = g.bottom - ddy + oy;
        const int px = g.right - ox;
        if (!(py <= g.bottom))
            return false;
        c.polyline({{g.right, py}, {px - gw + ddx, py}, {px - gw + ddx, g.top}});
        const QString label = plotLabel(yFormat_, v);
        c.textOut(labelInside(px, c.textWidth(label), x, x + dx), labelInside(py - th / 2, th, y, y + dy), label);
        return true;
    });

    drawPlotAxes(c, axes_);
    return true;
}

void TfrPlot3DView::drawSeries(GdiCanvas& c)
{
    if (nx_ <= 0 || ny_ <= 0 || z_.size() < std::size_t(nx_) * std::size_t(ny_))
        return;
    const TViewArea& g = axes_.graph;
    const int gw = g.right - g.left;
    const double ax = double(depthX_) / ny_, ay = double(depthY_) / ny_;
    const double hs = (gw - depthX_) / (xMax_ - xMin_);
    const double vs = (g.top - g.bottom + depthY_) / (zMax_ - zMin_);
    c.setPen(color_);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    auto z = [&](int i, int j) { return z_[std::size_t(i) * std::size_t(nx_) + std::size_t(j)]; };
    // Points that are not finite are left out with the lines that reach them.
    auto finite = [&](int i, int j) { return std::isfinite(x_[std::size_t(j)]) && std::isfinite(z(i, j)); };
    std::vector<QPoint> points(static_cast<std::size_t>(nx_));
    // A value beyond the limits stops at the graph area's edge.
    c.setClip(g.left, g.top, g.right + 1, g.bottom + 1);
    for (int i = 0; i < ny_; ++i) {
        const int ox = chartTrunc(i * ax), oy = chartTrunc(i * ay);
        const int left = g.left + depthX_ - ox;
        const int base = g.bottom - depthY_ + oy;
        for (int j = 0; j < nx_; ++j)
            points[std::size_t(j)] = QPoint(left + chartPixel(hs * x_[std::size_t(j)]), base + chartPixel(vs * z(i, j)));
        for (int j = 1; j < nx_; ++j)
            if (finite(i, j - 1) && finite(i, j))
                c.line(points[std::size_t(j - 1)].x(), points[std::size_t(j - 1)].y(), points[std::size_t(j)].x(),
                       points[std::size_t(j)].y());
        if (i == ny_ - 1)
            continue;
        for (int j = 0; j < nx_; ++j) {
            if (!finite(i, j) || !finite(i + 1, j))
                continue;
            const QPoint p = points[std::size_t(j)];
            c.line(p.x(), p.y(), chartTrunc(p.x() - ax), chartTrunc(base + chartPixel(vs * z(i + 1, j)) + ay));
        }
    }
    c.clearClip();
}

void TfrPlot3DView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    out.putI32(nx_);
    out.putI32(ny_);
    for (double v : x_)
        out.putF64(v);
    for (double v : y_)
        out.putF64(v);
    for (double v : z_)
        out.putF64(v);
    for (double v : {xInterval_, yInterval_, zInterval_, xMin_, xMax_, yMin_, yMax_, zMin_, zMax_})
        out.putF64(v);
    out.putFixedText(xFormat_, 10);
    out.putFixedText(yFormat_, 10);
    out.putFixedText(zFormat_, 10);
    out.putFixedText(title_, 40);
    out.putU32(color_);
    out.putU8(style_);
}

void TfrPlot3DView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    const std::int32_t nx = in.getI32();
    const std::int32_t ny = in.getI32();
    const qint64 values = qint64(nx) + ny + qint64(nx) * ny;
    if (nx < 0 || ny < 0 || values * 8 > in.remaining())
        throw ReportError("view record: a 3-D plot of " + std::to_string(nx) + " x " + std::to_string(ny) +
                          " points does not fit the record");
    nx_ = nx;
    ny_ = ny;
    x_.assign(std::size_t(nx), 0.0);
    y_.assign(std::size_t(ny), 0.0);
    z_.assign(std::size_t(nx) * std::size_t(ny), 0.0);
    for (auto* v : {&x_, &y_, &z_})
        for (double& d : *v)
            d = in.getF64();
    for (double* v : {&xInterval_, &yInterval_, &zInterval_, &xMin_, &xMax_, &yMin_, &yMax_, &zMin_, &zMax_})
        *v = in.getF64();
    xFormat_ = in.getFixedText(10);
    yFormat_ = in.getFixedText(10);
    zFormat_ = in.getFixedText(10);
    title_ = in.getFixedText(40);
    color_ = in.getU32();
    style_ = in.getU8();
}

} // namespace holter::rpt
