// The clusterizer keeps the study's classes in step with its clusters, never
// leaves a beat with the number of a deleted class, and lets go of the
// detector and its group whether or not the run finished.
#include "processing/beatClusterizer.h"

#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "processing/clusterFixtures.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// A detector that finds nothing, to watch the observer registrations.
class SilentDetector : public TQRSDetector {
public:
    int detectBlock(int, int, BeatData*) override { return 0; }
    TSignal* getCombinedSignal() override { return nullptr; }
    using TQRSDetector::observers;
};

constexpr int shapeA = 1000;
constexpr int shapeB = 2000;

struct Clusterizer : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TMemorySignal signal{2, 250, {std::vector<signed char>(4096, 0), std::vector<signed char>(4096, 0)}};
    TDoubleSignal scale{2, 250, 4096};
    TScaleTransform transform{&scale};
    TRawFileBeatList beats{&signal, (dir.path() / "beats").string(), 1};
    std::string classPath = (dir.path() / "class").string();
    TRawFileBeatClassification classification{&signal, &beats, classPath, 1};
    SilentDetector detector;
    std::unique_ptr<TBeatClusterizer> clusterizer = std::make_unique<TBeatClusterizer>(&transform);

    void SetUp() override
    {
        for (int c = 0; c < 2; ++c) {
            scale.set(c, shapeA, 5.0);
            scale.set(c, shapeB + 30, 2.0);
        }
        clusterizer->classification = &classification;
        clusterizer->start(&beats, &signal, &detector);
    }

    // As the detector does: append, then tell the observers.
    void feed(const BeatSpec& s)
    {
        TBeat b = makeBeat(&signal, beats.getCount(), s);
        beats.addBeat(b);
        for (IQRSDetectorObserver* o : std::vector<IQRSDetectorObserver*>(detector.observers))
            o->qrsDetected(&detector, b);
    }

    int classOf(int index)
    {
        TBeat b;
        EXPECT_TRUE(beats.getBeat(index, b));
        return b.classId;
    }

    // Beats whose class number names no class of the classification.
    int beatsWithoutTheirClass()
    {
        int bad = 0;
        for (int i = 0; i < beats.getCount(); ++i) {
            const int id = classOf(i);
            if (id > 0 && classification.getClass(id) == nullptr)
                ++bad;
        }
        return bad;
    }

    bool attached() const
    {
        return std::find(detector.observers.begin(), detector.observers.end(), clusterizer.get())
               != detector.observers.end();
    }
};

TEST_F(Clusterizer, EveryBeatGoesAtOnceIntoTheClassOfItsCluster)
{
    EXPECT_TRUE(attached());
    BeatSpec a, b;
    b.fiducial = shapeB;
    feed(a);
    EXPECT_EQ(classOf(0), 1);
    feed(b);
    feed(a);
    feed(b);
    feed(b);
    EXPECT_EQ(classOf(1), 2);
    EXPECT_EQ(classOf(2), 1);
    ASSERT_EQ(classification.getClassCount(), 2);
    EXPECT_EQ(classification.getClass(1)->beatIndices, (std::vector<int>{0, 2}));
    EXPECT_EQ(classification.getClass(2)->beatIndices, (std::vector<int>{1, 3, 4}));

    clusterizer->finish();
    EXPECT_FALSE(attached());
    EXPECT_EQ(clusterizer->getGroup(), nullptr);
    EXPECT_EQ(classification.getClass(2)->label, "N") << "the largest, regular class";
    EXPECT_GT(std::filesystem::file_size(classPath), 0u) << "saved before labelling";
}

TEST_F(Clusterizer, DroppedClustersLeaveNoBeatWithADeletedClass)
{
    BeatSpec noWidth;
    noWidth.width[0] = noWidth.width[1] = -1;
    BeatSpec zeroWidth; // placed only by comparing clusters
    zeroWidth.width[0] = zeroWidth.width[1] = 0.0;
    BeatSpec otherNoWidth = noWidth;
    otherNoWidth.fiducial = shapeB;
    BeatSpec otherZeroWidth = zeroWidth;
    otherZeroWidth.fiducial = shapeB;

    for (int i = 0; i < 100; ++i)
        feed(noWidth);
    feed(zeroWidth);      // beat 100, class 2: merged into class 1 later
    feed(otherNoWidth);   // beat 101, class 3: absorbed by class 4 ...
    feed(otherZeroWidth); // beat 102, class 4: ... which is then dropped
    while (beats.getCount() < 10001)
        feed(noWidth);

    EXPECT_EQ(classOf(100), 1);
    // Both beats of the dropped class are unclassified at once, not left
    // with its number until the end of the run.
    EXPECT_EQ(classOf(101), 0);
    EXPECT_EQ(classOf(102), 0);
    EXPECT_EQ(beatsWithoutTheirClass(), 0);
    EXPECT_EQ(classification.getClassCount(), 1);
    EXPECT_EQ(classification.getClass(1)->getBeatCount(), 9999);

    clusterizer->finish();
    // Each orphan gets a class of its own above every number used.
    EXPECT_EQ(classOf(101), 5);
    EXPECT_EQ(classOf(102), 6);
    EXPECT_EQ(beatsWithoutTheirClass(), 0);
    for (TBeatClass* c = classification.getFirstClass(); c; c = classification.getNextClass())
        EXPECT_GE(c->typeCode, 0) << "class " << c->id << " labelled";
    EXPECT_EQ(classification.getClass(1)->label, "N");
}

