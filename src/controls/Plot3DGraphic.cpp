/*
 * Draws several series of z over x inside an oblique box seen in depth. Series 0 sits at the back,
 * shifted right and up by the full depth D, in the palest tint. Each later series moves D/n pixels
 * down and left toward the front, is drawn over the ones behind it and is closer to the chosen
 * colour. draw() always clears the image; the background then adds the box walls with z, x and y
 * gridlines and labels, and the line or bar style adds the data, and each of these stops when
 * drawable() fails. Mouse drags rewrite the value limits, and graphicResized() must rebuild areas_
 * whenever the image size changes.
 */
#include "controls/Plot3DGraphic.h"

#include "controls/PlotGraphic.h"
#include "platform/draw/tColor.h"

#include <QMouseEvent>

#include <cmath>
#include <vector>

using namespace holter;

namespace {
constexpr int D = kPlot3DDepth;
} // namespace

namespace holter {

// Both tests are strict because the oblique shift uses D pixels of width and height; without the
// room, pxX and pxZ would be zero or reversed. Example: left 10 and right 250 pass, since 10 < 50.
bool plot3DBoxFits(const TChartArea& p) { return p.left < p.right - D && p.top + D < p.bottom; }

// Integer division: n = 3 gives offsets 0, 66 and 133, and n <= 0 gives 0 instead of dividing by
// zero.
int plot3DSeriesOffset(int i, int n) { return n > 0 ? i * D / n : 0; }

std::uint32_t plot3DSeriesColor(std::uint32_t color, int i, int n)
{
    auto comp = [&](int C) {
        int pale = C < 60 ? C + 180 : 240;
        // Each channel moves linearly from the pale tint at i = 0 toward C, stopping one step
        // short for the last series. Example: C = 30, so pale = 210; with n = 3 and i = 2 the
        // result is 210 + 2 × (−180) / 3 = 90.
        return static_cast<int>(pale + static_cast<double>(i) * (C - pale) / n);
    };
    return tColor(comp(tColorRed(color)), comp(tColorGreen(color)), comp(tColorBlue(color)));
}

} // namespace holter

// Computing the layout here makes areas_ match the initial image before any draw.
TPlot3DGraphic::TPlot3DGraphic(QWidget* parent) : TChartFrame(parent) { graphicResized(); }

void TPlot3DGraphic::graphicResized()
{
    areas_ = chartLayout(graphic_.width(), graphic_.height());
}

void TPlot3DGraphic::setValues(IPlot3DValues* values)
{
    values_ = values;
    // Redraws at once, unlike the limit, interval and format setters below, whose values show only
    // at the next draw.
    updateGraphic();
}

void TPlot3DGraphic::setStyle(TGraphStyle style)
{
    style_ = style;
    updateGraphic();
}

void TPlot3DGraphic::setXValueLimits(double min, double max)
{
    xMin_ = min;
    xMax_ = max;
}

void TPlot3DGraphic::setYValueLimits(double min, double max)
{
    yMin_ = min;
    yMax_ = max;
}

void TPlot3DGraphic::setZValueLimits(double min, double max)
{
    zMin_ = min;
    zMax_ = max;
}

void TPlot3DGraphic::setScaleInterval(double x, double y, double z)
{
    xInterval_ = x;
    yInterval_ = y;
    zInterval_ = z;
}

void TPlot3DGraphic::setNumberFormat(const QString& x, const QString& y, const QString& z)
{
    xFormat_ = x;
    yFormat_ = y;
    zFormat_ = z;
}

bool TPlot3DGraphic::drawable() const
{
    // The drawing methods each check this again, because draw() calls them even after the
    // background has come out blank.
    return values_ && chartSpanUsable(xMin_, xMax_) && chartSpanUsable(yMin_, yMax_)
           && chartSpanUsable(zMin_, zMax_) && plot3DBoxFits(areas_.plot);
}

void TPlot3DGraphic::draw()
{
    GdiCanvas c(graphic_);
    drawBackground(c);
    if (style_ == gsLine)
        drawGraphLineStyle(c);
    else
        drawGraphBarStyle(c);
}

