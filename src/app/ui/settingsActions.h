#pragma once
// The handlers of the main window's gain, leads, event download and help
// commands. The gain and leads commands hand the dialogs the active study's
// values and apply what comes back; the event download refreshes the study
// window's events.
class TMDIChild;
class THolterStudy;
class TMainForm;

namespace holter {

// The effects of the main window's commands (its command table).
void configECGGainExecute(THolterStudy* study);
void configECGLeadsExecute(THolterStudy* study);
void helpContentsExecute(const TMainForm& form);
void utilDumpRecorderEventsExecute(TMDIChild* window);

} // namespace holter
