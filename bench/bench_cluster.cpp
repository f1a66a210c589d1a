// Beat clustering and class labelling. The beats come from a synthetic
// two-lead recording (normal beats, wide premature beats every fifth beat,
// narrow premature ones) run once through the wavelet transform and the
// detector; the benchmarks then time the clustering alone, the clusterizer
// with the study's beat and class files, a full scan of many clusters by a
// beat that fits none, and the labelling of up to 3000 classes. When the
// reference records are at hand, every record goes through the whole
// pipeline and the class labels of its beats are scored against the
// cardiologists' annotations.
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "platform/xml.h"
#include "processing/beatClusterGroup.h"
#include "processing/beatClusterizer.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/resampledSignal.h"
#include "processing/waveletQRSDetector.h"

#include "../tests/support/memorySignal.h"
#include "../tests/support/syntheticEcg.h"
#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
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
        o.seconds = 4096.0 * holter::bench::sized(30, 5) / 250;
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
    const int copies = static_cast<int>(std::ceil(holter::bench::sized(48 * 3600.0, 1800.0) / period));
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
            b.setChannelValue(c, TChannelMeasure::Fiducial, at);
        group.addBeat(b);
        ++made;
    }
    TBeat lonely = probe;
    for (int c = 0; c < r.signal->channelCount; ++c)
        lonely.setChannelValue(c, TChannelMeasure::Fiducial, 0.5); // before the first beat: all but flat
    for (auto _ : state)
        benchmark::DoNotOptimize(group.findCluster(lonely));
    state.counters["clusters"] = static_cast<double>(group.getClusters().size());
}
BENCHMARK(BM_FindClusterNoMatch)->Arg(100)->Arg(holter::bench::sized(1000, 100))->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_LabelClasses)->Arg(100)->Arg(holter::bench::sized(1000, 100))->Arg(holter::bench::sized(3000, 100))->Unit(benchmark::kMillisecond);

// ---- labelling accuracy on the reference records, when they are at hand

namespace fs = std::filesystem;

// The shared folder beside the checkout, or HOLTER_SHARED_DIR.
fs::path sharedDir()
{
    const char* env = std::getenv("HOLTER_SHARED_DIR");
    return env ? fs::path(env) : fs::path(HOLTER_SHARED_DIR);
}

