#pragma once
// A recording read from several threads at once. Signals keep no lock of
// their own, so each thread reads through a TGatedSignal of its own: the
// reader copies whole blocks out of the shared signal under the gate's lock
// and keeps them in its own cache. The shared signal must not grow while
// readers exist.
#include "processing/derivedSignal.h"

#include <algorithm>
#include <mutex>

struct TSignalGate {
    explicit TSignalGate(TSignal* signal) : signal(signal) {}
    TSignal* const signal; // not owned
    std::mutex mutex;

    // While it lives, the shared signal's cache holds at least `blocks`
    // blocks: readers that run far apart (a lead's stages run blocks ahead
    // of the merge) then each find a block another has read, rather than
    // read it from the file again. The limit it found comes back after.
    class WiderCache {
    public:
        WiderCache(TSignalGate& gate, int blocks) : gate(gate)
        {
            const std::lock_guard lock(gate.mutex);
            before = gate.signal->getCacheLimit();
            gate.signal->setCacheLimit(std::max(before, blocks));
        }
        ~WiderCache()
        {
            try {
                const std::lock_guard lock(gate.mutex);
                gate.signal->setCacheLimit(before);
            } catch (...) {
                // The cache only stays wider.
            }
        }
        WiderCache(const WiderCache&) = delete;
        WiderCache& operator=(const WiderCache&) = delete;

    private:
        TSignalGate& gate;
        int before = 0;
    };
};

class TGatedSignal : public TDerivedSignal<signed char> {
public:
    explicit TGatedSignal(TSignalGate& gate) : TDerivedSignal<signed char>(gate.signal), gate(gate)
    {
        const std::lock_guard lock(gate.mutex);
        channelCount = source->channelCount;
        for (int c = 0; c < channelCount; ++c) {
            channels[c] = std::make_unique<TChannel>(c, this);
            // Lead names, as the displays label the traces.
            if (source->channels[c])
                channels[c]->setName(source->channels[c]->getName());
        }
        samplingRate = source->samplingRate;
        resolutionBits = source->resolutionBits;
        setRange(source->minValue, source->maxValue);
        blockSize = source->blockSize;
        takeSourceLength();
        // Not registered with the shared signal: it does not grow meanwhile,
        // and its observer list belongs to its own thread.
        allocBlockTable();
    }

protected:
    bool computeBlock(int channel, int block, signed char* out) override
    {
        const std::lock_guard lock(gate.mutex);
        const TSignal::BlockRef ref = source->blockRef(channel, block);
        const signed char* in = ref.as<signed char>();
        if (in)
            std::copy(in, in + blockSize, out);
        else
            std::fill(out, out + blockSize, static_cast<signed char>(0));
        return false;
    }

    void takeSourceLength() override
    {
        sampleCount = source->getSampleCount();
        blockCount = source->blockCount;
    }

private:
    TSignalGate& gate;
};
