#pragma once
// A source signal presented at another sampling rate (250 Hz in the system)
// by linear interpolation, computed block by block on first read. There is
// no anti-alias filter: decimating sources alias what lies above the new
// Nyquist frequency. The source is not owned and must outlive it.
#include "platform/errors.h"
#include "processing/derivedSignal.h"

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

template <class T>
class TResampledChannel : public TChannel {
public:
    TResampledChannel(int index, TSignal* signal) : TChannel(index, signal) {}
};

template <class T>
class TResampledSignal : public TDerivedSignal<T> {
public:
    // Refuses a source or target rate of 0 or below (holter::ModelError).
    TResampledSignal(TSignal* source, int targetRate)
        : TDerivedSignal<T>(source), targetRate(targetRate)
    {
        if (source->samplingRate <= 0 || targetRate <= 0)
            throw holter::ModelError("TResampledSignal : unsupported sampling rate");
        ratio = static_cast<double>(targetRate) / source->samplingRate;
        step = 1.0 / ratio;
        this->channelCount = source->channelCount;
        for (int c = 0; c < this->channelCount; ++c)
            this->channels[c] = std::make_unique<TResampledChannel<T>>(c, this);
        this->samplingRate = targetRate;
        this->resolutionBits = source->resolutionBits;
        this->setRange(source->minValue, source->maxValue);
        this->blockSize = source->blockSize;
        takeSourceLength();
        this->attach();
    }

    // Linear interpolation of blockSize samples starting at source position
    // `from` (restarted at every block, so the step's rounding never
    // accumulates across blocks); `to` is the block's end. Returns whether it
    // read past the source's last sample.
    bool interpolateBlock(int channel, double from, double to, T* out)
    {
        TSignal* src = this->source;
        const double firstPos = std::floor(from);
        const int first = static_cast<int>(firstPos);
        const int count = static_cast<int>(std::floor(to) - firstPos) + 2;
        scratch.resize(static_cast<size_t>(count));
        src->getSamples(channel, first, count, scratch.data());
        const double* s = scratch.data();
        int i = 0;
        double f = from - firstPos;
        for (int j = 0; j < this->blockSize; ++j) {
            HOLTER_CHECK(i + 1 < count, "resampledSignal");
            out[j] = static_cast<T>(static_cast<int>((1.0 - f) * s[i] + f * s[i + 1]));
            f += step;
            while (f >= 1.0) {
                f -= 1.0;
                ++i;
            }
        }
        return std::int64_t{first} + count > src->getSampleCount();
    }

    const int targetRate;
    double ratio = 1.0; // targetRate / source rate
    double step = 1.0;  // source samples per output sample

protected:
    bool computeBlock(int channel, int block, T* out) override
    {
        TSignal* src = this->source;
        const int size = this->blockSize;
        if (src->samplingRate == targetRate) {
            const TSignal::BlockRef ref = src->blockRef(channel, block);
            const T* in = ref.as<T>();
            for (int i = 0; i < size; ++i)
                out[i] = in ? in[i] : T{};
            return std::int64_t{block + 1} * size > src->getSampleCount();
        }
        const double from = static_cast<double>(block * size) * step;
        const double to = step * size * (block + 1);
        return interpolateBlock(channel, from, to, out);
    }

    void takeSourceLength() override
    {
        // Upsampling a very long source gives more samples than an index
        // reaches: keep those it reaches rather than a wrapped length.
        const double samples = std::trunc(this->source->getSampleCount() * ratio);
        this->sampleCount = samples < INT_MAX ? static_cast<int>(samples) : INT_MAX;
        this->blockCount = TSignal::blocksFor(this->sampleCount, this->blockSize);
    }

private:
    std::vector<double> scratch;
};

// `signal` at `rate`: itself when it has that rate, else a resampled signal
// over it, kept in `keep`.
inline TSignal* signalAtRate(TSignal* signal, int rate, std::unique_ptr<TSignal>& keep)
{
    if (signal->samplingRate == rate)
        return signal;
    keep = std::make_unique<TResampledSignal<signed char>>(signal, rate);
    return keep.get();
}
