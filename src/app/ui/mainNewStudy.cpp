// The main window's "Nuevo estudio" and "Datos del estudio".
#include "app/ui/Main.h"

#include "app/studyCaption.h"
#include "app/ui/appContext.h"
#include "app/ui/fStudyData.h"
#include "app/ui/newStudyWorkflow.h"
#include "app/ui/studyDataAction.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fSourceConfig.h"
#include "views/ui/ChildWin.h"

#include <QAction>
#include <QMdiSubWindow>

void TMainForm::createNewStudyWorkflow()
{
    if (!app.database() || !workflow_)
        return; // start-up failed before the database: the actions stay off
    holter::AppContext& context = app;
    holter::NewStudyDialogs dialogs;
    dialogs.sourceConfig = [&context] { context.dialogs().FormSourceConfig->exec(); };
    dialogs.studyData = [&context](const holter::NewStudyProposal& proposal, ::StudyData& record) {
        auto& d = *context.dialogs().FormStudyData;
        d.newStudy = true;
        d.recordingStart = proposal.recordingStart;
        d.recordingSource = proposal.recordingSource;
        d.recordingLength = proposal.recordingLength;
        d.batteryLoad = proposal.batteryLoad;
        const ModalResult result = d.execute();
        if (result == mrOk)
            record = d.studyData;
        return result;
    };
    dialogs.connectRecorder = [&context] {
        return context.dialogs().FormConnectRecorder->execute();
    };
    dialogs.acquire = [&context](THolterStudy* study, TSource* source) {
        auto& d = *context.dialogs().FormAcquire;
        d.setStudy(study);
        d.setSource(source);
        return d.run();
    };
    dialogs.dumpRecorderEvents = [&context](THolterStudy* study) {
        auto& d = *context.dialogs().FormDumpRecorderEvents;
        d.setStudy(study);
        d.exec();
        d.setStudy(nullptr);
    };
    dialogs.clearRecorder = [&context] { context.dialogs().FormClearRecorder->exec(); };
    dialogs.processingTail = [this](TStudyHandle study) { workflow_->processStudy(std::move(study)); };
    newStudy_ = std::make_unique<holter::TNewStudyWorkflow>(*app.database(), this, std::move(dialogs));
}

void TMainForm::FileNewExecute()
{
    if (newStudy_)
        newStudy_->FileNewExecute();
}

void TMainForm::FileStudyDataExecute()
{
    QMdiSubWindow* sub = activeStudyWindow();
    TMDIChild* window = holter::TStudyWorkflow::studyWindowOf(sub);
    if (!window || !window->study)
        return;
    if (!holter::editStudyData(*app.database(), window->study, *app.dialogs().FormStudyData))
        return;
    // The window must not go on showing the patient and report it was given.
    const QString caption = holter::studyWindowCaption(*window->study);
    window->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    if (window->isViewVisible(holter::View::Report))
        window->showView(holter::View::Report);
}

THolterStudy* TMainForm::activeStudy() const
{
    TMDIChild* window = holter::TStudyWorkflow::studyWindowOf(activeStudyWindow());
    return window ? window->study : nullptr;
}
