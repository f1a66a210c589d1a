#include "processing/processingThread.h"

#include "platform/errorText.h"
#include "platform/i18n.h"

#include <exception>

TProcessingThread::TProcessingThread(TProcessingRun& run, QObject* parent)
    : TReportingThread(parent), processing(run)
{
}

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
    post([this, stage] {
        if (onStage)
            onStage(stage);
    });
}

void TProcessingThread::progress(Stage stage, int percent)
{
    report([this, stage, percent] {
        if (onProgress)
            onProgress(stage, percent);
    });
}

void TProcessingThread::failed(const std::string& message)
{
    failureText = message;
}
