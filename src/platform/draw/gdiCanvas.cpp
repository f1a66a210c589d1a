#include "platform/draw/gdiCanvas.h"

#include "platform/draw/tColor.h"
#include "platform/check.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace holter {

namespace {
// floor(a / b) for b > 0.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}
// Nearest integer to num / den (den != 0), halves rounded up.
long long roundDiv(long long num, long long den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return floorDiv(2 * num + den, 2 * den);
}
} // namespace

GdiCanvas::GdiCanvas(QImage& image) : image_(image)
{
    HOLTER_CHECK(image.format() == QImage::Format_RGB32 || image.isNull(), "gdiCanvas");
    clearClip();
}

void GdiCanvas::setClip(int left, int top, int right, int bottom)
{
    clipL_ = std::max(0, left);
    clipT_ = std::max(0, top);
    clipR_ = std::min(image_.width(), right);
    clipB_ = std::min(image_.height(), bottom);
}

void GdiCanvas::clearClip()
{
    clipL_ = clipT_ = 0;
    clipR_ = image_.width();
    clipB_ = image_.height();
}

void GdiCanvas::plot(int x, int y, std::uint32_t color, bool useXor)
{
    if (x < clipL_ || x >= clipR_ || y < clipT_ || y >= clipB_)
        return;
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    QRgb c = rgbFromTColor(color);
    row[x] = useXor ? (row[x] ^ (c & 0x00FFFFFFu)) : c;
}

void GdiCanvas::setPixel(int x, int y, std::uint32_t color) { plot(x, y, color, false); }

void GdiCanvas::penPixel(int x, int y) { plot(x, y, pen_, xor_); }

void GdiCanvas::line(int x1, int y1, int x2, int y2)
{
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    if (dx == 0 && dy == 0)
        return;
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Walk only the columns inside the clip, so far-off ends cost nothing.
        long long lo = dx > 0 ? x1 : static_cast<long long>(x2) + 1;
        long long hi = dx > 0 ? static_cast<long long>(x2) - 1 : x1;
        lo = std::max<long long>(lo, clipL_);
        hi = std::min<long long>(hi, clipR_ - 1);
        for (long long x = lo; x <= hi; ++x) {
            long long y = y1 + roundDiv(dy * (x - x1), dx);
            if (y >= clipT_ && y < clipB_)
                plot(static_cast<int>(x), static_cast<int>(y), pen_, xor_);
        }
    } else {
        long long lo = dy > 0 ? y1 : static_cast<long long>(y2) + 1;
        long long hi = dy > 0 ? static_cast<long long>(y2) - 1 : y1;
        lo = std::max<long long>(lo, clipT_);
        hi = std::min<long long>(hi, clipB_ - 1);
        for (long long y = lo; y <= hi; ++y) {
            long long x = x1 + roundDiv(dx * (y - y1), dy);
            if (x >= clipL_ && x < clipR_)
                plot(static_cast<int>(x), static_cast<int>(y), pen_, xor_);
        }
    }
}

void GdiCanvas::polyline(const std::vector<QPoint>& points)
{
    for (size_t i = 1; i < points.size(); ++i)
        line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

void GdiCanvas::fillRect(int left, int top, int right, int bottom, std::uint32_t color)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, clipL_);
    top = std::max(top, clipT_);
    right = std::min(right, clipR_);
    bottom = std::min(bottom, clipB_);
    QRgb c = rgbFromTColor(color);
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + std::max(left, right), c);
    }
}

void GdiCanvas::fillRect(int left, int top, int right, int bottom)
{
    fillRect(left, top, right, bottom, brush_);
}

void GdiCanvas::rectangle(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return;
    fillRect(left, top, right, bottom, brush_);
    // Outline on the box's own edge pixels, walking only the part inside the
    // clip: a zoomed chart's bar may end a billion pixels away.
    const int x0 = std::max(left, clipL_), x1 = std::min(right, clipR_);
    for (int x = x0; x < x1; ++x) {
        penPixel(x, top);
        if (bottom - 1 != top)
            penPixel(x, bottom - 1);
    }
    const int y0 = std::max(top + 1, clipT_), y1 = std::min(bottom - 1, clipB_);
    for (int y = y0; y < y1; ++y) {
        penPixel(left, y);
        if (right - 1 != left)
            penPixel(right - 1, y);
    }
}

void GdiCanvas::ellipse(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(QRect(QPoint(clipL_, clipT_), QPoint(clipR_ - 1, clipB_ - 1)));
    p.setPen(QPen(fromTColor(pen_), 0));
    p.setBrush(fromTColor(brush_));
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void GdiCanvas::textOut(int x, int y, const QString& text, bool opaque)
{
    if (text.isEmpty())
        return;
    QFontMetrics fm(font_);
    if (opaque)
        fillRect(x, y, x + fm.horizontalAdvance(text), y + fm.height(), brush_);
    QPainter p(&image_);
    p.setClipRect(QRect(QPoint(clipL_, clipT_), QPoint(clipR_ - 1, clipB_ - 1)));
    p.setFont(font_);
    p.setPen(fromTColor(textColor_));
    p.drawText(x, y + fm.ascent(), text);
}

int GdiCanvas::textWidth(const QString& text) const
{
    return QFontMetrics(font_).horizontalAdvance(text);
}

int GdiCanvas::textHeight(const QString&) const { return QFontMetrics(font_).height(); }

} // namespace holter
