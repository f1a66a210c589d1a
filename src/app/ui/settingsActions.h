#pragma once
// The main window's actions that open the settings, recorder, import,
// organizer and help dialogs, with their enabling rules. The gain and leads
// actions hand the dialogs the active study's values and apply what comes
// back; the event download refreshes the study window's events.
#include <functional>

class QAction;
class THolterStudy;
class TMainForm;

namespace holter {

class AppContext;

// What the actions need of the active study window, supplied by whoever
// owns the study windows; each answers null / does nothing without one.
struct StudyWindowAccess {
    std::function<THolterStudy*()> activeStudy = [] { return nullptr; };
    // Runs a command of the active study window ("updateEvents").
    std::function<void(const char*)> executeCommand = [](const char*) {};
    // Shows a view of the active study window ("events").
    std::function<void(const char*)> showView = [](const char*) {};
};

// Binds the actions whose dialogs exist; the others stay disabled.
void bindSettingsActions(TMainForm& form, AppContext& app, StudyWindowAccess access = {});

// The effects, reachable for tests.
void configECGGainExecute(THolterStudy* study);
void configECGLeadsExecute(THolterStudy* study);
void helpContentsExecute(const TMainForm& form);

} // namespace holter
