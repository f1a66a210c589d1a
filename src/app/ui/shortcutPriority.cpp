#include "app/ui/shortcutPriority.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

TShortcutPriority::TShortcutPriority(QWidget* window_, std::vector<QAction*> actions_)
    : QObject(window_), window(window_), actions(std::move(actions_))
{
    qApp->installEventFilter(this);
}

TShortcutPriority::~TShortcutPriority()
{
    qApp->removeEventFilter(this);
}

bool TShortcutPriority::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : actions) {
        if (action->isEnabled() && action->shortcut() == pressed) {
            // Left unclaimed: the shortcut runs, the editor never sees it.
            event->ignore();
            return true;
        }
    }
    return false;
}
