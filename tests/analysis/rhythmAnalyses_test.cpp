#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysisFixture.h"

#include <gtest/gtest.h>

#include <limits>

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
    runOver(a, {rateBeat(0.0, 50), rateBeat(1.2, 55), rateBeat(2.4, 45), rateBeat(3.6, 50), rateBeat(4.8, 59),
                rateBeat(6.0, 70)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 0.0, 6.0, 45);
    EXPECT_EQ(a.bradyCountPerHour->getValue(0), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), 5.0);
    EXPECT_TRUE(a.tachyEvents->events.empty());

    // Ending at 4.9 s: too short, nothing counted; the next slow beat starts anew.
    runOver(a, {rateBeat(0.0, 50), rateBeat(1.2, 50), rateBeat(4.9, 70), rateBeat(5.0, 50), rateBeat(10.0, 50),
                rateBeat(10.5, 0)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 5.0, 5.5, 50);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(0), 2.0);
}

TEST(ArrhythmiaAnalysis, TachycardiaEndingBeatMayStartBradycardia)
{
    TArrhythmiaAnalysis a(60, 120);
    runOver(a, {rateBeat(0, 130), rateBeat(3, 140), rateBeat(6, 125), rateBeat(7, 50), rateBeat(9, 40),
                rateBeat(12, 130), rateBeat(20, 121)});
    ASSERT_EQ(a.tachyEvents->events.size(), 1u);
    expectEvent(a.tachyEvents->events[0], 0, 7, 140);
    EXPECT_EQ(a.tachyBeatCountPerHour->getValue(0), 3.0);
    // The slow beats 7..12 s, ended by a fast beat that starts a tachycardia
    // still running at the end (unreported).
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 7, 5, 40);
    EXPECT_EQ(a.tachyCountPerHour->getValue(0), 1.0);
    EXPECT_EQ(a.episodeKind, TArrhythmiaAnalysis::TACHYCARDIA);
}

TEST(ArrhythmiaAnalysis, LimitsAreStrictAndZeroRateBreaks)
{
    TArrhythmiaAnalysis a(60, 120);
    runOver(a, {rateBeat(0, 60), rateBeat(10, 120), rateBeat(20, 60)});
    EXPECT_TRUE(a.bradyEvents->events.empty());
    EXPECT_TRUE(a.tachyEvents->events.empty());
    EXPECT_EQ(a.episodeKind, TArrhythmiaAnalysis::NO_EPISODE);

    runOver(a, {rateBeat(0, 50), rateBeat(3, 50), rateBeat(6, 0), rateBeat(7, 0), rateBeat(20, 70)});
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 0, 6, 50);
}

TEST(ArrhythmiaAnalysis, RateThatIsNotANumberBreaksLikeNoRate)
{
    // A damaged beats file can hold any float as a heart rate.
    const double inf = std::numeric_limits<double>::infinity();
    for (double odd : {inf, std::numeric_limits<double>::quiet_NaN()}) {
        TArrhythmiaAnalysis a(60, 120);
        runOver(a, {rateBeat(0, 130), rateBeat(3, 140), rateBeat(6, odd), rateBeat(7, odd), rateBeat(14, 70)});
        ASSERT_EQ(a.tachyEvents->events.size(), 1u) << odd;
        expectEvent(a.tachyEvents->events[0], 0, 6, 140);
        EXPECT_EQ(a.tachyBeatCountPerHour->getValue(0), 2.0) << odd;
        EXPECT_EQ(a.episodeKind, TArrhythmiaAnalysis::NO_EPISODE) << odd;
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
        runOver(a, {rateBeat(stored(3200), 50), rateBeat(stored(6200), 50), rateBeat(stored(endMs), 70)});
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

TEST(ArrhythmiaAnalysis, EpisodeCountsInTheHourOfItsEnd)
{
    TArrhythmiaAnalysis a(60, 120);
    std::vector<TBeat> beats;
    for (double t = 3590; t < 3620; t += 1.5)
        beats.push_back(rateBeat(t, 50));
    beats.push_back(rateBeat(3620, 80));
    runOver(a, beats, 2);
    ASSERT_EQ(a.bradyEvents->events.size(), 1u);
    expectEvent(a.bradyEvents->events[0], 3590, 30, 50);
    EXPECT_EQ(a.bradyCountPerHour->getValue(0), 0.0);
    EXPECT_EQ(a.bradyCountPerHour->getValue(1), 1.0);
    EXPECT_EQ(a.bradyBeatCountPerHour->getValue(1), static_cast<double>(beats.size() - 1));

    // Still running at the last beat: not reported.
    beats.pop_back();
    runOver(a, beats, 2);
    EXPECT_TRUE(a.bradyEvents->events.empty());
    EXPECT_EQ(a.bradyCountPerHour->getValue(1), 0.0);
}
