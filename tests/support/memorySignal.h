#pragma once
// Signals held in memory for the tests: one int8 array per channel in blocks
// of 4096, every sample readable as in every signal kind (the last block
// partial, zeros past the last sample).
#include "model/signal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class MemorySignal : public TSignal {
public:
    MemorySignal(int channels, int rate, int samples)
    {
        channelCount = channels;
        for (int c = 0; c < channels; ++c)
            this->channels[c] = std::make_unique<TChannel>(c, this);
        samplingRate = rate;
        resolutionBits = 8;
        setRange(-1.0, 1.0);
        sampleCount = samples;
        blockSize = 4096;
        blockCount = blocksFor(samples, blockSize);
        values.assign(static_cast<size_t>(channels), std::vector<int8_t>(static_cast<size_t>(samples), 0));
        allocBlockTable();
    }
    ~MemorySignal() override { freeBlockTable(); }

    int getSample(int channel, int index) override
    {
        if (index < 0 || index >= sampleCount)
            return 0;
        return values[channel][index];
    }
    void getSamples(int channel, int start, int count, double* out) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = getSample(channel, start + i);
    }
    void* loadBlock(int channel, int block) override
    {
        if (block < 0 || block >= blockCount)
            return nullptr;
        auto* data = new int8_t[blockSize];
        copyBlock(channel, block, data);
        return data;
    }
    void freeBlock(void* data) override { delete[] static_cast<int8_t*>(data); }

    std::vector<std::vector<int8_t>> values;

protected:
    void copyBlock(int channel, int block, int8_t* data)
    {
        const int from = block * blockSize;
        const int count = std::min(blockSize, sampleCount - from);
        std::memset(data, 0, static_cast<size_t>(blockSize));
        std::memcpy(data, values[channel].data() + from, static_cast<size_t>(count));
    }
};

// Filled from given samples and able to grow: appending notifies the
// observers, as a recording does.
class TMemorySignal : public MemorySignal {
public:
    TMemorySignal(int channels, int rate, const std::vector<std::vector<signed char>>& data)
        : MemorySignal(channels, rate, data.empty() ? 0 : static_cast<int>(data[0].size()))
    {
        for (int c = 0; c < channels && c < static_cast<int>(data.size()); ++c)
            values[c].assign(data[c].begin(), data[c].end());
    }

    // Appends the same number of samples to every channel.
    void append(const std::vector<std::vector<signed char>>& more)
    {
        for (int c = 0; c < channelCount; ++c)
            values[c].insert(values[c].end(), more[c].begin(), more[c].end());
        const int before = sampleCount;
        sampleCount = static_cast<int>(values[0].size());
        blockCount = blocksFor(sampleCount, blockSize);
        // A partial last block already read takes its new samples.
        if (before % blockSize != 0)
            for (int c = 0; c < channelCount; ++c)
                if (void* data = loadedData(c, before / blockSize))
                    copyBlock(c, before / blockSize, static_cast<int8_t*>(data));
        notifyObservers();
    }
};

// Every sample of a channel as doubles.
inline std::vector<double> readSamples(TSignal& s, int channel)
{
    std::vector<double> v(static_cast<size_t>(s.getSampleCount()));
    s.getSamples(channel, 0, static_cast<int>(v.size()), v.data());
    return v;
}
