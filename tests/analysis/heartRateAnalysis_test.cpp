#include "analysis/heartRateAnalysis.h"
#include "analysisFixture.h"

#include <gtest/gtest.h>

TEST(HeartRateAnalysis, HalfMinuteMediansAndTheirSummary)
{
    THeartRateAnalysis a;
    runOver(a, {
                   makeBeat(10, 1, 0.8, 72, 0.81), makeBeat(20, 1, 0.9, 80, 0.83), makeBeat(25, 1, 0.7, 70, 0.85),
                   // group 1 (30..60 s) stays empty
                   makeBeat(60, 1, 1.0, 60), makeBeat(70, 1, 1.0, 70), // group 2: 60 and 70 give 70
                   makeBeat(95, 1, 1.0, 90),                           // group 3
                   makeBeat(125, 1, 1.0, 60),                          // group 4: min tie, later
                   makeBeat(150, 0, 0.5, 90),                          // group 5: max tie, later
                   makeBeat(185, 2, 0.6, 0.0),                         // no rate: counts only
                   makeBeat(3600, 1, 0.9, 100),                        // hour 1
               },
           2);
    EXPECT_EQ(a.bpmTrend->count(), 240);
    EXPECT_EQ(a.bpmTrend->getValue(0), 72.0);
    EXPECT_EQ(a.bpmTrend->getValue(1), 0.0);
    EXPECT_EQ(a.bpmTrend->getValue(2), 70.0);
    EXPECT_EQ(a.bpmTrend->getValue(6), 0.0); // the beat without a rate
    EXPECT_EQ(a.bpmTrend->getValue(120), 100.0);

    // Over the medians 72, 70, 90, 60, 90, 100: empty groups never count.
    EXPECT_DOUBLE_EQ(a.avgBpm->value, (72 + 70 + 90 + 60 + 90 + 100) / 6.0);
    EXPECT_EQ(a.minBpm->time, 120.0);
    EXPECT_EQ(a.minBpm->value, 60.0);
    EXPECT_EQ(a.minBpm->duration, 0.0);
    // The last beat's half minute is cut by the recording's end: it sets no
    // extreme, so the earlier of the two 90s is the highest.
    EXPECT_EQ(a.maxBpm->time, 90.0);
    EXPECT_EQ(a.maxBpm->value, 90.0);

    EXPECT_DOUBLE_EQ(a.avgBpmPerHour->getValue(0), (72 + 70 + 90 + 60 + 90) / 5.0);
    EXPECT_EQ(a.minBpmPerHour->getValue(0), 60.0);
    EXPECT_EQ(a.maxBpmPerHour->getValue(0), 90.0);
    EXPECT_EQ(a.avgBpmPerHour->getValue(1), 100.0);
    EXPECT_EQ(a.minBpmPerHour->getValue(1), 0.0);
    EXPECT_EQ(a.maxBpmPerHour->getValue(1), 0.0);

    EXPECT_EQ(a.totalBeatCount->value, 10.0);
    EXPECT_EQ(a.beatCountPerHour->getValue(0), 9.0);
    EXPECT_EQ(a.beatCountPerHour->getValue(1), 1.0);
    ASSERT_EQ(a.rrTrend->count(), 10);
    EXPECT_EQ(a.rrTrend->getTime(8), 185.0);
    EXPECT_EQ(a.rrTrend->getValue(8), 0.6);
    EXPECT_DOUBLE_EQ(a.rrAvgTrend->getValue(0), 0.83);
}

TEST(HeartRateAnalysis, TiesKeepTheEarliestGroup)
{
    THeartRateAnalysis a;
    runOver(a, {makeBeat(0, 1, 1, 80), makeBeat(30, 1, 1, 60), makeBeat(60, 1, 1, 80), makeBeat(90, 1, 1, 60)});
    EXPECT_EQ(a.maxBpm->time, 0.0);
    EXPECT_EQ(a.minBpm->time, 30.0);
}

TEST(HeartRateAnalysis, BeatsBeyondTheHoursOnlyCount)
{
    // hours 0: no groups at all; a beat at hours * 3600 lies past the last group.
    for (int hours : {0, 1}) {
        THeartRateAnalysis a;
        runOver(a, {makeBeat(hours * 3600.0, 1, 0.8, 75, 0.8)}, hours);
        EXPECT_EQ(a.totalBeatCount->value, 1.0) << hours;
        EXPECT_EQ(a.rrTrend->count(), 1) << hours;
        EXPECT_EQ(a.beatCountPerHour->getValue(0), 0.0) << hours;
        EXPECT_EQ(a.bpmTrend->count(), hours * 120) << hours;
        EXPECT_EQ(a.avgBpm->value, 0.0) << hours;
        EXPECT_EQ(a.maxBpm->value, 0.0) << hours;
        EXPECT_EQ(a.minBpm->time, 0.0) << hours;
    }
}

TEST(HeartRateAnalysis, SecondPassGivesTheSameResults)
{
    THeartRateAnalysis a;
    const std::vector<TBeat> beats = {makeBeat(1, 1, 0.8, 75, 0.8), makeBeat(2, 1, 0.9, 66, 0.85),
                                      makeBeat(40, 1, 1.1, 55, 0.9)};
    runOver(a, beats);
    const double avg = a.avgBpm->value;
    const auto medians = a.bpmTrend->groupValues;
    runOver(a, beats);
    EXPECT_EQ(a.avgBpm->value, avg);
    EXPECT_EQ(a.bpmTrend->groupValues, medians);
    EXPECT_EQ(a.rrTrend->count(), 3);
    EXPECT_EQ(a.totalBeatCount->value, 3.0);
    EXPECT_EQ(a.bpmTrend->lists[0].size(), 2u);
}

// Half an hour at 75 bpm with one slower half minute at 52, then a pause of
// 3.8 s and the recording's last seconds: their rates, each a mean of ten
// intervals holding the pause, are far off. A half minute the recording's
// end cuts sets neither the day's extremes nor its hour's; one the beats
// reach the end of does.
TEST(HeartRateAnalysis, AHalfMinuteCutByTheEndSetsNoExtreme)
{
    struct Case {
        const char* name;
        double lastRate, lastBeat;
        double min, minTime, max;
    };
    const Case cases[] = {
        {"slow fragment of 5 s", 40, 1805.0, 52, 600, 75},
        {"fast fragment of 5 s", 150, 1805.0, 52, 600, 75},
        {"slow, reaching its half minute's end", 40, 1830.0, 40, 1800, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBeat> beats;
        double t = 0.0;
        for (; t < 1796.0; t += 0.8)
            beats.push_back(makeBeat(t, 1, 0.8, t >= 600 && t < 630 ? 52 : 75, 0.8));
        for (t = 1799.0; t < c.lastBeat; t += 1.0) // after a pause of 3.8 s
            beats.push_back(makeBeat(t, 1, 0.8, c.lastRate, 0.8));
        beats.push_back(makeBeat(c.lastBeat, 1, 0.8, c.lastRate, 0.8));
        THeartRateAnalysis a;
        runOver(a, beats);
        EXPECT_EQ(a.bpmTrend->getValue(60), c.lastRate); // the trend keeps it
        EXPECT_EQ(a.minBpm->value, c.min);
        EXPECT_EQ(a.minBpm->time, c.minTime);
        EXPECT_EQ(a.maxBpm->value, c.max);
        EXPECT_EQ(a.minBpmPerHour->getValue(0), c.min);
        EXPECT_EQ(a.maxBpmPerHour->getValue(0), c.max);
    }
}
