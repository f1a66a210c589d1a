// The headless road of a study, processing run then analyses, over unusual
// but legal recordings and run choices: every run ends, the beat list stays
// in time order with the refractory gap between beats, every beat sits in a
// class that exists, and no result is NaN or infinite.
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "processing/processingRun.h"
#include "support/acquiredStudy.h"
#include "support/database.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Lead {
    Ecg,
    Flat,        // all 0
    High,        // all 127
    Low,         // all -128
    Clipped,     // a square wave between -128 and 127, two edges a second
    Noise,       // uniform over the whole 8-bit range
    FlatThenEcg, // 0 for the first third, then the rhythm
};

struct Recording {
    const char* name;
    int rate;
    int channels;
    int samples; // per channel
    double rr;   // s, a regular rhythm from 0.5 s on
    std::vector<Lead> leads = {}; // missing ones are Ecg
    // Every generated beat in the readable part is found.
    bool everyBeat = false;
};

std::vector<synth::Beat> rhythm(const Recording& r)
{
    return synth::regular(0.5, r.rr, static_cast<double>(r.samples) / r.rate);
}

std::string frames(const Recording& r)
{
    synth::Options o;
    o.rate = r.rate;
    o.leads = r.channels;
    o.seconds = static_cast<double>(r.samples) / r.rate;
    o.noiseSteps = 1.0;
    auto leads = synth::render(rhythm(r), o);
    std::mt19937 rng(7);
    for (size_t l = 0; l < leads.size(); ++l) {
        auto& x = leads[l];
        const Lead kind = l < r.leads.size() ? r.leads[l] : Lead::Ecg;
        for (size_t i = 0; i < x.size(); ++i) {
            switch (kind) {
            case Lead::Ecg:
                break;
            case Lead::Flat:
                x[i] = 0;
                break;
            case Lead::High:
                x[i] = 127;
                break;
            case Lead::Low:
                x[i] = -128;
                break;
            case Lead::Clipped:
                x[i] = (i / static_cast<size_t>(r.rate / 2)) % 2 ? 127 : -128;
                break;
            case Lead::Noise:
                x[i] = static_cast<std::int8_t>(static_cast<int>(rng() % 256) - 128);
                break;
            case Lead::FlatThenEcg:
                if (i < x.size() / 3)
                    x[i] = 0;
                break;
            }
        }
    }
    return synth::interleave(leads);
}

THolterStudy* newStudy(TRawFileHolterDatabase& db, const Recording& r)
{
    return newStudyWithFrames(db, r.rate, r.channels, frames(r));
}

// Seconds the detector can read: every sample of the recording.
double readableSeconds(THolterStudy* study)
{
    return study->signal->getDuration();
}

void expectFinite(const std::string& name, double v)
{
    EXPECT_TRUE(std::isfinite(v)) << name << " = " << v;
}

void checkResult(const std::string& name, TResult* result, int hours);

template <class T>
bool checkBundle(const std::string& name, TResult* result, int hours)
{
    auto* bundle = dynamic_cast<TChannelResult<T>*>(result);
    if (!bundle)
        return false;
    for (int c = 0; c < TChannelResult<T>::CHANNELS; ++c)
        checkResult(name + "[" + std::to_string(c) + "]", bundle->channel(c), hours);
    return true;
}

void checkEvent(const std::string& name, const TEvent& e)
{
    expectFinite(name + " time", e.time);
    expectFinite(name + " duration", e.duration);
    expectFinite(name + " value", e.value);
}

