#pragma once
// Real input events and pixel reads for the chart widget tests.
#include "platform/draw/tColor.h"
#include "support/qtApp.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cstdint>

namespace charttest {

inline void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
}
inline void move(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseMove, p, Qt::LeftButton, m);
}
inline void release(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, m);
}
inline void key(QWidget* w, int k, Qt::KeyboardModifiers m)
{
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &e);
}
inline void wheel(QWidget* w, QPoint p, int delta, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  m, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Shows the control at the given size and gives it the keyboard focus.
inline void showSized(QWidget& w, int width, int height)
{
    testApp();
    w.resize(width, height);
    w.show();
    w.activateWindow();
    w.setFocus();
    QApplication::processEvents();
}

inline std::uint32_t px(const QImage& img, int x, int y) { return holter::tColorFromRgb(img.pixel(x, y)); }

inline bool allWhite(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}

inline int countColor(const QImage& img, std::uint32_t color, QRect r = QRect())
{
    if (r.isNull())
        r = img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += px(img, x, y) == color;
    return n;
}

} // namespace charttest
