#include "analysis/stAnalysis.h"
#include "analysisFixture.h"
#include "model/beatClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Classes 1 to 5 of types N, V, F, S, U over a signal of `channels`
// channels whose sample step is `lsb` mV.
struct Study {
    Study(int channels, double lsb) : signal(channels, 250, 0)
    {
        signal.lsb = lsb;
        classification = std::make_unique<TRawFileBeatClassification>(&signal, &list,
                                                                       (dir.path() / "classes").string(), 1);
        for (int code = 0; code < 5; ++code)
            classification->createClass(code + 1)->setType(code, nullptr);
        classification->createClass(UNTYPED); // a class not labelled yet
    }

    static constexpr int UNTYPED = 6;

    // A beat with ST levels in sample steps per channel (none: no measure).
    TBeat beat(double t, char type, const std::vector<std::optional<double>>& steps)
    {
        TBeat b = makeBeat(t, TypedClassification::classOf(type));
        b.signal = &signal;
        for (std::size_t c = 0; c < steps.size(); ++c)
            if (steps[c])
                b.setChannelValue(static_cast<int>(c), TChannelMeasure::StLevel, *steps[c]);
        return b;
    }

    ScopedTypeLabels labels;
    TempDir dir;
    MemorySignal signal;
    MemoryBeatList list;
    std::unique_ptr<TBeatClassification> classification;
};

} // namespace

TEST(STAnalysis, MinuteMeansBeyondTheLimitsAreEvents)
{
    Study study(1, 0.01); // 0.1 mm per step
    TSTAnalysis st(1.0, 1.0);
    const std::vector<TBeat> beats = {
        study.beat(10, 'N', {5}),    // minute 0: 0.5 mm
        study.beat(20, 'S', {5}),
        study.beat(30, 'V', {100}),  // ventricular: left out
        study.beat(70, 'S', {12}),   // minute 1: 1.2 mm
        study.beat(130, 'N', {-15}), // minute 2: -1.5 mm
        study.beat(190, 'N', {0}),   // minute 3: 0
        study.beat(250, 'N', {12}),  // minute 4: 1.2 again, later
    };
    runOver(st, beats, 1, study.classification.get());

    EXPECT_NEAR(st.stLevelTrend->channel(0)->getValue(0), 0.5, 1e-12); // steps x 10 x lsb
    EXPECT_EQ(st.stLevelTrend->channel(0)->count(), 6);
    EXPECT_NEAR(st.stLevelAvg->channel(0)->value, (0.5 + 0.5 + 1.2 - 1.5 + 0 + 1.2) / 6, 1e-12);
    EXPECT_NEAR(st.stLevelPerMinute->channel(0)->getValue(0), 0.5, 1e-12);
    EXPECT_EQ(st.stLevelPerMinute->channel(0)->count(), 60);
    EXPECT_NEAR(st.stLevelPerHour->channel(0)->getValue(0), st.stLevelAvg->channel(0)->value, 1e-12);

    EXPECT_EQ(st.eventCount->channel(0)->value, 3.0);
    EXPECT_EQ(st.eventCountPerHour->channel(0)->getValue(0), 3.0);
    const TEvent& up = *st.maxElevation->channel(0);
    EXPECT_EQ(up.time, 60.0); // the earlier of two equal minutes
    EXPECT_EQ(up.duration, 0.0);
    EXPECT_NEAR(up.value, 1.2, 1e-12);
    const TEvent& down = *st.maxDepression->channel(0);
    EXPECT_EQ(down.time, 120.0);
    EXPECT_NEAR(down.value, 1.5, 1e-12); // a magnitude
    EXPECT_NEAR(st.maxElevationPerHour->channel(0)->getValue(0), 1.2, 1e-12);
    EXPECT_NEAR(st.maxDepressionPerHour->channel(0)->getValue(0), 1.5, 1e-12);
}

TEST(STAnalysis, LimitsAreStrict)
{
    struct Case {
        double depression, elevation, steps;
        double events;
    };
    const Case cases[] = {
        {1.0, 1.0, 10.0, 0},   {1.0, 1.0, -10.0, 0}, {1.0, 1.0, 10.01, 1},
        {1.0, 1.0, -10.01, 1}, {2.0, 1.0, -15.0, 0}, {2.0, 1.0, 15.0, 1},
    };
    Study study(1, 0.01);
    for (const Case& c : cases) {
        TSTAnalysis st(c.depression, c.elevation);
        runOver(st, {study.beat(5, 'N', {c.steps})}, 1, study.classification.get());
        EXPECT_EQ(st.eventCount->channel(0)->value, c.events) << c.steps;
    }
}

