// A stretch where every lead lost the signal, and a pause the technician
// removed, stand between two beats in place of an RR interval: no pause,
// rate, episode or NN interval is made of them, and the rate after them is
// the beats' own. A real pause, whose baseline and noise go on, stays one.
#include "analysis/holterAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "support/analysedStudy.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 250;
constexpr double kSeconds = 300.0;
constexpr double kGapFrom = 121.0;

// A sinus rhythm of about 66 to 74 bpm with no beat in [from, from + length).
std::vector<synth::Beat> sinusAround(double from, double length)
{
    std::vector<synth::Beat> beats;
    for (double t = 0.6; t < kSeconds - 1.0;) {
        if (t < from || t >= from + length)
            beats.push_back({t, synth::Shape::Normal});
        t += 60.0 / (70.0 + 4.0 * std::sin(2 * M_PI * t / 90.0));
    }
    return beats;
}

struct Stretch {
    double seconds;
    double level; // what every lead reads; NAN: the baseline and its noise go on
    double artefactAfter = 0.0;
    double from = kGapFrom;
    double noise = 1.0; // the baseline's noise and wander, in sample steps
    // A real pause (level NAN) whose quiet part, 0.3 s in, holds `heldLevel`
    // on every lead for `held` seconds: an amplifier that quiet.
    double held = 0.0;
    double heldLevel = 0.0;
};

using Figures = std::map<std::string, std::vector<double>>;

// The frames of the rhythm with the stretch.
std::string frames(const Stretch& s)
{
    synth::Options o;
    o.rate = kRate;
    o.seconds = kSeconds;
    o.noiseSteps = s.noise;
    o.wanderSteps = 2.0 * s.noise;
    if (!std::isnan(s.level))
        o.flats = {{-1, s.from, s.seconds, s.level}};
    else if (s.held > 0.0)
        o.flats = {{-1, s.from + 0.3, s.held, s.heldLevel}};
    if (s.artefactAfter > 0.0)
        o.bursts = {{-1, s.from + s.seconds, s.artefactAfter}};
    return synth::interleave(synth::render(sinusAround(s.from, s.seconds), o));
}

struct Processed : AnalysedStudy {
    explicit Processed(const Stretch& s) : AnalysedStudy(kRate, 2, frames(s)) {}

    std::vector<TEvent> events(const char* analysis, const char* name) const
    {
        return dynamic_cast<TEventList*>(result(analysis, name))->events;
    }
    double extreme(const char* name) const { return dynamic_cast<TEvent*>(result("HEART_RATE", name))->value; }

    // What the analyses made of the rhythm, to compare passes.
    Figures figures() const
    {
        Figures f;
        using Named = std::pair<const char*, const char*>;
        for (const auto& [analysis, name] : {Named{"PAUSE", "PAUSE_EVENTS"}, Named{"ARRHYTHMIA", "BRADY_EVENTS"},
                                             Named{"ARRHYTHMIA", "TACHY_EVENTS"}, Named{"PVC", "RUN_EVENTS"}})
            if (auto* list = dynamic_cast<TEventList*>(result(analysis, name)))
                for (const TEvent& e : list->events)
                    f[name].insert(f[name].end(), {e.time, e.duration, e.value});
        for (const char* name : {"BPM_TREND", "MIN_BPM_PER_HOUR", "MAX_BPM_PER_HOUR"})
            if (auto* t = dynamic_cast<TTrend*>(result("HEART_RATE", name)))
                for (int i = 0; i < t->count(); ++i)
                    f[name].push_back(t->getValue(i));
        for (const char* name : {"MIN_BPM", "MAX_BPM"}) {
            auto* e = dynamic_cast<TEvent*>(result("HEART_RATE", name));
            f[name] = {e->time, e->value};
        }
        for (const char* name : {"AVGNN", "SDNN", "RMSSD", "PNN50"})
            f[name] = {dynamic_cast<TValue*>(result("HRV", name))->value};
        return f;
    }

