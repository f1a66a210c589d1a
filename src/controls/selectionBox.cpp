#include "controls/selectionBox.h"

#include <algorithm>

namespace holter {

namespace {
// Diagonal-cross hatch of an 8-pixel pattern anchored at the image origin;
// the gaps are left as they are.
void hatchRect(GdiCanvas& c, int left, int top, int right, int bottom, std::uint32_t color)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (((x - y) & 7) == 0 || ((x + y) & 7) == 0)
                c.setPixel(x, y, color);
}
} // namespace

void drawSelectionBox(GdiCanvas& canvas, int left, int top, int right, int bottom, bool solid,
                      bool focusFrame, const TFrameColors& frame)
{
    if (right <= left || bottom <= top)
        return;
    if (solid)
        canvas.fillRect(left, top, right, bottom, kSelectionBrush);
    else
        hatchRect(canvas, left, top, right, bottom, kSelectionBrush);
    // Two-pixel outline on the box's edge, as a wide pen straddles it (the
    // same rule as the ECG strip's box).
    canvas.fillRect(left - 1, top - 1, left + 1, bottom, kSelectionPen);
    canvas.fillRect(right - 2, top - 1, right, bottom, kSelectionPen);
    canvas.fillRect(left - 1, top - 1, right, top + 1, kSelectionPen);
    canvas.fillRect(left - 1, bottom - 2, right, bottom, kSelectionPen);
    if (focusFrame)
        drawRaisedFrame(canvas, left, top, right, bottom, 3, frame);
}

void drawRaisedFrame(GdiCanvas& canvas, int left, int top, int right, int bottom, int width,
                     const TFrameColors& frame)
{
    for (int i = 0; i < width; ++i) {
        const int l = left + i, t = top + i, r = right - 1 - i, b = bottom - 1 - i;
        if (r < l || b < t)
            return;
        canvas.fillRect(l, t, r + 1, t + 1, frame.light);
        canvas.fillRect(l, t, l + 1, b + 1, frame.light);
        canvas.fillRect(l + 1, b, r + 1, b + 1, frame.dark);
        canvas.fillRect(r, t + 1, r + 1, b + 1, frame.dark);
    }
}

} // namespace holter
