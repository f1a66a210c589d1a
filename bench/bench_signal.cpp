// Sequential reads of a 24-hour, 3-channel, 250 Hz recording through the
// block cache, the way the views and the processing walk a study.
#include "model/rawFileSignal.h"

#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kChannels = 3;
constexpr int kRate = 250;
const int kSamples = holter::bench::sized(24 * 3600, 600) * kRate;
constexpr int kHeader = 4096;

// The recording, made once in a temporary folder and removed at exit.
class Recording {
public:
    static const Recording& get()
    {
        static const Recording recording;
        return recording;
    }
    const std::string& path() const { return path_; }

private:
    Recording() : path_((dir_.path() / "00000001.ecg").string())
    {
        TRawFileSignal<int8_t> signal(path_, kChannels, kRate, kHeader, 1);
        // Acquisition hands pieces of 8192 bytes.
        std::vector<int8_t> piece(8192);
        const long long total = static_cast<long long>(kSamples) * kChannels;
        for (long long done = 0; done < total; done += static_cast<long long>(piece.size())) {
            const int n = static_cast<int>(std::min<long long>(piece.size(), total - done));
            for (int k = 0; k < n; ++k)
                piece[k] = static_cast<int8_t>((done + k) * 31 % 251 - 125);
            signal.appendInterleaved(piece.data(), n);
        }
    }

    TempDir dir_;
    std::string path_;
};

// Window by window, every channel of each window (a strip view, the detector).
void BM_GetSamplesWindows(benchmark::State& state)
{
    TRawFileSignal<int8_t> signal(Recording::get().path(), kChannels, kRate, kHeader, 0);
    const int window = static_cast<int>(state.range(0));
    std::vector<double> out(static_cast<size_t>(window));
    for (auto _ : state) {
        for (int start = 0; start < kSamples; start += window)
            for (int c = 0; c < kChannels; ++c) {
                signal.getSamples(c, start, window, out.data());
                benchmark::DoNotOptimize(out.data());
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples) * kChannels);
    state.counters["cachedBlocks"] = signal.loadedBlockCount();
}
BENCHMARK(BM_GetSamplesWindows)->Arg(250)->Arg(2500)->Arg(65536)->Unit(benchmark::kMillisecond);

// One channel from start to end, then the next.
void BM_GetSamplesChannelByChannel(benchmark::State& state)
{
    TRawFileSignal<int8_t> signal(Recording::get().path(), kChannels, kRate, kHeader, 0);
    const int window = static_cast<int>(state.range(0));
    std::vector<double> out(static_cast<size_t>(window));
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c)
            for (int start = 0; start < kSamples; start += window) {
                signal.getSamples(c, start, window, out.data());
                benchmark::DoNotOptimize(out.data());
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples) * kChannels);
}
BENCHMARK(BM_GetSamplesChannelByChannel)->Arg(2500)->Unit(benchmark::kMillisecond);

// Sample by sample through getSample, for comparison with the runs.
void BM_GetSampleOneByOne(benchmark::State& state)
{
    TRawFileSignal<int8_t> signal(Recording::get().path(), kChannels, kRate, kHeader, 0);
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += signal.getSample(0, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples));
}
BENCHMARK(BM_GetSampleOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