    // The first valid beat after t.
    TBeat firstAfter(double t) const
    {
        for (const TBeat& b : validBeats())
            if (b.time > t)
                return b;
        return TBeat();
    }

};

double rate(const TBeat& b)
{
    return b.getGlobalValue(TGlobalMeasure::HeartRate);
}
double rr(const TBeat& b)
{
    return b.getGlobalValue(TGlobalMeasure::RR);
}

// Nothing the analyses report comes from the stretch: no pause, no episode
// across it, extremes from half minutes with signal, the beats after it at
// their own rate, no NN interval across it.
void expectNothingFromTheStretch(const Processed& p, const Stretch& s)
{
    for (const TEvent& e : p.events("PAUSE", "PAUSE_EVENTS"))
        ADD_FAILURE() << "pause of " << e.duration << " s at " << e.time;
    for (const char* kind : {"BRADY_EVENTS", "TACHY_EVENTS"}) {
        for (const TEvent& e : p.events("ARRHYTHMIA", kind)) {
            EXPECT_FALSE(e.time < s.from + s.seconds && e.time + e.duration > s.from)
                << kind << " of " << e.value << " bpm at " << e.time;
        }
    }
    EXPECT_GE(p.extreme("MIN_BPM"), 60.0);
    // The artefact after the stretch cuts no half minute the stretch left
    // whole (a stretch before the first beat cuts the first one).
    if (s.artefactAfter == 0.0 || s.from == 0.0) {
        EXPECT_LE(p.extreme("MAX_BPM"), 80.0);
    }

    const TBeat after = p.firstAfter(s.from);
    EXPECT_EQ(after.breakBefore, NoSignalBreak);
    EXPECT_EQ(rr(after), 0.0);
    EXPECT_EQ(rate(after), 0.0);
    if (s.artefactAfter == 0.0) {
        const std::vector<TBeat> all = p.validBeats();
        int seen = 0;
        // A beat's rate counts the intervals before it: the next beat has
        // none yet, as at the recording's start.
        for (const TBeat& b : all)
            if (b.time > after.time && ++seen <= 10) {
                if (seen == 1) {
                    EXPECT_EQ(rate(b), 0.0);
                    continue;
                }
                EXPECT_GT(rate(b), 60.0) << "beat at " << b.time;
                EXPECT_LT(rate(b), 80.0) << "beat at " << b.time;
            }
    }
    const auto* nn = dynamic_cast<TTrend*>(p.result("HRV", "NN_TREND"));
    for (int i = 0; i < nn->count(); ++i)
        EXPECT_LT(nn->getValue(i), 1.5) << "NN interval at " << nn->getTime(i);
}

} // namespace

TEST(IntervalBreaks, AStretchWithoutSignalOnEveryLeadMakesNoPauseRateOrEpisode)
{
    // As short as a loose connector's dropout, to an electrode off; from the
    // recording's start too, the hook-up's artefact after it.
    // Within the range from 2 s, at a rail (the recorder's no-signal value
    // or the other end) from 1 s.
    const Stretch cases[] = {{1.0, -128.0}, {1.0, 127.0},  {1.5, -128.0},   {2.0, 0.0},      {2.0, 127.0},
                             {3.0, 0.0},    {6.0, 0.0},    {15.0, 0.0},     {40.0, 0.0},     {3.0, 127.0},
                             {15.0, -128.0}, {40.0, 127.0}, {40.0, 0.0, 6.0}, {1.0, 127.0, 0.0, 0.0},
                             {2.0, 0.0, 0.0, 0.0},          {40.0, 0.0, 6.0, 0.0}};
    for (const Stretch& s : cases) {
        SCOPED_TRACE(testing::Message() << s.seconds << " s at " << s.level << " from " << s.from << " s, artefact after "
                                        << s.artefactAfter);
        Processed p(s);
        expectNothingFromTheStretch(p, s);
    }
}

