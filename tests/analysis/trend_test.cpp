#include "analysis/channelResult.h"
#include "analysis/result.h"
#include "analysis/trend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(Trend, KeepsPointsInOrderAndChecksIndices)
{
    TTrend t;
    EXPECT_EQ(t.kind, TResult::KIND_TREND);
    t.add(5.0, 1.0);
    t.add(2.0, 7.0);
    t.add(2.0, 7.0);
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.getTime(0), 5.0);
    EXPECT_EQ(t.getTime(1), 2.0);
    EXPECT_EQ(t.getValue(2), 7.0);
    // Out-of-range reads give 0 instead of touching memory.
    for (int i : {-1, 3, 1000000}) {
        EXPECT_EQ(t.getTime(i), 0.0) << i;
        EXPECT_EQ(t.getValue(i), 0.0) << i;
    }
    t.add(NaN, 1.0);
    t.add(1.0, Inf);
    EXPECT_EQ(t.count(), 3);
    t.reset();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.getValue(0), 0.0);
}

TEST(GroupTrend, GridBoundariesAndOutOfRange)
{
    TSumGroupTrend g;
    EXPECT_EQ(g.count(), 0);
    g.setup(30.0, 4);
    EXPECT_EQ(g.count(), 4);
    EXPECT_EQ(g.getTime(3), 90.0);
    g.add(29.999, 1.0); // group 0
    g.add(30.0, 2.0);   // group 1
    g.add(119.9, 4.0);  // last group
    g.add(120.0, 8.0);  // beyond the grid
    g.add(-45.0, 16.0); // below the grid
    g.add(NaN, 32.0);
    g.add(1e300, 64.0);
    g.add(-Inf, 64.0);
    g.add(10.0, NaN);
    EXPECT_EQ(g.getValue(0), 1.0);
    EXPECT_EQ(g.getValue(1), 2.0);
    EXPECT_EQ(g.getValue(2), 0.0);
    EXPECT_EQ(g.getValue(3), 4.0);
    EXPECT_EQ(g.getValue(4), 0.0);
    EXPECT_EQ(g.getValue(-1), 0.0);
    // The point series of the base stay unused.
    EXPECT_TRUE(g.times.empty());

    g.setup(60.0, 0);
    g.add(0.0, 1.0);
    EXPECT_EQ(g.count(), 0);
    EXPECT_EQ(g.getValue(0), 0.0);

    g.setup(60.0, -3);
    g.add(0.0, 1.0);
    EXPECT_EQ(g.count(), 0);
    EXPECT_TRUE(g.groupValues.empty());
}

TEST(GroupTrend, StatisticsPerKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGroupTrend>()> make;
        std::vector<double> values;
        std::vector<double> expectedAfterEach;
    };
    const std::vector<Case> cases = {
        {"count", [] { return std::make_unique<TCountGroupTrend>(); }, {-4, 0, 99}, {1, 2, 3}},
        {"sum", [] { return std::make_unique<TSumGroupTrend>(); }, {1.5, -0.5, 2}, {1.5, 1, 3}},
        {"min", [] { return std::make_unique<TMinGroupTrend>(); }, {7, 7, 9, 3}, {7, 7, 7, 3}},
        {"min negative first", [] { return std::make_unique<TMinGroupTrend>(); }, {-2, -1}, {-2, -2}},
        {"max", [] { return std::make_unique<TMaxGroupTrend>(); }, {-5, -3, -4}, {-5, -3, -3}},
        {"avg", [] { return std::make_unique<TAvgGroupTrend>(); }, {60, 70, 80}, {60, 65, 70}},
        {"stdev", [] { return std::make_unique<TStDevGroupTrend>(); }, {2, 4}, {0, 1}},
        {"stdev constant", [] { return std::make_unique<TStDevGroupTrend>(); }, {0.1, 0.1, 0.1}, {0, 0, 0}},
        {"median", [] { return std::make_unique<TMedianGroupTrend>(); }, {80, 70, 90, 100}, {80, 80, 80, 90}},
        {"median ties", [] { return std::make_unique<TMedianGroupTrend>(); }, {5, 5, 1, 5}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        auto g = c.make();
        g->setup(10.0, 3);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            g->add(12.0, c.values[i]);
            EXPECT_DOUBLE_EQ(g->getValue(1), c.expectedAfterEach[i]) << c.name << " after " << i + 1;
        }
        EXPECT_EQ(g->getValue(0), 0.0) << c.name;
        EXPECT_EQ(g->getValue(2), 0.0) << c.name;

        // Both a reset and a new setup start every group afresh.
        g->reset();
        EXPECT_EQ(g->getValue(1), 0.0) << c.name;
        g->add(12.0, c.values[0]);
        EXPECT_DOUBLE_EQ(g->getValue(1), c.expectedAfterEach[0]) << c.name;
        g->setup(10.0, 3);
        EXPECT_EQ(g->getValue(1), 0.0) << c.name;
        g->add(12.0, c.values[0]);
        EXPECT_DOUBLE_EQ(g->getValue(1), c.expectedAfterEach[0]) << c.name;
    }
}

