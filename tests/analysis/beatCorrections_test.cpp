// The technician's corrections reach the results: a recording whose noisy
// stretch was read as a burst of beats at about 200 bpm, once those beats are
// deleted, gives the results of the same recording without the burst.
#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/processingRun.h"
#include "support/analysedStudy.h"
#include "support/database.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 250;
constexpr double kSeconds = 480.0;
constexpr double kBurstFrom = 195.0;
constexpr double kBurstTo = 225.0;

// A sinus rhythm between about 62 and 78 bpm.
std::vector<synth::Beat> sinus()
{
    std::vector<synth::Beat> beats;
    for (double t = 0.6; t < kSeconds - 1.0;) {
        beats.push_back({t, synth::Shape::Normal});
        t += 60.0 / (70.0 + 8.0 * std::sin(2 * M_PI * t / 90.0) + 2.0 * std::sin(2 * M_PI * t / 7.0));
    }
    return beats;
}

// Two artefacts 0.28 s apart after each beat of the noisy stretch, at least
// 0.22 s before the next beat: with the beats, about 200 bpm.
std::vector<synth::Beat> artefacts(const std::vector<synth::Beat>& beats)
{
    std::vector<synth::Beat> out;
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
        const double r = beats[i].rTime;
        if (r < kBurstFrom || r >= kBurstTo)
            continue;
        for (double d : {0.28, 0.56})
            if (beats[i + 1].rTime - (r + d) >= 0.22)
                out.push_back({r + d, synth::Shape::Spike});
    }
    return out;
}

using Figures = std::map<std::string, std::vector<double>>;
using Rhythm = std::array<double, 3>;

// The recording's frames, with or without the burst.
std::string frames(bool withBurst)
{
    std::vector<synth::Beat> beats = sinus();
    if (withBurst) {
        const std::vector<synth::Beat> extra = artefacts(beats);
        beats.insert(beats.end(), extra.begin(), extra.end());
    }
    synth::Options o;
    o.rate = kRate;
    o.seconds = kSeconds;
    o.noiseSteps = 1.0;
    return synth::interleave(synth::render(beats, o));
}

struct Processed : AnalysedStudy {
    explicit Processed(bool withBurst) : AnalysedStudy(kRate, 2, frames(withBurst)) {}

    // The heart rate and its trend, the brady- and tachycardias.
    Figures heartRate() const
    {
        Figures f;
        for (const char* name : {"BPM_TREND", "AVG_BPM_PER_HOUR", "MIN_BPM_PER_HOUR", "MAX_BPM_PER_HOUR", "RR_AVG_TREND"})
            if (auto* t = dynamic_cast<TTrend*>(result("HEART_RATE", name)))
                for (int i = 0; i < t->count(); ++i)
                    f[name].push_back(t->getValue(i));
        f["AVG_BPM"] = {dynamic_cast<TValue*>(result("HEART_RATE", "AVG_BPM"))->value};
        for (const char* name : {"MIN_BPM", "MAX_BPM"}) {
            auto* e = dynamic_cast<TEvent*>(result("HEART_RATE", name));
            f[name] = {e->time, e->value};
        }
        for (const char* name : {"BRADY_EVENTS", "TACHY_EVENTS"})
            for (const TEvent& e : dynamic_cast<TEventList*>(result("ARRHYTHMIA", name))->events)
                f[name].insert(f[name].end(), {e.time, e.duration, e.value});
        return f;
    }

    Figures hrv() const
    {
        Figures f;
        for (const char* name : {"AVGNN", "SDNN", "SDANN_IDX", "SDNN_IDX", "RMSSD", "PNN50", "HRV_INDEX", "TINN_INDEX",
                                 "TOTAL_POWER", "VLF_POWER", "LF_POWER", "HF_POWER"})
            f[name] = {dynamic_cast<TValue*>(result("HRV", name))->value};
        return f;
    }

    std::vector<Rhythm> rhythms() const
    {
        std::vector<Rhythm> out;
        TBeat b;
        using enum TGlobalMeasure;
        for (int i = 0; study->beats->getBeat(i, b); ++i)
            out.push_back({b.getGlobalValue(RR), b.getGlobalValue(MeanRR), b.getGlobalValue(HeartRate)});
        return out;
    }

    std::string labelOf(int classId) const
    {
        const TBeatClass* c = study->classification->getClass(classId);
        return c ? c->label : std::string();
    }

};

