#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysisFixture.h"
#include "model/runningRR.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

void expectEvent(const TEvent& e, double time, double duration, double value)
{
    EXPECT_DOUBLE_EQ(e.time, time);
    EXPECT_DOUBLE_EQ(e.duration, duration);
    EXPECT_DOUBLE_EQ(e.value, value);
}

// A beat with its heart rate only.
TBeat rateBeat(double time, double rate)
{
    return makeBeat(time, 1, 0.0, rate);
}

// The analysis run over `beats` as over beats within a recording: after
// three at 75 bpm whose intervals fill the rate window, so that the first
// of `beats` may open an episode.
void runSettled(TArrhythmiaAnalysis& a, std::vector<TBeat> beats, int hours = 1,
                TBeatClassification* classification = nullptr)
{
    const double first = beats.empty() ? 0.0 : beats.front().time;
    for (int k = 1; k <= TArrhythmiaAnalysis::LEAST_INTERVALS; ++k)
        beats.insert(beats.begin(), makeBeat(first - 0.8 * k, 1, 0.8, 75.0));
    runOver(a, beats, hours, classification);
}

} // namespace

TEST(PauseAnalysis, StrictlyLongerIntervalsArePauses)
{
    MemorySignal signal(1, 250, 0);
    TPauseAnalysis a(2.0);
    EXPECT_EQ(a.pauseInterval, 2.0);
    std::vector<TBeat> beats = {
        makeBeat(10.0, 1, 2.0),    // equal: no pause
        makeBeat(20.0, 1, 0.0),    // first beat of a list: never
        makeBeat(100.0, 1, 2.5),   // the pause
        makeBeat(200.0, 0, 2.001), // unclassified ending beat counts
        makeBeat(3700.0, 1, 3.0),  // past the hours: listed, in no hour
    };
    for (TBeat& b : beats)
        withFiducial(b, signal, b.time);
    runOver(a, beats);
    EXPECT_EQ(a.pauseCount->value, 3.0);
    ASSERT_EQ(a.pauseEvents->events.size(), 3u);
    expectEvent(a.pauseEvents->events[0], 97.5, 2.5, 2.5);
    expectEvent(a.pauseEvents->events[1], 200.0 - 2.001, 2.001, 2.001);
    expectEvent(a.pauseEvents->events[2], 3697.0, 3.0, 3.0);
    EXPECT_EQ(a.pauseCountPerHour->count(), 1);
    EXPECT_EQ(a.pauseCountPerHour->getValue(0), 2.0);

    runOver(a, {});
    EXPECT_EQ(a.pauseCount->value, 0.0);
    EXPECT_TRUE(a.pauseEvents->events.empty());
    EXPECT_EQ(a.pauseCountPerHour->getValue(0), 0.0);
}

TEST(PauseAnalysis, ARemovedPauseStaysOutOfEveryResultInLaterRuns)
{
    MemorySignal signal(1, 250, 0);
    std::vector<TBeat> beats = {makeBeat(100.0, 1, 2.5), makeBeat(200.0, 1, 3.0), makeBeat(4000.0, 1, 2.2)};
    for (TBeat& b : beats)
        withFiducial(b, signal, b.time);
    TPauseAnalysis a(2.0);
    runOver(a, beats, 2);
    EXPECT_FALSE(a.removePause(3));
    EXPECT_FALSE(a.removePause(-1));
    for (int run = 0; run < 2; ++run) {
        if (run == 0)
            ASSERT_TRUE(a.removePause(1));
        else
            runOver(a, beats, 2); // the next results update
        EXPECT_EQ(a.pauseCount->value, 2.0) << run;
        ASSERT_EQ(a.pauseEvents->events.size(), 2u) << run;
        expectEvent(a.pauseEvents->events[0], 97.5, 2.5, 2.5);
        expectEvent(a.pauseEvents->events[1], 3997.8, 2.2, 2.2);
        EXPECT_EQ(a.pauseCountPerHour->getValue(0), 1.0) << run;
        EXPECT_EQ(a.pauseCountPerHour->getValue(1), 1.0) << run;
    }
    // The study opened again: a new analysis finds it.
    TPauseAnalysis reopened(2.0);
    runOver(reopened, beats, 2);
    EXPECT_EQ(reopened.pauseCount->value, 3.0);
}

