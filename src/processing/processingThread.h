#pragma once
// The processing run on a worker thread. Its stages and progress reach the
// thread that owns this object (the user-interface thread) as queued calls,
// so the owner's windows stay alive without pumping messages, and the run
// never waits for them. The owner must not block on the worker while it
// runs (waitForProgress makes the worker wait for the owner): it waits for
// finished.
#include "processing/processingRun.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <string>

class TProcessingThread : public QThread, private IProcessingRunObserver {
    Q_OBJECT
public:
    using Stage = IProcessingRunObserver::Stage;

    // The run is not owned and must outlive the thread.
    explicit TProcessingThread(TProcessingRun& run, QObject* parent = nullptr);

    // Run on the owning thread: a new stage, and every progress report.
    std::function<void(Stage)> onStage;
    std::function<void(Stage, int percent)> onProgress;
    // The worker waits after each progress report until onProgress has run
    // (tests act between two blocks there); an error onProgress raises ends
    // the run as an error of the run does. Set before start.
    bool waitForProgress = false;
    // Milliseconds the worker sleeps after each report, leaving processor
    // time to other programs.
    std::atomic<int> pauseAfterReport{0};

    // After finished: the run's answer, and the text of the error that
    // ended it (empty when none).
    bool succeeded() const { return ok; }
    const std::string& failure() const { return failureText; }

protected:
    void run() override;

private:
    void stageStarted(Stage stage) override;
    void progress(Stage stage, int percent) override;
    void failed(const std::string& message) override;

    TProcessingRun& processing;
    bool ok = false;
    std::string failureText;
};
