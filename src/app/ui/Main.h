#pragma once
// The main window: parent of the study windows, with the main menu, the tool
// bar, the status bar, the actions and the analysis progress panel.
// Creating it after a start-up that went well reads the window's two
// settings and sets the beat-type labels; destroying it writes the two
// settings back.
#include "app/mainFormSettings.h"
#include "app/ui/actionList.h"
#include "app/ui/mainCommand.h"
#include "platform/modalResult.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;

namespace holter {
class AppContext;
class TNewStudyWorkflow;
class TStudyActions;
class TStudyWorkflow;
}
class THolterStudy;
class TMDIChild;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `startedUp`: the language was chosen and the database made; without
    // it the window comes up with its defaults.
    TMainForm(holter::AppContext& app, bool startedUp);
    ~TMainForm() override;

    QMdiArea* mdiArea() const { return MdiArea; }
    // The active study window, also while a modal dialog is up; null when
    // none is open.
    QMdiSubWindow* activeStudyWindow() const;
    TActionList& actionList() { return *ActionList1; }
    // The user manual chosen at start-up.
    const QString& helpFile() const { return helpFile_; }

    // Closes every study window, last opened first.
    void closeStudyWindows();

    // The results update of a study behind the progress panel.
    void updateStudyResults(THolterStudy* study);
    void FileOpenExecute();
    void StudyReprocessExecute();
    void StudyRecalcSTExecute();
    // Null when start-up could not create the database.
    holter::TStudyWorkflow* studyWorkflow() const { return workflow_.get(); }
    holter::TStudyActions* studyActions() const { return studyActions_.get(); }

    // "Nuevo estudio" and "Datos del estudio".
    void FileNewExecute();
    void FileStudyDataExecute();
    holter::TNewStudyWorkflow* newStudyWorkflow() const { return newStudy_.get(); }

    // Handlers of this window's own actions.
    void FileExitExecute();
    void ActionShowToolbarExecute();
    void ActionShowToolbarUpdate(QAction* action);
    void ConfigAutoUpdateResultsExecute();

    // Binds every command of the table to its handler and rule, once the
    // study window's dialogs exist; until then each is disabled.
    void bindCommands();

    // A view's toggle ("ShowECG", ...), made from its row of the view table.
    QAction* viewAction(holter::View view) const { return viewActions_[static_cast<int>(view)]; }

    // The other actions, made from the command table.
    QAction* FileNew = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileClose = nullptr;
    QAction* FileSaveReport = nullptr;
    QAction* FilePrintReport = nullptr;
    QAction* FileOrganizer = nullptr;
    QAction* FileImport = nullptr;
    QAction* FileImportLegacy = nullptr;
    QAction* FileExit = nullptr;
    QAction* StudyData = nullptr;
    QAction* StudyUpdateResults = nullptr;
    QAction* StudyReprocess = nullptr;
    QAction* StudyRecalcST = nullptr;
    QAction* ActionNextView = nullptr;
    QAction* ActionPreviousView = nullptr;
    QAction* WindowNext = nullptr;
    QAction* WindowPrevious = nullptr;
    QAction* ActionShowToolbar = nullptr;
    QAction* ConfigAnalysis = nullptr;
    QAction* ConfigInstitutionData = nullptr;
    QAction* ConfigRecordingSource = nullptr;
    QAction* ConfigECGGain = nullptr;
    QAction* ConfigECGLeads = nullptr;
    QAction* ConfigFilter = nullptr;
    QAction* ConfigColorCode = nullptr;
    QAction* ConfigLanguage = nullptr;
    QAction* ConfigAutoUpdateResults = nullptr;
    QAction* UtilClearRecorder = nullptr;
    QAction* UtilDumpRecorderEvents = nullptr;
    QAction* HelpContents = nullptr;
    QAction* HelpIndex = nullptr;
    QAction* HelpAbout = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QFrame* panelAnalysisProgress = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* analysisProgressBar = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormDestroy() noexcept;
    // The commands in menu order (mainActions.cpp).
    std::vector<holter::MainCommand> commandTable();
    // Where the window holds a command's action.
    QAction*& actionOf(const holter::MainCommand& command);
    void createActions();
    void createMenus();
    void createToolBar();
    void createProgressPanel();
    void placeProgressPanel();

    // The workflows and the study actions, made once the database exists.
    void createStudyWorkflow();
    // The new-study workflow, made after them.
    void createNewStudyWorkflow();
    // The study of the active study window; null without one.
    THolterStudy* activeStudy() const;
    // "Abrir estudio" with the study chosen last time chosen again; its
    // button shows the organizer.
    ModalResult chooseStudy(int& studyId);
    // An import dialog with its acquisition and processing, for one showing.
    template <class Dialog>
    void importRecordings();

    holter::AppContext& app;
    std::array<QAction*, holter::kViewCount> viewActions_{};
    std::unique_ptr<holter::TStudyWorkflow> workflow_;
    std::unique_ptr<holter::TStudyActions> studyActions_;
    std::unique_ptr<holter::TNewStudyWorkflow> newStudy_;
    holter::MainFormSettings settings_;
    // The study chosen last in "Abrir estudio", chosen again when it opens.
    int lastOpenedStudy_ = 0;
    QString helpFile_;
    QMdiArea* MdiArea = nullptr;
    TActionList* ActionList1 = nullptr;
};
