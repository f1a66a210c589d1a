#include "app/ui/studyWorkflow.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "app/studyCaption.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "platform/ui/waitCursor.h"
#include "processing/processableRate.h"
#include "processing/processingTail.h"
#include "views/ui/ChildWin.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace holter {

namespace {

QString tr(const char* msgid)
{
    return QString::fromStdString(i18n::tr(msgid));
}

using Answer = IUserMessages::Answer;

} // namespace

// A study the workflow holds open and has not handed to a window yet, with
// the analyses registered on it meanwhile: on every other exit the analyses
// leave the study and the study is closed.
class TStudyWorkflow::OpenStudy {
public:
    OpenStudy(THolterDatabase& database, THolterStudy* study) : database(database), study(study) {}
    ~OpenStudy() { close(); }
    OpenStudy(const OpenStudy&) = delete;
    OpenStudy& operator=(const OpenStudy&) = delete;

    THolterStudy* get() const { return study; }
    // For the processing tail, which may close and reopen it.
    THolterStudy*& held() { return study; }
    // Handed over: the caller owns both now.
    THolterStudy* release()
    {
        THolterStudy* s = study;
        study = nullptr;
        return s;
    }
    // Closes it on the way on; its errors pass to the caller.
    void closeNow()
    {
        THolterStudy* s = release();
        if (!s)
            return;
        unregisterAnalyses(*s, analyses);
        analyses.clear();
        database.closeStudy(s);
    }
    void close() noexcept
    {
        if (!study)
            return;
        THolterStudy* s = release();
        try {
            unregisterAnalyses(*s, analyses);
            analyses.clear();
            database.closeStudy(s);
        } catch (...) {
            // Closing on an error path: the first error is the one to tell.
        }
    }

    Analyses analyses;

private:
    THolterDatabase& database;
    THolterStudy* study;
};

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
        userMessages().showMessage(parent, tr("Error al abrir estudio: ") + QString::fromStdString(errorText(e)));
    } catch (...) {
        userMessages().showMessage(parent, tr("Error no especificado al abrir estudio"));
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
        THolterStudy* opened = database.openStudy(studyId);
        if (!opened)
            throw ModelError("THolterDatabase::openStudy : no existe el estudio");
        OpenStudy study(database, opened);
        for (const auto& [file, copy] : opened->damagedFiles)
            userMessages().showWarning(parent, QString::fromStdString(damagedFileText(file, copy)));
        if (stateUnknown)
            userMessages().showWarning(parent, QString::fromStdString(unknownStudyStateText(studyId)));
        switch (opened->status) {
        case ACQUIRED_STUDY:
            if (!isProcessableRate(opened->signal->samplingRate))
                throw HolterError(unprocessableRateMessage(opened->signal->samplingRate));
            if (userMessages().askYesNo(parent,
                                        tr("A continuación se procesará el ECG. Si lo desea puede dejar esta etapa "
                                           "para un momento posterior ¿Desea procesar el ECG ahora?"),
                                        Answer::Yes)
                == Answer::No)
                return;
            processingTail(study);
            return;
        case PROCESSED_STUDY:
            registerUpdateAndShow(study);
            return;
        default:
            study.closeNow();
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
    // Yes throws the processing away: neither Esc nor Enter answers it.
    if (!userMessages().confirmDeletion(parent,
                                        tr("ATENCIÓN: Se perderán los resultados del procesamiento actual y los "
                                           "cambios realizados. ¿Está seguro que desea procesar nuevamente el estudio?")))
        return;
    try {
        THolterStudy* current = window->study;
        const int studyId = current->id;
        current->status = ACQUIRED_STUDY;
        database.saveStudy(current);
        // The window's close deletes the analyses and closes the study.
        sub->close();
        if (database.isStudyOpen(studyId))
            throw ModelError("TMDIChild::FormClose : el estudio sigue abierto");
        THolterStudy* reopened = database.openStudy(studyId);
        if (!reopened)
            throw ModelError("THolterDatabase::openStudy : no existe el estudio");
        OpenStudy study(database, reopened);
        processingTail(study);
    } catch (...) {
        reportOpenError(std::current_exception());
    }
}

void TStudyWorkflow::processStudy(THolterStudy* study)
{
    OpenStudy held(database, study);
    processingTail(held);
}

void TStudyWorkflow::processingTail(OpenStudy& study)
{
    // The workflow's dialogs and message boxes behind the tail's interfaces.
    struct Dialogs : IProcessingDialogs {
        WorkflowDialogs& dialogs;
        explicit Dialogs(WorkflowDialogs& d) : dialogs(d) {}
        ModalResult preProcess(THolterStudy* s, TSignal* output) override { return dialogs.preProcess(s, output); }
        ModalResult process(THolterStudy* s) override { return dialogs.process(s); }
    } tailDialogs(dialogs);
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

    TProcessingTail tail(database, tailDialogs, prompts);
    if (tail.run(study.held()) == TProcessingTail::Processed)
        registerUpdateAndShow(study);
}

void TStudyWorkflow::registerUpdateAndShow(OpenStudy& study)
{
    study.analyses = registerAnalyses(*study.get(), database);
    updateStudyResults(study.get());
    Analyses analyses = std::move(study.analyses);
    THolterStudy* s = study.release();
    openStudyWindow(s, std::move(analyses));
}

TMDIChild* TStudyWorkflow::openStudyWindow(THolterStudy* study, Analyses analyses)
{
    QString caption;
    try {
        caption = studyWindowCaption(*study);
    } catch (...) {
        // No window took the study: it is closed here, as by a window.
        unregisterAnalyses(*study, analyses);
        analyses.clear();
        database.closeStudy(study);
        throw;
    }
    auto* window = new TMDIChild(windowContext());
    window->adoptAnalyses(std::move(analyses));
    QMdiSubWindow* sub = area.addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    sub->showMaximized();
    area.setActiveSubWindow(sub);
    try {
        WaitCursor wait;
        window->setStudy(study);
    } catch (...) {
        // The window holds the study already: its close closes it.
        window->study = study;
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