// Finite values; group trends span the analyses' hours, plain ones are in
// time order.
void checkResult(const std::string& name, TResult* result, int hours)
{
    if (auto* v = dynamic_cast<TValue*>(result)) {
        expectFinite(name, v->value);
    } else if (auto* e = dynamic_cast<TEvent*>(result)) {
        checkEvent(name, *e);
    } else if (auto* list = dynamic_cast<TEventList*>(result)) {
        for (const TEvent& event : list->events)
            checkEvent(name, event);
    } else if (auto* array = dynamic_cast<TValueArray*>(result)) {
        for (double x : array->values)
            expectFinite(name, x);
    } else if (auto* t = dynamic_cast<TTrend*>(result)) {
        for (int i = 0; i < t->count(); ++i) {
            expectFinite(name + " time", t->getTime(i));
            expectFinite(name + " value", t->getValue(i));
        }
        if (auto* g = dynamic_cast<TGroupTrend*>(t)) {
            EXPECT_EQ(static_cast<int>(g->groupValues.size()), g->groupCount) << name;
            EXPECT_EQ(g->groupCount, static_cast<int>(std::lround(hours * 3600.0 / g->groupLength))) << name;
        } else {
            ASSERT_EQ(t->times.size(), t->values.size()) << name;
            EXPECT_TRUE(std::is_sorted(t->times.begin(), t->times.end())) << name;
        }
    } else if (!checkBundle<TValue>(name, result, hours) && !checkBundle<TEvent>(name, result, hours)
               && !checkBundle<TTrend>(name, result, hours) && !checkBundle<TAvgGroupTrend>(name, result, hours)
               && !checkBundle<TCountGroupTrend>(name, result, hours)
               && !checkBundle<TMaxGroupTrend>(name, result, hours)) {
        ADD_FAILURE() << name << ": a result of unknown kind";
    }
}

// In time order, beat positions more than the 0.2 s refractory period
// apart, finite measurements, each beat in a class that exists and each
// class holding exactly the beats that name it.
void checkBeats(THolterStudy* study)
{
    const int count = study->beats->getCount();
    std::vector<int> named(static_cast<size_t>(count), 0);
    TBeat beat, previous;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(study->beats->getBeat(i, beat)) << i;
        if (i > 0) {
            EXPECT_GE(beat.time, previous.time) << "beat " << i;
            EXPECT_GT(beat.getChannelValue(0, TChannelMeasure::Fiducial), previous.getChannelValue(0, TChannelMeasure::Fiducial) + 0.2) << "beat " << i;
        }
        for (int k = 0; k < TBeat::globalKinds; ++k)
            expectFinite("beat " + std::to_string(i) + " global " + std::to_string(k), beat.getGlobalValue(static_cast<TGlobalMeasure>(k)));
        for (int c = 0; c < study->signal->channelCount; ++c)
            for (int k = 0; k < TBeat::channelKinds; ++k)
                if (beat.hasChannelValue(c, static_cast<TChannelMeasure>(k)))
                    expectFinite("beat " + std::to_string(i) + " kind " + std::to_string(k),
                                 beat.getChannelValue(c, static_cast<TChannelMeasure>(k)));
        EXPECT_TRUE(beat.classId > 0 && study->classification->getClass(beat.classId))
            << "beat " << i << " in class " << beat.classId;
        previous = beat;
    }
    for (TBeatClass* c = study->classification->getFirstClass(); c; c = study->classification->getNextClass()) {
        for (int index : c->beatIndices) {
            ASSERT_TRUE(index >= 0 && index < count) << "class " << c->id;
            ASSERT_TRUE(study->beats->getBeat(index, beat));
            EXPECT_EQ(beat.classId, c->id) << "beat " << index;
            ++named[static_cast<size_t>(index)];
        }
    }
    EXPECT_EQ(std::count(named.begin(), named.end(), 1), count) << "beats filed once in their class";
}

void analyseAndCheck(TRawFileHolterDatabase& db, THolterStudy* study)
{
    const auto analyses = registerAnalyses(*study, db);
    holter::updateResults(*study, nullptr);
    const int hours = study->getBeatHours();
    for (const auto& [analysisName, analysis] : study->analyses)
        for (const auto& [resultName, result] : analysis->results)
            checkResult(analysisName + "/" + resultName, result, hours);
    unregisterAnalyses(*study, analyses);
}

// Records the stages and detection progress; cancels at a given report.
struct Recorder : IProcessingRunObserver {
    void stageStarted(Stage stage) override { stages.push_back(stage); }
    void progress(Stage stage, int percent) override
    {
        if (stage != Detecting)
            return;
        detecting.push_back(percent);
        if (run && static_cast<int>(detecting.size()) >= cancelAtReport)
            run->requestCancel();
    }
    void failed(const std::string& message) override { failures.push_back(message); }

