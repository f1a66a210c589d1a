// holter-bench: the road of one recording through the system without the user
// interface, timed stage by stage. Not part of the product.
//
//   holter-bench process RECORDING [--db DIR] [--beats-csv FILE] [--results FILE] [--nn-csv FILE]
//                        [--measures-csv FILE] [--qt-csv FILE] [--rhythm-csv FILE] [--events-csv FILE]
//                        [--span 24|48]
//                        [--delete-unmatched FILE [--undelete]] [--threads 1]
//   holter-bench delineate RECORDING [--lead N] --marks-csv FILE
//   holter-bench report RECORDING --pdf FILE [--conclusion RTF-FILE]
//
// `process` imports the recording as the workstation does: the import's
// checks, the acquisition worker, the pre-processing (the corrected copy
// saved with the dialog's opening controls, which replaces the acquired ECG)
// and the processing run; then it computes every analysis. It prints the
// seconds of each stage ("create and copy:", "pre-processing:",
// "processing:", "labelling:", "analyses:"). A recording at a rate the
// workstation does not import (a 360 Hz reference record) is acquired and
// processed directly, and says so ("import:").
//
// `report` processes and analyses as `process` does, then prepares the whole
// report with every print option on and full disclosure of the whole
// recording at 30 minutes a page, and writes it as a PDF file; it prints the
// seconds of preparation and of writing, the pages, the file's size and the
// peak resident memory. Run it under the offscreen platform. --conclusion
// gives the study a conclusion (the rich text the conclusion view stores).
//
// `process --results` writes every analysis result a line, "ANALYSIS/NAME
// value": a value or an event's value, the number of points of a trend or of
// events of a list; a trend adds "NAME:max" (its largest value) and an event
// list "NAME:seconds" (the events' durations summed) and "NAME:max" (their
// largest value).
//
// `--measures-csv` writes one line per beat: its time (s) and label, then per
// lead its ST level (mm at 10 mm/mV) and the QRS onset, QRS end and T end that
// lead delineated (s from the recording start), empty where absent.
//
// `--qt-csv` writes the QT analysis's minutes, one a line: the minute's start
// (s), the mean RR of its normal beats, then per channel its mean QT and QTc
// (s), empty where the minute has no reading; the figures the QT view and the
// report draw.
//
// `--rhythm-csv` writes one line per valid beat: its R time (s), its RR
// interval, mean RR (s) and heart rate (bpm) as stored. `--events-csv`
// writes every event of every event list, "ANALYSIS/NAME,start,duration,
// value" a line.
//
// `--threads 1` detects every lead on the processing run's own thread
// instead of one thread per lead.
//
// `--delete-unmatched` reads reference beat times (s from the recording
// start, one a line), deletes every detected beat with no reference beat
// within 150 ms, as a technician deletes false beats, and computes the
// results again; it prints the rates before and after ("rates before:",
// "rates after:"), and the other outputs hold the corrected study. With it,
// "figures before:" and "figures after:" give the V and S counts, the
// longest RR and pause and the beats of the first hour against the total,
// and "whole pass:" names the results that the update after the deletions
// (the hours taken up again) left different from a whole pass over the same
// beats. `--undelete` then undeletes every deleted beat and computes the
// results again ("rates undeleted:", "figures undeleted:").
//
// `delineate` runs the QRS detector alone over one lead of the recording (at
// 250 Hz, resampled when needed) and writes the points it delineates, one
// beat a line, as sample numbers of the 250 Hz signal.
//
// RECORDING is a recording file of the system's own format (4096-byte
// "holterFile" XML header, then interleaved signed 8-bit samples).
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/ecgHeader.h"
#include "model/holterStudy.h"
#include "model/patientData.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/stdioFile.h"
#include "platform/localeText.h"
#include "platform/recordingStart.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/preProcessPipeline.h"
#include "processing/processableRate.h"
#include "processing/processingDialogs.h"
#include "processing/processingRun.h"
#include "processing/resampledSignal.h"
#include "processing/waveletQRSDetector.h"
#include "recorders/acquireDialog.h"
#include "recorders/acquireThread.h"
#include "recorders/importFlow.h"
#include "recorders/rawFileSource.h"
#include "recorders/recordingHeader.h"


#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/fHolterReport.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/qtAnalysis.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kHeaderSize = holter::ecgheader::kHeaderSize;

struct Options {
    fs::path recording;
    fs::path db;
    fs::path beatsCsv;
    fs::path results;
    fs::path nnCsv;
    // "24 hs." instead of the "48 hs." the benchmarks use.
    bool span24 = false;
    fs::path measuresCsv;
    fs::path qtCsv;
    fs::path rhythmCsv;
    fs::path eventsCsv;
    fs::path unmatchedReference;
    bool undelete = false;
    bool oneThread = false;
};

int usage()
{
    std::cerr << "usage: holter-bench process RECORDING [--db DIR] [--beats-csv FILE] [--results FILE] [--nn-csv FILE]\n"
                 "                     [--measures-csv FILE] [--qt-csv FILE] [--rhythm-csv FILE] [--events-csv FILE]\n"
                 "                     [--span 24|48]\n"
                 "                     [--delete-unmatched FILE [--undelete]] [--threads 1]\n"
                 "       holter-bench report RECORDING --pdf FILE [--conclusion RTF-FILE]\n"
                 "       holter-bench delineate RECORDING [--lead N] --marks-csv FILE\n";
    return 2;
}

