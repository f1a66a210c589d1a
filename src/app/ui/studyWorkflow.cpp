#include "app/ui/studyWorkflow.h"

#include "analysis/analysisRegistration.h"
#include "app/studyCaption.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "platform/uiText.h"
#include "processing/processableRate.h"
#include "processing/processingTail.h"
#include "views/ui/ChildWin.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>

namespace holter {

namespace {

using Answer = IUserMessages::Answer;

// The least a restored study window takes, however small the main window.
constexpr int kRestoredWidth = 640;
constexpr int kRestoredHeight = 480;

} // namespace

TStudyWorkflow::TStudyWorkflow(THolterDatabase& database_, std::function<TStudyWindowContext()> windowContext_,
                               QMdiArea& area_, QWidget* parent_, WorkflowDialogs dialogs_,
                               std::function<void(THolterStudy*)> update)
    : database(database_), windowContext(std::move(windowContext_)), area(area_), parent(parent_), dialogs(std::move(dialogs_)), updateStudyResults(std::move(update))
{
}

TStudyWorkflow::~TStudyWorkflow() = default;

void TStudyWorkflow::reportOpenError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        userMessages().showMessage(parent, uiText("Error al abrir estudio: ") + QString::fromStdString(errorText(e)));
    } catch (...) {
        userMessages().showMessage(parent, uiText("Error no especificado al abrir estudio"));
    }
}

void TStudyWorkflow::FileOpenExecute()
{
    int studyId = 0;
    if (dialogs.openStudy(studyId) != mrOk)
        return;
    try {
        // Asked before the opening, which makes such a study acquired.
        bool stateUnknown = false;
        StudyData record;
        for (bool found = database.firstStudy(record); found; found = database.nextStudy(record))
            if (record.id == studyId)
                stateUnknown = record.status == INVALID_STUDY_STATUS;
        TStudyHandle study = TStudyHandle::open(database, studyId);
        if (study->interruptedEdit == THolterStudy::InterruptedEdit::PartlyUndone)
            userMessages().showWarning(parent, QString::fromStdString(partlyUndoneEditText(study->partlyUndoneEdit)));
        else if (study->interruptedEdit != THolterStudy::InterruptedEdit::None)
            userMessages().showWarning(parent, QString::fromStdString(interruptedEditText(
                                                   studyId, study->interruptedEdit == THolterStudy::InterruptedEdit::Kept)));
        for (const StudyFileNotice& notice : study->damagedFiles)
            userMessages().showWarning(parent, QString::fromStdString(studyFileNoticeText(notice)));
        if (stateUnknown)
            userMessages().showWarning(parent, QString::fromStdString(unknownStudyStateText(studyId)));
        switch (study->status) {
        case ACQUIRED_STUDY:
            if (!isProcessableRate(study->signal->samplingRate))
                throw HolterError(unprocessableRateMessage(study->signal->samplingRate));
            if (userMessages().askYesNo(parent,
                                        uiText("A continuación se procesará el ECG. Si lo desea puede dejar esta etapa "
                                           "para un momento posterior. ¿Desea procesar el ECG ahora?"),
                                        Answer::Yes)
                == Answer::No)
                return;
            processStudy(std::move(study));
            return;
        case PROCESSED_STUDY:
            registerUpdateAndShow(std::move(study));
            return;
        default:
            study.close();
            throw std::runtime_error(i18n::tr("Esta función aún no está implementada."));
        }
    } catch (...) {
        reportOpenError(std::current_exception());
    }
}

