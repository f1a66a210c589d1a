#pragma once
// The main window's actions that open the settings, recorder, import,
// organizer and help dialogs, with their enabling rules. The gain and leads
// actions hand the dialogs the active study's values and apply what comes
// back; the event download refreshes the study window's events.
class QMdiArea;
class TFormDumpRecorderEvents;
class TMDIChild;
class THolterStudy;
class TMainForm;
class TFormGainConfig;
class TFormLeadsConfig;
class THolterDatabase;

namespace holter {

class AppContext;

// Binds the actions whose dialogs exist; the others stay disabled.
void bindSettingsActions(TMainForm& form, AppContext& app);

// The effects, reachable for tests.
// The database is there whenever a study is.
void configECGGainExecute(TFormGainConfig& dialog, THolterDatabase* database, THolterStudy* study);
void configECGLeadsExecute(TFormLeadsConfig& dialog, THolterDatabase* database, THolterStudy* study);
void helpContentsExecute(const TMainForm& form);
void utilDumpRecorderEventsExecute(TFormDumpRecorderEvents& dialog, TMDIChild* window);

} // namespace holter
