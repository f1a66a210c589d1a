#include "app/ui/studyActions.h"

#include "app/ui/studyWorkflow.h"
#include "model/holterStudy.h"
#include "views/ui/ChildWin.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace holter {

TStudyActions::TStudyActions(QMdiArea& area_, std::function<void(THolterStudy*)> update,
                             std::function<bool()> autoUpdate_)
    : area(area_), updateStudyResults(std::move(update)), autoUpdate(std::move(autoUpdate_))
{
}

TMDIChild* TStudyActions::activeStudyWindow() const
{
    return TStudyWorkflow::studyWindowOf(area.currentSubWindow());
}

void TStudyActions::updateIfStale(TMDIChild& window)
{
    if (window.study && !window.study->resultsCurrent)
        updateStudyResults(window.study);
}

void TStudyActions::viewExecute(const ViewEntry& spec, QAction* action)
{
    TMDIChild* window = activeStudyWindow();
    if (!window)
        return;
    if (action->isChecked()) {
        window->hideView(spec.view);
        return;
    }
    if (spec.view == View::Report)
        updateIfStale(*window);
    window->showView(spec.view);
}

void TStudyActions::viewUpdate(const ViewEntry& spec, QAction* action)
{
    TMDIChild* window = activeStudyWindow();
    action->setEnabled(window != nullptr);
    const bool wasChecked = action->isChecked();
    const bool checked = window && window->isViewVisible(spec.view);
    if (spec.autoUpdate && checked && !wasChecked && autoUpdate() && window->study && !window->study->resultsCurrent) {
        // No recomputation under a modal dialog: the check waits, so the
        // results are brought up to date once the dialog has closed.
        if (QApplication::activeModalWidget())
            return;
        action->setChecked(true);
        updateStudyResults(window->study);
        return;
    }
    action->setChecked(checked);
}

void TStudyActions::FileSaveReportExecute()
{
    reportCommand(&TMDIChild::saveReport);
}

void TStudyActions::FilePrintReportExecute()
{
    reportCommand(&TMDIChild::printReport);
}

void TStudyActions::reportCommand(void (TMDIChild::*command)())
{
    TMDIChild* window = activeStudyWindow();
    if (!window)
        return;
    if (!window->isViewVisible(View::Report)) {
        updateIfStale(*window);
        window->showView(View::Report);
    }
    (window->*command)();
}

void TStudyActions::StudyUpdateResultsExecute()
{
    if (TMDIChild* window = activeStudyWindow(); window && window->study)
        updateStudyResults(window->study);
}

void TStudyActions::StudyUpdateResultsUpdate(QAction* action)
{
    TMDIChild* window = activeStudyWindow();
    action->setEnabled(window && window->study && !window->study->resultsCurrent);
}

void TStudyActions::step(const ViewStep& s)
{
    TMDIChild* window = activeStudyWindow();
    if (!window)
        return;
    if (s.show)
        window->showView(s.view);
    else
        window->hideView(s.view);
}

void TStudyActions::ActionNextViewExecute()
{
    if (TMDIChild* window = activeStudyWindow())
        step(nextView([window](View v) { return window->isViewVisible(v); }));
}

void TStudyActions::ActionPreviousViewExecute()
{
    if (TMDIChild* window = activeStudyWindow())
        step(previousView([window](View v) { return window->isViewVisible(v); }));
}

void TStudyActions::FileCloseExecute()
{
    if (QMdiSubWindow* sub = area.currentSubWindow())
        sub->close();
}

void TStudyActions::withStudyWindowUpdate(QAction* action)
{
    action->setEnabled(activeStudyWindow() != nullptr);
}

} // namespace holter
