#pragma once
// The handlers of the main window's gain, leads, event download and help
// commands. Each makes its dialog for one showing, parented to `parent`. The
// gain and leads commands hand the dialogs the active study's values and
// apply what comes back; the event download refreshes the study window's
// events.
class QWidget;
class TMDIChild;
class THolterStudy;
class TMainForm;
class THolterDatabase;

namespace holter {

// The effects of the main window's commands (its command table).
// The database is there whenever a study is.
void configECGGainExecute(THolterDatabase* database, THolterStudy* study, QWidget* parent);
void configECGLeadsExecute(THolterDatabase* database, THolterStudy* study, QWidget* parent);
void helpContentsExecute(const TMainForm& form);
void utilDumpRecorderEventsExecute(THolterDatabase* database, TMDIChild* window, QWidget* parent);

} // namespace holter
