#pragma once
// The roads from a stored study to its study window: opening a study chosen
// in the open-study dialog, reprocessing the study of the active window, the
// processing tail they share (pre-processing into a scratch ECG, processing,
// state processed, analyses, window) and the opening of the window itself.
// The dialogs and the results update come in as functions, so the workflows
// run with the real dialogs in the workstation and with fakes in tests.
#include "platform/modalResult.h"
#include "views/ui/studyWindowContext.h"

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TMDIChild;
class THolterAnalysis;
class THolterDatabase;
class THolterStudy;
class TSignal;

namespace holter {

struct WorkflowDialogs {
    // The open-study dialog: its result, and the chosen number on mrOk.
    std::function<ModalResult(int& studyId)> openStudy;
    // The pre-processing dialog: mrOk saved into the output, mrCancel
    // cancelled, mrContinue continue without saving.
    std::function<ModalResult(THolterStudy* study, TSignal* output)> preProcess;
    // The processing dialog: mrCancel not completed, anything else completed.
    std::function<ModalResult(THolterStudy* study)> process;
};

using Analyses = std::vector<std::unique_ptr<THolterAnalysis>>;

class TStudyWorkflow {
public:
    // `windowContext` gives what each study window is opened with (the
    // workstation's dialogs exist only once the workflow does); `parent`
    // hosts the messages; `area` the study windows. Nothing is owned.
    TStudyWorkflow(THolterDatabase& database, std::function<TStudyWindowContext()> windowContext, QMdiArea& area,
                   QWidget* parent, WorkflowDialogs dialogs, std::function<void(THolterStudy*)> updateStudyResults);
    ~TStudyWorkflow();

    // "Abrir estudio". Every error is shown as "Error al abrir estudio: "
    // and its text; the study opened is closed again on every exit that
    // does not end in its window.
    void FileOpenExecute();
    // "Reprocesar" on the study of the active window (nothing without one).
    // Its errors are shown and handled as those of the opening.
    void StudyReprocessExecute();

    // The processing tail for a study another road holds open (a new
    // study once acquired): the study is closed on every exit that does not
    // end in its window, and errors pass on.
    void processStudy(THolterStudy* study);

    // The study window of a study: caption, maximised, bound under the
    // hour-glass. It owns the analyses from here on and closes the study
    // when it closes; when binding fails it is closed again and the error
    // passes on. A study date that is not a date fails before any window.
    TMDIChild* openStudyWindow(THolterStudy* study, Analyses analyses);

    // The study window of a sub-window, null for another widget.
    static TMDIChild* studyWindowOf(QMdiSubWindow* window);

    class OpenStudy;

private:
    void processingTail(OpenStudy& study);
    void registerUpdateAndShow(OpenStudy& study);
    void reportOpenError(const std::exception_ptr& error);

    THolterDatabase& database;
    std::function<TStudyWindowContext()> windowContext;
    QMdiArea& area;
    QWidget* parent;
    WorkflowDialogs dialogs;
    std::function<void(THolterStudy*)> updateStudyResults;
};

} // namespace holter
