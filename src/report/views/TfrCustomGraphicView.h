#pragma once
// Base of the report's graphic objects (add-ins, type 10). Every subclass
// paints through customDraw() into the rectangle x, y, dx, dy of an RGB32
// image with the old toolkit's pixel rules; draw() renders that image for the
// screen or printer, drawToBitmap() into the caller's image, so both show
// the same picture up to scale.
#include "platform/draw/gdiCanvas.h"
#include "platform/report/View.h"
#include "platform/report/viewRecord.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace holter::rpt {

// A rectangle in device pixels, edges [left, right) x [top, bottom).
struct TViewArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return !(left < right && top < bottom); }
};

class TfrCustomGraphicView : public View {
public:
    TfrCustomGraphicView() : View(kTypeAddIn) {}

    QString className() const override { return QStringLiteral("TfrCustomGraphicView"); }
    std::unique_ptr<View> clone() const override
    {
        return std::unique_ptr<View>(new TfrCustomGraphicView(*this));
    }

    void draw(QPainter& painter) override;
    // Renders the view over the whole of `bitmap` (Format_RGB32); position
    // and size come back afterwards, scales and offsets keep the bitmap's.
    void drawToBitmap(QImage& bitmap);
    // What drawToBitmap paints over a white image of `size`, made a band of
    // at most `bandRows` rows at a time in `band` (RGB32, at least that
    // large; left white before each band) and handed to `take` with its
    // first row, top to bottom: a large view without its whole image.
    void drawInBands(QSize size, int bandRows, QImage& band,
                     const std::function<void(const QImage& rows, int top)>& take);

    // The placeholder: a red outline and its diagonal.
    virtual void customDraw(GdiCanvas& canvas);

    // Recomputed from the geometry at every draw.
    double leftMm = 0, topMm = 0, widthMm = 0, heightMm = 0;

    // A printed page is rendered at no more than this resolution.
    static constexpr double kMaxPrintDpi = 300.0;

protected:
    TfrCustomGraphicView(const TfrCustomGraphicView&) = default;

    // Around the bands of one drawing: a view may keep what every band
    // would read again.
    virtual void beginBands() {}
    virtual void endBands() noexcept {}

    void updateMillimetres();
    // Takes the geometry of an image of `size` for customDraw (false for an
    // empty one); restoreCoord() gives the object's back.
    bool enterBitmap(QSize size);
    // The labels' font: 8 points while printing, else trunc(10 x scaleY)
    // pixels high (at least 1).
    QFont viewFont(bool bold = false) const;
};

// The six graphic objects registered by class name with the engine; more
// calls change nothing.
void registerGraphicViews();

// Samples of several channels in a record: C and N, then C blocks of N.
// Counts that do not fit the record are rejected (ReportError).
void readSampleCounts(RecordReader& in, std::int32_t& channels, std::int32_t& samples);

// Where a label of `size` pixels starting at `pos` stays between `low` and
// `high`: moved in from an edge it would cross, at `low` when it is wider.
inline int labelInside(int pos, int size, int low, int high)
{
    return pos + size > high ? std::max(low, high - size) : std::max(low, pos);
}

constexpr std::uint32_t kViewWhite = 0xFFFFFF;
constexpr std::uint32_t kViewBlack = 0x000000;

} // namespace holter::rpt
