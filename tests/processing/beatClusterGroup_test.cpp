// On-line clustering: the rules that let a beat join a cluster, the order of
// the clusters, and the pass over clusters left at a single beat.
#include "processing/beatClusterGroup.h"

#include "processing/clusterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Fiducial samples of the segment shapes laid out on the scale signal. A
// segment runs from 50 samples before its fiducial to 74 after.
constexpr int shapeA = 1000;        // an impulse at the fiducial
constexpr int shapeCos080 = 2000;   // cosine exactly 0.8 with shapeA
constexpr int shapeCos079 = 3000;   // cosine 0.79 with shapeA
constexpr int shapeB = 4000;        // orthogonal to shapeA

struct Group : ::testing::Test {
    TDoubleSignal scale{2, 250, 8192};
    TScaleTransform transform{&scale};
    TBeatClusterGroup group{&scale, &transform, nullptr};
    int nextIndex = 0;

    void SetUp() override
    {
        group.setPreFiducial(0.2);
        group.setPostFiducial(0.3);
        for (int c = 0; c < 2; ++c) {
            scale.set(c, shapeA, 5.0);
            scale.set(c, shapeCos080, 4.0);
            scale.set(c, shapeCos080 + 1, 3.0);
            scale.set(c, shapeCos079, 0.79);
            scale.set(c, shapeCos079 + 1, std::sqrt(1 - 0.79 * 0.79));
            scale.set(c, shapeB + 30, 2.0);
        }
    }

    TBeat beat(const BeatSpec& s) { return makeBeat(&scale, nextIndex++, s); }
    int add(const BeatSpec& s) { return group.addBeat(beat(s)); }

    std::vector<int> order() const
    {
        std::vector<int> ids;
        for (const auto& c : group.getClusters())
            ids.push_back(c->id);
        return ids;
    }
};

struct GateCase {
    std::string name;
    std::function<void(BeatSpec&)> cluster; // the cluster's first beat
    std::function<void(BeatSpec&)> beat;    // the beat offered to it
    bool joins;
};

TEST_F(Group, GateTable)
{
    auto none = [](BeatSpec&) {};
    const std::vector<GateCase> cases = {
        {"identical", none, none, true},
        {"lead 2 energy 0 in the beat only", none, [](BeatSpec& s) { s.energy[1] = 0; }, false},
        {"lead 2 energy 0 in the cluster only", [](BeatSpec& s) { s.energy[1] = 0; }, none, false},
        {"polarity differs", none, [](BeatSpec& s) { s.polarity[0] = -1; }, false},
        {"polarity 0.7 truncates to 0", [](BeatSpec& s) { s.polarity[0] = 0; },
         [](BeatSpec& s) { s.polarity[0] = 0.7; }, true},
        {"RR 0.08 away", none, [](BeatSpec& s) { s.rr = s.meanRR = 0.88; }, true},
        {"RR 0.11 away", none, [](BeatSpec& s) { s.rr = s.meanRR = 0.91; }, false},
        {"prematurity 0.05 away", none, [](BeatSpec& s) { s.rr = 0.85; }, true},
        {"prematurity 0.051 away", none, [](BeatSpec& s) { s.rr = 0.851; }, false},
        {"width 0.02 away", none, [](BeatSpec& s) { s.width[0] = 0.10; }, true},
        {"width 0.03 away", none, [](BeatSpec& s) { s.width[1] = 0.11; }, false},
        {"no width in the beat", none, [](BeatSpec& s) { s.width[0] = -1; }, false},
        {"width only in the beat", [](BeatSpec& s) { s.width[0] = -1; }, none, false},
        {"no width on either side", [](BeatSpec& s) { s.width[0] = -1; },
         [](BeatSpec& s) { s.width[0] = -1; }, true},
        {"correlation 0.8", none, [](BeatSpec& s) { s.fiducial = shapeCos080; }, true},
        {"correlation 0.79", none, [](BeatSpec& s) { s.fiducial = shapeCos079; }, false},
        {"other shape", none, [](BeatSpec& s) { s.fiducial = shapeB; }, false},
        // A lead absent from the cluster only takes part in the presence test.
        {"absent lead ignored", [](BeatSpec& s) { s.energy[1] = 0; },
         [](BeatSpec& s) {
             s.energy[1] = 0;
             s.width[1] = 0.3;
         },
         true},
    };
    for (const GateCase& gc : cases) {
        TBeatClusterGroup g(&scale, &transform, nullptr);
        g.setPreFiducial(0.2);
        g.setPostFiducial(0.3);
        BeatSpec first, offered;
        gc.cluster(first);
        gc.beat(offered);
        EXPECT_EQ(g.addBeat(makeBeat(&scale, 0, first)), 1) << gc.name;
        const TBeat b = makeBeat(&scale, 1, offered);
        EXPECT_EQ(g.findCluster(b) != nullptr, gc.joins) << gc.name;
        EXPECT_EQ(g.addBeat(b), gc.joins ? 1 : 2) << gc.name;
    }
}

