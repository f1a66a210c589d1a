// QRS detection speed over a synthetic hour of three-lead ECG, and, when the
// reference records are at hand, detection speed and accuracy on them
// (converted with the shared tools, scored beat by beat against the
// cardiologists' annotations).
#include "../tests/support/syntheticEcg.h"
#include "benchSize.h"
#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/resampledSignal.h"
#include "processing/waveletQRSDetector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// Returns one scratch directory per process, named after the process id and created on the first
// call only. Every converted record, CSV, beat file and synthetic ECG of the run goes here, and
// main deletes the directory at the end, so conversions are reused within a run but never across
// runs.
fs::path scratchDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("holter-bench-detector-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Observer that records the channel-0 fiducial of each beat, in the order the detector reports
// them. scoreDatabase writes these values as the CSV's seconds column.
struct Times : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector*, TBeat& beat) override { seconds.push_back(beat.getChannelValue(0, TChannelMeasure::Fiducial)); }
    std::vector<double> seconds;
};

// The processing run's pipeline: 250 Hz, transform, detector, beat file.
std::vector<double> detect(TSignal* input)
{
    // Locals are destroyed in reverse order of declaration, so the resampled signal, declared
    // first, outlives the transform, beat list and detector that read from it.
    std::unique_ptr<TResampledSignal<signed char>> resampled;
    TSignal* signal = input;
    // Only rates other than 250 Hz are resampled. For example, a 360 Hz mitdb record goes through
    // TResampledSignal, while a 250 Hz qtdb record is used as it is.
    if (input->samplingRate != 250) {
        resampled = std::make_unique<TResampledSignal<signed char>>(input, 250);
        signal = resampled.get();
    }
    TECGWaveletTransform<signed char> transform(signal);
    // Every call writes its beats to the same path in the scratch directory.
    TRawFileBeatList beats(signal, (scratchDir() / "bench.beats").string(), 1);
    TWaveletQRSDetector<signed char> detector(&transform);
    Times times;
    // The beat list and the observer are both attached before start is called.
    detector.beatList = &beats;
    detector.addObserver(&times);
    detector.start(signal, 0.0, 0.0, -1);
    // Blocks are pulled until the detector's current time reaches the signal's duration. finish
    // runs only after that, and the collected times are returned after finish.
    while (detector.getCurrentTime() < signal->getDuration())
        detector.processNextBlock();
    detector.finish();
    return times.seconds;
}

using EcgFile = TRawFileSignal<signed char>;

// An hour of three-lead ECG with every seventh beat premature and wide,
// written to an ECG file.
std::unique_ptr<EcgFile> syntheticHour()
{
    synth::Options o;
    o.leads = 3;
    // holter::bench::sized picks the length: 3600 s or 120 s.
    o.seconds = holter::bench::sized(3600, 120);
    o.wanderSteps = 8;
    o.humSteps = 1;
    o.noiseSteps = 1;
    std::vector<synth::Beat> beats;
    // The step is chosen after the push, so beats.size() is already the index of the next beat.
    // The beat at index 3 of every seven comes 0.5 s after its predecessor and is Wide. Trace:
    // beats at 0.5, 1.32, 2.14, then 2.64 (Wide), then 3.46. No beat starts within the last
    // second.
    for (double t = 0.5; t < o.seconds - 1; t += (beats.size() % 7 == 3 ? 0.5 : 0.82))
        beats.push_back({t, beats.size() % 7 == 3 ? synth::Shape::Wide : synth::Shape::Normal});
    const auto rendered = synth::render(beats, o);
    auto file = std::make_unique<EcgFile>((scratchDir() / "synthetic.ecg").string(), o.leads, o.rate, 4096, 1);
    // One pointer per rendered lead. rendered must stay alive until appendChannels has copied the
    // data.
    std::vector<const void*> channels;
    for (const auto& c : rendered)
        channels.push_back(c.data());
    // Every lead is appended with lead 0's sample count.
    file->appendChannels(channels.data(), static_cast<int>(rendered[0].size()));
    return file;
}

