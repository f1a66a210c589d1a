#pragma once
// The roads from a stored study to its study window: opening a study chosen
// in the open-study dialog, reprocessing the study of the active window, the
// processing tail they share (pre-processing into a scratch ECG, processing,
// state processed, analyses, window) and the opening of the window itself.
// The dialogs and the results update come in from outside, so the workflows
// run with the real dialogs in the workstation and with fakes in tests.
#include "model/studyHandle.h"
#include "platform/modalResult.h"
#include "processing/processingDialogs.h"
#include "views/ui/studyWindowContext.h"

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TMDIChild;
class THolterDatabase;
class THolterStudy;

namespace holter {

struct WorkflowDialogs {
    // The open-study dialog: its result, and the chosen number on mrOk.
    std::function<ModalResult(int& studyId)> openStudy;
    // The pre-processing and processing dialogs.
    std::unique_ptr<IProcessingDialogs> processing;
};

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
    // The close's questions are asked first; a study kept open at one, or
    // whose acquired state the disk refuses (told as such), stays processed
    // in its window. The errors after its close are shown and handled as
    // those of the opening.
    void StudyReprocessExecute();

    // The processing tail (pre-processing, processing, state processed,
    // analyses, window) for a study in state acquired: the study is closed on
    // every exit that does not end in its window, and errors pass on.
    void processStudy(TStudyHandle study);

    // The study window of a study: caption, maximised, bound under the
    // hour-glass. It holds the study from here on and closes it when it
    // closes; when binding fails it is closed again and the error passes on.
    // A study date that is not a date fails before any window.
    TMDIChild* openStudyWindow(TStudyHandle study);

    // The study window of a sub-window, null for another widget.
    static TMDIChild* studyWindowOf(QMdiSubWindow* window);

private:
    void registerUpdateAndShow(TStudyHandle study);
    void reportOpenError(const std::exception_ptr& error);
    // Runs a save of the open study; a refusal (whose text names what was
    // not stored and why) is shown as it is: false. A save the disk kept
    // though it refused it is shown too, and counts as stored: true.
    bool tellRefusal(const std::function<void()>& store);

    THolterDatabase& database;
    std::function<TStudyWindowContext()> windowContext;
    QMdiArea& area;
    QWidget* parent;
    WorkflowDialogs dialogs;
    std::function<void(THolterStudy*)> updateStudyResults;
};

} // namespace holter
