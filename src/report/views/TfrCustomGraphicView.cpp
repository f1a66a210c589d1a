#include "report/views/TfrCustomGraphicView.h"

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

void TfrCustomGraphicView::drawToBitmap(QImage& bitmap)
{
    updateMillimetres();
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0 || dx <= 0 || dy <= 0)
        return;
    savedX = x;
    savedY = y;
    savedDX = dx;
    savedDY = dy;
    offsX = 0;
    offsY = 0;
    scaleX = double(bitmap.width()) / dx;
    scaleY = double(bitmap.height()) / dy;
    x = 0;
    y = 0;
    dx = bitmap.width();
    dy = bitmap.height();
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    GdiCanvas canvas(bitmap);
    customDraw(canvas);
    restoreCoord();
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
