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
        std::vector<char> buffer(kBufferSize);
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
    while (!stopRequested && !aborted) {
        if (!source->isActive())
            break;
        std::memset(buffer, 0, kBufferSize);
        count = source->read(buffer, kBufferSize);
        // An aborted read is left out, whatever it delivered.
        if (aborted)
            return;
        // More than the buffer holds is as broken as a negative count.
        if (count < 0 || count > kBufferSize)
            throw holter::HolterError(holter::i18n::tr("error de lectura"));
        synchronize([this, buffer] { appendBlock(buffer); });
        progress = source->getProgress();
        synchronize([this] { notifyProgress(); });
    }
    if (aborted)
        return;
    completed = !source->isActive();
    source->close();
}

void TAcquireThread::appendBlock(const char* buffer)
{
    // An abort pressed while this call was queued keeps the block out too.
    if (aborted)
        return;
    signal->appendInterleaved(buffer, count);
}

void TAcquireThread::notifyProgress()
{
    if (onProgress && !aborted)
        onProgress(this);
}