// A recording file of the system's own format (a 4096-byte XML header, then
// interleaved 8-bit samples). With `pad`, zeros are appended so that the
// record's last stretch fills a whole block at 250 Hz: signals read only
// whole blocks, and the scorer counts the record to its end.
std::unique_ptr<EcgFile> openRecording(const fs::path& path, bool pad = false)
{
    std::string header(4096, '\0');
    {
        std::ifstream in(path, std::ios::binary);
        // Files shorter than the 4096-byte header yield nullptr.
        if (!in.read(header.data(), 4096))
            return nullptr;
    }
    // Finds "<name>" and reads the integer that follows it; the +2 skips the angle brackets. For
    // example, "<channels>3</channels>" gives 3. A missing tag gives 0, which the range check
    // below rejects.
    auto field = [&](const std::string& name) {
        const auto at = header.find("<" + name + ">");
        return at == std::string::npos ? 0 : std::atoi(header.c_str() + at + name.size() + 2);
    };
    const int channels = field("channels");
    const int rate = field("samplingRate");
    // Only 1 to 4 channels and a positive rate are accepted.
    if (channels < 1 || channels > 4 || rate < 1)
        return nullptr;
    auto file = std::make_unique<EcgFile>(path.string(), channels, rate, 4096, 0);
    if (pad) {
        // Two 250 Hz blocks' worth of zeros, scaled to the file's rate. At 360 Hz this is
        // 2*4096*360/250 = 11796 samples, which resample to about 8192, so the record's partial
        // last block is completed.
        const std::vector<signed char> zeros(static_cast<size_t>(2 * 4096 * double(rate) / 250), 0);
        // Every channel points at the same zero buffer.
        std::vector<const void*> data(static_cast<size_t>(channels), zeros.data());
        file->appendChannels(data.data(), static_cast<int>(zeros.size()));
    }
    return file;
}

// Converts a reference record with the shared converter; empty on failure.
fs::path convert(const fs::path& record)
{
    // The output is named after the record. If it already exists in the scratch directory it is
    // returned without reconverting, so mitdb record 100, converted for the benchmark, is reused
    // by scoreDatabase.
    const fs::path out = scratchDir() / (record.filename().string() + ".ecg");
    if (fs::exists(out))
        return out;
    // Paths are wrapped in single quotes and the converter's stdout is discarded. Only exit status
    // 0 counts as success.
    const std::string command = "python3 '" + (sharedDir / "tools" / "wfdb2holter.py").string() + "' '" + record.string()
                                + "' '" + out.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0 ? out : fs::path();
}

// Runs a shell command and returns everything it printed on stdout. The result is empty if popen
// fails, and the exit status is ignored.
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
        // A record is the .atr path without its extension. The converter gets it as is, and the
        // scorer gets it with ".atr" appended.
        if (e.path().extension() == ".atr")
            records.push_back(e.path().parent_path() / e.path().stem());
    }
    // directory_iterator's order is unspecified, so sorting gives a stable print order.
    std::sort(records.begin(), records.end());
    std::cout << "== " << name << ": QRS Se, +P (scorer: qrs_se qrs_ppv v_se v_ppv s_se s_ppv)\n";
    double seSum = 0, ppvSum = 0;
    int scored = 0;
    for (const fs::path& record : records) {
        const fs::path file = convert(record);
        // Padded, so the scorer can count the record up to its end.
        auto signal = file.empty() ? nullptr : openRecording(file, true);
        if (!signal) {
            std::cout << record.filename().string() << ": not converted\n";
            continue;
        }
        const auto times = detect(signal.get());
        const fs::path csv = scratchDir() / (record.filename().string() + ".csv");
        {
            std::ofstream out(csv);
            // One row per detected beat, each typed N.
            out << "seconds,type\n";
            for (double t : times)
                out << t << ",N\n";
        }
        // stderr is merged into the captured output, so a scorer error shows up as the last line.
        const std::string report = run("python3 '" + (sharedDir / "tools" / "score_beats.py").string() + "' '"
                                       + record.string() + ".atr' '" + csv.string() + "' --fs "
                                       + std::to_string(annotationRate) + " 2>&1");
        std::istringstream lines(report);
        std::string line, last;
        // The last non-empty line is taken as the scorer's summary.
        while (std::getline(lines, line)) {
            if (!line.empty())
                last = line;
        }
        std::cout << record.filename().string() << ": " << times.size() << " beats; " << last << "\n";
        double se = 0, ppv = 0;
        // The first two numbers are QRS Se and +P; for example "99.5 98.1 ..." gives se 99.5 and
        // ppv 98.1. Records with no beats, or whose last line does not start with two numbers, are
        // printed but left out of the mean.
        if (!times.empty() && std::sscanf(last.c_str(), "%lf %lf", &se, &ppv) == 2) {
            seSum += se;
            ppvSum += ppv;
            ++scored;
        }
    }
    // An unweighted mean over records, not over beats.
    if (scored > 0)
        std::cout << name << " mean over " << scored << " records with beats: Se " << seSum / scored << " %, +P "
                  << ppvSum / scored << " %\n";
}