// The header as the import of recording files reads it.
RecordingHeader readRecording(const fs::path& path)
{
    RecordingHeader h = readRecordingHeader(path);
    if (!h.isRecording)
        throw std::runtime_error("not a recording file: the header's root is not \"holterFile\"");
    if (!h.isUsable())
        throw std::runtime_error("the header gives no usable channel count and sampling rate");
    return h;
}

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kB on Linux
}

// Resident memory now, MB (0 where /proc is not readable).
double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return holter::numtext::leadingInt(line.substr(6)) / 1024.0;
    return 0.0;
}

// Resident memory now and the peak so far, one line after each stage.
void printMemory(const char* stage)
{
    std::printf("memory after %s: %.1f MB, peak %.1f MB\n", stage, residentMB(), peakResidentMB());
}

// User and system time of the process so far, s.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

using Clock = std::chrono::steady_clock;

// When the stages of an import and its processing ended.
struct StageTimes {
    Clock::time_point acquired{};
    Clock::time_point preProcessing{};
    Clock::time_point processing{};
    Clock::time_point labelling{};
    Clock::time_point processed{};
};

// The acquisition dialog without its window: the worker drains the source
// into the study while a local event loop serves it, as the dialog runs it.
class BenchAcquire : public IAcquireDialog {
public:
    explicit BenchAcquire(StageTimes& times) : times(times) {}

    void setStudy(THolterStudy* s) override
    {
        study = s;
        if (s)
            studyId = s->id;
    }
    void setSource(TSource* s) override { source = s; }
    ModalResult run() override
    {
        TAcquireThread worker(source, study->signal);
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker.start();
        loop.exec();
        worker.wait();
        times.acquired = Clock::now();
        if (worker.isCompleted())
            return mrOk;
        std::cerr << "holter-bench: the acquisition did not complete: " << worker.getErrorText() << "\n";
        return mrCancel;
    }

    // The study the last acquisition filled.
    int studyId = -1;

private:
    StageTimes& times;
    THolterStudy* study = nullptr;
    TSource* source = nullptr;
};

// The pre-processing and processing dialogs without their windows. The
// pre-processing saves the corrected copy with the controls as the dialog
// opens (every gain 1, no noise filter) and goes on with it; the processing
// runs over the chosen span.
class BenchProcessing : public IProcessingDialogs, public IProcessingRunObserver {
public:
    BenchProcessing(StageTimes& times, TProcessingRun::Span span) : times(times), span(span) {}

    ModalResult preProcess(THolterStudy* study, TSignal* output) override
    {
        times.preProcessing = Clock::now();
        TPreProcessPipeline pipeline(study->signal);
        const double gain = preProcessGain(0, false, false);
        pipeline.rebuild({gain, gain, gain}, true);
        return pipeline.save(false, output, [](int) { return true; }) ? mrOk : mrCancel;
    }
    ModalResult process(THolterStudy* study) override
    {
        times.processing = Clock::now();
        TProcessingRun run(study);
        run.span = span;
        run.parallelLeads = parallelLeads;
        complete = run.run(this);
        startTime = run.startTime;
        endTime = run.endTime;
        times.processed = Clock::now();
        if (times.labelling == Clock::time_point{})
            times.labelling = times.processed;
        return complete ? mrOk : runFailed ? kProcessFailed : mrCancel;
    }

    void stageStarted(Stage stage) override
    {
        if (stage == Labelling)
            times.labelling = Clock::now();
    }
    void progress(Stage, int) override {}
    void failed(const std::string& message) override
    {
        runFailed = true;
        std::cerr << message << "\n";
    }

    bool parallelLeads = true;
    bool complete = false;
    double startTime = 0.0;
    double endTime = 0.0;

private:
    StageTimes& times;
    TProcessingRun::Span span;
    bool runFailed = false;
};

// The import's messages go to the error stream; every question is answered
// yes (process now, and go on with an incomplete run).
class BenchPrompts : public IImportPrompts {
public:
    void showMessage(const std::string& text) override { std::cerr << "holter-bench: " << text << "\n"; }
    bool confirm(const std::string&) override { return true; }
};