void TStudyWorkflow::StudyReprocessExecute()
{
    QMdiSubWindow* sub = area.currentSubWindow();
    TMDIChild* window = studyWindowOf(sub);
    if (!window || !window->study)
        return;
    // Refused before anything of the processing is thrown away.
    if (const int rate = window->study->signal->samplingRate; !isProcessableRate(rate)) {
        userMessages().showMessage(parent, QString::fromStdString(unprocessableRateMessage(rate)));
        return;
    }
    if (!tellRefusal([window] { window->study->checkStorable(); }))
        return;
    // Yes throws the processing away: neither Esc nor Enter answers it.
    if (!userMessages().confirmDeletion(parent,
                                        uiText("ATENCIÓN: Se perderán los resultados del procesamiento actual y los "
                                           "cambios realizados. ¿Está seguro que desea procesar nuevamente el estudio?")))
        return;
    // The close's questions come first: a study kept open at one of them
    // stays processed, with nothing stored, and one stored acquired never
    // stays in a window.
    if (!window->settleClose())
        return;
    THolterStudy* current = window->study;
    const int studyId = current->id;
    const int processed = current->status;
    auto storeState = [&](int status) {
        return tellRefusal([&] {
            storeStudyEdit(studyId, StudyEdit::Reprocess, [&] {
                current->status = status;
                try {
                    database.saveStudy(current);
                } catch (const SaveNotUndoneError&) {
                    throw;  // stored after all
                } catch (...) {
                    // Memory as the disk holds it: a later save must not
                    // store what this one could not.
                    current->status = status == processed ? ACQUIRED_STUDY : processed;
                    throw;
                }
            });
        });
    };
    if (!storeState(ACQUIRED_STUDY)) {
        window->keepOpen();
        return;
    }
    try {
        // The window's close deletes the analyses and closes the study; its
        // questions are answered already.
        sub->close();
        if (database.isStudyOpen(studyId)) {
            // A close that failed before the study went: it stays processed.
            storeState(processed);
            return;
        }
        // A drop the disk refuses is told as such: the study stays stored
        // acquired, waiting for the processing asked for.
        if (!tellRefusal([&] { database.dropProcessing(studyId, THolterDatabase::ProcessingDrop::Reprocess); }))
            return;
        processStudy(TStudyHandle::open(database, studyId));
    } catch (...) {
        reportOpenError(std::current_exception());
    }
}

bool TStudyWorkflow::tellRefusal(const std::function<void()>& store)
{
    try {
        store();
        return true;
    } catch (const SaveNotUndoneError& e) {
        // Stored after all: told, and on as stored.
        userMessages().showMessage(parent, QString::fromStdString(errorText(e)));
        return true;
    } catch (const std::exception& e) {
        // Its text says what was not stored and why.
        userMessages().showMessage(parent, QString::fromStdString(errorText(e)));
    } catch (...) {
        reportOpenError(std::current_exception());
    }
    return false;
}

void TStudyWorkflow::processStudy(TStudyHandle study)
{
    // The tail's messages and question over the workflow's window.
    struct Prompts : IProcessingPrompts {
        QWidget* parent;
        explicit Prompts(QWidget* p) : parent(p) {}
        void showMessage(const std::string& text) override
        {
            userMessages().showMessage(parent, QString::fromStdString(text));
        }
        bool confirm(const std::string& text) override
        {
            return userMessages().askYesNo(parent, QString::fromStdString(text), Answer::Yes) == Answer::Yes;
        }
    } prompts(parent);

    TProcessingTail tail(database, *dialogs.processing, prompts);
    if (tail.run(study) == TProcessingTail::Processed)
        registerUpdateAndShow(std::move(study));
}

void TStudyWorkflow::registerUpdateAndShow(TStudyHandle study)
{
    attachAnalyses(study, database);
    updateStudyResults(study.get());
    openStudyWindow(std::move(study));
}

TMDIChild* TStudyWorkflow::openStudyWindow(TStudyHandle study)
{
    // On a failure here the handle closes the study, as a window would.
    const QString caption = studyWindowCaption(*study);
    auto* window = new TMDIChild(windowContext());
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    // Restored from maximised, the window keeps a size to work in.
    const QSize room = area.viewport()->size();
    sub->resize(std::max(room.width() * 3 / 4, kRestoredWidth), std::max(room.height() * 3 / 4, kRestoredHeight));
    sub->showMaximized();
    area.setActiveSubWindow(sub);
    try {
        WaitCursor wait;
        window->setStudy(std::move(study));
    } catch (...) {
        // The window holds the study already: its close closes it.
        sub->close();
        throw;
    }
    return window;
}

TMDIChild* TStudyWorkflow::studyWindowOf(QMdiSubWindow* window)
{
    return window ? qobject_cast<TMDIChild*>(window->widget()) : nullptr;
}

} // namespace holter
