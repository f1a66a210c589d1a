// The main window's study workflow and study actions, and the handlers of
// its commands that open and reprocess studies, recompute the ST measures
// and update the results behind the progress panel.
#include "app/ui/Main.h"

#include "analysis/holterAnalysis.h"
#include "app/ui/analysisProgress.h"
#include "app/ui/appContext.h"
#include "app/ui/studyActions.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "processing/ui/processingDialogs.h"
#include "views/ui/ChildWin.h"
#include "views/ui/fUserSTMeasure.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMdiArea>
#include <QShortcut>

void TMainForm::updateStudyResults(THolterStudy* study)
{
    holter::updateStudyResults(*this, *panelAnalysisProgress, *analysisProgressBar, *study);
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
    TFormUserSTMeasure dialog(&app.settings(), *study, this);
    dialog.showModal();
    // Stale or not: the ST analysis reads the beats' new measures.
    if (dialog.measurementStarted)
        updateStudyResults(study);
}

void TMainForm::StudyReprocessExecute()
{
    if (workflow_)
        workflow_->StudyReprocessExecute();
}

void TMainForm::createStudyWorkflow()
{
    if (!app.database())
        return; // start-up failed before the database: the actions stay off
    holter::WorkflowDialogs dialogs{
        [this](int& studyId) { return chooseStudy(studyId); },
        std::make_unique<TProcessingDialogs>(&app.settings(), this),
    };
    auto update = [this](THolterStudy* study) { updateStudyResults(study); };
    auto windowContext = [this] { return TStudyWindowContext{*app.database(), app.settings()}; };
    workflow_ = std::make_unique<holter::TStudyWorkflow>(*app.database(), windowContext, *MdiArea, this,
                                                         std::move(dialogs), update);
    studyActions_ = std::make_unique<holter::TStudyActions>(*MdiArea, update,
                                                           [this] { return ConfigAutoUpdateResults->isChecked(); });

    // Ctrl+F4 closes the active study window, maximised or not. The study
    // window's own menu carries the same key; left at window scope it makes
    // the key ambiguous and neither fires, so it keeps it for the open menu.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    auto* closeStudy = new QShortcut(closeKey, this);
    closeStudy->setObjectName(QStringLiteral("closeStudyWindow"));
    connect(closeStudy, &QShortcut::activated, MdiArea, &QMdiArea::closeActiveSubWindow);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [closeKey](QMdiSubWindow* sub) {
        if (!sub || !sub->systemMenu())
            return;
        for (QAction* a : sub->systemMenu()->actions())
            if (a->shortcuts().contains(closeKey))
                a->setShortcutContext(Qt::WidgetShortcut);
    });
}
