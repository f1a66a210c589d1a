#include "recorders/memoryCardSource.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <algorithm>
#include <cstdio>

TMemoryCardSource::TMemoryCardSource() : device(std::make_unique<TMemoryCardHolterDevice>())
{
    device->getSignalFormat(format);
    if (!file.open(device->getPath(), "rb"))
        throw holter::DeviceError(holter::i18n::tr("No se pudo abrir el archivo"));
}

void TMemoryCardSource::open()
{
    // A file that ends inside the event table holds no samples, not a
    // negative amount.
    expectedBytes = std::max<int64_t>(0, file.size() - TMemoryCardHolterDevice::kDataOffset);
    std::clearerr(file.handle());
    file.seek(TMemoryCardHolterDevice::kDataOffset);
}

bool TMemoryCardSource::isActive()
{
    return !std::feof(file.handle());
}

int TMemoryCardSource::getProgress()
{
    if (std::feof(file.handle()) || expectedBytes <= 0)
        return 100;
    return static_cast<int>((file.tell() - TMemoryCardHolterDevice::kDataOffset) * 100.0 / expectedBytes);
}

int TMemoryCardSource::read(void* buffer, int n)
{
    if (n <= 0)
        return 0;
    const size_t got = file.read(buffer, static_cast<size_t>(n));
    // A card pulled out never reaches the end of its file: without a
    // negative answer the worker would read nothing for ever.
    if (got == 0 && std::ferror(file.handle()))
        return -1;
    return static_cast<int>(got);
}