TEST_F(Group, ClusterKeepsMeansAndFirstBeatFlags)
{
    BeatSpec a;
    a.width[0] = -1; // counts in the divisor of the mean width
    add(a);
    BeatSpec b;
    b.rr = 0.85;
    b.width[0] = 0.0; // present but zero: not a width
    add(b);
    const TBeatCluster& c = *group.getClusters()[0];
    ASSERT_EQ(c.beatCount, 1) << "a width of 0 against a cluster without width does not join";

    TBeatClusterGroup g(&scale, &transform, nullptr);
    g.setPreFiducial(0.2);
    g.setPostFiducial(0.3);
    BeatSpec x;
    x.width[0] = 0.06;
    g.addBeat(makeBeat(&scale, 0, x));
    x.width[0] = 0.08;
    x.rr = 0.84;
    g.addBeat(makeBeat(&scale, 1, x));
    const TBeatCluster& m = *g.getClusters()[0];
    EXPECT_EQ(m.beatCount, 2);
    EXPECT_NEAR(m.meanRR, 0.82, 1e-12);
    EXPECT_NEAR(m.meanPrematurity, 0.02, 1e-12);
    EXPECT_NEAR(m.meanQRSWidth[0], 0.07, 1e-12);
    EXPECT_EQ(m.lastBeatIndex, 1);
    EXPECT_EQ(m.segmentLength, 125);
    EXPECT_NEAR(m.templates[0].data[50], 1.0, 1e-12);
}

TEST_F(Group, ClusterComparisonsAndMerge)
{
    auto cluster = [&](int id, double width, double rr) {
        auto c = std::make_unique<TBeatCluster>(id, &scale, &transform, 0.2, 0.3);
        BeatSpec s;
        s.width[0] = width;
        s.rr = rr;
        c->addBeat(makeBeat(&scale, id, s));
        return c;
    };
    struct WidthCase {
        double a, b, expected;
    };
    for (const WidthCase& w : {WidthCase{0.08, 0.10, 0.02}, WidthCase{0.08, -1, TBeatCluster::noWidth},
                               WidthCase{-1, 0.08, TBeatCluster::noWidth}, WidthCase{-1, 0.0, 0.0}}) {
        EXPECT_NEAR(cluster(1, w.a, 0.8)->qrsWidthDifference(*cluster(2, w.b, 0.8), 0), w.expected, 1e-12)
            << w.a << " vs " << w.b;
    }

    auto a = cluster(1, 0.08, 0.8);
    auto b = cluster(2, 0.12, 0.9);
    b->addBeat(makeBeat(&scale, 3, BeatSpec{}));
    EXPECT_NEAR(a->rrDifference(*b), 0.05, 1e-12);
    EXPECT_NEAR(a->templateCorrelation(*b, 0), 1.0, 1e-12);
    a->merge(*b);
    EXPECT_EQ(a->beatCount, 3);
    EXPECT_NEAR(a->meanRR, (0.8 + 0.9 + 0.8) / 3, 1e-12);
    EXPECT_NEAR(a->meanQRSWidth[0], (0.08 + 0.12 + 0.08) / 3, 1e-12);
    EXPECT_NEAR(a->meanPrematurity, 0.1 / 3, 1e-12);
    EXPECT_EQ(a->lastBeatIndex, 1) << "the merged cluster's last beat is not taken";
    EXPECT_EQ(a->memberBeats, (std::vector<int>{1, 2, 3}));
}

TEST_F(Group, SegmentsReadFromScaleThreeWithZerosOutside)
{
    TBeatCluster c(1, &scale, &transform, 0.2, 0.3);
    BeatSpec s;
    s.fiducial = 20; // the start, -29.75, truncates toward zero
    scale.set(0, 0, 7.0);
    const Vector seg = c.getBeatSegment(makeBeat(&scale, 0, s), 0);
    ASSERT_EQ(seg.size, 125);
    EXPECT_EQ(seg.data[28], 0.0);
    EXPECT_EQ(seg.data[29], 7.0);
    s.fiducial = 8190; // past the end
    EXPECT_EQ(c.getBeatSegment(makeBeat(&scale, 0, s), 0).data[120], 0.0);
}

