#pragma once
// What the trend, histogram, x-y and 3-D charts share: the panel with its
// drawing surface and off-screen image, the areas, the axis-band gradient,
// label font and the point walk of the traces.
#include "platform/draw/chartScale.h"
#include "platform/draw/gdiCanvas.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

class QMouseEvent;
class QWheelEvent;

namespace holter {

struct TChartArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    // Bounds included.
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool containsStrictly(int x, int y) const
    {
        return x > left && x < right && y > top && y < bottom;
    }
};

// The plot area and the two axis bands of a W x H image: plot (40, 0)-(W, H-30),
// horizontal band below it, vertical band left of it.
struct TChartLayout {
    TChartArea plot, horizontalBand, verticalBand;
};
TChartLayout chartLayout(int width, int height);

// Drawing-surface size of a chart control of the given size (sizes below 50
// count as 50): (w - 4 bevel - 2 border - 4) x (h - 25).
QSize chartSurfaceSize(int controlWidth, int controlHeight);
constexpr int kChartBevelWidth = 1;
constexpr int kChartBorderWidth = 0;
constexpr int kChartSurfaceLeft = 2 * kChartBevelWidth + kChartBorderWidth + 2;
constexpr int kChartSurfaceTop = 20;

constexpr std::uint32_t kChartGridColor = 0xD0D0D0;
constexpr std::uint32_t kChartWhite = 0xFFFFFF;

// The labels' font and the label height TextHeight("1") + extra.
QFont chartFont();
int chartLabelHeight(int extra);

// Gradient lines of the axis bands: 0x020202 darker per line, starting one
// step below white, every second pixel, darkening toward the plot.
void drawVerticalBand(GdiCanvas& canvas, const TChartArea& band);
void drawHorizontalBand(GdiCanvas& canvas, const TChartArea& band, bool includeTop = false);

// The walk of the line and bar traces over points with ascending positions
// t(i), i < n, for the view [from, to) with d the width of one pixel column:
// segment(j) for a gap of at least d to the next point, group(j, end) for the
// points j .. end-1 closer than d to point j, continuing from end - 1.
template <class TimeF, class SegmentF, class GroupF>
void walkTrace(int n, TimeF t, double from, double to, double d, SegmentF segment, GroupF group)
{
    if (n < 2)
        return;
    int j = 0;
    while (j < n - 1 && !(t(j + 1) >= from))
        ++j;
    if (j >= n - 1)
        return;
    while (j < n - 1 && t(j) < to) {
        const double tj = t(j);
        if (t(j + 1) - tj >= d) {
            segment(j);
            ++j;
        } else {
            int i = j + 1;
            while (i < n && t(i) - tj < d)
                ++i;
            if (i > j + 1)
                group(j, i);
            // A position that compares with nothing (NaN) is stepped over.
            j = std::max(i - 1, j + 1);
        }
    }
}

// Line or bar trace over the walk above: pos(i) ascending, val(i) the value,
// col/row map them to pixels. A segment joins two points (one pixel when
// both map to the same pixel) or fills a bar from the zero row to value j;
// a group draws the minimum-maximum stroke at the column of its first point.
// Values that are not finite are left out.
template <class PosF, class ValF, class ColF, class RowF>
void drawChartTrace(GdiCanvas& c, int n, PosF pos, ValF val, double from, double to, double d,
                    ColF col, RowF row, bool bars)
{
    const int zero = row(0.0);
    auto segment = [&](int j) {
        double v0 = val(j), v1 = val(j + 1);
        int x0 = col(pos(j)), x1 = col(pos(j + 1));
        if (bars) {
            if (std::isfinite(v0))
                c.rectangle(x0, zero, x1, row(v0));
            return;
        }
        if (!std::isfinite(v0) || !std::isfinite(v1))
            return;
        int y0 = row(v0), y1 = row(v1);
        if (x0 == x1 && y0 == y1)
            c.penPixel(x0, y0);
        else
            c.line(x0, y0, x1, y1);
    };
    auto group = [&](int j, int end) {
        double lo = 0, hi = 0;
        if (!chartFiniteRange(j, end, val, lo, hi))
            return;
        int x = col(pos(j));
        if (bars) {
            c.line(x, zero, x, row(std::min(lo, 0.0)));
            c.line(x, zero, x, row(std::max(hi, 0.0)));
            return;
        }
        int ylo = row(lo), yhi = row(hi);
        if (ylo == yhi)
            c.penPixel(x, ylo);
        else
            c.line(x, ylo, x, yhi);
    };
    walkTrace(n, pos, from, to, d, segment, group);
}

// Dragging outside the plot area of the x-y and 3-D plots.
struct TChartDrag {
    QPoint last;
    bool panning = false, zooming = false;
    // A left press outside the plot starts panning or zooming.
    void press(QPoint pos, const TChartArea& plot, bool zoom)
    {
        if (plot.contains(pos.x(), pos.y()))
            return;
        last = pos;
        (zoom ? zooming : panning) = true;
    }
    bool active() const { return panning || zooming; }
    void end() { panning = zooming = false; }
};

// The two pointer shapes of the charts' axis bands.
const QCursor& magnifierCursor();
const QCursor& handCursor();

class ChartPaintBox;

// The panel every chart is: bevel and title on the panel, the chart drawn
// into an RGB32 image of the drawing surface's size and copied onto it.
class TChartFrame : public QWidget {
    Q_OBJECT
public:
    explicit TChartFrame(QWidget* parent = nullptr);
    ~TChartFrame() override;

    const QImage& graphic() const { return graphic_; }
    QWidget* paintBox() const;

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    std::uint32_t color() const { return color_; }
    virtual void setColor(std::uint32_t color);

    // Draws the chart into the image and shows it.
    void updateGraphic();
    // Number of drawings so far (owners and tests see whether a call redrew).
    int drawCount() const { return drawCount_; }

signals:
    void OnDblClick(QObject* sender);

protected:
    virtual void draw() = 0;
    // The image took a new size; recompute the areas.
    virtual void graphicResized() {}
    virtual void paintBoxMouseDown(QMouseEvent*) {}
    virtual void paintBoxMouseMove(QMouseEvent*) {}
    virtual void paintBoxMouseUp(QMouseEvent*) {}
    // Left press and release over the surface; runs before paintBoxMouseUp.
    virtual void paintBoxClick(QPoint) {}
    virtual void paintBoxDblClick(QMouseEvent* event);
    virtual void paintBoxWheel(QWheelEvent* event);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QImage graphic_;
    std::uint32_t color_ = 0;

private:
    friend class ChartPaintBox;
    void layoutSurface();
    ChartPaintBox* paintBox_;
    QString title_;
    int drawCount_ = 0;
};

} // namespace holter
