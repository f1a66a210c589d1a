#pragma once
// An in-memory 8-bit signal for the processing tests: blocks are copied out
// of per-channel arrays, and appending notifies the observers.
#include "model/signal.h"

#include <algorithm>
#include <memory>
#include <vector>

class TMemorySignal : public TSignal {
public:
    TMemorySignal(int channels, int rate, std::vector<std::vector<signed char>> data = {})
        : samples(std::move(data))
    {
        channelCount = channels;
        samples.resize(channels);
        for (int c = 0; c < channels; ++c)
            this->channels[c] = std::make_unique<TChannel>(c, this);
        samplingRate = rate;
        resolutionBits = 8;
        setRange(-5.0, 5.0);
        blockSize = 4096;
        updateCounts();
        allocBlockTable();
    }
    ~TMemorySignal() override { freeBlockTable(); }

    int getSample(int channel, int index) override
    {
        if (index < 0 || index >= blockCount * blockSize)
            return 0;
        return samples[channel][index];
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
        ++loads;
        auto* data = new signed char[blockSize];
        std::copy_n(samples[channel].begin() + std::ptrdiff_t{block} * blockSize, blockSize, data);
        return data;
    }
    void freeBlock(void* data) override { delete[] static_cast<signed char*>(data); }

    // Appends the same number of samples to every channel.
    void append(const std::vector<std::vector<signed char>>& more)
    {
        for (int c = 0; c < channelCount; ++c)
            samples[c].insert(samples[c].end(), more[c].begin(), more[c].end());
        updateCounts();
        notifyObservers();
    }

    std::vector<std::vector<signed char>> samples;
    int loads = 0;

private:
    void updateCounts()
    {
        sampleCount = static_cast<int>(samples[0].size());
        blockCount = sampleCount / blockSize;
    }
};
