#pragma once
// Drawing on an RGB32 image with the old toolkit's pixel rules, which the
// layouts of the controls and report views are written against: rectangles
// and fills leave out their right and bottom edge, a line leaves out its end
// pixel, text is placed by its top-left corner. Colours are 0x00BBGGRR.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

#include <cstdint>
#include <vector>

namespace holter {

class GdiCanvas {
public:
    explicit GdiCanvas(QImage& image); // image must be Format_RGB32
    // `band` holds rows [top, top + band.height()) of a drawing of `whole`
    // size: coordinates are the whole drawing's, and what falls outside the
    // band is left out, so the bands of a drawing made in turn give the same
    // pixels as the whole one.
    GdiCanvas(QImage& band, int top, QSize whole);

    enum class PenStyle { Solid, Dot };

    void setPen(std::uint32_t color) { pen_ = color; }
    // A pen w pixels wide draws a w x w square at every pixel of the thin
    // line, end pixel included; a dotted pen draws w pixels and leaves 2 w
    // out, counted from the line's start. The defaults (1, solid) are the
    // thin lines below.
    void setPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    void setPenStyle(PenStyle style) { penStyle_ = style; }
    int penWidth() const { return penWidth_; }
    void setBrush(std::uint32_t color) { brush_ = color; }
    // Pen drawing (lines, pixels, outlines) XORs the pen colour into the image.
    void setXorPen(bool on) { xor_ = on; }
    void setFont(const QFont& font) { font_ = font; }
    void setTextColor(std::uint32_t color) { textColor_ = color; }
    const QFont& font() const { return font_; }

    // Limits every later drawing to [left, right) x [top, bottom).
    void setClip(int left, int top, int right, int bottom);
    void clearClip();
    // The rows the clip lets through, [clipTop, clipBottom).
    int clipTop() const { return clipT_; }
    int clipBottom() const { return clipB_; }

    void setPixel(int x, int y, std::uint32_t color);
    void penPixel(int x, int y);
    // From (x1, y1) toward (x2, y2), the end pixel left out; nothing when
    // both ends are equal.
    void line(int x1, int y1, int x2, int y2);
    // Successive lines; the last point is left out.
    void polyline(const std::vector<QPoint>& points);
    // Brush over [left, right) x [top, bottom); corners in any order.
    void fillRect(int left, int top, int right, int bottom);
    void fillRect(int left, int top, int right, int bottom, std::uint32_t color);
    // Pen outline and brush inside, over the same box as fillRect.
    void rectangle(int left, int top, int right, int bottom);
    // Brush over the pixels whose centres lie inside the closed polygon, then
    // its outline with the pen.
    void polygon(const std::vector<QPoint>& points);
    // Pen outline and brush inside, inscribed in [left, right) x [top, bottom).
    void ellipse(int left, int top, int right, int bottom);

    // Text with its top-left corner at (x, y); transparent background unless
    // opaque, where the text box is first filled with the brush.
    void textOut(int x, int y, const QString& text, bool opaque = false);
    int textWidth(const QString& text) const;
    int textHeight(const QString& text) const;

    QImage& image() { return image_; }

private:
    void plot(int x, int y, std::uint32_t color, bool useXor);
    void patternLine(int x1, int y1, int x2, int y2);
    QRgb* rowAt(int y) { return reinterpret_cast<QRgb*>(image_.scanLine(y - top_)); }
    // A painter on the band in the whole drawing's coordinates, clipped to
    // the clip.
    void preparePainter(QPainter& painter) const;
    bool clipEmpty() const { return clipL_ >= clipR_ || clipT_ >= clipB_; }
    QImage& image_;
    int top_ = 0;
    QSize whole_;
    std::uint32_t pen_ = 0;
    std::uint32_t brush_ = 0xFFFFFF;
    bool xor_ = false;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    int clipL_, clipT_, clipR_, clipB_;
    QFont font_;
    std::uint32_t textColor_ = 0;
};

} // namespace holter
