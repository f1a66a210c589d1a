#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysisFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A beat of a letter type with RR and, per channel, a measure of `kind`.
TBeat measured(TSignal& signal, double t, char type, double rr, TChannelMeasure kind,
               const std::vector<std::optional<double>>& perChannel)
{
    TBeat b = makeBeat(t, TypedClassification::classOf(type), rr);
    b.signal = &signal;
    for (std::size_t c = 0; c < perChannel.size(); ++c)
        if (perChannel[c])
            b.setChannelValue(static_cast<int>(c), kind, *perChannel[c]);
    return b;
}

int countOf(const TAvgGroupTrend& t, int group)
{
    return t.counts.at(static_cast<std::size_t>(group));
}

} // namespace

TEST(QTAnalysis, NormalBeatsGiveQTBazettAndRR)
{
    TypedClassification classes;
    TQTAnalysis qt;
    MemorySignal& s = classes.signal;
    const std::vector<TBeat> beats = {
        measured(s, 10, 'N', 0.64, TChannelMeasure::QT, {0.400}), // QTc 0.400 / 0.8
        measured(s, 20, 'V', 0.50, TChannelMeasure::QT, {0.900}), // not normal: ignored
        measured(s, 30, 'S', 0.50, TChannelMeasure::QT, {0.900}),
        measured(s, 40, '0', 0.50, TChannelMeasure::QT, {0.900}),
        measured(s, 70, 'N', 0.80, TChannelMeasure::QT, {}),      // no QT: RR still counts
        measured(s, 130, 'N', 0.0, TChannelMeasure::QT, {0.300}), // RR 0: QT only
    };
    runOver(qt, beats, 1, classes.get());
    const TAvgGroupTrend& qt0 = *qt.qtTrend->channel(0);
    const TAvgGroupTrend& qtc0 = *qt.qtcTrend->channel(0);
    EXPECT_EQ(qt0.count(), 60);
    EXPECT_DOUBLE_EQ(qt0.getValue(0), 0.400);
    EXPECT_DOUBLE_EQ(qtc0.getValue(0), 0.5);
    EXPECT_DOUBLE_EQ(qt.rrTrend->getValue(0), 0.64);
    EXPECT_EQ(countOf(qt0, 0), 1);
    EXPECT_EQ(countOf(*qt.rrTrend, 0), 1);

    EXPECT_EQ(countOf(qt0, 1), 0);
    EXPECT_DOUBLE_EQ(qt.rrTrend->getValue(1), 0.80);

    EXPECT_DOUBLE_EQ(qt0.getValue(2), 0.300);
    EXPECT_EQ(countOf(qtc0, 2), 0);
    EXPECT_EQ(countOf(*qt.rrTrend, 2), 0);
}

TEST(QTAnalysis, ChannelsAndHoursZero)
{
    TypedClassification classes;
    MemorySignal two(2, 250, 0);
    TQTAnalysis qt;
    runOver(qt, {measured(two, 10, 'N', 1.0, TChannelMeasure::QT, {std::nullopt, 0.36})}, 1, classes.get());
    EXPECT_EQ(countOf(*qt.qtTrend->channel(0), 0), 0);
    EXPECT_DOUBLE_EQ(qt.qtcTrend->channel(1)->getValue(0), 0.36);
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ(countOf(*qt.qtTrend->channel(c), 0), 0);

    runOver(qt, {measured(two, 10, 'N', 1.0, TChannelMeasure::QT, {0.4, 0.4})}, 0, classes.get());
    EXPECT_EQ(qt.qtTrend->channel(0)->count(), 0);
    EXPECT_EQ(qt.rrTrend->count(), 0);
}

TEST(PRAnalysis, EveryBeatWithAMeasureCounts)
{
    TypedClassification classes;
    MemorySignal two(2, 250, 0);
    TPRAnalysis pr;
    const std::vector<TBeat> beats = {
        measured(two, 10, 'N', 0.8, TChannelMeasure::PR, {0.16, 0.18}),
        measured(two, 20, 'V', 0.8, TChannelMeasure::PR, {0.20, std::nullopt}),
        measured(two, 30, '0', 0.8, TChannelMeasure::PR, {0.12, 0.14}),
        measured(two, 4000, '?', 0.8, TChannelMeasure::PR, {0.10, 0.10}), // beyond the hour
    };
    runOver(pr, beats, 1, classes.get());
    EXPECT_EQ(pr.prTrend->channel(0)->times, (std::vector<double>{10, 20, 30, 4000}));
    EXPECT_EQ(pr.prTrend->channel(1)->values, (std::vector<double>{0.18, 0.14, 0.10}));
    EXPECT_NEAR(pr.prTrendPerMinute->channel(0)->getValue(0), 0.16, 1e-12);
    EXPECT_NEAR(pr.prTrendPerMinute->channel(1)->getValue(0), 0.16, 1e-12);
    EXPECT_EQ(pr.prTrend->channel(2)->count(), 0);

    runOver(pr, beats, 0, nullptr);
    EXPECT_EQ(pr.prTrendPerMinute->channel(0)->count(), 0);
    EXPECT_EQ(pr.prTrend->channel(0)->count(), 4);
}