    TProcessingRun* run = nullptr;
    int cancelAtReport = 0;
    std::vector<Stage> stages;
    std::vector<int> detecting;
    std::vector<std::string> failures;
};

struct PipelineTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
};

class UnusualRecordings : public PipelineTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(UnusualRecordings, AreProcessedAndAnalysed)
{
    const Recording& r = GetParam();
    THolterStudy* study = newStudy(db, r);
    TProcessingRun run(study);
    Recorder recorder;
    EXPECT_TRUE(run.run(&recorder));
    EXPECT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    if (!recorder.detecting.empty()) {
        EXPECT_EQ(recorder.detecting.back(), 100);
    }
    checkBeats(study);

    if (r.everyBeat) {
        // A beat is reported once its successor is found: the last one,
        // whose successor would lie past the end, is not.
        const double readable = readableSeconds(study);
        int found = 0;
        for (const synth::Beat& b : rhythm(r)) {
            if (b.rTime > readable - 1.5 || b.rTime + r.rr > readable - 0.5)
                break;
            TBeat beat;
            const bool near = study->beats->findBeatAt(b.rTime, beat)
                              && std::fabs(beat.getChannelValue(0, TChannelMeasure::Fiducial) - b.rTime) <= 0.05;
            EXPECT_TRUE(near) << "no beat at " << b.rTime << " s";
            found += near;
        }
        EXPECT_GT(found, 0);
    }

    TProcessingRun::markProcessed(db, *study);
    analyseAndCheck(db, study);
    db.closeStudy(study);
}

