#pragma once
// The acquisition dialog: drains a recording source into the signal of a new
// study on a worker thread, showing progress, the recorded time and the ECG.
// Closing is refused from the moment it shows until the worker has ended.
// Results: 1 when the source was drained to its end, 2 otherwise. The dialog
// never closes or deletes the source.
#include "platform/ui/holterDialog.h"
#include "recorders/acquireDialog.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QEventLoop;
class QLabel;
class QTimer;
class QProgressBar;
class QPushButton;
class TAcquireThread;
class TLinearEcgDisplay;

// The status line while acquiring, the recorded time with its hours wrapped
// at 24.
QString acquiringText(int seconds);

class TFormAcquire : public THolterDialog, public IAcquireDialog {
    Q_OBJECT
public:
    explicit TFormAcquire(QWidget* parent = nullptr);
    ~TFormAcquire() override;

    void setSource(TSource* s) override { source = s; }
    void setStudy(THolterStudy* s) override { study = s; }
    // exec() as the callers use it.
    ModalResult run() override { return execute(); }
    // Throws DialogError, before the dialog opens, without a study or a source.
    int exec() override;

    QLabel* lbStatus;
    QProgressBar* gaugeProgress;
    QPushButton* btStart;
    QPushButton* btCancel;
    QPushButton* btAbort;
    TLinearEcgDisplay* ecgDisplay;

    // Esc and the close box are refused until the worker has ended.
    void reject() override;

    // The screen follows the worker at most this often; the state of the
    // last read is shown once the interval is over, and at the end.
    static constexpr int kScreenIntervalMs = 100;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void btStartClick();
    void btCancelClick();
    void btAbortClick();
    void onAcquireProgress(TAcquireThread* sender);
    // Gauge, recorded time and strip as of the last read.
    void showProgress();
    void onAcquireTerminate();
    bool FormCloseQuery();

    // Runs a local event loop until the worker has ended (never
    // QThread::wait: the worker may be waiting for this thread).
    void waitForWorker();

    TSource* source = nullptr;
    THolterStudy* study = nullptr;
    // The last worker, kept until the dialog has answered or starts another.
    std::unique_ptr<TAcquireThread> worker;
    bool acquiring = false;
    bool canClose = false;
    bool aborting = false;
    QEventLoop* workerWait = nullptr;
    int lastProgress = 0;
    bool progressShown = true;
    bool stopping = false;
    QElapsedTimer sinceShown;
    QTimer* showLater;
    int shownBlocks = 0;
    double shownDuration = 0.0; // seconds of signal when the strip last drew
};