TEST(STAnalysis, ChannelsHoursAndRepeatedPasses)
{
    Study study(2, 0.005);
    TSTAnalysis st(1.0, 1.0);
    const std::vector<TBeat> beats = {
        study.beat(10, 'N', {10, 40}),
        study.beat(20, 'N', {10, std::nullopt}), // channel 1 skips this beat
        study.beat(3700, 'N', {-40, -40}),       // after the hour: no group
    };
    for (int pass = 0; pass < 2; ++pass) {
        runOver(st, beats, 1, study.classification.get());
        EXPECT_NEAR(st.stLevelTrend->channel(1)->getValue(0), 2.0, 1e-12);
        EXPECT_EQ(st.stLevelTrend->channel(1)->count(), 2);
        EXPECT_NEAR(st.stLevelAvg->channel(0)->value, (0.5 + 0.5 - 2.0) / 3, 1e-12);
        EXPECT_NEAR(st.stLevelPerMinute->channel(0)->getValue(0), 0.5, 1e-12);
        EXPECT_EQ(st.eventCount->channel(1)->value, 1.0);
        EXPECT_EQ(st.maxDepression->channel(0)->value, 0.0);
        for (int c = 2; c < 4; ++c) {
            EXPECT_EQ(st.stLevelTrend->channel(c)->count(), 0);
            EXPECT_EQ(st.eventCount->channel(c)->value, 0.0);
        }
    }
}

TEST(STAnalysis, NoClassificationGivesEmptyResults)
{
    Study study(1, 0.01);
    TSTAnalysis st(1.0, 1.0);
    runOver(st, {study.beat(10, 'N', {20}), study.beat(70, 'N', {-20})}, 1, nullptr);
    EXPECT_EQ(st.mmPerStep, 0.0);
    EXPECT_EQ(st.stLevelAvg->channel(0)->value, 0.0);
    EXPECT_EQ(st.stLevelTrend->channel(0)->count(), 0);
    EXPECT_EQ(st.stLevelPerMinute->channel(0)->getValue(0), 0.0);
    EXPECT_EQ(st.eventCount->channel(0)->value, 0.0);
    EXPECT_EQ(st.maxElevation->channel(0)->value, 0.0);
}

// Wide beats whose ST segment follows their abnormal QRS: whatever class they
// end in other than N or S, the level, its trends and the events are those of
// the normal beats alone.
TEST(STAnalysis, OnlyNormallyConductedBeatsEnterTheLevel)
{
    Study study(2, 0.01);
    std::vector<TBeat> normal;
    for (int k = 0; k < 180; ++k) // three minutes of flat ST, 0.1 mm
        normal.push_back(study.beat(k, k % 7 ? 'N' : 'S', {1, -1}));

    struct Case {
        const char* what;
        int classId;
    };
    const Case cases[] = {
        {"U", TypedClassification::classOf('U')},
        {"F", TypedClassification::classOf('F')},
        {"V", TypedClassification::classOf('V')},
        {"unclassified", 0},
        {"class without a type", Study::UNTYPED},
        {"missing class", 99},
    };
    TSTAnalysis alone(1.0, 1.0);
    runOver(alone, normal, 1, study.classification.get());
    for (const Case& c : cases) {
        std::vector<TBeat> beats = normal;
        for (int k = 0; k < 60; ++k) { // every other second of minutes 1 and 2: -3 mm, +2.5 mm
            TBeat wide = study.beat(60.5 + 2 * k, 'N', {-30, 25});
            wide.classId = c.classId;
            beats.push_back(wide);
        }
        std::sort(beats.begin(), beats.end(), [](const TBeat& a, const TBeat& b) { return a.time < b.time; });
        TSTAnalysis st(1.0, 1.0);
        runOver(st, beats, 1, study.classification.get());
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(std::string(c.what) + ", channel " + std::to_string(ch));
            EXPECT_EQ(st.stLevelAvg->channel(ch)->value, alone.stLevelAvg->channel(ch)->value);
            EXPECT_EQ(st.stLevelTrend->channel(ch)->values, alone.stLevelTrend->channel(ch)->values);
            EXPECT_EQ(st.stLevelTrend->channel(ch)->times, alone.stLevelTrend->channel(ch)->times);
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(st.stLevelPerMinute->channel(ch)->getValue(m),
                          alone.stLevelPerMinute->channel(ch)->getValue(m));
            EXPECT_EQ(st.stLevelPerHour->channel(ch)->getValue(0), alone.stLevelPerHour->channel(ch)->getValue(0));
            EXPECT_EQ(st.eventCount->channel(ch)->value, 0.0);
            EXPECT_EQ(st.eventCountPerHour->channel(ch)->getValue(0), 0.0);
            EXPECT_EQ(st.maxDepression->channel(ch)->value, alone.maxDepression->channel(ch)->value);
            EXPECT_EQ(st.maxElevation->channel(ch)->value, alone.maxElevation->channel(ch)->value);
            EXPECT_EQ(st.maxDepressionPerHour->channel(ch)->getValue(0),
                      alone.maxDepressionPerHour->channel(ch)->getValue(0));
            EXPECT_EQ(st.maxElevationPerHour->channel(ch)->getValue(0),
                      alone.maxElevationPerHour->channel(ch)->getValue(0));
        }
    }
    EXPECT_NEAR(alone.stLevelAvg->channel(0)->value, 0.1, 1e-12);
    EXPECT_EQ(alone.stLevelTrend->channel(0)->count(), 180);
}
