#include "processing/reportingThread.h"

#include <QMetaObject>

#include <exception>

void TReportingThread::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void TReportingThread::report(std::function<void()> f)
{
    if (waitForReports) {
        std::exception_ptr error;
        QMetaObject::invokeMethod(
            this,
            [&f, &error] {
                try {
                    f();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error)
            std::rethrow_exception(error);
    } else {
        post(std::move(f));
    }
}
