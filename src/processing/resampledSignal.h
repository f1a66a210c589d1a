#pragma once
// A source signal presented at another sampling rate (250 Hz in the system)
// by linear interpolation, computed block by block on first read. There is
// no anti-alias filter: decimating sources alias what lies above the new
// Nyquist frequency. The source is not owned and must outlive it.
#include "platform/check.h"
#include "platform/errors.h"
#include "processing/derivedSignalAccess.h"

#include <cmath>
#include <memory>
#include <vector>

template <class T>
class TResampledChannel : public TChannel {
public:
    TResampledChannel(int index, TSignal* signal) : TChannel(index, signal) {}
};

template <class T>
class TResampledSignal : public TSignal, public TSignalObserver {
public:
    // Refuses a source or target rate of 0 or below (holter::ModelError).
    TResampledSignal(TSignal* source, int targetRate) : source(source), targetRate(targetRate)
    {
        HOLTER_CHECK(source, "resampledSignal");
        HOLTER_CHECK(source->channelCount >= 1 && source->channelCount <= maxChannels,
                     "resampledSignal");
        if (source->samplingRate <= 0 || targetRate <= 0)
            throw holter::ModelError("TResampledSignal : unsupported sampling rate");
        ratio = static_cast<double>(targetRate) / source->samplingRate;
        step = 1.0 / ratio;
        channelCount = source->channelCount;
        for (int c = 0; c < channelCount; ++c)
            channels[c] = std::make_unique<TResampledChannel<T>>(c, this);
        samplingRate = targetRate;
        resolutionBits = source->resolutionBits;
        setRange(source->minValue, source->maxValue);
        blockSize = source->blockSize;
        takeSourceLength();
        allocBlockTable();
        source->addObserver(this);
    }

    ~TResampledSignal() override
    {
        source->removeObserver(this);
        freeBlockTable();
    }

    int getSample(int channel, int index) override
    {
        return readCachedSample<T>(*this, channel, index);
    }

    void getSamples(int channel, int start, int count, double* out) override
    {
        readCachedSamples<T>(*this, channel, start, count, out);
    }

    void* loadBlock(int channel, int block) override
    {
        if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
            return nullptr;
        auto data = std::make_unique<T[]>(static_cast<size_t>(blockSize));
        if (compute(channel, block, data.get()))
            provisional.push_back({channel, block, data.get()});
        return data.release();
    }

    void freeBlock(void* data) override
    {
        if (!data)
            return;
        std::erase_if(provisional, [data](const Provisional& p) { return p.data == data; });
        delete[] static_cast<T*>(data);
    }

    // The source grew: sample count trunc(source count x ratio), whole
    // blocks only. A cached block that read past the source's whole blocks
    // (zeros there) is computed again. Own observers are told in turn.
    void signalChanged() override
    {
        const int oldSourceBlocks = sourceBlocks;
        takeSourceLength();
        if (sourceBlocks != oldSourceBlocks) {
            std::vector<Provisional> pending;
            pending.swap(provisional);
            for (const Provisional& p : pending)
                if (compute(p.channel, p.block, p.data))
                    provisional.push_back(p);
        }
        notifyObservers();
    }

    // Linear interpolation of blockSize samples starting at source position
    // `from` (in source samples, restarted at every block so that the step's
    // rounding never accumulates across blocks); `to` is the block's end.
    // Returns whether it read past the source's whole blocks.
    bool interpolateBlock(int channel, double from, double to, T* out)
    {
        const double firstPos = std::floor(from);
        const int first = static_cast<int>(firstPos);
        const int count = static_cast<int>(std::floor(to) - firstPos) + 2;
        scratch.resize(static_cast<size_t>(count));
        source->getSamples(channel, first, count, scratch.data());
        const double* s = scratch.data();
        int i = 0;
        double f = from - firstPos;
        for (int j = 0; j < blockSize; ++j) {
            HOLTER_CHECK(i + 1 < count, "resampledSignal");
            out[j] = static_cast<T>(static_cast<int>((1.0 - f) * s[i] + f * s[i + 1]));
            f += step;
            while (f >= 1.0) {
                f -= 1.0;
                ++i;
            }
        }
        return std::int64_t{first} + count
               > std::int64_t{source->blockCount} * source->blockSize;
    }

    TSignal* const source;
    const int targetRate;
    double ratio = 1.0; // targetRate / source rate
    double step = 1.0;  // source samples per output sample

private:
    struct Provisional {
        int channel;
        int block;
        T* data;
    };

    void takeSourceLength()
    {
        sourceBlocks = source->blockCount;
        sampleCount = static_cast<int>(source->getSampleCount() * ratio);
        blockCount = sampleCount / blockSize;
    }

    // Fills one block; true when it depended on source samples not yet readable.
    bool compute(int channel, int block, T* out)
    {
        if (source->samplingRate == targetRate) {
            const TSignal::BlockRef ref = source->blockRef(channel, block);
            const T* in = ref.as<T>();
            for (int i = 0; i < blockSize; ++i)
                out[i] = in ? in[i] : T{};
            return !in;
        }
        const double from = static_cast<double>(block * blockSize) * step;
        const double to = step * blockSize * (block + 1);
        return interpolateBlock(channel, from, to, out);
    }

    int sourceBlocks = 0;
    std::vector<double> scratch;
    std::vector<Provisional> provisional; // cached blocks computed with zeros past the source
};
