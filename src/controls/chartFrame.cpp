#include "controls/chartFrame.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

static void initCursorResources() { Q_INIT_RESOURCE(cursors); }

namespace holter {

namespace {
// Where the title starts, and the margin it keeps on the right.
constexpr int kTitleLeft = 5;
} // namespace

TChartLayout chartLayout(int width, int height)
{
    TChartLayout l;
    l.plot = {40, 0, width, height - 30};
    l.horizontalBand = {40, height - 30, width, height};
    l.verticalBand = {0, 0, 40, height - 30};
    return l;
}

QSize chartSurfaceSize(int controlWidth, int controlHeight)
{
    int w = std::max(controlWidth, 50);
    int h = std::max(controlHeight, 50);
    return {w - 4 * kChartBevelWidth - 2 * kChartBorderWidth - 4, h - 25};
}

QFont chartFont()
{
    // The charts' small sans-serif label face, 8 points at 96 dpi.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    return f;
}

int chartLabelHeight(int extra)
{
    return QFontMetrics(chartFont()).height() + extra;
}

void drawVerticalBand(GdiCanvas& canvas, const TChartArea& band)
{
    std::uint32_t c = kChartWhite;
    for (int x = band.left; x < band.right; x += 2) {
        c -= 0x020202;
        canvas.setPen(c);
        canvas.line(x, band.top, x, band.bottom);
    }
}

void drawHorizontalBand(GdiCanvas& canvas, const TChartArea& band, bool includeTop)
{
    std::uint32_t c = kChartWhite;
    for (int y = band.bottom; includeTop ? y >= band.top : y > band.top; y -= 2) {
        c -= 0x020202;
        canvas.setPen(c);
        canvas.line(band.left, y, band.right, y);
    }
}

const QCursor& magnifierCursor()
{
    static const QCursor c = [] {
        initCursorResources();
        return QCursor(QPixmap(QStringLiteral(":/cursors/magnifier.png")), 8, 8);
    }();
    return c;
}

const QCursor& handCursor()
{
    static const QCursor c = [] {
        initCursorResources();
        return QCursor(QPixmap(QStringLiteral(":/cursors/hand.png")), 12, 12);
    }();
    return c;
}

// The drawing surface: copies the image and hands its input to the chart.
class ChartPaintBox : public QWidget {
public:
    explicit ChartPaintBox(TChartFrame* owner) : QWidget(owner), owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, owner_->graphic_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            leftDown_ = true;
        owner_->paintBoxMouseDown(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override { owner_->paintBoxMouseMove(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The old toolkit reported the click before the release.
        if (e->button() == Qt::LeftButton && leftDown_) {
            leftDown_ = false;
            if (rect().contains(e->position().toPoint()))
                owner_->paintBoxClick(e->position().toPoint());
        }
        owner_->paintBoxMouseUp(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { owner_->paintBoxDblClick(e); }
    void wheelEvent(QWheelEvent* e) override { owner_->paintBoxWheel(e); }

private:
    TChartFrame* owner_;
    bool leftDown_ = false;
};

TChartFrame::TChartFrame(QWidget* parent)
    : QWidget(parent), paintBox_(new ChartPaintBox(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::ClickFocus);
    resize(300, 200);
    QSize s = chartSurfaceSize(300, 200);
    graphic_ = QImage(s, QImage::Format_RGB32);
    graphic_.fill(Qt::white);
    layoutSurface();
}

TChartFrame::~TChartFrame() = default;

QWidget* TChartFrame::paintBox() const { return paintBox_; }

void TChartFrame::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    update();
}

QFont TChartFrame::titleFont() const
{
    constexpr double kSmallestTitlePoints = 6.0;
    QFont f = font();
    const int room = width() - 2 * kTitleLeft;
    while (QFontMetrics(f).horizontalAdvance(title_) > room && f.pointSizeF() > kSmallestTitlePoints)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

void TChartFrame::setColor(std::uint32_t color)
{
    if (color == color_)
        return;
    color_ = color;
    updateGraphic();
}

void TChartFrame::updateGraphic()
{
    if (graphic_.isNull())
        return;
    draw();
    ++drawCount_;
    if (paintBox_->isVisible())
        paintBox_->repaint();
}

void TChartFrame::paintBoxDblClick(QMouseEvent* event)
{
    // A double-click is also a press, as it was for the original surface.
    paintBoxMouseDown(event);
    emit OnDblClick(this);
}

void TChartFrame::paintBoxWheel(QWheelEvent* event) { event->ignore(); }

void TChartFrame::layoutSurface()
{
    QSize s = chartSurfaceSize(width(), height());
    paintBox_->setGeometry(kChartSurfaceLeft, kChartSurfaceTop, std::max(0, s.width()),
                           std::max(0, s.height()));
}

void TChartFrame::resizeEvent(QResizeEvent*)
{
    layoutSurface();
    QSize s = chartSurfaceSize(width(), height());
    if (s != graphic_.size() && s.width() > 0 && s.height() > 0) {
        graphic_ = QImage(s, QImage::Format_RGB32);
        graphic_.fill(Qt::white);
        graphicResized();
        updateGraphic();
    }
}

void TChartFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // Raised one-pixel bevel.
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().dark().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().windowText().color());
    const QFont f = titleFont();
    p.setFont(f);
    p.drawText(kTitleLeft, 2 + QFontMetrics(f).ascent(), title_);
}

} // namespace holter
