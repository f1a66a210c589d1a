#pragma once
// A worker thread that reports to the thread owning this object (the
// user-interface thread) through queued calls, so that the owner's windows
// stay alive without pumping messages and the work never waits for them.
// The owner must not block on the worker while it runs (waitForReports
// makes the worker wait for the owner): it waits for finished.
#include <QThread>

#include <functional>

class TReportingThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // The worker waits after each report until it has run on the owning
    // thread (tests act between two steps there); an error the report raises
    // there is raised on the worker, as an error of the work. Set before start.
    bool waitForReports = false;

protected:
    // f on the owning thread, queued; the worker never waits for it.
    void post(std::function<void()> f);
    // A progress report: f on the owning thread, as waitForReports says.
    void report(std::function<void()> f);
};