// ---- delineation against manual wave boundaries

struct Annotation {
    int sample;
    int code; // 1 QRS peak, 24 P peak, 27 T peak, 39 wave onset, 40 wave end
};

// A WFDB annotation file: 16-bit words of a 6-bit code and a 10-bit time step.
std::vector<Annotation> readAnnotations(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory.
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Annotation> out;
    long t = 0;
    // Words are read while at least two bytes remain.
    for (size_t i = 0; i + 1 < b.size();) {
        // Little-endian word. For example, bytes 0x0A 0x04 give w 0x040A, which is code 1 with
        // step 10.
        const int w = b[i] | (b[i + 1] << 8);
        i += 2;
        const int code = w >> 10, d = w & 0x3FF;
        // A zero word ends the file.
        if (code == 0 && d == 0)
            break;
        if (code == 59 && i + 3 < b.size()) { // skip: a 32-bit time step follows
            // The four bytes hold two little-endian 16-bit halves, high half first. They move t
            // but add no annotation.
            t += static_cast<int32_t>(((b[i] | (b[i + 1] << 8)) << 16) | (b[i + 2] | (b[i + 3] << 8)));
            i += 4;
        } else if (code == 63) { // auxiliary text
            // The text length is rounded up to an even byte count so the next word stays aligned;
            // d 5 skips 6 bytes.
            i += static_cast<size_t>(d + (d & 1));
        } else if (code < 59 || code > 62) {
            t += d;
            out.push_back({static_cast<int>(t), code});
        }
    }
    return out;
}

// Reference points of one beat, -1 where the annotator marked none.
struct Reference {
    int r = -1, qrsOnset = -1, qrsEnd = -1, pOnset = -1, pPeak = -1, pEnd = -1, tPeak = -1, tEnd = -1;
};

// Builds one Reference per QRS annotation (code 1). Onsets and ends are taken only from the
// immediately adjacent 39 or 40 annotation. A P peak is kept pending and attached to the next QRS
// if it lies within 100 samples of it. A T peak is attached to the latest beat if it lies within
// 150 samples of that beat's R, which is 400 ms and 600 ms at the 250 Hz that scoreDelineation
// keeps.
std::vector<Reference> references(const std::vector<Annotation>& a)
{
    std::vector<Reference> out;
    auto onsetBefore = [&](size_t k) { return k > 0 && a[k - 1].code == 39 ? a[k - 1].sample : -1; };
    auto endAfter = [&](size_t k) { return k + 1 < a.size() && a[k + 1].code == 40 ? a[k + 1].sample : -1; };
    Reference pendingP;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].code == 24) {
            pendingP = {};
            pendingP.pPeak = a[k].sample;
            pendingP.pOnset = onsetBefore(k);
            pendingP.pEnd = endAfter(k);
        } else if (a[k].code == 1) {
            Reference r;
            r.r = a[k].sample;
            r.qrsOnset = onsetBefore(k);
            r.qrsEnd = endAfter(k);
            // The pending P is cleared after every QRS, so a P peak can attach only to the QRS
            // that follows it.
            if (pendingP.pPeak >= 0 && r.r - pendingP.pPeak < 100) {
                r.pPeak = pendingP.pPeak;
                r.pOnset = pendingP.pOnset;
                r.pEnd = pendingP.pEnd;
            }
            pendingP = {};
            out.push_back(r);
        } else if (a[k].code == 27 && !out.empty() && a[k].sample - out.back().r < 150) {
            out.back().tPeak = a[k].sample;
            out.back().tEnd = endAfter(k);
        }
    }
    return out;
}

