#pragma once
// What the trend, histogram, x-y and 3-D charts share: the panel with its
// drawing surface and off-screen image, the areas, the axis-band gradient,
// label font; the traces' walk is in the drawing layer.
#include "platform/draw/chartScale.h"
#include "platform/draw/chartTrace.h"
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
    // The font the title is drawn in: the chart's, smaller where the whole
    // title would not fit its width otherwise.
    QFont titleFont() const;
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
