/*
 * Runs the pipeline's save on the worker thread through the owner's gate, posts each block's
 * percent to onProgress on the owning thread, and records whether the copy was saved whole or
 * which error ended it.
 */
#include "processing/preProcessSaveThread.h"

#include "platform/errorText.h"
#include "processing/preProcessPipeline.h"

#include <exception>

TPreProcessSaveThread::TPreProcessSaveThread(TPreProcessPipeline& pipeline, bool filteredCopy, TSignal* output,
                                             TSignalGate& gate, QObject* parent)
    : TReportingThread(parent), pipeline(pipeline), filteredCopy(filteredCopy), output(output), gate(gate)
{
}

void TPreProcessSaveThread::run()
{
    saved = false;
    // Nothing may leave run: an exception there ends the program.
    try {
        saved = pipeline.save(
            filteredCopy, output,
            [this](int percent) {
                report([this, percent] {
                    if (onProgress)
                        onProgress(percent);
                });
                return !stopRequested;
            },
            &gate);
        // A stop requested during the last block still leaves the copy unsaved.
        saved = saved && !stopRequested;
    } catch (const std::exception& e) {
        failureText = holter::errorText(e);
        // An error without text still counts, so hasFailed holds.
        failedWithoutText = failureText.empty();
    } catch (...) {
        failedWithoutText = true;
    }
}
