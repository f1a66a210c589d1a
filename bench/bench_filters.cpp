// Throughput of the derived signals over a generated 24-hour, 3-channel
// recording: the wavelet transform, the resampler and the display chain.
// Items are samples per channel times channels.
#include "model/signal.h"
#include "processing/ecgFilter.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/resampledSignal.h"

#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int channelsPerSignal = 3;
const int seconds = holter::bench::sized(24 * 3600, 600);

// An ECG-like recording computed on demand: one beat shape repeated at
// 75 per minute, a slow baseline wander, mains hum and a little noise.
class SyntheticEcg : public TSignal {
public:
    // All counts are set before allocBlockTable. blockCount truncates: 24 h at 250 Hz is 21600000
    // samples, giving 5273 blocks, so the last 1792 samples are unreadable.
    explicit SyntheticEcg(int rate)
    {
        channelCount = channelsPerSignal;
        for (int c = 0; c < channelsPerSignal; ++c)
            this->channels[c] = std::make_unique<TChannel>(c, this);
        samplingRate = rate;
        resolutionBits = 8;
        setRange(-5.0, 5.0);
        blockSize = 4096;
        sampleCount = rate * seconds;
        blockCount = sampleCount / blockSize;
        allocBlockTable();
        // One minute, precomputed: 75 beats, 12 wander cycles, whole hum cycles.
        const int period = rate * 4 / 5; // 0.8 s
        std::vector<double> beat(period);
        for (int k = 0; k < period; ++k) {
            const double t = double(k) / rate;
            const auto bump = [t](double at, double width, double height) {
                return height * std::exp(-0.5 * std::pow((t - at) / width, 2));
            };
            // The beat shape is a sum of Gaussian bumps, with the largest one (height 80) at 0.3
            // s.
            beat[k] = bump(0.15, 0.025, 12) - bump(0.27, 0.008, 10) + bump(0.3, 0.012, 80)
                      - bump(0.33, 0.01, 20) + bump(0.55, 0.04, 22);
        }
        std::uint32_t seed = 12345;
        for (int c = 0; c < channelsPerSignal; ++c) {
            cycle[c].resize(static_cast<size_t>(rate) * 60);
            for (int n = 0; n < rate * 60; ++n) {
                // A linear congruential generator whose seed carries over between channels, so
                // each lead gets different noise. seed>>29 ranges from 0 to 7, which becomes -3.5
                // to 3.5 after the offset.
                seed = seed * 1664525u + 1013904223u;
                const double t = double(n) / rate;
                // Beat amplitude scales by 1.0, 0.7 and 0.4 over the three channels; the wander
                // and hum are the same on every channel.
                const double v = beat[n % period] * (1.0 - 0.3 * c)
                                 + 15.0 * std::sin(2 * std::numbers::pi * 0.2 * t)
                                 + 4.0 * std::sin(2 * std::numbers::pi * 50.0 * t)
                                 + double(seed >> 29) - 3.5;
                // Clamped to the signed char range, then rounded.
                cycle[c][n] = static_cast<signed char>(std::lround(std::clamp(v, -128.0, 127.0)));
            }
        }
    }
    ~SyntheticEcg() override { freeBlockTable(); }

    int getSample(int channel, int index) override
    {
        // Reads through the block table; indices past the last whole block return 0.
        if (index < 0 || index >= blockCount * blockSize)
            return 0;
        const BlockRef ref = blockRef(channel, index / blockSize);
        return ref.as<signed char>()[index % blockSize];
    }
    // Walks the runs like a stored signal does, not sample by sample.
    void getSamples(int channel, int start, int count, double* out) override
    {
        const std::vector<signed char>& c = cycle[channel];
        const std::int64_t readable = std::int64_t{blockCount} * blockSize;
        const std::int64_t size = static_cast<std::int64_t>(c.size());
        std::int64_t n = start;
        std::int64_t pos = n >= 0 ? n % size : 0;
        for (int i = 0; i < count; ++i, ++n) {
            out[i] = n < 0 || n >= readable ? 0.0 : double(c[pos]);
            if (n >= 0 && ++pos == size)
                pos = 0;
        }
    }
    // Fills a block from the cycle, wrapping at the cycle's end; the caller releases it with
    // freeBlock. At 250 Hz the cycle is 15000 samples long. Block 3 starts at 12288, copies 2712
    // samples, then 1384 samples from position 0.
    void* loadBlock(int channel, int block) override
    {
        if (block < 0 || block >= blockCount)
            return nullptr;
        auto* data = new signed char[blockSize];
        const std::vector<signed char>& c = cycle[channel];
        const int size = static_cast<int>(c.size());
        int pos = static_cast<int>((std::int64_t{block} * blockSize) % size);
        for (int i = 0; i < blockSize;) {
            const int run = std::min(blockSize - i, size - pos);
            std::copy_n(c.begin() + pos, run, data + i);
            i += run;
            pos = 0;
        }
        return data;
    }
    void freeBlock(void* data) override { delete[] static_cast<signed char*>(data); }

private:
    std::vector<signed char> cycle[channelsPerSignal];
};

