#pragma once
// Small input and look rules shared by the ECG controls and the grids.
#include "controls/selectionBox.h"
#include "platform/draw/tColor.h"

#include <QPalette>
#include <QWheelEvent>
#include <QWidget>

namespace holter {

// Whole wheel steps (120 units of angle each, forward positive) of an event,
// the remainder kept for the next one. Shift may turn the vertical wheel
// into a horizontal one, so that counts too.
inline int wheelSteps(int& remainder, const QWheelEvent& event)
{
    const QPoint a = event.angleDelta();
    remainder += a.y() != 0 ? a.y() : a.x();
    const int steps = remainder / 120;
    remainder -= steps * 120;
    return steps;
}

// The 3-D highlight and shadow colours of the widget's palette.
inline TFrameColors frameColors(const QWidget& w)
{
    return {tColorFromRgb(w.palette().color(QPalette::Light).rgb()),
            tColorFromRgb(w.palette().color(QPalette::Dark).rgb())};
}

} // namespace holter