TEST(ArrhythmiaAnalysis, BradycardiaOfAtLeastFiveSeconds)
{
    TArrhythmiaAnalysis a(60, 120);
    runSettled(a, {rateBeat(0.0, 50), rateBeat(1.2, 55), rateBeat(2.4, 45), rateBeat(3.6, 50), rateBeat(4.8, 59),
                rateBeat(6.0, 70)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 0.0, 6.0, 45);
    EXPECT_EQ(a.bradyCountPerHour->getValue(0), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), 5.0);
    EXPECT_TRUE(a.tachyEvents->events.empty());

    // Ending at 4.9 s: too short, nothing counted; the next slow beat starts anew.
    runSettled(a, {rateBeat(0.0, 50), rateBeat(1.2, 50), rateBeat(4.9, 70), rateBeat(5.0, 50), rateBeat(10.0, 50),
                rateBeat(10.5, 0)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 5.0, 5.5, 50);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), 2.0);
}

TEST(ArrhythmiaAnalysis, TachycardiaEndingBeatMayStartBradycardia)
{
    TArrhythmiaAnalysis a(60, 120);
    runSettled(a, {rateBeat(0, 130), rateBeat(3, 140), rateBeat(6, 125), rateBeat(7, 50), rateBeat(9, 40),
                rateBeat(12, 130), rateBeat(20, 121)});
    ASSERT_GE(a.tachyEvents->events.size(), 1u);
    expectEvent(a.tachyEvents->events[0], 0, 7, 140);
    // The slow beats 7..12 s, ended by a fast beat that starts a tachycardia
    // still running at the end, closed at the last beat.
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 7, 5, 40);
    ASSERT_EQ(a.tachyEvents->events.size(), 2u);
    expectEvent(a.tachyEvents->events[1], 12, 8, 130);
    EXPECT_EQ(a.tachyCountPerHour->getValue(0), 2.0);
    EXPECT_EQ(a.tachyBeatCountPerHour->getValue(0), 3.0 + 2.0);
}

