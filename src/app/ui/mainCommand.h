#pragma once
// One command of the main window as its table gives it: the action's name
// and texts, its shortcut, what it does and when it is enabled.
#include "views/viewLayout.h"

#include <QKeySequence>

#include <functional>
#include <optional>

class QAction;
class TMainForm;

namespace holter {

struct MainCommand {
    QAction* TMainForm::*action; // the window's member that holds it
    const char* name;             // object name, also the icon's
    const char* caption;
    const char* statusText;
    const char* toolTip = nullptr;  // when not the caption without its access-key mark
    const char* menuText = nullptr; // when the menu says more than the caption
    QKeySequence shortcut = {};
    QKeySequence otherShortcut = {}; // a second key for the same command
    bool checkable = false;
    // Left off when start-up could not create the database.
    bool needsDatabase = false;
    // None: never enabled.
    std::function<void()> execute = {};
    // None: always enabled once bound.
    std::function<void(QAction*)> update = {};
    // A view's toggle, held by the window by view instead of in `action`.
    std::optional<View> view = {};
};

} // namespace holter
