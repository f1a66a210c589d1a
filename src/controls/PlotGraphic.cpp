/*
 * Draws an x-y chart of one value source as single pixels, a connected trace or bars, over
 * gridlines and labels at fixed intervals. draw() clears the image in drawBackground(), which also
 * decides whether anything can be drawn. Only after that does the chosen style read the values, so
 * the style methods rely on values_ being set and the spans being usable. Left-button drags pan or
 * zoom by rewriting the limits, normalize() fits the y limits to the data, and graphicResized()
 * must rebuild areas_ when the image size changes.
 */
#include "controls/PlotGraphic.h"

#include "platform/formatPattern.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

using namespace holter;

namespace holter {

QString chartAxisLabel(const QString& pattern, double value)
{
    return isDateTimePattern(pattern) ? formatDateTime(pattern, value) : formatFloat(pattern, value);
}

std::vector<QPoint> plotOccupiedCells(TPlotGraphic::IPlotValues& values, double xMin,
                                      double yMin, double pxX, double pxY, int gridWidth,
                                      int gridHeight)
{
    std::vector<QPoint> cells;
    if (gridWidth <= 0 || gridHeight <= 0)
        return cells;
    // The grid is column-major with one byte per cell, so duplicate points collapse and the scan
    // below yields cells column by column, rows ascending.
    std::vector<unsigned char> grid(static_cast<size_t>(gridWidth) * gridHeight, 0);
    const int n = values.count();
    for (int i = 0; i < n; ++i) {
        // The +0.5 lets truncation round to the nearest pixel. With the negative pxY that
        // drawGraphPointStyle passes, fb is negative, and negating it counts rows up from the
        // bottom.
        double fa = (values.x(i) - xMin) * pxX + 0.5;
        double fb = (values.y(i) - yMin) * pxY + 0.5;
        // NaN or infinite coordinates are dropped before the integer conversion.
        if (!std::isfinite(fa) || !std::isfinite(fb))
            continue;
        int a = chartTrunc(fa);
        int r = -chartTrunc(fb);
        if (a >= 0 && a < gridWidth && r >= 0 && r < gridHeight)
            grid[static_cast<size_t>(a) * gridHeight + r] = 1;
    }
    for (int a = 0; a < gridWidth; ++a)
        for (int r = 0; r < gridHeight; ++r)
            if (grid[static_cast<size_t>(a) * gridHeight + r])
                cells.emplace_back(a, r);
    return cells;
}

} // namespace holter

TPlotGraphic::TPlotGraphic(QWidget* parent) : TChartFrame(parent) { graphicResized(); }

void TPlotGraphic::graphicResized() { areas_ = chartLayout(graphic_.width(), graphic_.height()); }

void TPlotGraphic::setValues(IPlotValues* values)
{
    values_ = values;
    updateGraphic();
}

void TPlotGraphic::setStyle(TGraphStyle style)
{
    style_ = style;
    updateGraphic();
}

void TPlotGraphic::setXValueLimits(double min, double max)
{
    xMin_ = min;
    xMax_ = max;
}

void TPlotGraphic::setYValueLimits(double min, double max)
{
    yMin_ = min;
    yMax_ = max;
}

void TPlotGraphic::setScaleInterval(double x, double y)
{
    xInterval_ = x;
    yInterval_ = y;
}

void TPlotGraphic::setNumberFormat(const QString& x, const QString& y)
{
    xFormat_ = x;
    yFormat_ = y;
}

void TPlotGraphic::normalize()
{
    // Without values, or when no finite y range is found, the limits fall back to one interval
    // either side of zero. Otherwise the data range is padded by one interval: y in [2, 5] with
    // interval 1 gives [1, 6]. No redraw follows.
    yMin_ = -yInterval_;
    yMax_ = yInterval_;
    if (!values_)
        return;
    double lo = 0, hi = 0;
    if (chartFiniteRange(0, values_->count(), [this](int i) { return values_->y(i); }, lo, hi)) {
        yMin_ = lo - yInterval_;
        yMax_ = hi + yInterval_;
    }
}

void TPlotGraphic::draw()
{
    GdiCanvas c(graphic_);
    // When drawBackground reports the chart undrawable, only the cleared image remains.
    if (!drawBackground(c))
        return;
    if (style_ == gsPoint)
        drawGraphPointStyle(c);
    else
        drawGraphWalkStyle(c, style_ != gsLine);
}

