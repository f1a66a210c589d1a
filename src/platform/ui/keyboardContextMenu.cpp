#include "platform/ui/keyboardContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace holter {

bool isContextMenuKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
           || (event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

TKeyboardContextMenu::TKeyboardContextMenu(QWidget& w) : QObject(&w), window(w)
{
    // The key goes to the focused widget, which may be any of the window's.
    qApp->installEventFilter(this);
}

bool TKeyboardContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // An open menu takes its own keys.
    if (!isContextMenuKey(key) || QApplication::activePopupWidget()
        || (widget != &window && !window.isAncestorOf(widget)) || !widget->isEnabled())
        return false;
    // Where the platform puts a menu opened by its key.
    QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (!cursor.isValid())
        cursor = widget->rect();
    const QPoint at = cursor.center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key.modifiers());
    QApplication::sendEvent(widget, &menu);
    return true;
}

} // namespace holter