TEST(ArrhythmiaAnalysis, LimitsAreStrictAndZeroRateBreaks)
{
    TArrhythmiaAnalysis a(60, 120);
    runSettled(a, {rateBeat(0, 60), rateBeat(10, 120), rateBeat(20, 60)});
    EXPECT_TRUE(a.bradyEvents->events.empty());
    EXPECT_TRUE(a.tachyEvents->events.empty());
    EXPECT_EQ(a.episodeKind, TArrhythmiaAnalysis::NO_EPISODE);

    runSettled(a, {rateBeat(0, 50), rateBeat(3, 50), rateBeat(6, 0), rateBeat(7, 0), rateBeat(20, 70)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 0, 6, 50);
}

TEST(ArrhythmiaAnalysis, RateThatIsNotANumberBreaksLikeNoRate)
{
    // A damaged beats file can hold any float as a heart rate.
    const double inf = std::numeric_limits<double>::infinity();
    for (double odd : {inf, std::numeric_limits<double>::quiet_NaN()}) {
        TArrhythmiaAnalysis a(60, 120);
        runSettled(a, {rateBeat(0, 130), rateBeat(3, 140), rateBeat(6, odd), rateBeat(7, odd), rateBeat(14, 70)});
        ASSERT_EQ(a.tachyEvents->events.size(), 1u) << odd;
        expectEvent(a.tachyEvents->events[0], 0, 6, 140);
        EXPECT_EQ(a.tachyBeatCountPerHour->getValue(0), 2.0) << odd;
        EXPECT_EQ(a.episodeKind, TArrhythmiaAnalysis::NO_EPISODE) << odd;
    }
}

// After a break, and at the first beat, the rate window starts empty: the
// next beats' rates rest on one and two intervals. Built as detection rates
// them (60 over the plain mean of the intervals before each beat), one short
// interval in a rhythm of 115 bpm runs a rate above 120 over 5.2 s, and one
// long one in a rhythm of 67 bpm starts a bradycardia at 20 bpm.
TEST(ArrhythmiaAnalysis, NoEpisodeOpensOnFewerThanThreeIntervals)
{
    struct Case {
        const char* name;
        bool afterBreak;
        double first, then; // the first interval, and the rhythm's after it
        std::size_t tachy, brady;
    } cases[] = {
        {"one short interval after a break", true, 0.22, 60.0 / 115, 0, 0},
        {"one long interval after a break", true, 3.0, 0.9, 0, 1},
        {"one short interval at the start", false, 0.22, 60.0 / 115, 0, 0},
        {"one long interval at the start", false, 3.0, 0.9, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBeat> beats;
        double t = 100.0;
        TRunningRR window;
        auto add = [&](double rr) {
            t += rr;
            beats.push_back(makeBeat(t, 1, rr, window.heartRate()));
            window.add(rr);
        };
        if (c.afterBreak) {
            for (int i = 0; i < 20; ++i)
                add(0.8);
            window.clear();
            t += 2.0;
            beats.push_back(makeBeat(t, 1, 0.0, 0.0));
            beats.back().breakBefore = NoSignalBreak;
        } else {
            beats.push_back(makeBeat(t, 1, 0.0, 0.0));
        }
        const std::size_t restart = beats.size() - 1;
        add(c.first);
        for (int i = 0; i < 30; ++i)
            add(c.then);
        TArrhythmiaAnalysis a(60, 120);
        runOver(a, beats);
        EXPECT_EQ(a.tachyEvents->events.size(), c.tachy);
        ASSERT_EQ(a.bradyEvents->events.size(), c.brady);
        if (c.brady > 0) {
            // Opened at the fourth beat, whose rate rests on three intervals.
            const TBeat& opening = beats[restart + 4];
            expectEvent(a.bradyEvents->events[0], opening.time, a.bradyEvents->events[0].duration,
                        opening.getGlobalValue(TGlobalMeasure::HeartRate));
            EXPECT_DOUBLE_EQ(opening.getGlobalValue(TGlobalMeasure::HeartRate), 60.0 / ((c.first + 2 * c.then) / 3));
        }
    }
}

// Times and intervals as the beats file gives them back: whole milliseconds
// times 0.001, a hair off the decimal value.
double stored(int ms)
{
    return ms * 0.001;
}

TEST(StoredMilliseconds, BoundsHoldExactly)
{
    // A bradycardia of exactly 5 s (3.200 s to 8.200 s) is reported, one of
    // 4.996 s is not.
    for (const auto& [endMs, reported] : {std::pair{8200, true}, std::pair{8196, false}}) {
        TArrhythmiaAnalysis a(60, 120);
        runSettled(a, {rateBeat(stored(3200), 50), rateBeat(stored(6200), 50), rateBeat(stored(endMs), 70)});
        EXPECT_EQ(a.bradyEvents->events.size(), reported ? 1u : 0u) << endMs;
    }

    // An RR of exactly the pause interval is no pause; 1 ms longer is.
    MemorySignal signal(1, 250, 0);
    for (const auto& [interval, rrMs] : {std::pair{2.8, 2800}, std::pair{1.4, 1400}, std::pair{3.3, 3300}}) {
        TPauseAnalysis a(interval);
        std::vector<TBeat> beats = {makeBeat(10.0, 1, stored(rrMs)), makeBeat(20.0, 1, stored(rrMs + 1))};
        for (TBeat& b : beats)
            withFiducial(b, signal, b.time);
        runOver(a, beats);
        EXPECT_EQ(a.pauseCount->value, 1.0) << interval;
    }
}

// The episode counts in the hour of its end; its beats each in their own
// hour, so no hour shows more episode beats than it held.
TEST(ArrhythmiaAnalysis, EpisodeCountsInTheHourOfItsEndItsBeatsInTheirOwn)
{
    TArrhythmiaAnalysis a(60, 120);
    std::vector<TBeat> beats;
    for (double t = 3590; t < 3620; t += 1.5)
        beats.push_back(rateBeat(t, 50));
    const double inHour0 = 7; // 3590 to 3599 s
    beats.push_back(rateBeat(3620, 80));
    runSettled(a, beats, 2);
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 3590, 30, 50);
    EXPECT_EQ(a.bradyCountPerHour->getValue(0), 0.0);
    EXPECT_EQ(a.bradyCountPerHour->getValue(1), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), inHour0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(1), static_cast<double>(beats.size() - 1) - inHour0);

    // Still running at the last beat: it ends there, in that beat's hour.
    beats.pop_back();
    runSettled(a, beats, 2);
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 3590, beats.back().time - 3590, 50);
    EXPECT_EQ(a.bradyCountPerHour->getValue(0), 0.0);
    EXPECT_EQ(a.bradyCountPerHour->getValue(1), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), inHour0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(1), static_cast<double>(beats.size()) - inHour0);

    // A night's slow rate over three hours, then a tachycardia to the end
    // of the fourth: every hour its own beats.
    beats.clear();
    for (int i = 0; i < 3 * 3000; ++i)
        beats.push_back(rateBeat(i * 1.2, 50));
    for (int i = 0; i < 8998; ++i)
        beats.push_back(rateBeat(3 * 3600.0 + i * 0.4, 150));
    runSettled(a, beats, 4);
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    ASSERT_EQ(a.tachyEvents->events.size(), 1u);
    for (int h = 0; h < 3; ++h) {
        EXPECT_EQ(a.bradyBeatCountPerHour->getValue(h), 3000.0) << h;
        EXPECT_EQ(a.bradyCountPerHour->getValue(h), 0.0) << h;
    }
    EXPECT_EQ(a.bradyCountPerHour->getValue(3), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(3), 0.0);
    EXPECT_EQ(a.tachyBeatCountPerHour->getValue(3), 8998.0);
}

