#pragma once
// The selection box the ECG controls and the grids draw under a selected
// beat or cell: a two-pixel (208, 208, 208) outline over a (240, 240, 240)
// brush, solid, or hatched with diagonal crosses for a deleted beat, and a
// raised three-pixel frame inside it while the control has the focus.
#include "platform/draw/gdiCanvas.h"

#include <cstdint>

namespace holter {

constexpr std::uint32_t kSelectionPen = 0xD0D0D0;
constexpr std::uint32_t kSelectionBrush = 0xF0F0F0;
constexpr std::uint32_t kMarkFill = 0xE8E8E8;
constexpr std::uint32_t kTraceGrey = 0xC0C0C0;

struct TFrameColors {
    std::uint32_t light = 0xFFFFFF; // the platform's 3-D highlight
    std::uint32_t dark = 0xA0A0A0;  // the platform's 3-D shadow
};

// Box [left, right) x [top, bottom), corners in this order.
void drawSelectionBox(GdiCanvas& canvas, int left, int top, int right, int bottom, bool solid,
                      bool focusFrame, const TFrameColors& frame);

// Raised frame of the given width inside [left, right) x [top, bottom).
void drawRaisedFrame(GdiCanvas& canvas, int left, int top, int right, int bottom, int width,
                     const TFrameColors& frame);

} // namespace holter
