#include "recorders/acquireThread.h"

#include "model/signal.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "recorders/source.h"

#include <QMetaObject>

#include <cstring>
#include <exception>
#include <vector>

TAcquireThread::TAcquireThread(TSource* source, TSignal* signal, QObject* parent)
    : QThread(parent), source(source), signal(signal)
{
}

void TAcquireThread::abort()
{
    aborted = true;
    source->abort();
}

template <class F>
void TAcquireThread::synchronize(F f)
{
    // A failure on the owning thread (a full disk while appending) must not
    // unwind through its event loop: it is carried back and ends the worker
    // like a failure of the source.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        this,
        [&f, &failure] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void TAcquireThread::run()
{
    progress = 0;
    completed = false;
    errorText.clear();
    // Nothing may leave run: an exception there ends the program.
    try {
        std::vector<char> buffer(kBufferSize); // zeroed
        drain(buffer.data());
    } catch (const std::exception& e) {
        errorText = holter::errorText(e);
        completed = false;
    } catch (...) {
        errorText = holter::i18n::tr("error no especificado");
        completed = false;
    }
}

void TAcquireThread::drain(char* buffer)
{
    if (aborted)
        return;
    source->open();
    // The buffer starts zeroed; after each read only what it wrote is cleared
    // again, so a megabyte is not wiped for every 528-byte USB block.
    int written = 0;
    while (!stopRequested && !aborted) {
        if (!source->isActive())
            break;
        std::memset(buffer, 0, static_cast<size_t>(written));
        count = source->read(buffer, kBufferSize);
        // An aborted read is left out, whatever it delivered.
        if (aborted)
            return;
        // More than the buffer holds is as broken as a negative count.
        if (count < 0 || count > kBufferSize)
            throw holter::HolterError(holter::i18n::tr("error de lectura"));
        written = count;
        // The read is stored even when asking for the progress fails.
        std::exception_ptr progressFailure;
        try {
            progress = source->getProgress();
        } catch (...) {
            progressFailure = std::current_exception();
        }
        synchronize([this, buffer, &progressFailure] { handOver(buffer, !progressFailure); });
        if (progressFailure)
            std::rethrow_exception(progressFailure);
    }
    if (aborted)
        return;
    completed = !source->isActive();
    source->close();
}

void TAcquireThread::handOver(const char* buffer, bool report)
{
    // An abort pressed while this call was queued keeps the block out too.
    if (aborted)
        return;
    signal->appendInterleaved(buffer, count);
    if (onProgress && report)
        onProgress(this);
}
