#pragma once
// Small fixtures for the clustering and labelling tests: a double-valued
// signal standing in for a wavelet scale, a transform that hands it out, and
// beats built value by value.
#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "processing/waveletTransform.h"
#include "support/typeLabels.h"

#include <map>
#include <memory>
#include <vector>

// Samples held as doubles and read through getSamples, as the clustering
// reads a wavelet scale.
class TDoubleSignal : public TSignal {
public:
    TDoubleSignal(int channels, int rate, int samples)
        : values(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(samples), 0.0))
    {
        channelCount = channels;
        for (int c = 0; c < channels; ++c)
            this->channels[c] = std::make_unique<TChannel>(c, this);
        samplingRate = rate;
        resolutionBits = 8;
        setRange(-5.0, 5.0);
        sampleCount = samples;
        blockCount = samples / blockSize;
        allocBlockTable();
    }
    ~TDoubleSignal() override { freeBlockTable(); }

    int getSample(int channel, int index) override { return static_cast<int>(at(channel, index)); }
    void getSamples(int channel, int start, int count, double* out) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = at(channel, start + i);
    }
    void* loadBlock(int, int) override { return nullptr; }
    void freeBlock(void*) override {}

    double at(int channel, int index) const
    {
        const auto& v = values[static_cast<size_t>(channel)];
        return index < 0 || index >= static_cast<int>(v.size()) ? 0.0 : v[static_cast<size_t>(index)];
    }
    void set(int channel, int index, double value) { values[static_cast<size_t>(channel)][static_cast<size_t>(index)] = value; }

    std::vector<std::vector<double>> values;
};

// Scale index 2 is the given signal; the others do not exist.
class TScaleTransform : public TWaveletTransform {
public:
    explicit TScaleTransform(TSignal* scale) : scale(scale) {}
    TSignal* getScale(int index) override { return index == 2 ? scale : nullptr; }
    TSignal* getCombinedSignal() override { return nullptr; }
    TSignal* scale;
};

// Beat time a quarter sample after `sample`, so that every segment start
// truncates to the same sample whatever the rounding of the seconds.
inline double timeOf(int sample, int rate = 250)
{
    return sample / static_cast<double>(rate) + 0.25 / rate;
}

struct BeatSpec {
    int fiducial = 1000;         // sample of the per-channel fiducial point
    double rr = 0.8;
    double meanRR = 0.8;
    double energy[4] = {1, 1, 1, 1};   // QrsEnergy
    double polarity[4] = {1, 1, 1, 1}; // QrsPolarity
    double width[4] = {0.08, 0.08, 0.08, 0.08}; // QrsWidth; negative: absent
};

inline TBeat makeBeat(TSignal* signal, int index, const BeatSpec& s, double time = -1.0)
{
    TBeat b(index, signal);
    b.time = time < 0 ? index * 0.8 + 0.5 : time;
    b.duration = 0.4;
    b.setGlobalValue(TGlobalMeasure::RR, s.rr);
    b.setGlobalValue(TGlobalMeasure::MeanRR, s.meanRR);
    b.setGlobalValue(TGlobalMeasure::HeartRate, s.meanRR > 0 ? 60.0 / s.meanRR : 0.0);
    for (int c = 0; c < signal->channelCount; ++c) {
        b.setChannelValue(c, TChannelMeasure::Fiducial, timeOf(s.fiducial, signal->samplingRate));
        b.setChannelValue(c, TChannelMeasure::QrsPolarity, s.polarity[c]);
        b.setChannelValue(c, TChannelMeasure::QrsEnergy, s.energy[c]);
        if (s.width[c] >= 0)
            b.setChannelValue(c, TChannelMeasure::QrsWidth, s.width[c]);
    }
    return b;
}
