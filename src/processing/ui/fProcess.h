#pragma once
// The processing dialog: shows the study's ECG, lets the user choose the span
// ("24 hs.", "48 hs." or a selection) and the beat types not to assign, and
// runs the processing on a worker thread while it shows the progress and the
// ECG with the beats found so far.
// Results: 1 after a completed run, 2 after a cancelled or failed one (or a
// close without starting). The dialog neither sets the study's state nor
// saves it.
#include "platform/ui/holterDialog.h"
#include "processing/ui/workerWait.h"
#include "processing/processingRun.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QCursor;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class TLinearEcgDisplay;
class THolterStudy;
class TGatedBeatList;
class TGatedSignal;
class TProcessingThread;
struct TBeatListGate;
struct TSignalGate;

namespace holter {
class WaitCursor;
}

class TFormProcess : public THolterDialog {
    Q_OBJECT
public:
    explicit TFormProcess(QWidget* parent = nullptr);
    ~TFormProcess() override;

    void setStudy(THolterStudy* s) { study = s; }

    // Prepares the dialog for the study and runs it modally. Throws
    // DialogError "TFormProcess : no se determinó el estudio a procesar"
    // without a study; the dialog then does not open.
    ModalResult showModal();

    // Starts the run on its worker thread; the dialog answers once it ends.
    void runProcessing();
    bool isRunning() const { return worker != nullptr; }
    void updateProgress(double percent);
    void enableControls(bool enabled);

    // Background mode: minimised with an icon in the notification area. A
    // dialog inside exec() is never hidden (that would end exec()).
    bool backgroundAvailable() const;
    void enterBackground();
    void leaveBackground();
    bool isInBackground() const { return backgroundMode; }
    QString trayTip() const;

    // The span, seconds from the recording start; 0 and 0: the whole recording.
    double startTime = 0.0;
    double endTime = 0.0;

    // Runs after every progress report of a run, while the run waits for it
    // (tests cancel or fail the run from here; a thrown error ends it like any
    // error in the loop). Without it the run never waits for the dialog.
    std::function<void(int percent)> onProgress;

    // Controls, read and driven by tests.
    QLabel* lbStatus;
    QProgressBar* gaugeProgress;
    QPushButton* btStart;
    QPushButton* btCancel;
    QPushButton* btBackground;
    TLinearEcgDisplay* ecgDisplay;
    QCheckBox* checkAnotaciones;
    QRadioButton* rbSelect24;
    QRadioButton* rbSelect48;
    QRadioButton* rbSelection;
    QLabel* lbSelect;
    QPushButton* btSelectStart;
    QPushButton* btSelectEnd;
    QLabel* lbSeek;
    QPushButton* btSeekStart;
    QPushButton* btSeekEnd;
    QCheckBox* checkDisableV;
    QCheckBox* checkDisableS;
    QCheckBox* checkDisableF;
    // How much of the recording the chosen span leaves out; empty when none.
    QLabel* lbLeftOut;

protected:
    void cancelWhileBusy() override;
    void changeEvent(QEvent* event) override;

private:
    void prepare();
    void releaseDisplay();
    void setStatus(const QString& text);
    void rbSelect24Click();
    void rbSelectionClick();
    void btSelectStartClick();
    void btSelectEndClick();
    void btSeekStartClick();
    void btSeekEndClick();
    void checkAnotacionesClick();
    void btStartClick();
    void btCancelClick();
    void setSelectionControls(bool enabled);
    double duration() const;
    void showLeftOut();
    TProcessingRun::Span chosenSpan() const;

    // What the worker reports, on the dialog's thread.
    void stageStarted(IProcessingRunObserver::Stage stage);
    void progress(int percent);
    void failed(const std::string& message);
    void runFinished();
    // The study's own signal and beats shown again, the run's gates gone.
    void showStudyItself();

    THolterStudy* study = nullptr;
    bool backgroundMode = false;
    bool cancelRequested = false;
    // An error ended the run: the dialog answers IProcessingDialogs::kProcessFailed.
    bool runFailed = false;
    QSystemTrayIcon* trayIcon = nullptr;
    std::unique_ptr<holter::WaitCursor> waitCursor;
    // The run under way and what the dialog reads of the study meanwhile:
    // the recording and the beats through the run's gates.
    std::unique_ptr<TSignalGate> recordingGate;
    std::unique_ptr<TBeatListGate> beatsGate;
    std::unique_ptr<TGatedSignal> shownSignal;
    std::unique_ptr<TGatedBeatList> shownBeats;
    std::unique_ptr<TProcessingRun> currentRun;
    std::unique_ptr<TProcessingThread> worker;
    std::optional<BusyScope> busyScope;
    TWorkerWait workerWait;
};
