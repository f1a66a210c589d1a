#pragma once
// The pre-processing dialog: per channel invert, clear and amplitude, a mains
// noise filter, a live preview, and the save of a corrected copy into an
// output signal the caller supplies (a scratch ECG file). Results: 1 saved
// and continue, 5 continue without saving, 2 cancelled or failed (the caller
// discards the scratch file).
#include "platform/ui/holterDialog.h"
#include "processing/ui/workerWait.h"
#include "processing/preProcessPipeline.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class TLinearEcgDisplay;
class THolterStudy;
class TSignal;
class TGatedSignal;
class TPreProcessSaveThread;
struct TSignalGate;

namespace holter {
class Settings;
}

class TFormPreProcess : public THolterDialog {
    Q_OBJECT
public:
    // Reads "FormPreProcess/NotchFilter" from settings (not owned; may be null).
    explicit TFormPreProcess(holter::Settings* settings, QWidget* parent = nullptr);
    ~TFormPreProcess() override;

    void setStudy(THolterStudy* s) { study = s; }
    void setOutputSignal(TSignal* s) { outputSignal = s; }

    // Prepares the dialog for the study and runs it modally. Throws
    // DialogError without a study or output signal, or for a sampling rate
    // other than 100 or 250 Hz; the dialog then does not open.
    ModalResult showModal();

    // Stores the noise filter choice: "50hz", "60hz" or "".
    void saveSettings();

    void rebuildFilterPipeline();
    // Starts the save on its worker thread; the dialog goes on once it ends.
    void writeOutputSignal();
    bool isSaving() const { return worker != nullptr; }
    void enableControls(bool enabled);

    TPreProcessPipeline* pipelineForTests() const { return pipeline.get(); }

    // Controls, read and driven by tests.
    QLabel* lbStatus;
    QProgressBar* gaugeProgress;
    QPushButton* btStart;
    QPushButton* btContinue;
    QPushButton* btCancel;
    TLinearEcgDisplay* ecgDisplay;
    QCheckBox* checkDenoise;
    QRadioButton* rbNotch50hz;
    QRadioButton* rbNotch60hz;
    QCheckBox* checkInvert[3];
    QCheckBox* checkClear[3];
    QSlider* trackAmplify[3];
    QLabel* lbAmplify[3];
    QPushButton* btAmplify1x;

    // Runs after every saved block, while the save waits for it (tests
    // cancel or fail the save here). Without it the save never waits for the
    // dialog.
    std::function<void(int percent)> onSaveStep;

protected:
    void cancelWhileBusy() override { btCancelClick(); }

private:
    void prepare();
    void release();
    void controlChanged();
    void updateSaveOffer();
    void btStartClick();
    void btContinueClick();
    void btCancelClick();
    void checkDenoiseClick();
    void btAmplify1xClick();
    void saveFinished();

    holter::Settings* settings;
    THolterStudy* study = nullptr;
    TSignal* outputSignal = nullptr;
    bool cancelRequested = false;
    bool saved = false;
    bool updating = false; // control resets while showing do not rebuild
    std::unique_ptr<TPreProcessPipeline> pipeline;
    // The save under way, and the preview read through its gate meanwhile.
    std::unique_ptr<TSignalGate> shownGate;
    std::unique_ptr<TGatedSignal> shownSignal;
    std::unique_ptr<TPreProcessSaveThread> worker;
    std::optional<BusyScope> busyScope;
    TWorkerWait workerWait;
};