TEST(IntervalBreaks, ARealPauseWithItsBaselineIsStillListed)
{
    // A baseline as quiet as one or two sample steps of noise stays one.
    for (const double noise : {1.0, 0.5}) {
    for (double seconds : {3.0, 6.0, 15.0}) {
        SCOPED_TRACE(testing::Message() << seconds << " s, noise of " << noise << " steps");
        Processed p({seconds, NAN, 0.0, kGapFrom, noise});
        const std::vector<TEvent> pauses = p.events("PAUSE", "PAUSE_EVENTS");
        ASSERT_EQ(pauses.size(), 1u);
        EXPECT_GT(pauses[0].duration, seconds);
        EXPECT_LT(pauses[0].duration, seconds + 2.0);
        EXPECT_EQ(p.firstAfter(kGapFrom).breakBefore, NoBreak);
    }
    }
    // Its quiet part holding one value within the range on every lead for
    // 1.5 s (a perfectly still baseline at zero) takes nothing from it either.
    Processed p({3.0, NAN, 0.0, kGapFrom, 1.0, 1.5, 0.0});
    const std::vector<TEvent> pauses = p.events("PAUSE", "PAUSE_EVENTS");
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_GT(pauses[0].duration, 3.0);
    EXPECT_EQ(p.firstAfter(kGapFrom).breakBefore, NoBreak);
}

// Deleting or restoring the beats on either side of the stretch, and
// reopening the study, never makes an interval across it.
TEST(IntervalBreaks, TheStretchOutlivesCorrectionsAndReopening)
{
    Processed p({40.0, 0.0});
    const Figures analysed = p.figures();
    std::vector<TBeat> all = p.validBeats();
    const TBeat after = p.firstAfter(kGapFrom);
    int before = -1;
    for (const TBeat& b : all)
        if (b.time < after.time)
            before = b.index;
    ASSERT_GE(before, 0);

    for (const int deleted : {after.index, before}) {
        p.study->deleteBeat(deleted);
        p.analyse();
        EXPECT_TRUE(p.events("PAUSE", "PAUSE_EVENTS").empty());
        const TBeat next = p.firstAfter(kGapFrom);
        EXPECT_EQ(rr(next), 0.0);
        EXPECT_EQ(rate(next), 0.0);
        p.study->undeleteBeat(deleted);
    }
    p.analyse();
    EXPECT_EQ(rr(p.firstAfter(kGapFrom)), 0.0);
    p.reopen();
    EXPECT_EQ(p.firstAfter(kGapFrom).breakBefore, NoSignalBreak);
    EXPECT_EQ(p.figures(), analysed);
}

// A pause the technician removes is no interval either: the bradycardia its
// interval made in the rate goes, and the results equal a whole pass.
TEST(IntervalBreaks, ARemovedPauseTakesItsIntervalOutAsAWholePassDoes)
{
    Processed p({7.0, NAN});
    const std::vector<TEvent> pauses = p.events("PAUSE", "PAUSE_EVENTS");
    ASSERT_EQ(pauses.size(), 1u);
    ASSERT_FALSE(p.events("ARRHYTHMIA", "BRADY_EVENTS").empty());
    const TBeat ending = p.firstAfter(kGapFrom);

    auto* pause = dynamic_cast<TPauseAnalysis*>(p.study->getAnalysis(TPauseAnalysis::NAME));
    ASSERT_TRUE(p.study->removeIntervalBefore(ending.index));
    ASSERT_TRUE(pause->removePause(0));
    EXPECT_FALSE(p.study->removeIntervalBefore(ending.index));
    p.analyse();
    EXPECT_TRUE(p.events("PAUSE", "PAUSE_EVENTS").empty());
    EXPECT_TRUE(p.events("ARRHYTHMIA", "BRADY_EVENTS").empty());
    EXPECT_GE(p.extreme("MIN_BPM"), 60.0);
    const TBeat after = p.firstAfter(kGapFrom);
    EXPECT_EQ(after.breakBefore, RemovedPauseBreak);
    EXPECT_EQ(rr(after), 0.0);
    const Figures resumed = p.figures();

    p.reopen();
    EXPECT_EQ(p.figures(), resumed);
    EXPECT_EQ(p.firstAfter(kGapFrom).breakBefore, RemovedPauseBreak);
}