// Reads every block of every channel of the signals once, block by block
// across the signals, as the detector walks the scales.
void readAllBlocks(const std::vector<TSignal*>& signals)
{
    // Every signal is read up to the first signal's block count.
    const int blocks = signals.front()->blockCount;
    for (int b = 0; b < blocks; ++b)
        for (TSignal* s : signals)
            for (int c = 0; c < s->channelCount; ++c) {
                const TSignal::BlockRef ref = s->blockRef(c, b);
                benchmark::DoNotOptimize(ref.data());
            }
}

// Counts only the readable samples, over all channels.
std::int64_t samplesOf(const TSignal& s)
{
    return std::int64_t{s.blockCount} * s.blockSize * s.channelCount;
}

void BM_Source(benchmark::State& state)
{
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        readAllBlocks({&ecg});
        // Items accumulate across iterations.
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

void BM_WaveletScales(benchmark::State& state)
{
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        TECGWaveletTransform<signed char> t(&ecg);
        readAllBlocks({t.getScale(0), t.getScale(1), t.getScale(2), t.getScale(3)});
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

// The lead threads' way: the four scales of each block at once, no cache.
void BM_WaveletScaleBlocks(benchmark::State& state)
{
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        TECGWaveletTransform<signed char> t(&ecg);
        std::vector<double> out(4 * static_cast<std::size_t>(ecg.blockSize));
        const std::size_t n = static_cast<std::size_t>(ecg.blockSize);
        for (int c = 0; c < ecg.channelCount; ++c)
            for (int b = 0; b < ecg.blockCount; ++b)
                benchmark::DoNotOptimize(t.scaleBlocks(c, b, {&out[0], &out[n], &out[2 * n], &out[3 * n]}));
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

void BM_WaveletCombined(benchmark::State& state)
{
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        TECGWaveletTransform<signed char> t(&ecg);
        readAllBlocks({t.getCombinedSignal()});
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

void BM_WaveletAll(benchmark::State& state)
{
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        TECGWaveletTransform<signed char> t(&ecg);
        readAllBlocks({t.getScale(0), t.getScale(1), t.getScale(2), t.getScale(3),
                       t.getCombinedSignal()});
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

// Items are output (250 Hz) samples.
void BM_Resample(benchmark::State& state)
{
    for (auto _ : state) {
        // The source rate comes from the argument; the output is always 250 Hz.
        SyntheticEcg ecg(static_cast<int>(state.range(0)));
        TResampledSignal<signed char> r(&ecg, 250);
        readAllBlocks({&r});
        state.SetItemsProcessed(state.items_processed() + samplesOf(r));
    }
}

void BM_DisplayChain(benchmark::State& state)
{
    const TECGFilterSettings settings[] = {{"notch50hz", "no"}, {"no", "yes"}, {"notch50hz", "yes"}};
    for (auto _ : state) {
        SyntheticEcg ecg(250);
        // The argument selects the settings entry.
        TECGFilter chain(&ecg, settings[state.range(0)]);
        readAllBlocks({chain.output});
        state.SetItemsProcessed(state.items_processed() + samplesOf(ecg));
    }
}

} // namespace

// One iteration each, because every iteration builds and reads a full-length recording.
BENCHMARK(BM_Source)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WaveletScales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WaveletScaleBlocks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WaveletCombined)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WaveletAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Resample)->Arg(100)->Arg(128)->Arg(200)->Arg(360)->Arg(500)->Arg(1000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// 0: 50 Hz notch only, 1: baseline only, 2: both (the default chain).
BENCHMARK(BM_DisplayChain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
