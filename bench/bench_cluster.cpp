// Beat clustering and class labelling. The beats come from a synthetic
// two-lead recording (normal beats, wide premature beats every fifth beat,
// narrow premature ones) run once through the wavelet transform and the
// detector; the benchmarks then time the clustering alone, the clusterizer
// with the study's beat and class files, a full scan of many clusters by a
// beat that fits none, and the labelling of up to 3000 classes.
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "processing/beatClusterGroup.h"
#include "processing/beatClusterizer.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/waveletQRSDetector.h"

#include "../tests/model/memorySignal.h"
#include "../tests/support/syntheticEcg.h"
#include "../tests/testutil/tempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

void setBasicLabels()
{
    TBeatClassification::clearBasicTypeLabels();
    const char* labels[] = {"N", "V", "F", "S", "U"};
    for (int code = 0; code < 5; ++code)
        TBeatClassification::setBasicTypeLabel(code, labels[code]);
}

struct Collector : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector*, TBeat& beat) override { beats.push_back(beat); }
    std::vector<TBeat> beats;
};

// Eight minutes of mixed rhythm, detected once: 30 blocks per lead, so the
// wavelet scale stays in the block cache when the beats are used again.
class Recording {
public:
    static Recording& get()
    {
        static Recording r;
        return r;
    }

    std::unique_ptr<MemorySignal> signal;
    std::unique_ptr<TECGWaveletTransform<signed char>> transform;
    std::vector<TBeat> beats;

private:
    Recording()
    {
        setBasicLabels();
        synth::Options o;
        o.seconds = 4096.0 * 30 / 250;
        o.noiseSteps = 1.5;
        std::vector<synth::Beat> truth;
        double t = 0.6;
        for (int i = 0; t < o.seconds - 1.0; ++i) {
            const bool wide = i % 5 == 4;
            t += wide ? 0.5 : i % 13 == 7 ? 0.55 : i % 5 == 0 && i > 0 ? 1.1 : 0.8;
            truth.push_back({t, wide ? synth::Shape::Wide : synth::Shape::Normal});
        }
        const auto samples = synth::render(truth, o);
        signal = std::make_unique<MemorySignal>(o.leads, o.rate, static_cast<int>(samples[0].size()));
        for (int c = 0; c < o.leads; ++c)
            signal->values[static_cast<size_t>(c)] = samples[static_cast<size_t>(c)];
        transform = std::make_unique<TECGWaveletTransform<signed char>>(signal.get());
        TempDir dir;
        TRawFileBeatList list(signal.get(), (dir.path() / "beats").string(), 1);
        TWaveletQRSDetector<signed char> detector(transform.get());
        Collector collector;
        detector.beatList = &list;
        detector.addObserver(&collector);
        detector.start(signal.get(), 0.0, 0.0, -1);
        while (detector.getCurrentTime() < signal->getDuration())
            detector.processNextBlock();
        detector.finish();
        beats = std::move(collector.beats);
    }
};

void configure(TBeatClusterGroup& group)
{
    group.setCorrelationThreshold(TBeatClusterizer::correlationThreshold);
    group.setRRTolerance(TBeatClusterizer::rrTolerance);
    group.setPreFiducial(TBeatClusterizer::preFiducial);
    group.setPostFiducial(TBeatClusterizer::postFiducial);
}

// The group alone: every detected beat placed in a cluster.
void BM_ClusterBeats(benchmark::State& state)
{
    Recording& r = Recording::get();
    size_t clusters = 0;
    for (auto _ : state) {
        TBeatClusterGroup group(r.signal.get(), r.transform.get(), nullptr);
        configure(group);
        for (const TBeat& b : r.beats)
            benchmark::DoNotOptimize(group.addBeat(b));
        clusters = group.getClusters().size();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(r.beats.size()));
    state.counters["beats"] = static_cast<double>(r.beats.size());
    state.counters["clusters"] = static_cast<double>(clusters);
}
BENCHMARK(BM_ClusterBeats)->Unit(benchmark::kMillisecond);

// The clusterizer as the run drives it, with the beats file and the classes
// (class templates read from the stored signal, class numbers written back);
// the beats are written to the file untimed, as the detector would have.
// Answers the number of classes.
int runClusterizer(benchmark::State& state, const std::vector<TBeat>& beats, const TempDir& dir)
{
    Recording& r = Recording::get();
    state.PauseTiming();
    auto list = std::make_unique<TRawFileBeatList>(r.signal.get(), (dir.path() / "beats").string(), 1);
    for (const TBeat& b : beats)
        list->addBeat(b);
    auto classes = std::make_unique<TRawFileBeatClassification>(r.signal.get(), list.get(),
                                                                (dir.path() / "class").string(), 1);
    state.ResumeTiming();
    TBeatClusterizer clusterizer(r.transform.get());
    clusterizer.classification = classes.get();
    clusterizer.start(list.get(), r.signal.get(), nullptr);
    for (TBeat b : beats)
        clusterizer.classifyBeat(b);
    clusterizer.finish();
    return classes->getClassCount();
}

