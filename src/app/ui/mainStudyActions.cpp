// The main window's study actions: opening, closing and reprocessing
// studies, the results update behind the progress panel, the view toggles
// and the view cycle, and saving and printing the report.
#include "app/ui/Main.h"

#include "analysis/holterAnalysis.h"
#include "app/ui/analysisProgress.h"
#include "app/ui/appContext.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/shortcutPriority.h"
#include "app/ui/studyActions.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "views/ui/ChildWin.h"
#include "views/ui/fUserSTMeasure.h"

#include <QAction>

void TMainForm::updateStudyResults(THolterStudy* study)
{
    holter::updateStudyResults(*this, *panelAnalysisProgress, *analysisProgressBar, *study);
}

TMDIChild* TMainForm::openStudyWindow(THolterStudy* study, std::vector<std::unique_ptr<THolterAnalysis>> analyses)
{
    return workflow_->openStudyWindow(study, std::move(analyses));
}

void TMainForm::FileOpenExecute()
{
    if (workflow_)
        workflow_->FileOpenExecute();
}

void TMainForm::StudyRecalcSTExecute()
{
    TMDIChild* window = studyActions_ ? studyActions_->activeStudyWindow() : nullptr;
    if (!window || !window->study)
        return;
    THolterStudy* study = window->study;
    auto& d = *app.dialogs().FormUserSTMeasure;
    d.setStudy(study);
    d.showModal();
    // Stale or not: the ST analysis reads the beats' new measures.
    if (d.measurementStarted)
        updateStudyResults(study);
}

void TMainForm::StudyReprocessExecute()
{
    if (workflow_)
        workflow_->StudyReprocessExecute();
}

void TMainForm::bindStudyActions()
{
    if (!app.database())
        return; // start-up failed before the database: the actions stay off
    holter::WorkflowDialogs dialogs{
        [this](int& studyId) {
            auto& d = *app.dialogs().FormOpenStudy;
            const ModalResult result = d.showModal();
            studyId = d.studyId;
            return result;
        },
        [this](THolterStudy* study, TSignal* output) {
            auto& d = *app.dialogs().FormPreProcess;
            d.setStudy(study);
            d.setOutputSignal(output);
            return d.showModal();
        },
        [this](THolterStudy* study) {
            auto& d = *app.dialogs().FormProcess;
            d.setStudy(study);
            return d.showModal();
        },
    };
    auto update = [this](THolterStudy* study) { updateStudyResults(study); };
    workflow_ = std::make_unique<holter::TStudyWorkflow>(*app.database(), *MdiArea, this, std::move(dialogs), update);
    studyActions_ = std::make_unique<holter::TStudyActions>(*MdiArea, *workflow_, update,
                                                           [this] { return ConfigAutoUpdateResults->isChecked(); });

    // Ctrl+A opens a study also from a text editor (the conclusion).
    new TShortcutPriority(this, {FileOpen});

    holter::TStudyActions& a = *studyActions_;
    auto withWindow = [&a](QAction* action) { a.withStudyWindowUpdate(action); };
    ActionList1->bind(FileOpen, [this] { FileOpenExecute(); });
    ActionList1->bind(FileClose, [&a] { a.FileCloseExecute(); }, withWindow);
    ActionList1->bind(StudyReprocess, [this] { StudyReprocessExecute(); }, withWindow);
    ActionList1->bind(StudyRecalcST, [this] { StudyRecalcSTExecute(); }, withWindow);
    ActionList1->bind(FileSaveReport, [&a] { a.FileSaveReportExecute(); }, withWindow);
    ActionList1->bind(FilePrintReport, [&a] { a.FilePrintReportExecute(); }, withWindow);
    ActionList1->bind(StudyUpdateResults, [&a] { a.StudyUpdateResultsExecute(); },
                      [&a](QAction* action) { a.StudyUpdateResultsUpdate(action); });
    ActionList1->bind(ActionNextView, [&a] { a.ActionNextViewExecute(); }, withWindow);
    ActionList1->bind(ActionPreviousView, [&a] { a.ActionPreviousViewExecute(); }, withWindow);
    for (const holter::ViewActionSpec& spec : holter::viewActionSpecs()) {
        QAction* action = findChild<QAction*>(QString::fromLatin1(spec.action), Qt::FindDirectChildrenOnly);
        if (!action)
            continue;
        ActionList1->bind(action, [&a, spec, action] { a.viewExecute(spec, action); },
                          [&a, spec](QAction* act) { a.viewUpdate(spec, act); });
    }
}
