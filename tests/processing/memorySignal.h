#pragma once
// The in-memory 8-bit signal of the model tests, filled from given samples
// and able to grow: appending notifies the observers, as a recording does.
#include "model/memorySignal.h"

#include <vector>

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
        sampleCount = static_cast<int>(values[0].size());
        blockCount = sampleCount / blockSize;
        notifyObservers();
    }
};

// Every readable sample of a channel (the whole blocks) as doubles.
inline std::vector<double> readWholeBlocks(TSignal& s, int channel)
{
    std::vector<double> v(static_cast<size_t>(s.blockCount) * s.blockSize);
    s.getSamples(channel, 0, static_cast<int>(v.size()), v.data());
    return v;
}