void BM_Clusterizer(benchmark::State& state)
{
    TempDir dir;
    const std::vector<TBeat>& beats = Recording::get().beats;
    for (auto _ : state)
        benchmark::DoNotOptimize(runClusterizer(state, beats, dir));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(beats.size()));
}
BENCHMARK(BM_Clusterizer)->Unit(benchmark::kMillisecond);

// 48 hours of beats: the detected beats over and over, later each time.
std::vector<TBeat> twoDays(const std::vector<TBeat>& beats, double period)
{
    std::vector<TBeat> out;
    const int copies = static_cast<int>(std::ceil(48 * 3600.0 / period));
    out.reserve(beats.size() * static_cast<size_t>(copies));
    for (int k = 0; k < copies; ++k) {
        for (TBeat b : beats) {
            b.index = static_cast<int>(out.size());
            b.time += k * period;
            out.push_back(b);
        }
    }
    return out;
}

// A 48-hour run: the clustering with its stale passes, the orphans, the
// save and the labelling.
void BM_Clusterizer48Hours(benchmark::State& state)
{
    Recording& r = Recording::get();
    const std::vector<TBeat> beats = twoDays(r.beats, r.signal->getDuration());
    TempDir dir;
    int classCount = 0;
    for (auto _ : state)
        classCount = runClusterizer(state, beats, dir);
    state.counters["beats"] = static_cast<double>(beats.size());
    state.counters["classes"] = classCount;
}
BENCHMARK(BM_Clusterizer48Hours)->Unit(benchmark::kMillisecond)->Iterations(1);

// A beat that fits none of up to n clusters compares with every one of them:
// the cheap tests pass, so each comparison reads the correlations. Stretches
// of one recording repeat, so fewer clusters than n may come about; the
// "clusters" counter gives how many were compared.
void BM_FindClusterNoMatch(benchmark::State& state)
{
    Recording& r = Recording::get();
    const int n = static_cast<int>(state.range(0));
    TBeatClusterGroup group(r.signal.get(), r.transform.get(), nullptr);
    configure(group);
    // Clusters of segments taken between the beats: shapes unlike a QRS
    // and unlike each other, with the flags and RR of a normal beat.
    TBeat probe = r.beats[r.beats.size() / 2];
    std::mt19937 rng(7);
    const double duration = r.signal->getDuration() - 1.0;
    int made = 0;
    for (int i = 0; group.getClusters().size() < static_cast<size_t>(n) && i < 50 * n; ++i) {
        TBeat b = probe;
        b.index = i;
        const double at = 1.0 + duration * (static_cast<double>(rng()) / 4294967296.0);
        for (int c = 0; c < r.signal->channelCount; ++c)
            b.setChannelValue(c, 0, at);
        group.addBeat(b);
        ++made;
    }
    TBeat lonely = probe;
    for (int c = 0; c < r.signal->channelCount; ++c)
        lonely.setChannelValue(c, 0, 0.5); // before the first beat: all but flat
    for (auto _ : state)
        benchmark::DoNotOptimize(group.findCluster(lonely));
    state.counters["clusters"] = static_cast<double>(group.getClusters().size());
}
BENCHMARK(BM_FindClusterNoMatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Labelling n classes of several beats each whose templates are all unlike
// (random), all early and wide (labelled V, so none is skipped as U) with
// equal RR deviations: every class compares with 100 candidates, the worst
// case of the search.
void BM_LabelClasses(benchmark::State& state)
{
    setBasicLabels();
    const int n = static_cast<int>(state.range(0));
    MemorySignal signal(2, 250, 4096);
    TempDir dir;
    TRawFileBeatList list(&signal, (dir.path() / "beats").string(), 1);
    TRawFileBeatClassification classes(&signal, &list, (dir.path() / "class").string(), 1);
    std::mt19937 rng(11);
    std::normal_distribution<double> normal;
    const int indices[] = {0, 1, 2};
    for (int id = 1; id <= n; ++id) {
        TBeatClass* c = classes.createClass(id);
        c->setBeatIndices(3, indices);
        c->setRRSum(3 * 0.8);
        c->setRRDeviationSum(-3 * 0.15);
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<double> t(static_cast<size_t>(c->getTemplateLength()));
            for (double& v : t)
                v = normal(rng);
            c->setTemplateSum(ch, t.data());
            c->setPolaritySum(ch, 3);
            c->setQRSWidthSum(ch, 3 * 0.13);
        }
    }
    struct Labeller : TBeatClassificator {
        void classifyBeat(TBeat&) override {}
    } labeller;
    labeller.classification = &classes;
    labeller.start(&list, &signal, nullptr);
    for (auto _ : state)
        labeller.labelClasses();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["V"] = classes.countClasses("V");
}
BENCHMARK(BM_LabelClasses)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
