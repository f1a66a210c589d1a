#pragma once
// The main window's actions on the active study window: the fourteen view
// toggles with their checked state, the recomputation of stale results
// before the views and the report need them, saving and printing the
// report, the cycle of the main views, and the action that closes the
// active study window. "Active" is the MDI area's current sub-window, which
// stays current while a modal dialog is up.
#include "views/viewNavigation.h"

#include <functional>

class QAction;
class QMdiArea;
class TMDIChild;
class THolterStudy;

namespace holter {

class TStudyActions {
public:
    // Nothing is owned. `autoUpdate` tells whether results are recomputed
    // automatically.
    TStudyActions(QMdiArea& area, std::function<void(THolterStudy*)> updateStudyResults,
                  std::function<bool()> autoUpdate);

    TMDIChild* activeStudyWindow() const;

    // A view toggle: hides its view when checked, else shows it; the report
    // is brought up to date first.
    void viewExecute(const ViewEntry& spec, QAction* action);
    // Enabled with a study window; checked while its view is visible. For
    // the seven views that need results, stale results are recomputed once
    // as the view turns visible, with automatic updating on and no modal
    // dialog up (the check then waits for the dialog to close).
    void viewUpdate(const ViewEntry& spec, QAction* action);

    void FileSaveReportExecute();
    void FilePrintReportExecute();
    void StudyUpdateResultsExecute();
    void StudyUpdateResultsUpdate(QAction* action);
    void ActionNextViewExecute();
    void ActionPreviousViewExecute();
    void FileCloseExecute();
    // Enabled exactly while a study window is active.
    void withStudyWindowUpdate(QAction* action);

private:
    // Shows the report, brought up to date, before the command.
    void reportCommand(void (TMDIChild::*command)());
    void updateIfStale(TMDIChild& window);
    void step(const ViewStep& s);

    QMdiArea& area;
    std::function<void(THolterStudy*)> updateStudyResults;
    std::function<bool()> autoUpdate;
};

} // namespace holter