TEST_F(Clusterizer, UnfinishedRunLetsGoOfDetectorAndGroup)
{
    BeatSpec odd, normal;
    odd.fiducial = shapeB;
    feed(odd); // beat 0: a singleton, stale at counter 5000
    while (beats.getCount() < 5001)
        feed(normal);
    EXPECT_EQ(classOf(0), 0);
    EXPECT_EQ(classification.getClass(1), nullptr);

    // The run stops here with an error: no finish.
    clusterizer.reset();
    EXPECT_TRUE(detector.observers.empty());
    EXPECT_EQ(beatsWithoutTheirClass(), 0);
}

TEST_F(Clusterizer, StartAgainReplacesTheGroupAndTheRegistration)
{
    feed(BeatSpec{});
    clusterizer->start(&beats, &signal, &detector);
    EXPECT_EQ(std::count(detector.observers.begin(), detector.observers.end(), clusterizer.get()), 1);
    EXPECT_EQ(clusterizer->getGroup()->getBeatCounter(), 0);
}

// Edge inputs from detection to labels: however the beats come, the run ends
// with every beat in a labelled class that exists.
TEST_F(Clusterizer, EdgeInputsEndWithEveryBeatInALabelledClass)
{
    struct Case {
        const char* name;
        int beats;
        std::function<BeatSpec(int)> spec;
        bool disableAll;
    };
    auto flat = [](int) {
        BeatSpec s;
        s.fiducial = 3000; // the scale is zero there: zero-energy segments
        return s;
    };
    auto absent = [](int i) {
        BeatSpec s;
        s.rr = s.meanRR = 0.0;
        for (int c = 0; c < 4; ++c) {
            s.energy[c] = 0.0;
            s.polarity[c] = 0.0;
            s.width[c] = i % 2 ? -1.0 : 0.0;
        }
        return s;
    };
    // Each beat its own cluster: prematurities 0.06 s apart.
    auto singletons = [](int i) {
        BeatSpec s;
        s.rr = 0.8 + 0.06 * i;
        s.meanRR = 0.8;
        return s;
    };
    auto wide = [](int i) {
        BeatSpec s;
        s.fiducial = i % 3 ? shapeA : shapeB;
        s.rr = 0.5;
        s.meanRR = 0.8;
        s.width[0] = s.width[1] = 0.16;
        return s;
    };
    const Case cases[] = {
        {"one beat", 1, [](int) { return BeatSpec{}; }, false},
        {"zero-energy templates", 300, flat, false},
        {"absent measurements", 300, absent, false},
        {"thousands of singletons", 5200, singletons, false},
        {"every beat premature and wide", 400, wide, false},
        {"every type switched off", 400, wide, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clusterizer = std::make_unique<TBeatClusterizer>(&transform);
        TRawFileBeatList list{&signal, (dir.path() / (std::string("b") + k.name)).string(), 1};
        TRawFileBeatClassification classes{&signal, &list, (dir.path() / (std::string("c") + k.name)).string(), 1};
        clusterizer->classification = &classes;
        for (int code = 0; code < 5; ++code)
            clusterizer->setTypeDisabled(static_cast<TBeatType>(code), k.disableAll);
        clusterizer->start(&list, &signal, &detector);
        for (int i = 0; i < k.beats; ++i) {
            TBeat b = makeBeat(&signal, list.getCount(), k.spec(i));
            list.addBeat(b);
            for (IQRSDetectorObserver* o : std::vector<IQRSDetectorObserver*>(detector.observers))
                o->qrsDetected(&detector, b);
        }
        clusterizer->finish();
        int inClasses = 0;
        for (TBeatClass* c = classes.getFirstClass(); c; c = classes.getNextClass()) {
            inClasses += c->getBeatCount();
            EXPECT_TRUE(c->typeCode == 0 || c->typeCode == 1 || c->typeCode == 3 || c->typeCode == 4)
                << "class " << c->id << " type " << c->typeCode;
        }
        EXPECT_EQ(inClasses, k.beats);
        for (int i = 0; i < list.getCount(); ++i) {
            TBeat b;
            ASSERT_TRUE(list.getBeat(i, b));
            ASSERT_GT(b.classId, 0) << i;
            ASSERT_NE(classes.getClass(b.classId), nullptr) << i;
        }
        clusterizer.reset();
    }
}

// The stale pass runs inside the beat that starts a new cluster, before the
// new cluster has its class: a stale cluster merged into it brings its class
// along, as into any other cluster.
TEST_F(Clusterizer, StaleClusterMergedIntoTheNewestClusterBringsItsClass)
{
    BeatSpec staleOne; // no width: later only its cluster matches the newest
    staleOne.fiducial = shapeB;
    staleOne.width[0] = staleOne.width[1] = -1;
    BeatSpec newest = staleOne; // a width of 0 keeps the beat itself out of it
    newest.width[0] = newest.width[1] = 0.0;
    feed(staleOne);
    while (beats.getCount() < 5000)
        feed(BeatSpec{});
    feed(newest); // beat 5000: a new cluster, then the pass at counter 5000

    const int id = classOf(5000);
    ASSERT_NE(classification.getClass(id), nullptr);
    EXPECT_EQ(classOf(0), id);
    EXPECT_EQ(classification.getClass(id)->beatIndices, (std::vector<int>{0, 5000}));
    EXPECT_EQ(classification.getClass(1), nullptr);
    EXPECT_EQ(classification.getClassCount(), 2);
}

} // namespace