void TPlot3DGraphic::drawBackground(GdiCanvas& c)
{
    const int H = graphic_.height();
    // The image is cleared first, so an undrawable chart shows blank rather than a stale picture.
    c.fillRect(0, 0, graphic_.width(), H, kChartWhite);
    if (!drawable())
        return;
    const TChartArea& p = areas_.plot;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    drawVerticalBand(c, areas_.verticalBand);
    drawHorizontalBand(c, areas_.horizontalBand);
    c.setFont(chartFont());
    // th and lw are the least pixel gaps between neighbouring labels: one text line plus spacing,
    // and the width of the format pattern plus a margin.
    const int th = c.textHeight(QStringLiteral("1")) + 5;
    const int lw = c.textWidth(xFormat_) + 10;
    // pxX spans the front width less the depth. pxZ is negative because screen rows grow downward,
    // so a higher z sits higher on screen. pxY spreads the y range along the D-pixel diagonal.
    const double pxX = (R - L - D) / (xMax_ - xMin_);
    const double pxZ = (T - B + D) / (zMax_ - zMin_);
    const double pxY = D / (yMax_ - yMin_);
    c.setPen(kChartGridColor);

    double sz = chartLabelStep(th, pxZ, zInterval_);
    // A non-finite step leaves this axis without gridlines or labels.
    if (std::isfinite(sz)) {
        walkChartLabels(chartFirstLabel(zMin_, sz), sz, [&](double z) {
            int h = B + chartPixel((z - zMin_) * pxZ);
            // A z gridline runs from a tick left of the box, up the left wall's diagonal and
            // across the back wall. The callback answers false once the line would rise past the
            // top of the vertical band.
            if (!(h > areas_.verticalBand.top))
                return false;
            c.polyline({{L - 10, h}, {L, h}, {L + D, h - D}, {R, h - D}});
            c.textOut(areas_.verticalBand.left, h - th / 2, chartAxisLabel(zFormat_, z));
            return true;
        });
    }
    double sx = chartLabelStep(lw, pxX, xInterval_);
    if (std::isfinite(sx)) {
        walkChartLabels(chartFirstLabel(xMin_, sx), sx, [&](double x) {
            int col = L + chartPixel((x - xMin_) * pxX);
            if (!(col < areas_.horizontalBand.right))
                return false;
            // An x gridline runs from a tick below the floor, back along the floor diagonal and up
            // the back wall.
            c.polyline({{col, B + 10}, {col, B}, {col + D, B - D}, {col + D, T}});
            c.textOut(col - lw / 2, H - th, chartAxisLabel(xFormat_, x));
            return true;
        });
    }
    double sy = chartLabelStep(th, pxY, yInterval_);
    if (std::isfinite(sy)) {
        walkChartLabels(chartFirstLabel(yMin_, sy), sy, [&](double y) {
            // e is the depth offset of y, so F moves from the back edge of the floor (B − D)
            // toward the front as y grows. A line past the front (F > B) answers false.
            int e = chartPixel((y - yMin_) * pxY);
            int F = B - D + e;
            if (!(F <= B))
                return false;
            c.polyline({{R, F}, {L + D - e, F}, {L + D - e, T}});
            c.textOut(R - e, F - th / 2, chartAxisLabel(yFormat_, y));
            return true;
        });
    }
}