// The delineated marks of lead 0, positions absolute.
std::vector<TQRSDetector::BeatData> delineate(TSignal* signal)
{
    // Each block of lead 0 is delineated directly with detectBlock, with no processNextBlock loop.
    // Up to 4096 marks per block are read into the buffer.
    TECGWaveletTransform<signed char> transform(signal);
    TWaveletQRSDetector<signed char> detector(&transform);
    detector.start(signal, 0.0, 0.0, -1);
    std::vector<TQRSDetector::BeatData> out, buffer(4096);
    for (int b = 0; b < signal->blockCount; ++b) {
        const int n = detector.detectBlock(0, b, buffer.data());
        for (int i = 0; i < n; ++i) {
            auto m = buffer[static_cast<size_t>(i)];
            // Marks are block-relative and are shifted by b*4096 to absolute positions.
            m.sample += b * 4096;
            // Absent points are left unshifted, so isPresent still reports them as absent.
            for (auto f : TQRSDetector::BeatData::pointFields) {
                if (TQRSDetector::isPresent(m.*f))
                    m.*f += b * 4096;
            }
            out.push_back(m);
        }
    }
    detector.finish();
    return out;
}

// Mean and standard deviation of the errors (detected - manual, ms) of
// each point over the manually annotated beats of the 250 Hz records.
void scoreDelineation()
{
    const fs::path dir = sharedDir / "data" / "qtdb";
    // Accumulator per delineated point. The order of sums must match the order of pairs below,
    // since both are indexed by k.
    struct Sum {
        const char* name;
        double tolerance; // the published 2-sigma tolerance, ms
        int n = 0;
        double sum = 0, squares = 0;
    };
    // A tolerance of 0 means none is printed for that point.
    Sum sums[] = {{"P onset", 10.2}, {"P peak", 0}, {"P end", 12.7}, {"QRS onset", 6.5},
                  {"QRS end", 11.6}, {"T peak", 0}, {"T end", 30.6}};
    int matched = 0, annotated = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".q1c")
            continue;
        const fs::path record = e.path().parent_path() / e.path().stem();
        const fs::path file = convert(record);
        // Not padded. Records that are not 250 Hz are skipped, because annotation samples are
        // compared directly and converted at 4 ms per sample.
        auto signal = file.empty() ? nullptr : openRecording(file);
        if (!signal || signal->samplingRate != 250)
            continue;
        const auto marks = delineate(signal.get());
        // Annotations come from the .q1c file of each record.
        for (const Reference& ref : references(readAnnotations(e.path()))) {
            ++annotated;
            const TQRSDetector::BeatData* m = nullptr;
            // The nearest detected mark within 37 samples (148 ms) of the manual R is taken; on a
            // tie the earlier mark is kept. Beats with no such mark count as annotated but not
            // matched.
            for (const auto& x : marks) {
                if (std::abs(x.sample - ref.r) <= 37 && (!m || std::abs(x.sample - ref.r) < std::abs(m->sample - ref.r)))
                    m = &x;
            }
            if (!m)
                continue;
            ++matched;
            const std::pair<int, int> pairs[] = {{m->pOnset, ref.pOnset},     {m->pPeak, ref.pPeak},
                                                 {m->pEnd, ref.pEnd},         {m->qrsOnset, ref.qrsOnset},
                                                 {m->qrsEnd, ref.qrsEnd},     {m->tPeak, ref.tPeak},
                                                 {m->tEnd, ref.tEnd}};
            for (size_t k = 0; k < std::size(pairs); ++k) {
                // A point is scored only when the detector found it and the annotator marked it.
                if (!TQRSDetector::isPresent(pairs[k].first) || pairs[k].second < 0)
                    continue;
                // At 250 Hz one sample is 4 ms. A detection at 1003 against a manual 1000 gives
                // +12 ms.
                const double ms = (pairs[k].first - pairs[k].second) * 4.0;
                sums[k].n += 1;
                sums[k].sum += ms;
                sums[k].squares += ms * ms;
            }
        }
    }
    std::cout << "== qtdb delineation, lead 0 against the first annotator: " << matched << " of " << annotated
              << " annotated beats detected\n";
    for (const Sum& s : sums) {
        if (s.n == 0)
            continue;
        const double mean = s.sum / s.n;
        // The population standard deviation from the sum of squares; max guards against a small
        // negative value from rounding. Errors of 4 and 12 ms give a mean of 8, a mean square of
        // 80, and an sd of sqrt(80-64) = 4.
        const double sd = std::sqrt(std::max(0.0, s.squares / s.n - mean * mean));
        std::cout << s.name << ": " << mean << " +- " << sd << " ms (" << s.n << " beats)";
        if (s.tolerance > 0)
            std::cout << "; published 2-sigma tolerance " << s.tolerance << " ms";
        std::cout << "\n";
    }
}

