#include "report/views/TfrCustomGraphicView.h"

#include "platform/check.h"
#include "platform/report/objectRegistry.h"
#include "platform/report/reportErrors.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

namespace holter::rpt {

void TfrCustomGraphicView::updateMillimetres()
{
    leftMm = x / kUnitsPerMm;
    topMm = y / kUnitsPerMm;
    widthMm = dx / kUnitsPerMm;
    heightMm = dy / kUnitsPerMm;
}

void TfrCustomGraphicView::draw(QPainter& painter)
{
    updateMillimetres();
    calcGaps();
    const QRect target(x, y, dx, dy);
    if (dx > 0 && dy > 0) {
        // Printers get the picture at no more than 300 dpi, scaled up by the
        // painter; the screen gets it pixel for pixel.
        double factor = 1.0;
        const double dpi = scaleY * kUnitDpi;
        if (isPrinting && dpi > kMaxPrintDpi)
            factor = kMaxPrintDpi / dpi;
        const int w = std::max(1, int(std::lround(dx * factor)));
        const int h = std::max(1, int(std::lround(dy * factor)));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        const double sx = scaleX, sy = scaleY;
        const int ox = offsX, oy = offsY;
        scaleX = sx * w / dx;
        scaleY = sy * h / dy;
        x = 0;
        y = 0;
        dx = w;
        dy = h;
        GdiCanvas canvas(image);
        customDraw(canvas);
        scaleX = sx;
        scaleY = sy;
        offsX = ox;
        offsY = oy;
        x = target.x();
        y = target.y();
        dx = target.width();
        dy = target.height();
        painter.save();
        painter.setClipRect(clipRect(), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image);
        painter.restore();
    }
    showFrame(painter);
    restoreCoord();
}

bool TfrCustomGraphicView::enterBitmap(QSize size)
{
    updateMillimetres();
    if (size.width() <= 0 || size.height() <= 0 || dx <= 0 || dy <= 0)
        return false;
    savedX = x;
    savedY = y;
    savedDX = dx;
    savedDY = dy;
    offsX = 0;
    offsY = 0;
    scaleX = double(size.width()) / dx;
    scaleY = double(size.height()) / dy;
    x = 0;
    y = 0;
    dx = size.width();
    dy = size.height();
    return true;
}

void TfrCustomGraphicView::drawToBitmap(QImage& bitmap)
{
    if (!enterBitmap(bitmap.size()))
        return;
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    GdiCanvas canvas(bitmap);
    customDraw(canvas);
    restoreCoord();
}

void TfrCustomGraphicView::drawInBands(QSize size, int bandRows, QImage& band,
                                       const std::function<void(const QImage& rows, int top)>& take)
{
    HOLTER_CHECK(band.format() == QImage::Format_RGB32 && band.width() >= size.width() && bandRows > 0 &&
                     band.height() >= bandRows,
                 "drawInBands");
    if (size.isEmpty())
        return;
    const bool drawn = enterBitmap(size);
    struct Restore {
        TfrCustomGraphicView& view;
        bool drawn;
        ~Restore()
        {
            if (drawn) {
                view.endBands();
                view.restoreCoord();
            }
        }
    } restore{*this, drawn};
    if (drawn)
        beginBands();
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        // The band's first rows of the buffer, as an image of their own.
        QImage part(band.bits(), size.width(), rows, band.bytesPerLine(), QImage::Format_RGB32);
        part.fill(Qt::white);
        if (drawn) {
            GdiCanvas canvas(part, top, size);
            customDraw(canvas);
        }
        take(part, top);
    }
}

void TfrCustomGraphicView::customDraw(GdiCanvas& canvas)
{
    canvas.setPenWidth(1);
    canvas.setPenStyle(GdiCanvas::PenStyle::Solid);
    canvas.setPen(0x0000FF);
    const int l = x, t = y, r = x + dx, b = y + dy;
    canvas.polyline({{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}});
    canvas.line(l, t, r, b);
}

QFont TfrCustomGraphicView::viewFont(bool bold) const
{
    QFont font(QStringLiteral("Liberation Sans"));
    int pixels;
    if (isPrinting) {
        pixels = int(std::lround(8.0 / 72.0 * scaleY * kUnitDpi));
    } else {
        const double h = 10.0 * scaleY;
        pixels = h >= 1.0 ? int(h) : 1;
    }
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    // Unhinted outlines keep text widths proportional at every scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void readSampleCounts(RecordReader& in, std::int32_t& channels, std::int32_t& samples)
{
    channels = in.getI32();
    samples = in.getI32();
    if (channels < 0 || samples < 0 || qint64(channels) * samples * 2 > in.remaining())
        throw ReportError("view record: " + std::to_string(channels) + " x " + std::to_string(samples) +
                          " samples do not fit the record");
}

namespace {
template <class T>
void registerView()
{
    const QString name = T().className();
    registerObjectClass(name, [] { return std::unique_ptr<View>(new T); });
}
} // namespace

void registerGraphicViews()
{
    registerView<TfrTrendView>();
    registerView<TfrHistogramView>();
    registerView<TfrPlotView>();
    registerView<TfrPlot3DView>();
    registerView<TfrSignalView>();
    registerView<TfrFullDisclosureView>();
}

} // namespace holter::rpt
