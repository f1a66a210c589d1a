// QRS detection speed over a synthetic hour of three-lead ECG, and, when the
// reference records are at hand, detection speed and accuracy on them
// (converted with the shared tools, scored beat by beat against the
// cardiologists' annotations).
#include "../tests/processing/memorySignal.h"
#include "../tests/support/syntheticEcg.h"
#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/resampledSignal.h"
#include "processing/waveletQRSDetector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The shared folder beside the checkout; HOLTER_SHARED_DIR in the
// environment points elsewhere (a worktree of the checkout, for one).
const fs::path sharedDir = std::getenv("HOLTER_SHARED_DIR") ? fs::path(std::getenv("HOLTER_SHARED_DIR"))
                                                            : fs::path(HOLTER_SHARED_DIR);

fs::path scratchDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("holter-bench-detector-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

struct Times : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector*, TBeat& beat) override { seconds.push_back(beat.getChannelValue(0, 0)); }
    std::vector<double> seconds;
};

// The processing run's pipeline: 250 Hz, transform, detector, beat file.
std::vector<double> detect(TSignal* input)
{
    std::unique_ptr<TResampledSignal<signed char>> resampled;
    TSignal* signal = input;
    if (input->samplingRate != 250) {
        resampled = std::make_unique<TResampledSignal<signed char>>(input, 250);
        signal = resampled.get();
    }
    TECGWaveletTransform<signed char> transform(signal);
    TRawFileBeatList beats(signal, (scratchDir() / "bench.beats").string(), 1);
    TWaveletQRSDetector<signed char> detector(&transform);
    Times times;
    detector.beatList = &beats;
    detector.addObserver(&times);
    detector.start(signal, 0.0, 0.0, -1);
    while (detector.getCurrentTime() < signal->getDuration())
        detector.processNextBlock();
    detector.finish();
    return times.seconds;
}

std::unique_ptr<TMemorySignal> syntheticHour()
{
    synth::Options o;
    o.leads = 3;
    o.seconds = 3600;
    o.wanderSteps = 8;
    o.humSteps = 1;
    o.noiseSteps = 1;
    std::vector<synth::Beat> beats;
    for (double t = 0.5; t < o.seconds - 1; t += (beats.size() % 7 == 3 ? 0.5 : 0.82))
        beats.push_back({t, beats.size() % 7 == 3 ? synth::Shape::Wide : synth::Shape::Normal});
    auto rendered = synth::render(beats, o);
    std::vector<std::vector<signed char>> data;
    for (auto& c : rendered)
        data.emplace_back(c.begin(), c.end());
    return std::make_unique<TMemorySignal>(o.leads, o.rate, std::move(data));
}

// A recording file of the system's own format: 4096-byte XML header, then
// interleaved 8-bit samples. With `pad`, zeros follow the samples so that the
// last stretch of the record fills a whole block at 250 Hz: signals read only
// whole blocks, and the scorer counts the record to its end.
std::unique_ptr<TMemorySignal> readRecording(const fs::path& path, bool pad = false)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4096)
        return nullptr;
    auto field = [&](const std::string& name) {
        const auto at = bytes.find("<" + name + ">");
        return at == std::string::npos || at > 4096 ? 0 : std::atoi(bytes.c_str() + at + name.size() + 2);
    };
    const int channels = field("channels");
    const int rate = field("samplingRate");
    if (channels < 1 || channels > 4 || rate < 1)
        return nullptr;
    const size_t frames = (bytes.size() - 4096) / static_cast<size_t>(channels);
    const size_t padding = pad ? static_cast<size_t>(2 * 4096 * double(rate) / 250) : 0;
    std::vector<std::vector<signed char>> data(static_cast<size_t>(channels),
                                               std::vector<signed char>(frames + padding, 0));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(c)][i] = static_cast<signed char>(bytes[4096 + i * channels + c]);
    }
    return std::make_unique<TMemorySignal>(channels, rate, std::move(data));
}