double rTime(const TBeat& b)
{
    return b.getChannelValue(0, TChannelMeasure::Fiducial);
}

// The valid beats of `study` with no beat of `reference` within 150 ms.
std::vector<int> unmatched(const Processed& study, const Processed& reference)
{
    std::vector<double> times;
    for (const TBeat& b : reference.validBeats())
        times.push_back(rTime(b));
    std::vector<int> out;
    for (const TBeat& b : study.validBeats()) {
        const auto at = std::lower_bound(times.begin(), times.end(), rTime(b) - 0.15);
        if (at == times.end() || *at > rTime(b) + 0.15)
            out.push_back(b.index);
    }
    return out;
}

// Gives the beats of class 0 of `study` the labels of `labelOf`'s classes,
// as a technician labels the beats an edit left unclassified.
template <class LabelOf>
void labelUnclassified(Processed& study, LabelOf labelOf)
{
    std::map<std::string, std::vector<int>> byLabel;
    for (const TBeat& b : study.validBeats())
        if (b.classId == 0)
            byLabel[labelOf(b)].push_back(b.index);
    for (auto& [label, indices] : byLabel)
        study.study->reclassifyBeats(indices.data(), static_cast<int>(indices.size()), label.c_str());
}

} // namespace

TEST(BeatCorrections, DeletingABurstOfFalseBeatsGivesTheRatesOfTheRecordingWithoutIt)
{
    Processed clean(false);
    Processed burst(true);
    const int artefactCount = static_cast<int>(artefacts(sinus()).size());
    ASSERT_GE(artefactCount, 50);

    // Read as beats, the burst is a tachycardia the clean recording has not.
    ASSERT_TRUE(clean.heartRate()["TACHY_EVENTS"].empty());
    ASSERT_FALSE(burst.heartRate()["TACHY_EVENTS"].empty());
    EXPECT_GT(burst.heartRate()["MAX_BPM"][1], clean.heartRate()["MAX_BPM"][1] + 60);
    const std::vector<Rhythm> detected = burst.rhythms();
    const Figures burstRates = burst.heartRate();
    const Figures burstHrv = burst.hrv();
    std::map<int, std::string> detectedLabels;
    for (const TBeat& b : burst.validBeats())
        detectedLabels[b.index] = burst.labelOf(b.classId);

    const std::vector<int> falseBeats = unmatched(burst, clean);
    ASSERT_EQ(static_cast<int>(falseBeats.size()), artefactCount);  // the burst, and nothing else
    ASSERT_TRUE(unmatched(clean, burst).empty());
    burst.study->deleteBeats(falseBeats.data(), static_cast<int>(falseBeats.size()));
    burst.analyse();
    EXPECT_EQ(burst.heartRate(), clean.heartRate());

    // The beat after each deleted one is unclassified until the technician
    // labels it, and breaks the chain of normal intervals meanwhile: HRV is
    // that of the clean recording once those beats are labelled as there.
    const std::vector<TBeat> cleanBeats = clean.validBeats();
    labelUnclassified(burst, [&](const TBeat& b) {
        const auto same = std::min_element(cleanBeats.begin(), cleanBeats.end(), [&](const TBeat& x, const TBeat& y) {
            return std::abs(rTime(x) - rTime(b)) < std::abs(rTime(y) - rTime(b));
        });
        return clean.labelOf(same->classId);
    });
    burst.analyse();
    EXPECT_EQ(burst.hrv(), clean.hrv());

    // Closing and opening the study keeps the corrected values.
    const std::vector<Rhythm> corrected = burst.rhythms();
    burst.reopen();
    EXPECT_EQ(burst.rhythms(), corrected);
    EXPECT_EQ(burst.heartRate(), clean.heartRate());
    EXPECT_EQ(burst.hrv(), clean.hrv());

    // Undeleting gives every beat back what detection stored, and with it
    // every figure (the restored beats and those after them labelled again).
    for (int i : falseBeats)
        burst.study->undeleteBeat(i);
    EXPECT_EQ(burst.rhythms(), detected);
    burst.analyse();
    EXPECT_EQ(burst.heartRate(), burstRates);
    labelUnclassified(burst, [&](const TBeat& b) { return detectedLabels.at(b.index); });
    burst.analyse();
    EXPECT_EQ(burst.hrv(), burstHrv);
}
