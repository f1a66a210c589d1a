#pragma once
// Sample access of the derived signals (generated, resampled): reads go
// through the block cache, and only whole blocks are readable.
#include "model/signal.h"

#include <algorithm>
#include <cstdint>

// The raw sample, truncated toward zero; 0 outside the whole blocks.
template <class U>
int readCachedSample(TSignal& signal, int channel, int index)
{
    if (index < 0 || index >= signal.getSampleCount())
        return 0;
    const int b = index / signal.blockSize;
    if (b >= signal.blockCount)
        return 0;
    const TSignal::BlockRef ref = signal.blockRef(channel, b);
    if (!ref)
        return 0;
    return static_cast<int>(ref.as<U>()[index - b * signal.blockSize]);
}

// count samples from start as doubles; zeros outside the whole blocks.
template <class U>
void readCachedSamples(TSignal& signal, int channel, int start, int count, double* out)
{
    if (count < 1)
        return;
    const std::int64_t size = signal.blockSize;
    const std::int64_t readable = std::int64_t{signal.blockCount} * size;
    std::int64_t pos = start;
    const std::int64_t end = pos + count;
    while (pos < end) {
        if (pos < 0 || pos >= readable) {
            const std::int64_t stop = pos < 0 ? std::min<std::int64_t>(end, 0) : end;
            std::fill(out, out + (stop - pos), 0.0);
            out += stop - pos;
            pos = stop;
            continue;
        }
        const int b = static_cast<int>(pos / size);
        const std::int64_t stop = std::min(end, (b + 1) * size);
        const TSignal::BlockRef ref = signal.blockRef(channel, b);
        if (ref) {
            const U* data = ref.as<U>() + (pos - b * size);
            for (std::int64_t i = 0; i < stop - pos; ++i)
                out[i] = static_cast<double>(data[i]);
        } else {
            std::fill(out, out + (stop - pos), 0.0);
        }
        out += stop - pos;
        pos = stop;
    }
}