// Converts a reference record with the shared converter; empty on failure.
fs::path convert(const fs::path& record)
{
    const fs::path out = scratchDir() / (record.filename().string() + ".ecg");
    if (fs::exists(out))
        return out;
    const std::string command = "python3 '" + (sharedDir / "tools" / "wfdb2holter.py").string() + "' '" + record.string()
                                + "' '" + out.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0 ? out : fs::path();
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

// Scores every record of a database folder and prints the scorer's summary.
void scoreDatabase(const std::string& name, int annotationRate)
{
    const fs::path dir = sharedDir / "data" / name;
    std::vector<fs::path> records;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".atr")
            records.push_back(e.path().parent_path() / e.path().stem());
    }
    std::sort(records.begin(), records.end());
    std::cout << "== " << name << ": QRS Se, +P (scorer: qrs_se qrs_ppv v_se v_ppv s_se s_ppv)\n";
    double seSum = 0, ppvSum = 0;
    int scored = 0;
    for (const fs::path& record : records) {
        const fs::path file = convert(record);
        auto signal = file.empty() ? nullptr : readRecording(file, true);
        if (!signal) {
            std::cout << record.filename().string() << ": not converted\n";
            continue;
        }
        const auto times = detect(signal.get());
        const fs::path csv = scratchDir() / (record.filename().string() + ".csv");
        {
            std::ofstream out(csv);
            out << "seconds,type\n";
            for (double t : times)
                out << t << ",N\n";
        }
        const std::string report = run("python3 '" + (sharedDir / "tools" / "score_beats.py").string() + "' '"
                                       + record.string() + ".atr' '" + csv.string() + "' --fs "
                                       + std::to_string(annotationRate) + " 2>&1");
        std::istringstream lines(report);
        std::string line, last;
        while (std::getline(lines, line)) {
            if (!line.empty())
                last = line;
        }
        std::cout << record.filename().string() << ": " << times.size() << " beats; " << last << "\n";
        double se = 0, ppv = 0;
        if (!times.empty() && std::sscanf(last.c_str(), "%lf %lf", &se, &ppv) == 2) {
            seSum += se;
            ppvSum += ppv;
            ++scored;
        }
    }
    if (scored > 0)
        std::cout << name << " mean over " << scored << " records with beats: Se " << seSum / scored << " %, +P "
                  << ppvSum / scored << " %\n";
}

// Times the whole detection of `signal`; items are samples over all leads.
void measure(benchmark::State& state, TSignal& signal)
{
    size_t beats = 0;
    for (auto _ : state)
        beats = detect(&signal).size();
    state.counters["beats"] = static_cast<double>(beats);
    state.SetItemsProcessed(state.iterations() * int64_t{signal.getSampleCount()} * signal.channelCount);
}

void BM_DetectSyntheticHour(benchmark::State& state)
{
    static auto signal = syntheticHour();
    measure(state, *signal);
}
BENCHMARK(BM_DetectSyntheticHour)->Unit(benchmark::kMillisecond)->Iterations(2);

// Half an hour of a two-lead 360 Hz record, resampled to 250 Hz on the way.
void BM_DetectReferenceRecord(benchmark::State& state)
{
    const fs::path file = convert(sharedDir / "data" / "mitdb" / "100");
    auto signal = file.empty() ? nullptr : readRecording(file);
    if (!signal) {
        state.SkipWithError("reference data not available");
        return;
    }
    measure(state, *signal);
}
BENCHMARK(BM_DetectReferenceRecord)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (fs::exists(sharedDir / "data" / "mitdb")) {
        scoreDatabase("mitdb", 360);
        scoreDatabase("qtdb", 250);
    } else {
        std::cout << "reference data not found under " << (sharedDir / "data").string() << ": accuracy not scored\n";
    }
    std::error_code ec;
    fs::remove_all(scratchDir(), ec);
    benchmark::Shutdown();
    return 0;
}
