#pragma once
// The processing run on a worker thread; its stages and progress reach the
// owning thread as reports (TReportingThread).
#include "processing/processingRun.h"
#include "processing/reportingThread.h"

#include <functional>
#include <string>

class TProcessingThread : public TReportingThread, private IProcessingRunObserver {
    Q_OBJECT
public:
    using Stage = IProcessingRunObserver::Stage;

    // The run is not owned and must outlive the thread.
    explicit TProcessingThread(TProcessingRun& run, QObject* parent = nullptr);

    // Run on the owning thread: a new stage (never waited for), and every
    // progress report (an error onProgress raises while the worker waits
    // for it ends the run as an error of the run does).
    std::function<void(Stage)> onStage;
    std::function<void(Stage, int percent)> onProgress;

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