TEST(GroupTrend, MedianListStaysSortedAcrossManyValues)
{
    TMedianGroupTrend m;
    m.setup(30.0, 1);
    for (double v : {9.0, 1.0, 8.0, 2.0, 7.0, 3.0, 6.0, 4.0, 5.0})
        m.add(0.0, v);
    EXPECT_EQ(m.lists[0], (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(m.getValue(0), 5.0);
}

TEST(GroupTrend, ReadingsAreToldFromCountsWhereKept)
{
    // Hour 0 two beats averaging exactly 0, hour 1 none, hour 2 one beat.
    TAvgGroupTrend avg;
    avg.setup(3600.0, 3);
    avg.add(10.0, -0.5);
    avg.add(20.0, 0.5);
    avg.add(7300.0, -0.2);
    // Plain points and counts have no group counts: 0 is no reading.
    TTrend plain;
    plain.add(0.0, 0.0);
    plain.add(60.0, 0.8);
    TCountGroupTrend counts;
    counts.setup(60.0, 2);
    counts.add(70.0, 1.0);
    const struct {
        const char* name;
        const TTrend& trend;
        int i;
        bool reading;
    } cases[] = {
        {"mean of exactly 0 with beats", avg, 0, true},
        {"group without beats", avg, 1, false},
        {"negative mean", avg, 2, true},
        {"before the first group", avg, -1, false},
        {"past the last group", avg, 3, false},
        {"plain 0", plain, 0, false},
        {"plain value", plain, 1, true},
        {"plain past its end", plain, 2, false},
        {"count 0", counts, 0, false},
        {"count 1", counts, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trendHasReading(c.trend, c.i), c.reading) << c.name;
    // The stored results stay as they were.
    EXPECT_EQ(avg.groupValues, (std::vector<double>{0.0, 0.0, -0.2}));
}

TEST(Results, KindsAndChannelBundle)
{
    EXPECT_EQ(TValue().kind, TResult::KIND_VALUE);
    EXPECT_EQ(TValueArray().kind, TResult::KIND_VALUE_ARRAY);
    EXPECT_EQ(TEventList().kind, TResult::KIND_EVENT_LIST);

    TEvent e(nullptr, "Pausa");
    e.set(1.0, 2.0, 3.0);
    TEvent copy = e;
    EXPECT_EQ(copy.kind, TResult::KIND_EVENT);
    EXPECT_EQ(copy.description, "Pausa");
    EXPECT_EQ(copy.duration, 2.0);

    // Four members whatever the study's channel count, each with the
    // bundle's description; deleting the bundle frees them (checked by the
    // leak sanitizer).
    auto bundle = std::make_unique<TChannelResult<TAvgGroupTrend>>(nullptr, "ST");
    for (int c = 0; c < 4; ++c) {
        ASSERT_NE(bundle->channel(c), nullptr);
        EXPECT_EQ(bundle->channel(c)->description, "ST");
        EXPECT_EQ(bundle->channel(c)->kind, TResult::KIND_TREND);
    }
    bundle->channel(2)->setup(60.0, 2);
    bundle->channel(2)->add(61.0, 4.0);
    EXPECT_EQ(bundle->channel(2)->getValue(1), 4.0);
    EXPECT_EQ(bundle->channel(1)->count(), 0);
    bundle.reset();
}
