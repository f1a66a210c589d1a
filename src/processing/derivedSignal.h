#pragma once
// Common ground of the signals computed from a source signal (generated and
// resampled signals): blocks are computed on first read and kept in the
// block cache, every sample is readable (places past the last one read 0),
// and the signal follows its source's growth. The source is not owned and must outlive it; the signal
// detaches from it when destroyed.
#include "model/signal.h"
#include "platform/check.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <class U>
class TDerivedSignal : public TSignal, public TSignalObserver {
public:
    ~TDerivedSignal() override
    {
        if (attached)
            source->removeObserver(this);
        freeBlockTable();
    }

    // The raw sample, truncated toward zero; 0 outside the samples.
    int getSample(int channel, int index) override
    {
        if (index < 0 || index >= sampleCount)
            return 0;
        const int b = index / blockSize;
        const BlockRef ref = blockRef(channel, b);
        if (!ref)
            return 0;
        return static_cast<int>(ref.as<U>()[index - b * blockSize]);
    }

    // count samples from start as doubles; zeros outside the samples.
    void getSamples(int channel, int start, int count, double* out) override
    {
        if (count < 1)
            return;
        const std::int64_t size = blockSize;
        const std::int64_t readable = sampleCount;
        std::int64_t pos = start;
        const std::int64_t end = pos + count;
        while (pos < end) {
            std::int64_t stop;
            if (pos < 0 || pos >= readable) {
                stop = pos < 0 ? std::min<std::int64_t>(end, 0) : end;
                std::fill(out, out + (stop - pos), 0.0);
            } else {
                const int b = static_cast<int>(pos / size);
                stop = std::min(end, (b + 1) * size);
                const BlockRef ref = blockRef(channel, b);
                if (ref) {
                    const U* data = ref.as<U>() + (pos - b * size);
                    for (std::int64_t i = 0; i < stop - pos; ++i)
                        out[i] = static_cast<double>(data[i]);
                } else {
                    std::fill(out, out + (stop - pos), 0.0);
                }
            }
            out += stop - pos;
            pos = stop;
        }
    }

    void* loadBlock(int channel, int block) override
    {
        if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
            return nullptr;
        auto data = std::make_unique<U[]>(static_cast<size_t>(blockSize));
        if (fillBlock(channel, block, data.get()))
            provisional.push_back({channel, block, data.get()});
        return data.release();
    }

    void freeBlock(void* data) override
    {
        if (!data)
            return;
        std::erase_if(provisional, [data](const Provisional& p) { return p.data == data; });
        delete[] static_cast<U*>(data);
    }

    // The source grew or changed: take over its length. A cached block that
    // was computed with zeros in place of source samples not there yet is
    // computed again once the source has more samples, so no value depends
    // on when it was first read. Observers of this signal (a further stage
    // of a chain) are told in turn.
    void signalChanged() override
    {
        takeSourceLength();
        if (source->getSampleCount() != sourceSamples) {
            sourceSamples = source->getSampleCount();
            std::vector<Provisional> pending;
            pending.swap(provisional);
            for (const Provisional& p : pending)
                if (fillBlock(p.channel, p.block, p.data))
                    provisional.push_back(p);
        }
        notifyObservers();
    }

    TSignal* const source;

protected:
    explicit TDerivedSignal(TSignal* source) : source(source)
    {
        HOLTER_CHECK(source, "derivedSignal");
        HOLTER_CHECK(source->channelCount >= 1 && source->channelCount <= maxChannels,
                     "derivedSignal");
    }

    // Called last by the kind's constructor, once the fields are set.
    void attach()
    {
        allocBlockTable();
        sourceSamples = source->getSampleCount();
        source->addObserver(this);
        attached = true;
    }

    // Fills one block; true when it read source samples that are not there
    // yet (past the source's last sample).
    virtual bool computeBlock(int channel, int block, U* out) = 0;
    // Sets sampleCount and blockCount from the source's length.
    virtual void takeSourceLength() = 0;

private:
    // computeBlock, then zeros past the last sample, which the block holds
    // only until the signal grows.
    bool fillBlock(int channel, int block, U* out)
    {
        bool early = computeBlock(channel, block, out);
        const std::int64_t valid = std::int64_t{sampleCount} - std::int64_t{block} * blockSize;
        if (valid < blockSize) {
            std::fill(out + std::max<std::int64_t>(valid, 0), out + blockSize, U{});
            early = true;
        }
        return early;
    }

    struct Provisional {
        int channel;
        int block;
        U* data;
    };

    bool attached = false;
    int sourceSamples = 0;
    std::vector<Provisional> provisional;
};
