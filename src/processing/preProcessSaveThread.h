#pragma once
// The save of the pre-processing's corrected copy on a worker thread; each
// saved block's percent reaches the owning thread as a report
// (TReportingThread).
#include "processing/reportingThread.h"

#include <atomic>
#include <functional>
#include <string>

class TPreProcessPipeline;
class TSignal;
struct TSignalGate;

class TPreProcessSaveThread : public TReportingThread {
    Q_OBJECT
public:
    // None is owned; all must outlive the thread. The gate is the one over
    // the signal saved, through which the owner shows it meanwhile.
    TPreProcessSaveThread(TPreProcessPipeline& pipeline, bool filteredCopy, TSignal* output, TSignalGate& gate,
                          QObject* parent = nullptr);

    // Run on the owning thread after every saved block.
    std::function<void(int percent)> onProgress;
    // The save stops after the block under way.
    void requestStop() { stopRequested = true; }

    // After finished: the copy holds the whole recording; the text of the
    // error that ended the save (empty when none, or when it had no text).
    bool isSaved() const { return saved; }
    bool hasFailed() const { return failedWithoutText || !failureText.empty(); }
    const std::string& failure() const { return failureText; }

protected:
    void run() override;

private:
    TPreProcessPipeline& pipeline;
    const bool filteredCopy;
    TSignal* output;
    TSignalGate& gate;
    std::atomic<bool> stopRequested{false};
    bool saved = false;
    bool failedWithoutText = false;
    std::string failureText;
};
