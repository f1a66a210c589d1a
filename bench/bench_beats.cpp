// The beat file of a 24-hour, 3-channel study (about 100,000 beats): opening
// it, appending as the detector does (the file written in bulk, the list's
// end included), walking as the analyses do, and searching by time as the
// views do.
#include "model/beatClass.h"
#include "model/rawFileBeatList.h"

#include "../tests/support/memorySignal.h"
#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kBeats = holter::bench::sized(100000, 1000);

TBeat makeBeat(TSignal* signal, int i)
{
    TBeat b(0, signal);
    b.time = i * 0.864;
    b.duration = 0.3;
    b.setGlobalValue(TGlobalMeasure::RR, 0.864);
    b.setGlobalValue(TGlobalMeasure::MeanRR, 0.864);
    b.setGlobalValue(TGlobalMeasure::HeartRate, 69.4);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < TBeat::channelKinds; ++k)
            b.setChannelValue(c, static_cast<TChannelMeasure>(k), b.time + 0.01 * k);
    return b;
}

class Study {
public:
    static Study& get()
    {
        static Study study;
        return study;
    }
    // As long as the beats: a shorter recording would have the opening count
    // only the beats it can hold.
    MemorySignal signal{3, 250, static_cast<int>(kBeats * 0.864 * 250) + 250};
    TempDir dir;
    std::string path = (dir.path() / "00000001.beats").string();

private:
    Study()
    {
        TRawFileBeatList list(&signal, path, 1);
        for (int i = 0; i < kBeats; ++i)
            list.addBeat(makeBeat(&signal, i));
    }
};

void BM_AppendBeats(benchmark::State& state)
{
    Study& study = Study::get();
    const std::string path = (study.dir.path() / "append.beats").string();
    for (auto _ : state) {
        TRawFileBeatList list(&study.signal, path, 1);
        for (int i = 0; i < kBeats; ++i)
            list.addBeat(makeBeat(&study.signal, i));
        benchmark::DoNotOptimize(list.getCount());
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_AppendBeats)->Unit(benchmark::kMillisecond);

void BM_OpenBeats(benchmark::State& state)
{
    Study& study = Study::get();
    for (auto _ : state) {
        TRawFileBeatList list(&study.signal, study.path, 0);
        benchmark::DoNotOptimize(list.getCount());
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_OpenBeats)->Unit(benchmark::kMillisecond);

void BM_WalkBeats(benchmark::State& state)
{
    Study& study = Study::get();
    TRawFileBeatList list(&study.signal, study.path, 0);
    for (auto _ : state) {
        TBeat b;
        double sum = 0;
        for (bool ok = list.getFirstBeat(b); ok; ok = list.getNextBeat(b.index, b))
            sum += b.getGlobalValue(TGlobalMeasure::RR);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_WalkBeats)->Unit(benchmark::kMillisecond);

void BM_FindBeatAt(benchmark::State& state)
{
    Study& study = Study::get();
    TRawFileBeatList list(&study.signal, study.path, 0);
    double t = 0;
    for (auto _ : state) {
        TBeat b;
        benchmark::DoNotOptimize(list.findBeatAt(t, b));
        t += 877.3;
        if (t > kBeats * 0.864)
            t -= kBeats * 0.864;
    }
}
BENCHMARK(BM_FindBeatAt)->Unit(benchmark::kMicrosecond);

// Clustering puts every beat into a class: one beat read, the segments and
// one beat write back per beat.
void BM_ClassAddBeats(benchmark::State& state)
{
    Study& study = Study::get();
    TRawFileBeatList list(&study.signal, study.path, 0);
    for (auto _ : state) {
        TBeatClass cls(1, &study.signal, &list);
        for (int i = 0; i < kBeats; ++i)
            cls.addBeat(i);
        benchmark::DoNotOptimize(cls.getBeatCount());
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_ClassAddBeats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
