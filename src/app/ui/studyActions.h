#pragma once
// The main window's actions on the active study window: the view
// toggles with their checked state, the recomputation of stale results
// as the views and the report that need them come up, saving and printing
// the report, the cycle of the main views, and the action that closes the
// active study window. "Active" is the MDI area's current sub-window, which
// stays current while a modal dialog is up. The update rules only enable and
// check; results are recomputed by the commands and window changes that show
// them.
#include "views/viewNavigation.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <string>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class TMDIChild;
class THolterStudy;

namespace holter {

class TStudyActions {
public:
    // Nothing is owned. `autoUpdate` tells whether results are recomputed
    // automatically.
    TStudyActions(QMdiArea& area, std::function<void(THolterStudy*)> updateStudyResults,
                  std::function<bool()> autoUpdate);
    ~TStudyActions();
    TStudyActions(const TStudyActions&) = delete;
    TStudyActions& operator=(const TStudyActions&) = delete;

    TMDIChild* activeStudyWindow() const;

    // A view toggle: hides its view when checked, else shows it. Stale
    // results are recomputed before the report shows, and after one of the
    // seven views that need results shows with automatic updating on.
    void viewExecute(const ViewEntry& spec, QAction* action);
    // Enabled with a study window; checked while its view is visible.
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
    // The report brought up to date before the command when it is not shown.
    void reportCommand(void (TMDIChild::*command)());
    void updateIfStale(TMDIChild& window);
    void show(TMDIChild& window, View view);
    void hide(TMDIChild& window, View view);
    // Stale results recomputed for a view that needs them, now visible, with
    // automatic updating on and no modal dialog up.
    void autoUpdateFor(TMDIChild& window, View view);
    // Another study window active: as if its visible views had just shown.
    void activated(QMdiSubWindow* sub);
    void step(const ViewStep& s);

    QMdiArea& area;
    std::function<void(THolterStudy*)> updateStudyResults;
    std::function<bool()> autoUpdate;
    QPointer<QMdiSubWindow> lastActive;
    QMetaObject::Connection activation;
};

} // namespace holter