// Imports the recording into the database as the workstation does
// (acquisition, pre-processing, processing) and opens the processed study;
// the caller closes it. A rate the workstation refuses to import is acquired
// and processed without the import's checks and the pre-processing, so that
// recordings at their own rate can still be measured.
THolterStudy* importAndProcess(THolterDatabase& database, const fs::path& path, RecordingHeader rec,
                               BenchAcquire& acquire, BenchProcessing& processing)
{
    if (isProcessableRate(rec.samplingRate)) {
        BenchPrompts prompts;
        TImportFlow flow(database, acquire, processing, prompts);
        if (flow.importRecordingFile(path.string()) != TImportFlow::Processed)
            throw std::runtime_error("the import did not end with a processed study");
        THolterStudy* study = database.openStudy(acquire.studyId);
        if (!study)
            throw std::runtime_error("the imported study does not open");
        return study;
    }
    std::printf("import: %d Hz is not imported by the workstation; acquired and processed without the import\n",
                rec.samplingRate);
    database.addPatient(rec.patient);
    rec.study.patientId = rec.patient.id;
    THolterStudy* study = database.createStudy(rec.study);
    // The database closes what is still open when it goes.
    for (const auto& [key, value] : rec.deviceProperties)
        study->deviceProperties[key] = value;
    TRawFileSource source(path.string(), rec.channelCount, rec.samplingRate, kRecordingHeaderLength);
    acquire.setStudy(study);
    acquire.setSource(&source);
    if (acquire.run() != mrOk)
        throw std::runtime_error("the acquisition did not complete");
    study->status = ACQUIRED_STUDY;
    database.saveStudy(study);
    processing.process(study);
    TProcessingRun::markProcessed(database, *study);
    return study;
}

// The R time of a beat: the fiducial of the first lead that has one.
bool rTime(const TBeat& beat, int channels, double& t)
{
    for (int c = 0; c < channels; ++c) {
        if (beat.hasChannelValue(c, TChannelMeasure::Fiducial)) {
            t = beat.getChannelValue(c, TChannelMeasure::Fiducial);
            return true;
        }
    }
    return false;
}

char typeLetter(TBeatClassification& classification, int classId)
{
    static const char letters[] = "NVFSU";
    if (classId <= 0)
        return 'U';
    const TBeatClass* c = classification.getClass(classId);
    if (!c || c->typeCode < 0 || c->typeCode > 4)
        return 'U';
    return letters[c->typeCode];
}

// Calls f(beat, its R time) for every valid beat, in list order.
template <class F>
void forEachValidBeat(THolterStudy& study, F f)
{
    const int channels = study.signal->channelCount;
    TBeat beat;
    for (int i = 0, n = study.beats->getCount(); i < n; ++i) {
        if (!study.beats->getBeat(i, beat) || !beat.valid || beat.classId < 0)
            continue;
        double t = beat.time;
        rTime(beat, channels, t);
        f(beat, t);
    }
}