TEST_F(Group, EqualSizesKeepTheOrderTheyReachedIt)
{
    BeatSpec a, b;
    b.fiducial = shapeB;
    EXPECT_EQ(add(a), 1);
    EXPECT_EQ(add(b), 2);
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(add(b), 2);
    EXPECT_EQ(order(), (std::vector<int>{2, 1}));
    EXPECT_EQ(add(a), 1);
    EXPECT_EQ(order(), (std::vector<int>{2, 1})) << "2 reached two beats first";
    EXPECT_EQ(add(a), 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));

    // A beat that fits two clusters joins the first in that order.
    TBeatClusterGroup g(&scale, &transform, nullptr);
    g.setPreFiducial(0.2);
    g.setPostFiducial(0.3);
    BeatSpec wide = a;
    wide.width[0] = 0.10;
    BeatSpec narrow = a;
    narrow.width[0] = 0.06; // 0.04 from wide: a cluster of its own
    BeatSpec middle = a;
    middle.width[0] = 0.08; // 0.02 from either
    EXPECT_EQ(g.addBeat(makeBeat(&scale, 0, wide)), 1);
    EXPECT_EQ(g.addBeat(makeBeat(&scale, 1, narrow)), 2);
    EXPECT_EQ(g.addBeat(makeBeat(&scale, 2, narrow)), 2);
    EXPECT_EQ(g.addBeat(makeBeat(&scale, 3, middle)), 2);
}

struct Changes : IBeatClusterGroupObserver {
    void clustersMerged(int into, int from) override { log.push_back("merge " + std::to_string(into) + "<" + std::to_string(from)); }
    void clusterRemoved(int id) override { log.push_back("remove " + std::to_string(id)); }
    std::vector<std::string> log;
};

TEST_F(Group, StaleSingletonsAreMergedOrDroppedEvery5000Beats)
{
    Changes changes;
    group.addObserver(&changes);
    BeatSpec normal;
    // A singleton that only a cluster comparison can place: a present width
    // of 0 keeps the beat out, but as a cluster its mean width is 0 too.
    BeatSpec zeroWidth;
    zeroWidth.width[0] = zeroWidth.width[1] = 0.0;
    BeatSpec noWidth;
    noWidth.width[0] = noWidth.width[1] = -1;
    // Two singletons of another shape that merge with each other only.
    BeatSpec otherNoWidth = noWidth;
    otherNoWidth.fiducial = shapeB;
    BeatSpec otherZeroWidth = zeroWidth;
    otherZeroWidth.fiducial = shapeB;

    // The main cluster has no widths, so the zero-width singleton matches it.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(add(noWidth), 1);
    EXPECT_EQ(add(zeroWidth), 2);         // beat 100
    EXPECT_EQ(add(otherNoWidth), 3);      // beat 101
    EXPECT_EQ(add(otherZeroWidth), 4);    // beat 102
    while (nextIndex < 10000)
        add(noWidth);
    EXPECT_EQ(group.getClusters().size(), 4u) << "age 4900 at counter 5000: kept";
    EXPECT_TRUE(changes.log.empty());

    add(noWidth); // counter 10000
    EXPECT_EQ(changes.log, (std::vector<std::string>{"merge 1<2", "merge 4<3", "remove 4"}));
    ASSERT_EQ(group.getClusters().size(), 1u);
    EXPECT_EQ(group.getClusters()[0]->beatCount, 9999); // 9998 beats and the merged one
    // Both beats of the dropped cluster are orphans, not only its own.
    EXPECT_EQ(group.getOrphanBeats(), (std::vector<int>{101, 102}));
    EXPECT_EQ(add(normal), 5) << "ids never repeat";
}

TEST_F(Group, FirstBeatMakesClusterOneAndIsNotStale)
{
    Changes changes;
    group.addObserver(&changes);
    EXPECT_EQ(add(BeatSpec{}), 1);
    EXPECT_TRUE(changes.log.empty());
    EXPECT_TRUE(group.getOrphanBeats().empty());
    group.removeObserver(&changes);
}

} // namespace
