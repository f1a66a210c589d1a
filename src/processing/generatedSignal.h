#pragma once
// A signal whose blocks are computed on first read from the matching blocks
// of a source signal through a sample filter (one for all channels, or one
// per channel with null meaning "copied unchanged"). It has the source's
// channels, rate, range, resolution and length, and follows the source's
// growth. Neither the source nor the filters are owned; both must outlive it.
#include "processing/derivedSignal.h"
#include "processing/filter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

template <class T, class U>
class TGeneratedChannel : public TChannel {
public:
    TGeneratedChannel(int index, TSignal* signal) : TChannel(index, signal) {}
};

template <class T, class U>
class TGeneratedSignal : public TDerivedSignal<U> {
public:
    // One filter for every channel.
    TGeneratedSignal(TSignal* source, const TFilter<T, U>* filter)
        : TDerivedSignal<U>(source), filter(filter)
    {
        init();
    }

    // No filter: every channel copied unchanged.
    TGeneratedSignal(TSignal* source, std::nullptr_t)
        : TGeneratedSignal(source, static_cast<const TFilter<T, U>*>(nullptr))
    {
    }

    // One filter per source channel (copied); a null entry copies the channel.
    TGeneratedSignal(TSignal* source, const TFilter<T, U>* const* filters)
        : TDerivedSignal<U>(source), filter(nullptr)
    {
        HOLTER_CHECK(filters, "generatedSignal");
        std::copy(filters, filters + source->channelCount, channelFilters.begin());
        init();
    }

    const TFilter<T, U>* const filter;
    std::array<const TFilter<T, U>*, TSignal::maxChannels> channelFilters{};

protected:
    bool computeBlock(int channel, int block, U* out) override
    {
        TSignal* src = this->source;
        const TFilter<T, U>* f = filter ? filter : channelFilters[channel];
        if (f) {
            TFilterWindow<T> window;
            window.borrow(src, channel, block);
            f->filterWindow(window, out);
        } else {
            const TSignal::BlockRef ref = src->blockRef(channel, block);
            const T* in = ref.as<T>();
            for (int i = 0; i < this->blockSize; ++i)
                out[i] = in ? static_cast<U>(in[i]) : U{};
        }
        // Computed with zeros in place of source samples not there yet: the
        // filter reaches into the successor block.
        return std::int64_t{block + 2} * this->blockSize > src->getSampleCount();
    }

    void takeSourceLength() override
    {
        this->sampleCount = this->source->getSampleCount();
        this->blockCount = this->source->blockCount;
    }

private:
    void init()
    {
        TSignal* src = this->source;
        this->channelCount = src->channelCount;
        for (int c = 0; c < this->channelCount; ++c)
            this->channels[c] = std::make_unique<TGeneratedChannel<T, U>>(c, this);
        this->samplingRate = src->samplingRate;
        this->resolutionBits = src->resolutionBits;
        this->setRange(src->minValue, src->maxValue);
        this->blockSize = src->blockSize;
        takeSourceLength();
        this->attach();
    }
};