void writeBeatsCsv(const fs::path& path, THolterStudy& study)
{
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    forEachValidBeat(study, [&](const TBeat& beat, double t) {
        out << holter::numtext::formatFixed(t, 3) << ',' << typeLetter(*study.classification, beat.classId) << '\n';
    });
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

void writeRhythmCsv(const fs::path& path, THolterStudy& study)
{
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    using enum TGlobalMeasure;
    forEachValidBeat(study, [&](const TBeat& beat, double t) {
        out << holter::numtext::formatFixed(t, 3) << ',' << holter::numtext::formatFixed(beat.getGlobalValue(RR), 3)
            << ',' << holter::numtext::formatFixed(beat.getGlobalValue(MeanRR), 3) << ','
            << holter::numtext::formatFixed(beat.getGlobalValue(HeartRate), 1) << '\n';
    });
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

void writeEventsCsv(const fs::path& path, THolterStudy& study)
{
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [analysisName, analysis] : study.analyses)
        for (const auto& [resultName, result] : analysis->results)
            if (const auto* list = dynamic_cast<const TEventList*>(result))
                for (const TEvent& e : list->events)
                    out << analysisName << '/' << resultName << ',' << holter::numtext::formatFixed(e.time, 3) << ','
                        << holter::numtext::formatFixed(e.duration, 3) << ','
                        << holter::numtext::formatFixed(e.value, 1) << '\n';
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// Reference beat times, one a line, ascending.
std::vector<double> readTimes(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::vector<double> times;
    for (double t; in >> t;)
        times.push_back(t);
    std::sort(times.begin(), times.end());
    return times;
}

// Deletes every valid beat whose R time is not within 150 ms of a reference
// beat; returns them.
std::vector<int> deleteUnmatched(THolterStudy& study, const std::vector<double>& reference)
{
    std::vector<int> unmatched;
    forEachValidBeat(study, [&](const TBeat& beat, double t) {
        const auto at = std::lower_bound(reference.begin(), reference.end(), t - 0.15);
        if (at == reference.end() || *at > t + 0.15)
            unmatched.push_back(beat.index);
    });
    study.deleteBeats(unmatched.data(), static_cast<int>(unmatched.size()));
    return unmatched;
}

// f on each channel of a bundle of T; false when r is no such bundle.
template <class T, class F>
bool forChannels(TResult* r, F f)
{
    auto* bundle = dynamic_cast<TChannelResult<T>*>(r);
    if (!bundle)
        return false;
    for (int c = 0; c < TChannelResult<T>::CHANNELS; ++c)
        f(*bundle->channel(c));
    return true;
}

// Every value a result holds, in order.
std::vector<double> resultContent(TResult* r)
{
    std::vector<double> out;
    auto event = [&out](const TEvent& e) {
        out.push_back(e.time);
        out.push_back(e.duration);
        out.push_back(e.value);
    };
    auto trend = [&out](const TTrend& t) {
        for (int i = 0; i < t.count(); ++i) {
            out.push_back(t.getTime(i));
            out.push_back(t.getValue(i));
        }
    };
    if (auto* v = dynamic_cast<TValue*>(r))
        out.push_back(v->value);
    else if (auto* e = dynamic_cast<TEvent*>(r))
        event(*e);
    else if (auto* l = dynamic_cast<TEventList*>(r))
        std::for_each(l->events.begin(), l->events.end(), event);
    else if (auto* a = dynamic_cast<TValueArray*>(r))
        out = a->values;
    else if (auto* t = dynamic_cast<TTrend*>(r))
        trend(*t);
    else
        forChannels<TTrend>(r, trend) || forChannels<TAvgGroupTrend>(r, trend)
            || forChannels<TCountGroupTrend>(r, trend) || forChannels<TMaxGroupTrend>(r, trend);
    return out;
}

std::map<std::string, std::vector<double>> allResultContents(THolterStudy& study)
{
    std::map<std::string, std::vector<double>> out;
    for (const auto& [analysisName, analysis] : study.analyses)
        for (const auto& [resultName, result] : analysis->results)
            out[analysisName + "/" + resultName] = resultContent(result);
    return out;
}

// Runs a whole pass over the study's beats and prints the results that
// differ from those the analyses held.
void compareWithWholePass(THolterStudy& study)
{
    const auto updated = allResultContents(study);
    for (const auto& entry : study.analyses)
        entry.second->passRecord.reset();
    holter::updateResults(study, nullptr);
    const auto whole = allResultContents(study);
    std::string differing;
    int count = 0;
    for (const auto& [name, values] : whole) {
        const auto found = updated.find(name);
        if (found != updated.end() && found->second.size() == values.size()
            && std::equal(values.begin(), values.end(), found->second.begin(),
                          [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }))
            continue;
        differing += ' ' + name;
        ++count;
    }
    std::printf("whole pass: %d of %zu results differ%s\n", count, whole.size(), differing.c_str());
}

double resultValue(THolterStudy& study, const char* analysis, const char* name)
{
    THolterAnalysis* a = study.getAnalysis(analysis);
    TResult* r = a ? a->getResult(name) : nullptr;
    if (auto* v = dynamic_cast<TValue*>(r))
        return v->value;
    if (auto* e = dynamic_cast<TEvent*>(r))
        return e->value;
    if (auto* l = dynamic_cast<TEventList*>(r))
        return static_cast<double>(l->events.size());
    return 0.0;
}

// The longest value of a trend or of an event list's events.
double longest(THolterStudy& study, const char* analysis, const char* name)
{
    THolterAnalysis* a = study.getAnalysis(analysis);
    TResult* r = a ? a->getResult(name) : nullptr;
    double out = 0.0;
    if (auto* t = dynamic_cast<TTrend*>(r))
        for (int i = 0; i < t->count(); ++i)
            out = std::max(out, t->getValue(i));
    if (auto* l = dynamic_cast<TEventList*>(r))
        for (const TEvent& e : l->events)
            out = std::max(out, e.duration);
    return out;
}

void printFigures(const char* when, THolterStudy& study)
{
    THolterAnalysis* heart = study.getAnalysis("HEART_RATE");
    const auto* perHour = dynamic_cast<TTrend*>(heart ? heart->getResult("BEAT_COUNT_PER_HOUR") : nullptr);
    std::printf("figures %s: V %.0f, S %.0f; longest RR %.3f s, longest pause %.3f s; beats %.0f, in the first "
                "hour %.0f\n",
                when, resultValue(study, "PVC", "TOTAL_COUNT"), resultValue(study, "PSVC", "TOTAL_COUNT"),
                longest(study, "HEART_RATE", "RR_TREND"), longest(study, "PAUSE", "PAUSE_EVENTS"),
                resultValue(study, "HEART_RATE", "TOTAL_BEAT_COUNT"),
                perHour && perHour->count() > 0 ? perHour->getValue(0) : 0.0);
}

void printRates(const char* when, THolterStudy& study)
{
    std::printf("rates %s: average %.1f, lowest %.1f, highest %.1f bpm; tachycardias %.0f, bradycardias %.0f; "
                "RMSSD %.1f ms, SDNN %.1f ms\n",
                when, resultValue(study, "HEART_RATE", "AVG_BPM"), resultValue(study, "HEART_RATE", "MIN_BPM"),
                resultValue(study, "HEART_RATE", "MAX_BPM"), resultValue(study, "ARRHYTHMIA", "TACHY_EVENTS"),
                resultValue(study, "ARRHYTHMIA", "BRADY_EVENTS"), resultValue(study, "HRV", "RMSSD"),
                resultValue(study, "HRV", "SDNN"));
}

// The signal at the processing rate: itself, or resampled into `keep`.
TSignal* atProcessingRate(TSignal* signal, std::unique_ptr<TSignal>& keep)
{
    if (signal->samplingRate == TProcessingRun::processingRate)
        return signal;
    keep = std::make_unique<TResampledSignal<signed char>>(signal, TProcessingRun::processingRate);
    return keep.get();
}

// Every mark one lead of a 250 Hz signal delineates alone, block by block as
// the processing run drives the detector but without merging the leads;
// positions are sample numbers from the signal's start.
std::vector<TQRSDetector::BeatData> leadMarks(TSignal* signal, int lead)
{
    TECGWaveletTransform<signed char> transform(signal);
    TWaveletQRSDetector<signed char> detector(&transform);
    detector.start(signal, 0.0, 0.0, lead);
    std::vector<TQRSDetector::BeatData> marks;
    std::vector<TQRSDetector::BeatData> buffer(static_cast<size_t>(signal->blockSize));
    for (int b = 0; b < signal->blockCount; ++b) {
        const int n = detector.detectBlock(lead, b, buffer.data());
        const int offset = b * signal->blockSize;
        for (int i = 0; i < n; ++i) {
            TQRSDetector::BeatData m = buffer[static_cast<size_t>(i)];
            m.sample += offset;
            for (auto field : TQRSDetector::BeatData::pointFields)
                if (TQRSDetector::isPresent(m.*field))
                    m.*field += offset;
            marks.push_back(m);
        }
    }
    detector.finish();
    return marks;
}

// The ST level of every beat per lead, with the boundaries that lead
// delineated: the mark of the lead nearest the beat within 0.1 s, and its T
// end when the beat kept it.
void writeMeasuresCsv(const fs::path& path, THolterStudy& study)
{
    TSignal* own = study.signal;
    std::unique_ptr<TSignal> resampled;
    TSignal* signal = atProcessingRate(own, resampled);
    const int channels = std::min(own->channelCount, TQRSDetector::maxLeads);
    std::vector<std::vector<TQRSDetector::BeatData>> marks;
    for (int c = 0; c < channels; ++c)
        marks.push_back(leadMarks(signal, c));
    const double rate = signal->samplingRate;
    const double mmPerStep = 10.0 * own->lsb;

    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    out << "time,label";
    for (int c = 0; c < channels; ++c)
        out << ",st" << c << ",qrsOnset" << c << ",qrsEnd" << c << ",tEnd" << c;
    out << '\n';
    auto seconds = [&out, rate](std::int32_t p) {
        out << ',';
        if (TQRSDetector::isPresent(p))
            out << holter::numtext::formatFixed(p / rate, 3);
    };
    forEachValidBeat(study, [&](const TBeat& beat, double t) {
        out << holter::numtext::formatFixed(t, 3) << ',' << typeLetter(*study.classification, beat.classId);
        const auto at = static_cast<std::int32_t>(t * rate + 0.5);
        for (int c = 0; c < channels; ++c) {
            out << ',';
            if (beat.hasChannelValue(c, TChannelMeasure::StLevel))
                out << holter::numtext::formatFixed(beat.getChannelValue(c, TChannelMeasure::StLevel) * mmPerStep, 3);
            const TQRSDetector::BeatData* nearest = nullptr;
            for (const auto& m : marks[static_cast<size_t>(c)])
                if (std::abs(m.sample - at) <= rate * 0.1
                    && (!nearest || std::abs(m.sample - at) < std::abs(nearest->sample - at)))
                    nearest = &m;
            const TQRSDetector::BeatData none;
            const TQRSDetector::BeatData& m = nearest ? *nearest : none;
            seconds(m.qrsOnset);
            seconds(m.qrsEnd);
            // Only a T end the beat kept: its QT for the lead runs to it.
            const bool kept = TQRSDetector::isPresent(m.tEnd) && TQRSDetector::isPresent(m.qrsOnset)
                              && beat.hasChannelValue(c, TChannelMeasure::QT)
                              && std::abs(beat.getChannelValue(c, TChannelMeasure::QT) - (m.tEnd - m.qrsOnset) / rate) < 0.5 / rate;
            seconds(kept ? m.tEnd : TQRSDetector::absent);
        }
        out << '\n';
    });
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

template <class T>
bool writeChannelBundle(std::ostream& out, const std::string& name, TResult* result)
{
    auto* bundle = dynamic_cast<TChannelResult<T>*>(result);
    if (!bundle)
        return false;
    for (int c = 0; c < TChannelResult<T>::CHANNELS; ++c)
        out << name << '[' << c << "] " << bundle->channel(c)->count() << '\n';
    return true;
}

// A trend: its number of points, then its largest value.
void writeTrend(std::ostream& out, const std::string& name, const TTrend& trend)
{
    out << name << ' ' << trend.count() << '\n';
    double largest = 0.0;
    for (int i = 0; i < trend.count(); ++i)
        largest = i == 0 ? trend.getValue(i) : std::max(largest, trend.getValue(i));
    out << name << ":max " << holter::numtext::formatDouble(largest) << '\n';
}

// An event list: its number of events, their seconds in all and their
// largest value.
void writeEventList(std::ostream& out, const std::string& name, const TEventList& list)
{
    out << name << ' ' << list.events.size() << '\n';
    double seconds = 0.0, largest = 0.0;
    for (const TEvent& e : list.events) {
        seconds += e.duration;
        largest = std::max(largest, e.value);
    }
    out << name << ":seconds " << holter::numtext::formatDouble(seconds) << '\n';
    out << name << ":max " << holter::numtext::formatDouble(largest) << '\n';
}

void writeResults(const fs::path& path, THolterStudy& study)
{
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [analysisName, analysis] : study.analyses) {
        for (const auto& [resultName, result] : analysis->results) {
            const std::string name = analysisName + "/" + resultName;
            if (auto* v = dynamic_cast<TValue*>(result))
                out << name << ' ' << holter::numtext::formatDouble(v->value) << '\n';
            else if (auto* e = dynamic_cast<TEvent*>(result))
                out << name << ' ' << holter::numtext::formatDouble(e->value) << '\n';
            else if (auto* t = dynamic_cast<TTrend*>(result))
                writeTrend(out, name, *t);
            else if (auto* l = dynamic_cast<TEventList*>(result))
                writeEventList(out, name, *l);
            else if (auto* a = dynamic_cast<TValueArray*>(result))
                out << name << ' ' << a->values.size() << '\n';
            else if (!writeChannelBundle<TTrend>(out, name, result)
                     && !writeChannelBundle<TAvgGroupTrend>(out, name, result)
                     && !writeChannelBundle<TCountGroupTrend>(out, name, result)
                     && !writeChannelBundle<TMaxGroupTrend>(out, name, result))
                out << name << " ?\n";
        }
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// The NN intervals that the HRV analysis used, "seconds,interval" a line (the
// time of the interval's closing beat), for spectra computed elsewhere.
void writeNNCsv(const fs::path& path, THolterStudy& study)
{
    const TTrend* nn = nullptr;
    if (const THolterAnalysis* hrv = study.getAnalysis(THRVAnalysis::NAME)) {
        const auto found = hrv->results.find(THRVAnalysis::NN_TREND);
        if (found != hrv->results.end())
            nn = dynamic_cast<const TTrend*>(found->second);
    }
    if (!nn)
        throw std::runtime_error("no HRV NN_TREND result");
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    out << "seconds,nn\n";
    for (std::size_t i = 0; i < nn->times.size(); ++i)
        out << holter::numtext::formatDouble(nn->times[i]) << ',' << holter::numtext::formatDouble(nn->values[i]) << '\n';
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// The QT analysis's per-minute means, as the QT view and the report read
// them: a minute with no reading is an empty field, not a QT of 0.
void writeQtCsv(const fs::path& path, THolterStudy& study)
{
    const auto* qt = dynamic_cast<const TQTAnalysis*>(study.getAnalysis(TQTAnalysis::NAME));
    if (!qt)
        throw std::runtime_error("no QT analysis");
    const int channels = std::min(study.signal->channelCount, TQRSDetector::maxLeads);
    std::ofstream out(path);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    out << "minute,rr";
    for (int c = 0; c < channels; ++c)
        out << ",qt" << c << ",qtc" << c;
    out << '\n';
    auto value = [&out](const TTrend& t, int i) {
        out << ',';
        if (trendHasReading(t, i))
            out << holter::numtext::formatDouble(t.getValue(i));
    };
    const TAvgGroupTrend& rr = *qt->rrTrend;
    for (int i = 0; i < rr.count(); ++i) {
        bool any = trendHasReading(rr, i);
        for (int c = 0; c < channels; ++c)
            any = any || trendHasReading(*qt->qtTrend->channel(c), i);
        if (!any)
            continue;
        out << holter::numtext::formatDouble(rr.getTime(i));
        value(rr, i);
        for (int c = 0; c < channels; ++c) {
            value(*qt->qtTrend->channel(c), i);
            value(*qt->qtcTrend->channel(c), i);
        }
        out << '\n';
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// A folder of our own under the temporary directory, removed when done.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "holter-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    fs::path path;
};

void setUpLabels(const char* argv0)
{
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    holter::i18n::initialize((ec ? fs::path(argv0) : exe).parent_path() / "locale");
    holter::i18n::setLanguage("en");
    for (int code = 0; code < TBeatClassification::typeCount; ++code)
        TBeatClassification::setBasicTypeLabel(code, translatedTypeLabel(code).c_str());
}

int process(const Options& o)
{
    std::unique_ptr<TemporaryFolder> scratch;
    fs::path folder = o.db;
    if (folder.empty()) {
        scratch = std::make_unique<TemporaryFolder>();
        folder = scratch->path / "HOLTER.DB";
    }

    const auto t0 = Clock::now();
    const RecordingHeader rec = readRecording(o.recording);
    TRawFileHolterDatabase database(folder, folder / "settings.ini");
    StageTimes times;
    BenchAcquire acquire(times);
    BenchProcessing run(times, o.span24 ? TProcessingRun::Span24 : TProcessingRun::Span48);
    run.parallelLeads = !o.oneThread;
    THolterStudy* study = importAndProcess(database, o.recording, rec, acquire, run);
    const bool complete = run.complete;
    const auto t2 = Clock::now();

    auto analyses = registerAnalyses(*study, database);
    holter::updateResults(*study, nullptr);
    const auto t3 = Clock::now();
    if (!o.unmatchedReference.empty()) {
        printRates("before", *study);
        printFigures("before", *study);
        const std::vector<int> deleted = deleteUnmatched(*study, readTimes(o.unmatchedReference));
        holter::updateResults(*study, nullptr);
        std::printf("deleted: %zu beats without a reference beat within 150 ms\n", deleted.size());
        printRates("after", *study);
        printFigures("after", *study);
        compareWithWholePass(*study);
        if (o.undelete) {
            for (int i : deleted)
                study->undeleteBeat(i);
            holter::updateResults(*study, nullptr);
            printRates("undeleted", *study);
            printFigures("undeleted", *study);
        }
    }

    const double duration = study->signal->getDuration();
    // Every sample is read, the last partial block too: the readable span is
    // the recording (resampled to 250 Hz, it ends within one 250 Hz sample
    // of the recording's end).
    const double readable = duration;
    std::printf("recording: %.1f s, %d channels, %d Hz\n", duration, rec.channelCount, rec.samplingRate);
    std::printf("readable: %.3f s\n", readable);
    const double processed = std::max(0.0, std::min(run.endTime, run.startTime + readable) - run.startTime);
    std::printf("processed: %.1f s%s\n", processed, complete ? "" : " (not completed)");
    // Without the pre-processing its stage takes no time.
    const auto preProcessing = times.preProcessing == Clock::time_point{} ? times.processing : times.preProcessing;
    std::printf("create and copy: %.3f s\n", seconds(t0, times.acquired));
    std::printf("pre-processing: %.3f s\n", seconds(preProcessing, times.processing));
    std::printf("processing: %.3f s\n", seconds(times.processing, times.labelling));
    std::printf("labelling: %.3f s\n", seconds(times.labelling, times.processed));
    std::printf("analyses: %.3f s\n", seconds(t2, t3));
    std::printf("total: %.3f s\n", seconds(t0, t3));
    std::printf("cpu: %.3f s\n", cpuSeconds());

    int beats = 0;
    TBeat beat;
    for (int i = 0, n = study->beats->getCount(); i < n; ++i)
        if (study->beats->getBeat(i, beat) && beat.valid && beat.classId >= 0)
            ++beats;
    std::printf("beats: %d\n", beats);
    std::printf("classes: %d\n", study->classification->getClassCount());
    for (TBeatClass* c = study->classification->getFirstClass(); c; c = study->classification->getNextClass())
        std::printf("  class %d: %s, %d beats\n", c->id, c->label.c_str(), c->getBeatCount());
    std::printf("peak resident memory: %.1f MB\n", peakResidentMB());

    if (!o.beatsCsv.empty())
        writeBeatsCsv(o.beatsCsv, *study);
    if (!o.results.empty())
        writeResults(o.results, *study);
    if (!o.nnCsv.empty())
        writeNNCsv(o.nnCsv, *study);
    if (!o.measuresCsv.empty())
        writeMeasuresCsv(o.measuresCsv, *study);
    if (!o.qtCsv.empty())
        writeQtCsv(o.qtCsv, *study);
    if (!o.rhythmCsv.empty())
        writeRhythmCsv(o.rhythmCsv, *study);
    if (!o.eventsCsv.empty())
        writeEventsCsv(o.eventsCsv, *study);

    unregisterAnalyses(*study, analyses);
    database.closeStudy(study);
    return complete ? 0 : 1;
}

// The points of every beat that one lead delineates, block by block as the
// processing run drives the detector, but without merging the leads: the
// positions are those of that lead alone.
int delineate(const fs::path& recording, int lead, const fs::path& csv)
{
    const RecordingHeader rec = readRecording(recording);
    if (lead < 0 || lead >= rec.channelCount)
        throw std::runtime_error("the recording has no lead " + std::to_string(lead));
    TRawFileSignal<signed char> stored(recording.string(), rec.channelCount, rec.samplingRate, static_cast<int>(kHeaderSize), 0);
    std::unique_ptr<TSignal> resampled;
    TSignal* signal = atProcessingRate(&stored, resampled);
    std::ofstream out(csv);
    if (!out)
        throw std::runtime_error("cannot create " + csv.string());
    out << "sample,pOnset,pPeak,pEnd,qrsOnset,qrsEnd,tOnset,tPeak,tEnd\n";
    for (const TQRSDetector::BeatData& m : leadMarks(signal, lead)) {
        out << m.sample;
        for (std::int32_t p : {m.pOnset, m.pPeak, m.pEnd, m.qrsOnset, m.qrsEnd, m.tOnset, m.tPeak, m.tEnd}) {
            out << ',';
            if (TQRSDetector::isPresent(p))
                out << p;
        }
        out << '\n';
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + csv.string());
    return 0;
}

int delineateCommand(int argc, char** argv)
{
    const fs::path recording = argv[2];
    int lead = 0;
    fs::path csv;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--lead")
            lead = holter::numtext::leadingInt(argv[++i]);
        else if (a == "--marks-csv")
            csv = argv[++i];
        else
            return usage();
    }
    if (csv.empty())
        return usage();
    try {
        return delineate(recording, lead, csv);
    } catch (const std::exception& e) {
        std::cerr << "holter-bench: " << e.what() << "\n";
        return 1;
    }
}

// The whole report of the processed recording, prepared and written.
int reportCommand(int argc, char** argv)
{
    if ((argc != 5 && argc != 7) || std::string(argv[3]) != "--pdf" ||
        (argc == 7 && std::string(argv[5]) != "--conclusion"))
        return usage();
    const fs::path recording = argv[2];
    const fs::path pdf = argv[4];
    std::string conclusion;
    if (argc == 7) {
        std::ifstream in(argv[6], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[6] << "\n";
            return 1;
        }
        conclusion.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    setUpLabels(argv[0]);

    TemporaryFolder scratch;
    const fs::path folder = scratch.path / "HOLTER.DB";
    const RecordingHeader rec = readRecording(recording);
    TRawFileHolterDatabase database(folder, folder / "settings.ini");
    StageTimes times;
    BenchAcquire acquire(times);
    BenchProcessing run(times, TProcessingRun::Span48);
    THolterStudy* study = importAndProcess(database, recording, rec, acquire, run);
    const bool complete = run.complete;
    printMemory("processing");
    auto analyses = registerAnalyses(*study, database);
    holter::updateResults(*study, nullptr);
    printMemory("analyses");

    if (!conclusion.empty())
        study->properties["conclusion"] = conclusion;
    THolterReportData& options = *study->reportData;
    for (const char* key : kPrintOptionKeys)
        if (std::string(key).rfind("print", 0) == 0 || std::string(key).rfind("fullDisclosurePrintChannel", 0) == 0)
            options.setOption(key, "true");
    options.setOption("fullDisclosureMinutesPerPage", "30");
    const double start = holter::recordingStartDateTime(study->recordingDateTime);
    options.setOption("fullDisclosureStartDateTime", holter::isoDateTimeText(start).toStdString());
    options.setOption("fullDisclosureEndDateTime",
                      holter::isoDateTimeText(start + study->signal->getDuration() / 86400.0).toStdString());

    // The template's own Spanish, whatever the machine's language: the same
    // report on every machine now that other languages have catalogs.
    database.setConfig("language/report", "es");
    const auto t0 = Clock::now();
    TFormHolterReport form(&database);
    form.prepareReport(study);
    const auto t1 = Clock::now();
    printMemory("preparation");
    form.report.exportTo(
        [](QIODevice& out, const holter::rpt::Report& r) {
            return std::make_unique<holter::rpt::TfrPDFExportFilter2>(out, r);
        },
        QString::fromStdString(pdf.string()));
    const auto t2 = Clock::now();
    std::error_code ec;
    const auto bytes = fs::file_size(pdf, ec);
    std::printf("recording: %.1f s%s\n", study->signal->getDuration(), complete ? "" : " (not completed)");
    std::printf("preparation: %.3f s\n", seconds(t0, t1));
    std::printf("export: %.3f s\n", seconds(t1, t2));
    std::printf("pages: %d\n", form.report.preparedPageCount());
    std::printf("pdf: %.2f MB\n", ec ? 0.0 : static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::printf("cpu: %.3f s\n", cpuSeconds());
    std::printf("peak resident memory: %.1f MB\n", peakResidentMB());
    for (const QString& w : form.warnings())
        std::printf("warning: %s\n", w.toUtf8().constData());
    unregisterAnalyses(*study, analyses);
    database.closeStudy(study);
    return ec ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "delineate")
        return delineateCommand(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "report") {
        try {
            return reportCommand(argc, argv);
        } catch (const std::exception& e) {
            std::cerr << "holter-bench: " << e.what() << "\n";
            return 1;
        }
    }
    if (argc < 3 || std::string(argv[1]) != "process")
        return usage();
    Options o;
    o.recording = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--undelete") {
            o.undelete = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        if (a == "--db")
            o.db = argv[++i];
        else if (a == "--beats-csv")
            o.beatsCsv = argv[++i];
        else if (a == "--results")
            o.results = argv[++i];
        else if (a == "--nn-csv")
            o.nnCsv = argv[++i];
        else if (a == "--span" && (std::string(argv[i + 1]) == "24" || std::string(argv[i + 1]) == "48"))
            o.span24 = std::string(argv[++i]) == "24";
        else if (a == "--measures-csv")
            o.measuresCsv = argv[++i];
        else if (a == "--qt-csv")
            o.qtCsv = argv[++i];
        else if (a == "--rhythm-csv")
            o.rhythmCsv = argv[++i];
        else if (a == "--events-csv")
            o.eventsCsv = argv[++i];
        else if (a == "--delete-unmatched")
            o.unmatchedReference = argv[++i];
        else if (a == "--threads" && std::string(argv[i + 1]) == "1")
            o.oneThread = (++i, true);
        else
            return usage();
    }
    try {
        // The acquisition worker hands its reads over through an event loop.
        int qtArgc = 1;
        QCoreApplication app(qtArgc, argv);
        setUpLabels(argv[0]);
        return process(o);
    } catch (const std::exception& e) {
        std::cerr << "holter-bench: " << e.what() << "\n";
        return 1;
    }
}
