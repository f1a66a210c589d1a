// The main window's "Nuevo estudio" and "Datos del estudio".
#include "app/ui/Main.h"

#include "app/studyCaption.h"
#include "app/ui/appContext.h"
#include "app/ui/newStudyWorkflow.h"
#include "app/ui/studyDataAction.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "recorders/ui/fAcquire.h"

#include <string>
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fSourceConfig.h"
#include "views/ui/ChildWin.h"

#include <QAction>
#include <QMdiSubWindow>

#include <optional>

void TMainForm::createNewStudyWorkflow()
{
    if (!app.database() || !workflow_)
        return; // start-up failed before the database: the actions stay off
    // Each dialog is made for the one showing the workflow asks for.
    TRawFileHolterDatabase* db = app.database();
    holter::NewStudyDialogs dialogs;
    dialogs.sourceConfig = [this, db] { TFormSourceConfig(db, this).exec(); };
    dialogs.studyData = [this, db](const holter::NewStudyProposal& proposal, ::StudyData& record) {
        holter::StudyDataShown shown;
        shown.recordingStart = proposal.recordingStart;
        shown.recordingSource = proposal.recordingSource;
        shown.recordingLength = proposal.recordingLength;
        shown.batteryLoad = proposal.batteryLoad;
        const std::optional<::StudyData> answer = holter::askStudyData(*db, shown, this);
        if (!answer)
            return mrCancel;
        record = *answer;
        return mrOk;
    };
    dialogs.connectRecorder = [this, db] { return TFormConnectRecorder(db, this).execute(); };
    dialogs.acquire = [this](THolterStudy* study, TSource* source) {
        TFormAcquire dialog(this);
        dialog.setStudy(study);
        dialog.setSource(source);
        return dialog.run();
    };
    dialogs.dumpRecorderEvents = [this, db](THolterStudy* study) { TFormDumpRecorderEvents(db, study, this).exec(); };
    dialogs.clearRecorder = [this, db] { TFormClearRecorder(db, this).exec(); };
    dialogs.processingTail = [this](TStudyHandle study) { workflow_->processStudy(std::move(study)); };
    newStudy_ = std::make_unique<holter::TNewStudyWorkflow>(*db, this, std::move(dialogs));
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
    const std::string startBefore = window->study->recordingDateTime;
    if (!holter::editStudyData(*app.database(), window->study, this))
        return;
    // A new recording start moves the day and night periods of the results
    // and the clock times of every view.
    if (window->study->recordingDateTime != startBefore) {
        if (!window->study->resultsCurrent)
            updateStudyResults(window->study);
        window->recordingStartChanged();
    }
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