bool TPlotGraphic::drawBackground(GdiCanvas& c)
{
    const int H = graphic_.height();
    c.fillRect(0, 0, graphic_.width(), H, kChartWhite);
    const TChartArea& p = areas_.plot;
    if (!values_ || !chartSpanUsable(xMin_, xMax_) || !chartSpanUsable(yMin_, yMax_) || p.empty())
        return false;
    drawVerticalBand(c, areas_.verticalBand);
    drawHorizontalBand(c, areas_.horizontalBand);
    c.setFont(chartFont());
    const int th = c.textHeight(QStringLiteral("1")) + 5;
    const int lw = c.textWidth(xFormat_) + 10;
    const double pxX = (p.right - p.left) / (xMax_ - xMin_);
    // Negative, because rows grow downward and a larger y must sit higher.
    const double pxY = (p.top - p.bottom) / (yMax_ - yMin_);
    c.setPen(kChartGridColor);
    double sy = chartLabelStep(th, pxY, yInterval_);
    if (std::isfinite(sy)) {
        walkChartLabels(chartFirstLabel(yMin_, sy), sy, [&](double v) {
            int r = p.bottom + chartPixel((v - yMin_) * pxY);
            // The callback answers false once a gridline would reach the label band's top.
            if (!(r > areas_.verticalBand.top))
                return false;
            c.line(p.left - 10, r, p.right, r);
            // Clamped to row 0 so the topmost label is not cut off above the image.
            c.textOut(areas_.verticalBand.left, std::max(0, r - th / 2), chartAxisLabel(yFormat_, v));
            return true;
        });
    }
    double sx = chartLabelStep(lw, pxX, xInterval_);
    if (std::isfinite(sx)) {
        walkChartLabels(chartFirstLabel(xMin_, sx), sx, [&](double v) {
            int col = p.left + chartPixel((v - xMin_) * pxX);
            if (!(col < areas_.horizontalBand.right))
                return false;
            c.line(col, p.top, col, p.bottom + 10);
            c.textOut(col - lw / 2, H - th, chartAxisLabel(xFormat_, v));
            return true;
        });
    }
    return true;
}

void TPlotGraphic::drawGraphPointStyle(GdiCanvas& c)
{
    const TChartArea& p = areas_.plot;
    const double pxX = (p.right - p.left) / (xMax_ - xMin_);
    const double pxY = (p.top - p.bottom) / (yMax_ - yMin_);
    // The grid is exactly the plot area, and cell rows count up from p.bottom, hence the
    // subtraction.
    for (QPoint cell : plotOccupiedCells(*values_, xMin_, yMin_, pxX, pxY, p.right - p.left,
                                         p.bottom - p.top))
        c.setPixel(p.left + cell.x(), p.bottom - cell.y(), color_);
}

void TPlotGraphic::drawGraphWalkStyle(GdiCanvas& c, bool bars)
{
    const TChartArea& p = areas_.plot;
    const double pxX = (p.right - p.left) / (xMax_ - xMin_);
    const double pxY = (p.top - p.bottom) / (yMax_ - yMin_);
    auto col = [&](double x) { return p.left + chartPixel((x - xMin_) * pxX); };
    auto row = [&](double y) { return p.bottom + chartPixel((y - yMin_) * pxY); };
    IPlotValues& src = *values_;
    c.setPen(color_);
    c.setBrush(color_);
    // 1.0 / pxX is the data width of one pixel column.
    drawChartTrace(
        c, src.count(), [&](int i) { return src.x(i); }, [&](int i) { return src.y(i); }, xMin_,
        xMax_, 1.0 / pxX, col, row, bars);
}

void TPlotGraphic::paintBoxMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // Only the left button starts a drag, and the drag asks for zoom unless the interaction is
    // panning.
    drag_.press(event->position().toPoint(), areas_.plot, interaction_ != giPan);
}

void TPlotGraphic::paintBoxMouseMove(QMouseEvent* event)
{
    if (!drag_.active())
        return;
    QPoint pos = event->position().toPoint();
    // Pixel motion becomes data units per paint-box pixel, and l is negated because screen y grows
    // downward.
    double h = (xMax_ - xMin_) * (pos.x() - drag_.last.x()) / paintBox()->width();
    double l = -(yMax_ - yMin_) * (pos.y() - drag_.last.y()) / paintBox()->height();
    if (drag_.panning) {
        xMin_ -= h;
        xMax_ -= h;
        yMin_ -= l;
        yMax_ -= l;
    } else {
        // Zoom moves both ends of each span, so a drag right or up narrows it by twice the delta:
        // span 2 with h = 0.5 turns [−1, 1] into [−0.5, 0.5].
        xMin_ += h;
        xMax_ -= h;
        yMin_ += l;
        yMax_ -= l;
    }
    updateGraphic();
    // last is set after the redraw, so the next move measures from here.
    drag_.last = pos;
}

void TPlotGraphic::paintBoxMouseUp(QMouseEvent*) { drag_.end(); }