void TPlot3DGraphic::drawGraphLineStyle(GdiCanvas& c)
{
    if (!drawable())
        return;
    const TChartArea& p = areas_.plot;
    const double pxX = (p.right - p.left - D) / (xMax_ - xMin_);
    const double pxZ = (p.top - p.bottom + D) / (zMax_ - zMin_);
    IPlot3DValues& src = *values_;
    const int n = src.yCount(), m = src.xCount();
    if (n <= 0 || m <= 0)
        return;
    // A point whose x or z is not a finite number is left out: its series'
    // line breaks there and it joins nothing, as the bars leave it out.
    std::vector<int> cols(static_cast<size_t>(m));
    std::vector<char> xUsable(static_cast<size_t>(m));
    // Columns are computed once per x because every series shares them; each series adds only its
    // own offset.
    for (int j = 0; j < m; ++j) {
        const double x = src.x(j);
        xUsable[static_cast<size_t>(j)] = std::isfinite(x);
        cols[static_cast<size_t>(j)] = chartPixel((x - xMin_) * pxX);
    }
    auto usable = [&](int j, double z) { return xUsable[static_cast<size_t>(j)] && std::isfinite(z); };
    // The exact fractional depth between neighbouring series, used to aim each connector at the
    // next series.
    const double step = static_cast<double>(D) / n;
    // line and drawn keep this series' points and their usability, so the pass below can join each
    // point to the series in front.
    std::vector<QPoint> line(static_cast<size_t>(m));
    std::vector<char> drawn(static_cast<size_t>(m));
    std::vector<QPoint> run;
    for (int i = 0; i < n; ++i) {
        const int d = plot3DSeriesOffset(i, n);
        const int left = p.left + D - d, base = p.bottom - D + d;
        c.setPen(plot3DSeriesColor(color_, i, n));
        run.clear();
        for (int j = 0; j < m; ++j) {
            const double z = src.z(j, i);
            drawn[static_cast<size_t>(j)] = usable(j, z);
            if (!drawn[static_cast<size_t>(j)]) {
                // The run so far is drawn and restarted, so no line bridges a gap.
                c.polyline(run);
                run.clear();
                continue;
            }
            line[static_cast<size_t>(j)] = QPoint(left + cols[static_cast<size_t>(j)], base + chartPixel((z - zMin_) * pxZ));
            run.push_back(line[static_cast<size_t>(j)]);
        }
        c.polyline(run);
        // The front series has nothing in front of it to join.
        if (i + 1 >= n)
            continue;
        for (int j = 0; j < m; ++j) {
            const double next = src.z(j, i + 1);
            if (!drawn[static_cast<size_t>(j)] || !usable(j, next))
                continue;
            int r = chartPixel((next - zMin_) * pxZ);
            int cj = cols[static_cast<size_t>(j)];
            // With n = 4, step is 50. The connector ends 50 pixels left of this point, on the next
            // value's row moved 50 pixels down, which is near where the series in front places
            // that point.
            c.line(line[static_cast<size_t>(j)].x(), line[static_cast<size_t>(j)].y(),
                   chartTrunc(left + cj - step), chartTrunc(base + r + step));
        }
    }
}

void TPlot3DGraphic::drawGraphBarStyle(GdiCanvas& c)
{
    if (!drawable())
        return;
    const TChartArea& p = areas_.plot;
    const double pxX = (p.right - p.left - D) / (xMax_ - xMin_);
    const double pxZ = (p.top - p.bottom + D) / (zMax_ - zMin_);
    IPlot3DValues& src = *values_;
    const int n = src.yCount(), m = src.xCount();
    // m needs no check here, because with fewer than two x values the inner loop never runs.
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        const int d = plot3DSeriesOffset(i, n);
        const int left = p.left + D - d, base = p.bottom - D + d;
        std::uint32_t col = plot3DSeriesColor(color_, i, n);
        c.setPen(col);
        c.setBrush(col);
        // Bar j spans x(j) to x(j + 1) and rises from the series base to z(j). The last x serves
        // only as a right edge, so its z is never drawn.
        for (int j = 0; j + 1 < m; ++j) {
            double z = src.z(j, i);
            if (!std::isfinite(z))
                continue;
            c.rectangle(left + chartPixel((src.x(j) - xMin_) * pxX), base,
                        left + chartPixel((src.x(j + 1) - xMin_) * pxX),
                        base + chartPixel((z - zMin_) * pxZ));
        }
    }
}

void TPlot3DGraphic::paintBoxMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // Only the left button starts a drag, and the drag asks for zoom unless the interaction is
    // panning.
    drag_.press(event->position().toPoint(), areas_.plot, interaction_ != giPan);
}

void TPlot3DGraphic::paintBoxMouseMove(QMouseEvent* event)
{
    if (!drag_.active())
        return;
    QPoint pos = event->position().toPoint();
    // Pixel motion becomes data units through the span per paint-box pixel, and l is negated
    // because screen y grows downward. Example: an x span of 2 over 400 pixels with a 100-pixel
    // move right gives h = 0.5, and panning turns [−1, 1] into [−1.5, 0.5], so the content follows
    // the mouse.
    double h = (xMax_ - xMin_) * (pos.x() - drag_.last.x()) / paintBox()->width();
    double l = -(zMax_ - zMin_) * (pos.y() - drag_.last.y()) / paintBox()->height();
    if (drag_.panning) {
        xMin_ -= h;
        xMax_ -= h;
        zMin_ -= l;
        zMax_ -= l;
    } else {
        // Only the maxima move: the drawing stretches from the minima.
        xMax_ -= h;
        zMax_ -= l;
    }
    updateGraphic();
    // last is updated after the redraw, so each move measures only its own delta.
    drag_.last = pos;
}

void TPlot3DGraphic::paintBoxMouseUp(QMouseEvent*) { drag_.end(); }
