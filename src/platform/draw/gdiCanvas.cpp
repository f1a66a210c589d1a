/*
 * Draws into the rows of an RGB32 image, or into a horizontal band of a larger drawing, by the
 * pixel rules the header states. Pixels, thin solid lines, fills, rectangles and polygons write
 * pixels themselves through plot or rowAt, bounded by the clip, which setClip keeps inside the
 * band. Wide or dotted lines go through patternLine, which stamps squares along the thin line's
 * steps. Ellipses and text go through QPainter, shifted by the band's top and clipped the same
 * way.
 */
#include "platform/draw/gdiCanvas.h"

#include "platform/draw/tColor.h"
#include "platform/check.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace holter {

namespace {
// floor(a / b) for b > 0.
long long floorDiv(long long a, long long b)
{
    // Division in C++ truncates toward zero, so an inexact negative quotient comes out one too
    // high and is lowered: -7 / 2 gives -3, then -4.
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
    // Nearest integer as floor((2 num + den) / (2 den)): 7 / 2 gives floor(16 / 4) = 4 and -7 / 2
    // gives floor(-12 / 4) = -3, so halves go up.
    return floorDiv(2 * num + den, 2 * den);
}
} // namespace

GdiCanvas::GdiCanvas(QImage& image) : GdiCanvas(image, 0, image.size()) {}

GdiCanvas::GdiCanvas(QImage& band, int top, QSize whole) : image_(band), top_(top), whole_(whole)
{
    HOLTER_CHECK(band.format() == QImage::Format_RGB32 || band.isNull(), "gdiCanvas");
    // rowAt indexes x straight into a band row and subtracts top_ from y, so the band must be as
    // wide as the drawing and lie inside its rows.
    HOLTER_CHECK(top >= 0 && band.width() == whole.width() && top + band.height() <= whole.height(), "gdiCanvas band");
    clearClip();
}

void GdiCanvas::setClip(int left, int top, int right, int bottom)
{
    // The band bounds every clip, as the image bounds the whole drawing's.
    clipL_ = std::max(0, left);
    clipT_ = std::max(top_, top);
    clipR_ = std::min(whole_.width(), right);
    clipB_ = std::min(top_ + image_.height(), bottom);
}

void GdiCanvas::clearClip()
{
    setClip(0, 0, whole_.width(), whole_.height());
}

void GdiCanvas::preparePainter(QPainter& painter) const
{
    // Translating by -top_ puts whole-drawing row top_ at band row 0; a QRect made from two
    // corners includes both, hence the exclusive right and bottom minus one.
    painter.translate(0, -top_);
    painter.setClipRect(QRect(QPoint(clipL_, clipT_), QPoint(clipR_ - 1, clipB_ - 1)));
}

void GdiCanvas::plot(int x, int y, std::uint32_t color, bool useXor)
{
    if (x < clipL_ || x >= clipR_ || y < clipT_ || y >= clipB_)
        return;
    auto* row = rowAt(y);
    QRgb c = rgbFromTColor(color);
    // XOR leaves the alpha byte alone, so the pixel stays opaque, and drawing the same thing again
    // in XOR mode restores it.
    row[x] = useXor ? (row[x] ^ (c & 0x00FFFFFFu)) : c;
}

void GdiCanvas::setPixel(int x, int y, std::uint32_t color) { plot(x, y, color, false); }

void GdiCanvas::penPixel(int x, int y) { plot(x, y, pen_, xor_); }