// Runs a shell command with its output sent to `file`; answers that output.
std::string commandOutput(const std::string& command, const fs::path& file)
{
    if (std::system((command + " > '" + file.string() + "' 2>&1").c_str()) != 0)
        return {};
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A recording file of the system's own format opened by its XML header.
std::unique_ptr<TRawFileSignal<signed char>> openRecording(const fs::path& path)
{
    std::string header(4096, '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header.data(), 4096))
        return nullptr;
    header.resize(header.find('\0') == std::string::npos ? header.size() : header.find('\0'));
    pugi::xml_document doc;
    try {
        holter::xml::parseText(doc, header);
    } catch (const std::exception&) {
        return nullptr;
    }
    const int channels = std::atoi(holter::xml::getElementText(doc, "channels").c_str());
    const int rate = std::atoi(holter::xml::getElementText(doc, "samplingRate").c_str());
    if (channels < 1 || channels > 4 || rate < 1)
        return nullptr;
    return std::make_unique<TRawFileSignal<signed char>>(path.string(), channels, rate, 4096, 0);
}

// (reference class, detected label) -> beats, from the scorer's table.
using Confusion = std::map<std::pair<std::string, std::string>, int>;

void addConfusion(const std::string& report, Confusion& sum)
{
    std::istringstream lines(report);
    std::string line;
    std::vector<std::string> columns;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        if (line.rfind("reference \\ detected", 0) == 0) {
            std::string w;
            words >> w >> w >> w;
            columns.clear();
            while (words >> w)
                columns.push_back(w);
        } else if (!columns.empty()) {
            std::string row;
            words >> row;
            int n = 0;
            for (size_t k = 0; k < columns.size() && words >> n; ++k)
                sum[{row, columns[k]}] += n;
            if (words.fail())
                columns.clear();
        }
    }
}

// Se and +P of one class over the summed table, as the scorer counts them.
std::pair<double, double> sensitivityAndPredictivity(const Confusion& c, const std::string& type)
{
    int hit = 0, reference = 0, detected = 0;
    for (const auto& [k, n] : c) {
        if (k.first == type && k.second == type)
            hit += n;
        if (k.first == type)
            reference += n;
        if (k.second == type)
            detected += n;
    }
    auto pct = [](int x, int y) { return y ? 100.0 * x / y : std::nan(""); };
    return {pct(hit, reference), pct(hit, detected)};
}

// Every reference record through the processing pipeline (250 Hz, transform,
// detector, clusterizer and labelling); each beat's class label scored
// against the annotations.
void scoreLabelling()
{
    setBasicLabels();
    const fs::path data = sharedDir() / "data" / "mitdb";
    TempDir scratch;
    std::vector<fs::path> records;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().extension() == ".atr")
            records.push_back(e.path().parent_path() / e.path().stem());
    std::sort(records.begin(), records.end());
    std::cout << "== mitdb labelling (per record: qrs_se qrs_ppv v_se v_ppv s_se s_ppv; classes; labelling ms)\n";
    Confusion total;
    for (const fs::path& record : records) {
        const std::string name = record.filename().string();
        const fs::path ecg = scratch.path() / (name + ".ecg");
        const fs::path log = scratch.path() / (name + ".log");
        commandOutput("python3 '" + (sharedDir() / "tools" / "wfdb2holter.py").string() + "' '" + record.string()
                          + "' '" + ecg.string() + "'",
                      log);
        if (!fs::exists(ecg)) {
            std::cout << name << ": not converted\n";
            continue;
        }
        auto input = openRecording(ecg);
        if (!input) {
            std::cout << name << ": not readable\n";
            continue;
        }
        std::unique_ptr<TResampledSignal<signed char>> resampled;
        TSignal* signal = input.get();
        if (signal->samplingRate != 250) {
            resampled = std::make_unique<TResampledSignal<signed char>>(input.get(), 250);
            signal = resampled.get();
        }
        TECGWaveletTransform<signed char> transform(signal);
        TRawFileBeatList beats(signal, (scratch.path() / (name + ".beats")).string(), 1);
        TRawFileBeatClassification classes(signal, &beats, (scratch.path() / (name + ".class")).string(), 1);
        TWaveletQRSDetector<signed char> detector(&transform);
        TBeatClusterizer clusterizer(&transform);
        clusterizer.classification = &classes;
        detector.beatList = &beats;
        detector.start(signal, 0.0, 0.0, -1);
        clusterizer.start(&beats, signal, &detector);
        while (detector.getCurrentTime() < signal->getDuration())
            detector.processNextBlock();
        detector.finish();
        const auto started = std::chrono::steady_clock::now();
        clusterizer.finish();
        const double labelMs
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

        const fs::path csv = scratch.path() / (name + ".csv");
        {
            std::ofstream out(csv);
            out << "seconds,type\n";
            TBeat b;
            for (int i = 0; beats.getBeat(i, b); ++i) {
                const TBeatClass* c = classes.getClass(b.classId);
                out << b.getChannelValue(0, TChannelMeasure::Fiducial) << "," << (c ? c->label : std::string("U")) << "\n";
            }
        }
        const std::string report = commandOutput("python3 '" + (sharedDir() / "tools" / "score_beats.py").string()
                                                     + "' '" + record.string() + ".atr' '" + csv.string()
                                                     + "' --fs 360",
                                                 log);
        addConfusion(report, total);
        std::istringstream lines(report);
        std::string line, last;
        while (std::getline(lines, line))
            if (!line.empty())
                last = line;
        std::cout << name << ": " << last << "; " << classes.getClassCount() << " classes; " << labelMs << " ms\n";
    }
    const auto v = sensitivityAndPredictivity(total, "V");
    const auto sv = sensitivityAndPredictivity(total, "S");
    std::cout << "gross over the records: V Se " << v.first << " % +P " << v.second << " %; S Se " << sv.first
              << " % +P " << sv.second << " %\n";
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (holter::bench::smoke())
        std::cout << "smoke run: labelling not scored\n";
    else if (fs::exists(sharedDir() / "data" / "mitdb"))
        scoreLabelling();
    else
        std::cout << "reference data not found under " << (sharedDir() / "data").string()
                  << ": labelling not scored\n";
    benchmark::Shutdown();
    return 0;
}
