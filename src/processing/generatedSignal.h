#pragma once
// A signal whose blocks are computed on first read from the matching blocks
// of a source signal through a sample filter (one for all channels, or one
// per channel with null meaning "copied unchanged"). It has the source's
// channels, rate, range, resolution and length, and follows the source's
// growth. Neither the source nor the filters are owned; both must outlive it.
#include "platform/check.h"
#include "processing/derivedSignalAccess.h"
#include "processing/filter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

template <class T, class U>
class TGeneratedChannel : public TChannel {
public:
    TGeneratedChannel(int index, TSignal* signal) : TChannel(index, signal) {}
};

template <class T, class U>
class TGeneratedSignal : public TSignal, public TSignalObserver {
public:
    // One filter for every channel.
    TGeneratedSignal(TSignal* source, const TFilter<T, U>* filter)
        : source(source), filter(filter)
    {
        init();
    }

    // One filter per source channel (copied); a null entry copies the channel.
    TGeneratedSignal(TSignal* source, const TFilter<T, U>* const* filters)
        : source(source), filter(nullptr)
    {
        HOLTER_CHECK(source && filters, "generatedSignal");
        std::copy(filters, filters + std::min(source->channelCount, maxChannels),
                  channelFilters.begin());
        init();
    }

    ~TGeneratedSignal() override
    {
        source->removeObserver(this);
        freeBlockTable();
    }

    int getSample(int channel, int index) override
    {
        return readCachedSample<U>(*this, channel, index);
    }

    void getSamples(int channel, int start, int count, double* out) override
    {
        readCachedSamples<U>(*this, channel, start, count, out);
    }

    void* loadBlock(int channel, int block) override
    {
        if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
            return nullptr;
        auto data = std::make_unique<U[]>(static_cast<size_t>(blockSize));
        compute(channel, block, data.get());
        if (block + 1 >= source->blockCount)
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

    // The source grew: take over its length. A cached block computed while
    // its successor was missing (zeros in its place) is computed again now
    // that the successor may exist. Observers of this signal (a further
    // stage of a chain) are told in turn.
    void signalChanged() override
    {
        const int oldBlockCount = blockCount;
        sampleCount = source->getSampleCount();
        blockCount = source->blockCount;
        if (blockCount != oldBlockCount) {
            std::vector<Provisional> pending;
            pending.swap(provisional);
            for (const Provisional& p : pending) {
                compute(p.channel, p.block, p.data);
                if (p.block + 1 >= source->blockCount)
                    provisional.push_back(p);
            }
        }
        notifyObservers();
    }

    TSignal* const source;
    const TFilter<T, U>* const filter;
    std::array<const TFilter<T, U>*, maxChannels> channelFilters{};

private:
    struct Provisional {
        int channel;
        int block;
        U* data;
    };

    void init()
    {
        HOLTER_CHECK(source, "generatedSignal");
        HOLTER_CHECK(source->channelCount >= 1 && source->channelCount <= maxChannels,
                     "generatedSignal");
        channelCount = source->channelCount;
        for (int c = 0; c < channelCount; ++c)
            channels[c] = std::make_unique<TGeneratedChannel<T, U>>(c, this);
        samplingRate = source->samplingRate;
        resolutionBits = source->resolutionBits;
        setRange(source->minValue, source->maxValue);
        blockSize = source->blockSize;
        blockCount = source->blockCount;
        sampleCount = source->getSampleCount();
        allocBlockTable();
        source->addObserver(this);
    }

    void compute(int channel, int block, U* out)
    {
        const TFilter<T, U>* f = filter ? filter : channelFilters[channel];
        if (f) {
            TFilterWindow<T> window;
            window.borrow(source, channel, block);
            f->filterWindow(window, out);
            return;
        }
        const TSignal::BlockRef ref = source->blockRef(channel, block);
        const T* in = ref.as<T>();
        for (int i = 0; i < blockSize; ++i)
            out[i] = in ? static_cast<U>(in[i]) : U{};
    }

    std::vector<Provisional> provisional; // cached blocks computed without their successor
};