void GdiCanvas::line(int x1, int y1, int x2, int y2)
{
    if (penWidth_ > 1 || penStyle_ != PenStyle::Solid) {
        patternLine(x1, y1, x2, y2);
        return;
    }
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    if (dx == 0 && dy == 0)
        return;
    // The longer axis advances one pixel per step and the other coordinate is rounded from the
    // exact slope, so the line has no gaps.
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Walk only the columns inside the clip, so far-off ends cost nothing.
        long long lo = dx > 0 ? x1 : static_cast<long long>(x2) + 1;
        // The end pixel is left out: going right the columns are x1 .. x2 - 1, going left x2 + 1
        // .. x1; from (0, 0) to (4, 2) this plots x = 0..3 at y = 0, 1, 1, 2.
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

void GdiCanvas::patternLine(int x1, int y1, int x2, int y2)
{
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const int w = penWidth_;
    const bool wide = w > 1;
    // A zero-length thin line draws nothing, as line does, but a wide pen still stamps one square.
    if (dx == 0 && dy == 0 && !wide)
        return;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long steps = alongX ? std::llabs(dx) : std::llabs(dy);
    const long long last = wide ? steps : steps - 1;
    const int half = w / 2;
    // Only the steps whose stamp can reach the clip are walked.
    long long k0 = 0, k1 = last;
    if (steps > 0) {
        const long long a0 = alongX ? x1 : y1;
        const long long dir = (alongX ? dx : dy) > 0 ? 1 : -1;
        const long long lo = (alongX ? clipL_ : clipT_) - w;
        const long long hi = (alongX ? clipR_ : clipB_) + w;
        // Step k sits at a0 + dir k, so the clip widened by w on each side maps to k between ka
        // and kb; a0 = 100, dir = -1, clip 0..50 and w = 1 give k 49..101, which is then cut to
        // 0..last.
        const long long ka = (lo - a0) * dir, kb = (hi - a0) * dir;
        k0 = std::max(k0, std::min(ka, kb));
        k1 = std::min(k1, std::max(ka, kb));
    }
    for (long long k = k0; k <= k1; ++k) {
        // Dots are runs of w steps, one run drawn and two skipped: with w = 2, steps 0-1 are
        // drawn, 2-5 skipped and 6-7 drawn.
        if (penStyle_ == PenStyle::Dot && (k / w) % 3 != 0)
            continue;
        long long x, y;
        if (steps == 0) {
            x = x1;
            y = y1;
        } else if (alongX) {
            x = x1 + (dx > 0 ? k : -k);
            y = y1 + roundDiv(dy * (x - x1), dx);
        } else {
            y = y1 + (dy > 0 ? k : -k);
            x = x1 + roundDiv(dx * (y - y1), dy);
        }
        for (int j = 0; j < w; ++j)
            for (int i = 0; i < w; ++i)
                plot(static_cast<int>(x - half + i), static_cast<int>(y - half + j), pen_, xor_);
    }
}

void GdiCanvas::polygon(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    int top = points[0].y(), bottom = top;
    for (const QPoint& p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    top = std::max(top, clipT_);
    bottom = std::min(bottom, clipB_ - 1);
    const QRgb c = rgbFromTColor(brush_);
    std::vector<double> xs;
    for (int y = top; y <= bottom; ++y) {
        // Crossings of the row's pixel centres; even-odd fill between them.
        const double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const QPoint a = points[i], b = points[(i + 1) % points.size()];
            // Vertices are integers and cy lies halfway between rows, so no vertex sits on the
            // line and horizontal edges never count.
            if ((a.y() <= cy) == (b.y() <= cy))
                continue;
            xs.push_back(a.x() + (cy - a.y()) * (b.x() - a.x()) / double(b.y() - a.y()));
        }
        std::sort(xs.begin(), xs.end());
        auto* row = rowAt(y);
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A span covers the columns whose centre x + 0.5 lies in [xs[i], xs[i+1]); crossings
            // at 2.3 and 5.5 give columns 2, 3 and 4.
            const int from = int(std::clamp(std::ceil(xs[i] - 0.5), double(clipL_), double(clipR_)));
            const int to = int(std::clamp(std::ceil(xs[i + 1] - 0.5), double(clipL_), double(clipR_)));
            for (int x = from; x < to; ++x)
                row[x] = c;
        }
    }
    std::vector<QPoint> outline(points);
    // The start point is repeated so the closing edge is drawn; polyline leaves out only the final
    // pixel, which the first edge already covers.
    outline.push_back(points.front());
    polyline(outline);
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
        auto* row = rowAt(y);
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
        // A box one row high gets its top row only once, so an XOR pen does not cancel itself; the
        // same holds for a box one column wide below.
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
    if (clipEmpty())
        return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    preparePainter(p);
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
    // Glyphs reach no further than a line above or below their box; a band
    // of a drawing skips the texts of the others unshaped.
    if (clipEmpty() || y + 2 * fm.height() <= clipT_ || y - fm.height() >= clipB_)
        return;
    QPainter p(&image_);
    preparePainter(p);
    p.setFont(font_);
    p.setPen(fromTColor(textColor_));
    // drawText places the baseline, so adding the ascent turns the top-left y into it.
    p.drawText(x, y + fm.ascent(), text);
}

int GdiCanvas::textWidth(const QString& text) const
{
    return QFontMetrics(font_).horizontalAdvance(text);
}

int GdiCanvas::textHeight(const QString&) const { return QFontMetrics(font_).height(); }

} // namespace holter