// Beat trains whose last episode is still running when the recorder comes
// off: each reports it, from its first beat to the last one.
TEST(EpisodesAtTheEnd, EveryRunningEpisodeIsReportedAtTheLastBeat)
{
    TypedClassification classes;
    struct Stretch {
        double from, seconds, bpm;
        const char* pattern; // the beats' types, repeated
    };
    struct Case {
        const char* name;
        std::vector<Stretch> stretches;
        std::size_t brady, tachy, bigeminy;
        double start, value; // of the episode at the end
    };
    const std::vector<Case> cases = {
        {"slow from first to last beat", {{0, 900, 35, "N"}}, 1, 0, 0, 0.0, 35},
        {"turning fast for its last minute", {{0, 600, 75, "N"}, {600, 60, 140, "N"}}, 0, 1, 0, 600.0, 140},
        // The episode starts a V beat's width before its first V beat.
        {"ending in bigeminy", {{0, 300, 75, "N"}, {300, 60, 75, "NV"}}, 0, 0, 1, 300.8 - 0.12, 0},
        {"slow for its last 4.8 s only: too short", {{0, 300, 75, "N"}, {300, 5, 50, "N"}}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBeat> beats;
        for (const Stretch& s : c.stretches) {
            const double rr = 60.0 / s.bpm;
            const std::string types = s.pattern;
            int n = 0;
            for (double t = s.from; t < s.from + s.seconds - 1e-9; t += rr, ++n)
                beats.push_back(
                    makeBeat(t, TypedClassification::classOf(types[n % types.size()]), rr, s.bpm, rr, 0.12));
        }
        TArrhythmiaAnalysis rhythm(60, 120);
        TBigeminyAnalysis bigeminy;
        runSettled(rhythm, beats, 1, classes.get());
        runOver(bigeminy, beats, 1, classes.get());
        ASSERT_EQ(rhythm.bradyEvents->events.size(), c.brady);
        ASSERT_EQ(rhythm.tachyEvents->events.size(), c.tachy);
        ASSERT_EQ(bigeminy.events->events.size(), c.bigeminy);
        const TEventList& list = c.brady ? *rhythm.bradyEvents : c.tachy ? *rhythm.tachyEvents : *bigeminy.events;
        const TGroupTrend& perHour = c.brady ? static_cast<const TGroupTrend&>(*rhythm.bradyCountPerHour)
                                     : c.tachy ? *rhythm.tachyCountPerHour
                                               : *bigeminy.countPerHour;
        if (list.events.empty()) {
            EXPECT_EQ(rhythm.bradyCountPerHour->getValue(0), 0.0);
            continue;
        }
        const TEvent& e = list.events.back();
        EXPECT_NEAR(e.time, c.start, 1e-9);
        EXPECT_NEAR(e.time + e.duration, beats.back().time, 1e-9);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(perHour.getValue(0), 1.0);
        if (c.brady) {
            EXPECT_EQ(rhythm.bradyBeatCountPerHour->getValue(0), static_cast<double>(beats.size()));
        }
    }
}
