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

#include "../tests/processing/memorySignal.h"
#include "../tests/support/syntheticEcg.h"
#include "../tests/testutil/tempDir.h"

#include <benchmark/benchmark.h>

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

// Twenty minutes of mixed rhythm, detected once.
class Recording {
public:
    static Recording& get()
    {
        static Recording r;
        return r;
    }

    std::unique_ptr<TMemorySignal> signal;
    std::unique_ptr<TECGWaveletTransform<signed char>> transform;
    std::vector<TBeat> beats;

private:
    Recording()
    {
        setBasicLabels();
        synth::Options o;
        o.seconds = 4096.0 * 73 / 250;
        o.noiseSteps = 1.5;
        std::vector<synth::Beat> truth;
        double t = 0.6;
        for (int i = 0; t < o.seconds - 1.0; ++i) {
            const bool wide = i % 5 == 4;
            t += wide ? 0.5 : i % 13 == 7 ? 0.55 : i % 5 == 0 && i > 0 ? 1.1 : 0.8;
            truth.push_back({t, wide ? synth::Shape::Wide : synth::Shape::Normal});
        }
        std::vector<std::vector<signed char>> samples;
        for (const auto& lead : synth::render(truth, o))
            samples.emplace_back(lead.begin(), lead.end());
        signal = std::make_unique<TMemorySignal>(o.leads, o.rate, std::move(samples));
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
// (class templates read from the stored signal, class numbers written back).
void BM_Clusterizer(benchmark::State& state)
{
    Recording& r = Recording::get();
    TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TRawFileBeatList>(r.signal.get(), (dir.path() / "beats").string(), 1);
        for (const TBeat& b : r.beats)
            list->addBeat(b);
        auto classes = std::make_unique<TRawFileBeatClassification>(r.signal.get(), list.get(),
                                                                    (dir.path() / "class").string(), 1);
        state.ResumeTiming();
        TBeatClusterizer clusterizer(r.transform.get());
        clusterizer.classification = classes.get();
        clusterizer.start(list.get(), r.signal.get(), nullptr);
        for (TBeat b : r.beats)
            clusterizer.classifyBeat(b);
        clusterizer.finish();
        benchmark::DoNotOptimize(classes->getClassCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(r.beats.size()));
}
BENCHMARK(BM_Clusterizer)->Unit(benchmark::kMillisecond);

// A beat that fits none of n clusters compares with every one of them: the
// cheap tests pass, so each comparison reads the correlations.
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
    TMemorySignal signal(2, 250, {std::vector<signed char>(4096, 0), std::vector<signed char>(4096, 0)});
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
