#pragma once
// The context-menu key and Shift+F10 open the focused widget's context menu
// within a window, as the platform's menu key does where the platform sends
// it: a keyboard context-menu event to the widget, at the place the widget
// gives for its input cursor (an item view's current item), or its centre.
// X11 sends that event for the menu key alone, before the key itself, and
// the menu it opens then takes the key, so no menu opens twice.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace holter {

// Whether the key press asks for a context menu.
bool isContextMenuKey(const QKeyEvent& event);

class TKeyboardContextMenu : public QObject {
public:
    // For the widgets inside `window` (itself included) while this lives.
    explicit TKeyboardContextMenu(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window;
};

} // namespace holter