const int block = 4096;
const Recording recordings[] = {
    {"OneChannel", 250, 1, 60 * 250, 0.8, {}, true},
    {"ThreeChannelsAt128Hz", 128, 3, 60 * 128, 0.8, {}, true},
    {"FourChannelsAt200Hz", 200, 4, 60 * 200, 0.8, {}, true},
    {"At100Hz", 100, 2, 60 * 100, 0.8, {}, true},
    {"At257Hz", 257, 2, 60 * 257, 0.8, {}, true},
    {"At360Hz", 360, 2, 60 * 360, 0.8, {}, true},
    {"At500Hz", 500, 2, 60 * 500, 0.8, {}, true},
    {"At1000Hz", 1000, 2, 60 * 1000, 0.8, {}, true},
    {"Empty", 250, 2, 0, 0.8},
    {"ShorterThanABlock", 250, 2, block - 96, 0.8},
    {"OneBlock", 250, 2, block, 0.8, {}, true},
    {"OneBlockAndAFew", 250, 2, block + 5, 0.8, {}, true},
    {"OneBlockAt100Hz", 100, 2, block, 0.8, {}, true},
    {"OneBlockAndAFewAt360Hz", 360, 2, block + 5, 0.8},
    {"BothFlat", 250, 2, 60 * 250, 0.8, {Lead::Flat, Lead::Flat}},
    {"OneFlat", 250, 2, 60 * 250, 0.8, {Lead::Flat}, true},
    {"OneAt127", 250, 2, 60 * 250, 0.8, {Lead::High}, true},
    {"OneAtMinus128", 360, 3, 60 * 360, 0.8, {Lead::Ecg, Lead::Low}, true},
    {"OneClipped", 250, 2, 60 * 250, 0.8, {Lead::Clipped}},
    {"OneNoise", 250, 2, 60 * 250, 0.8, {Lead::Noise}},
    {"AllNoise", 1000, 4, 60 * 1000, 0.8, {Lead::Noise, Lead::Noise, Lead::Noise, Lead::Noise}},
    {"FlatThenEcg", 250, 2, 60 * 250, 0.8, {Lead::FlatThenEcg, Lead::FlatThenEcg}},
    {"Mixed", 257, 4, 60 * 257, 0.8, {Lead::Flat, Lead::Noise, Lead::High, Lead::FlatThenEcg}},
    {"At30Bpm", 250, 2, 90 * 250, 2.0, {}, true},
    {"At200Bpm", 1000, 2, 60 * 1000, 0.3, {}, true},
    // Three hours, the first flat: per-hour results with an empty hour.
    {"FlatFirstHour", 100, 1, 3 * 3600 * 100, 0.8, {Lead::FlatThenEcg}},
    // Thousands of single-beat classes of noise, dissolved every 5000 beats.
    {"HalfAnHourOfNoise", 250, 2, 1800 * 250, 0.3, {Lead::Ecg, Lead::Noise}},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, UnusualRecordings, ::testing::ValuesIn(recordings),
                         [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const Recording& r, std::ostream* os)
{
    *os << r.name;
}

struct RunChoice {
    const char* name;
    int rate;
    TProcessingRun::Span span;
    double start, end;
    int cancelAtReport; // 0: never
    // A second run on the same study, never cancelled.
    bool again;
};

void PrintTo(const RunChoice& c, std::ostream* os)
{
    *os << c.name;
}

class RunChoices : public PipelineTest, public ::testing::WithParamInterface<RunChoice> {};

TEST_P(RunChoices, KeepTheBeatListSound)
{
    const RunChoice& c = GetParam();
    THolterStudy* study = newStudy(db, {"two minutes", c.rate, 2, 120 * c.rate, 0.8});
    for (int pass = 0; pass < (c.again ? 2 : 1); ++pass) {
        SCOPED_TRACE(pass);
        TProcessingRun run(study);
        run.span = c.span;
        run.startTime = c.start;
        run.endTime = c.end;
        Recorder recorder;
        const bool cancels = c.cancelAtReport > 0 && pass == 0;
        if (cancels) {
            recorder.run = &run;
            recorder.cancelAtReport = c.cancelAtReport;
        }
        EXPECT_EQ(run.run(&recorder), !cancels);
        EXPECT_TRUE(recorder.failures.empty()) << recorder.failures.front();
        using S = IProcessingRunObserver::Stage;
        EXPECT_EQ(recorder.stages, (std::vector<S>{S::Detecting, S::Labelling, S::Finishing}));
        EXPECT_TRUE(std::is_sorted(recorder.detecting.begin(), recorder.detecting.end()));
        if (!recorder.detecting.empty()) {
            EXPECT_GE(recorder.detecting.front(), 0);
            EXPECT_EQ(recorder.detecting.back() == 100, !cancels);
        }
        checkBeats(study);
        TBeat first, last;
        ASSERT_TRUE(study->beats->getFirstBeat(first));
        ASSERT_TRUE(study->beats->getLastBeat(last));
        EXPECT_GE(first.getChannelValue(0, TChannelMeasure::Fiducial), c.start);
        if (c.end > 0) {
            EXPECT_LE(last.getChannelValue(0, TChannelMeasure::Fiducial), c.end);
        } else if (!cancels) {
            EXPECT_GT(last.getChannelValue(0, TChannelMeasure::Fiducial), 100.0);
        }
    }
    EXPECT_EQ(study->status, ACQUIRED_STUDY);
    TProcessingRun::markProcessed(db, *study);
    analyseAndCheck(db, study);
    db.closeStudy(study);
}

using R = TProcessingRun;
const RunChoice choices[] = {
    {"Whole", 250, R::Span24, 0, 0, 0, false},
    {"WholeAt360Hz", 360, R::Span48, 0, 0, 0, false},
    {"Inside", 250, R::SpanSelection, 40, 80, 0, false},
    {"InsideAt360Hz", 360, R::SpanSelection, 40.5, 80.5, 0, false},
    {"InsideOneBlock", 250, R::SpanSelection, 20, 25, 0, false},
    {"FromInsideToTheEnd", 250, R::SpanSelection, 50, 0, 0, false},
    {"PastTheEnd", 250, R::SpanSelection, 10, 500, 0, false},
    {"CancelAtFirstProgress", 250, R::Span24, 0, 0, 1, false},
    {"CancelMidRun", 360, R::Span24, 0, 0, 3, false},
    {"Twice", 250, R::Span24, 0, 0, 0, true},
    {"TwiceInside", 250, R::SpanSelection, 40, 80, 0, true},
    // The second run goes on after the beats of the cancelled one.
    {"AgainAfterCancel", 250, R::Span24, 0, 0, 2, true},
    {"AgainAfterCancelAt360Hz", 360, R::Span48, 0, 0, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, RunChoices, ::testing::ValuesIn(choices),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
