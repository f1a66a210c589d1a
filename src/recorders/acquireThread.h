#pragma once
// The acquisition worker: drains a source into a study signal. Reads run on
// the worker thread; each read is appended to the signal and its progress
// reported in one call on the thread that owns this object (the
// user-interface thread), while the worker waits. The owning thread
// therefore must never block on the worker (QThread::wait) while it runs:
// it waits for finished.
#include <QThread>

#include <atomic>
#include <functional>
#include <string>

class TSignal;
class TSource;

class TAcquireThread : public QThread {
    Q_OBJECT
public:
    // What one read may deliver: a file source fills it whole, so a day of
    // recording crosses threads a few dozen times; a recorder delivers what
    // it has (a USB block, a parallel-port piece).
    static constexpr int kBufferSize = 1 << 20;

    // Neither source nor signal is owned.
    TAcquireThread(TSource* source, TSignal* signal, QObject* parent = nullptr);

    // Runs on the owning thread after every read, with this worker.
    std::function<void(TAcquireThread*)> onProgress;

    // The worker leaves its loop before its next read.
    void requestStop() { stopRequested = true; }
    // The worker ends as soon as the source's read returns (the source is
    // asked to return early), without appending that read and without
    // closing the source. Called from the owning thread.
    void abort();
    bool isAborted() const { return aborted; }

    // Byte count of the last read.
    int getCount() const { return count; }
    // The source's last progress, percent.
    int getProgress() const { return progress; }
    // The worker ended with the source exhausted.
    bool isCompleted() const { return completed; }
    // The failure that ended the worker; empty when none (or when the
    // failure had no text).
    const std::string& getErrorText() const { return errorText; }

protected:
    void run() override;

private:
    void drain(char* buffer);
    // Appends the last read and, with report, its progress.
    void handOver(const char* buffer, bool report);
    // Runs f on the owning thread and waits for it.
    template <class F>
    void synchronize(F f);

    TSource* source;
    TSignal* signal;
    int count = 0;
    int progress = 0;
    bool completed = false;
    std::string errorText;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> aborted{false};
};
