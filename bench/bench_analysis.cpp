// One analysis pass over a 48-hour study of 300,000 beats read from its beats
// file: reading alone, the seven rhythm analyses over beats already in
// memory, and the whole pass as a study runs it.
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/holterAnalyzer.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/trigeminyAnalysis.h"
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"

#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kBeats = holter::bench::sized(300000, 3000);
const double kSpacing = 172800.0 / 300000; // 48 hours at the full size
const int kHours = holter::bench::sized(48, 1);

// The study's files, made once in a temporary folder and removed at exit.
class Study {
public:
    static Study& get()
    {
        static Study study;
        return study;
    }

private:
    TempDir dir; // first: the files below live in it

public:
    TRawFileSignal<int8_t> signal;
    TRawFileBeatList beats;
    std::unique_ptr<TRawFileBeatClassification> classification;

private:
    Study()
        : signal((dir.path() / "s.ecg").string(), 2, 250, 4096, 1),
          beats(&signal, (dir.path() / "s.beats").string(), 1)
    {
        TBeatClassification::clearBasicTypeLabels();
        int code = 0;
        for (const char* l : {"N", "V", "F", "S", "U"})
            TBeatClassification::setBasicTypeLabel(code++, l);
        classification = std::make_unique<TRawFileBeatClassification>(&signal, &beats,
                                                                      (dir.path() / "s.class").string(), 1);
        for (int code = 0; code < 5; ++code)
            classification->createClass(code + 1)->setType(code, nullptr);

        // Mostly normal beats with ventricular and supraventricular ectopy,
        // bigeminy, a few false beats, and rates that wander through brady-
        // and tachycardia.
        const std::string pattern = "NNNNVNVNVNNNVNNVNNSSNNVVVNNNXNN0NNNNFNNNN";
        TBeat beat(0, &signal);
        for (int i = 0; i < kBeats; ++i) {
            const char type = pattern[static_cast<std::size_t>(i) % pattern.size()];
            const double t = i * kSpacing;
            const double rate = 90.0 + 50.0 * std::sin(i / 2000.0);
            beat.time = t;
            beat.duration = 0.1;
            beat.classId = type == 'X' ? -1 : type == '0' ? 0 : 1 + static_cast<int>(std::string("NVFSU").find(type));
            beat.setGlobalValue(TGlobalMeasure::RR, i % 5000 == 0 ? 2.5 : 60.0 / rate);
            beat.setGlobalValue(TGlobalMeasure::MeanRR, 60.0 / rate);
            beat.setGlobalValue(TGlobalMeasure::HeartRate, rate);
            for (int c = 0; c < 2; ++c)
                beat.setChannelValue(c, TChannelMeasure::Fiducial, t + 0.05);
            beats.addBeat(beat);
        }
    }
};

struct Analyses {
    THeartRateAnalysis heartRate;
    TAbnormalBeatAnalysis pvc{typeV};
    TAbnormalBeatAnalysis psvc{typeS};
    TBigeminyAnalysis bigeminy;
    TTrigeminyAnalysis trigeminy;
    TPauseAnalysis pause{2.0};
    TArrhythmiaAnalysis arrhythmia{60, 120};

    void addTo(THolterAnalyzer& analyzer)
    {
        for (THolterAnalysis* a : std::initializer_list<THolterAnalysis*>{
                 &arrhythmia, &bigeminy, &heartRate, &pause, &psvc, &pvc, &trigeminy}) {
            a->setHours(kHours);
            analyzer.addAnalysis(a);
        }
    }
};

void BM_ReadBeatsFile(benchmark::State& state)
{
    Study& study = Study::get();
    for (auto _ : state) {
        TBeat beat;
        int valid = 0;
        for (bool more = study.beats.getFirstBeat(beat); more; more = study.beats.getNextBeat(beat.index, beat))
            valid += beat.valid;
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_ReadBeatsFile)->Unit(benchmark::kMillisecond);

// The analyses' own cost: beats handed over from memory.
void BM_AnalysesOverBeatsInMemory(benchmark::State& state)
{
    Study& study = Study::get();
    std::vector<TBeat> beats;
    TBeat beat;
    for (bool more = study.beats.getFirstBeat(beat); more; more = study.beats.getNextBeat(beat.index, beat))
        if (beat.valid)
            beats.push_back(beat);
    Analyses analyses;
    THolterAnalyzer analyzer;
    analyses.addTo(analyzer);
    for (auto _ : state) {
        analyzer.startAnalyses(study.classification.get());
        for (const TBeat& b : beats)
            analyzer.processBeat(b);
        analyzer.finishAnalyses();
        benchmark::DoNotOptimize(analyses.heartRate.avgBpm->value);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(beats.size()));
}
BENCHMARK(BM_AnalysesOverBeatsInMemory)->Unit(benchmark::kMillisecond);

// The whole pass as a study runs it: file reads plus every analysis.
void BM_AnalyzeStudy(benchmark::State& state)
{
    Study& study = Study::get();
    Analyses analyses;
    THolterAnalyzer analyzer;
    analyses.addTo(analyzer);
    for (auto _ : state) {
        analyzer.analyze(study.classification.get());
        benchmark::DoNotOptimize(analyses.pvc.totalCount->value);
    }
    state.SetItemsProcessed(state.iterations() * kBeats);
}
BENCHMARK(BM_AnalyzeStudy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