// Times the whole detection of `signal`; items are samples over all leads.
void measure(benchmark::State& state, TSignal& signal)
{
    size_t beats = 0;
    for (auto _ : state)
        beats = detect(&signal).size();
    // The counter reports the beat count of the last iteration.
    state.counters["beats"] = static_cast<double>(beats);
    // Counted in 64 bits. An hour at 250 Hz over 3 leads is 900000*3 = 2.7 million items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * int64_t{signal.getSampleCount()} * signal.channelCount);
}

void BM_DetectSyntheticHour(benchmark::State& state)
{
    // Built once, on the first call, and reused for every run of this benchmark; its file lives in
    // the scratch directory.
    static auto signal = syntheticHour();
    measure(state, *signal);
}
BENCHMARK(BM_DetectSyntheticHour)->Unit(benchmark::kMillisecond)->Iterations(2);

// Half an hour of a two-lead 360 Hz record, resampled to 250 Hz on the way.
void BM_DetectReferenceRecord(benchmark::State& state)
{
    // Smoke runs skip the reference record.
    if (holter::bench::smoke()) {
        state.SkipWithError("smoke run: no reference record");
        return;
    }
    // Opened without padding; the 360 Hz record is resampled inside detect.
    const fs::path file = convert(sharedDir / "data" / "mitdb" / "100");
    auto signal = file.empty() ? nullptr : openRecording(file);
    if (!signal) {
        state.SkipWithError("reference data not available");
        return;
    }
    measure(state, *signal);
}
BENCHMARK(BM_DetectReferenceRecord)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// Runs the benchmarks first and then, outside smoke runs, the accuracy scoring. The presence of
// the mitdb folder decides whether scoring runs, and qtdb is expected beside it.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (holter::bench::smoke()) {
        std::cout << "smoke run: accuracy not scored\n";
    } else if (fs::exists(sharedDir / "data" / "mitdb")) {
        scoreDatabase("mitdb", 360);
        scoreDatabase("qtdb", 250);
        scoreDelineation();
    } else {
        std::cout << "reference data not found under " << (sharedDir / "data").string() << ": accuracy not scored\n";
    }
    // Removal errors are ignored through ec.
    std::error_code ec;
    fs::remove_all(scratchDir(), ec);
    benchmark::Shutdown();
    return 0;
}
