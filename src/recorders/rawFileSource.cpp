#include "recorders/rawFileSource.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <algorithm>
#include <cstdio>

TRawFileSource::TRawFileSource(const std::string& path, int channelCount, int samplingRate, int headerLength)
    : headerLength(headerLength), channelCount(channelCount), samplingRate(samplingRate)
{
    if (!file.open(path, "rb"))
        throw holter::FileError(holter::i18n::tr("No se pudo abrir el archivo"));
}

void TRawFileSource::open()
{
    // A file shorter than its header holds no data, not a negative amount.
    dataLength = std::max<int64_t>(0, file.size() - headerLength);
    std::clearerr(file.handle());
    file.seek(headerLength);
}

int64_t TRawFileSource::samplesPerChannel()
{
    return channelCount > 0 ? std::max<int64_t>(0, file.size() - headerLength) / channelCount : 0;
}

bool TRawFileSource::isActive()
{
    return !std::feof(file.handle());
}

int TRawFileSource::getProgress()
{
    if (std::feof(file.handle()) || dataLength <= 0)
        return 100;
    return static_cast<int>((file.tell() - headerLength) * 100.0 / dataLength);
}

int TRawFileSource::read(void* buffer, int n)
{
    if (n <= 0)
        return 0;
    const size_t got = file.read(buffer, static_cast<size_t>(n));
    // A failing device never sets the end-of-file indicator: without a
    // negative answer the worker would read nothing for ever.
    if (got == 0 && std::ferror(file.handle()))
        return -1;
    return static_cast<int>(got);
}
