#include "processing/processingThread.h"

#include "platform/errorText.h"
#include "platform/i18n.h"

#include <QMetaObject>

#include <exception>

TProcessingThread::TProcessingThread(TProcessingRun& run, QObject* parent) : QThread(parent), processing(run) {}

void TProcessingThread::run()
{
    ok = false;
    failureText.clear();
    // Nothing may leave run: an exception there ends the program.
    try {
        ok = processing.run(this);
    } catch (const std::exception& e) {
        failureText = holter::i18n::tr("Error durante el procesamiento: ") + holter::errorText(e);
    } catch (...) {
        failureText = holter::i18n::tr("Error no especificado durante el procesamiento");
    }
    if (!failureText.empty())
        ok = false;
}

void TProcessingThread::stageStarted(Stage stage)
{
    QMetaObject::invokeMethod(
        this,
        [this, stage] {
            if (onStage)
                onStage(stage);
        },
        Qt::QueuedConnection);
}

void TProcessingThread::progress(Stage stage, int percent)
{
    if (waitForProgress) {
        // An error on the owning thread is carried back and raised here, in
        // the run's loop.
        std::exception_ptr error;
        QMetaObject::invokeMethod(
            this,
            [this, stage, percent, &error] {
                try {
                    if (onProgress)
                        onProgress(stage, percent);
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error)
            std::rethrow_exception(error);
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, stage, percent] {
                if (onProgress)
                    onProgress(stage, percent);
            },
            Qt::QueuedConnection);
    }
    if (const int ms = pauseAfterReport)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void TProcessingThread::failed(const std::string& message)
{
    failureText = message;
}
