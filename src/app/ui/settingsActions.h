#pragma once
// The handlers of the main window's gain, leads, event download and help
// commands. The gain and leads commands hand the dialogs the active study's
// values and apply what comes back; the event download refreshes the study
// window's events.
class TFormDumpRecorderEvents;
class TMDIChild;
class THolterStudy;
class TMainForm;
class TFormGainConfig;
class TFormLeadsConfig;
class THolterDatabase;

namespace holter {

// The effects of the main window's commands (its command table).
// The database is there whenever a study is.
void configECGGainExecute(TFormGainConfig& dialog, THolterDatabase* database, THolterStudy* study);
void configECGLeadsExecute(TFormLeadsConfig& dialog, THolterDatabase* database, THolterStudy* study);
void helpContentsExecute(const TMainForm& form);
void utilDumpRecorderEventsExecute(TFormDumpRecorderEvents& dialog, TMDIChild* window);

} // namespace holter
