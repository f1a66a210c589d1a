#include "model/beat.h"
#include "model/beatClass.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "model/runningRR.h"
#include "platform/errors.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

struct LogObserver : IHolterStudyObserver {
    LogObserver(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void studyChanged(THolterStudy*) override { log.push_back(name + ":changed"); }
    void resultsUpdated(THolterStudy*) override { log.push_back(name + ":results"); }
    std::vector<std::string>& log;
    std::string name;
};

struct StudyTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TRawFileSignal<signed char>> signal;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classes;
    THolterStudy study;
    std::vector<std::string> log;
    LogObserver first{log, "a"};
    LogObserver second{log, "b"};

    void SetUp() override
    {
        TBeatClassification::clearBasicTypeLabels();
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        signal = std::make_unique<TRawFileSignal<signed char>>((dir.path() / "s.ecg").string(), 2, 250, 0, 1);
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                (dir.path() / "s.class").string(), 1);
        study.signal = signal.get();
        study.beats = beats.get();
        study.classification = classes.get();
        study.addObserver(&first);
        study.addObserver(&second);
    }
    void TearDown() override { TBeatClassification::clearBasicTypeLabels(); }

    // Beats one second apart from t = 1 s, R waves 10 ms after the fiducial
    // points; class of beat i = classOf[i]. RR and mean RR start at 1 s.
    void addBeats(const std::vector<int>& classOf)
    {
        for (size_t i = 0; i < classOf.size(); ++i) {
            TBeat b(0, signal.get());
            b.time = 1.0 + static_cast<double>(i);
            b.duration = 0.1;
            for (int c = 0; c < 2; ++c) {
                b.setChannelValue(c, TChannelMeasure::Fiducial, b.time);
                b.setChannelValue(c, TChannelMeasure::RWave, b.time + 0.01);
            }
            b.setGlobalValue(TGlobalMeasure::RR, 1.0);
            b.setGlobalValue(TGlobalMeasure::MeanRR, 0.9);
            const int index = beats->addBeat(b);
            TBeatClass* cls = classOf[i] == 0 ? classes->getUnclassifiedClass() : classes->getClass(classOf[i]);
            if (!cls)
                cls = classes->createClass(classOf[i]);
            cls->addBeat(index);
        }
    }
    TBeat beat(int index)
    {
        TBeat b;
        EXPECT_TRUE(beats->getBeat(index, b));
        return b;
    }
    double rr(int index) { return beat(index).getGlobalValue(TGlobalMeasure::RR); }

    using Rhythm = std::array<double, 3>;  // RR, mean RR, heart rate
    static Rhythm rhythmOf(const TBeat& b)
    {
        using enum TGlobalMeasure;
        return {b.getGlobalValue(RR), b.getGlobalValue(MeanRR), b.getGlobalValue(HeartRate)};
    }

    // The RR, mean RR and heart rate that the beats at `kept` carry, as the
    // beat file stores them, when no other beat was ever detected: the
    // detector's rules applied to those beats alone.
    std::vector<Rhythm> detectedAlone(const std::vector<int>& kept)
    {
        TRawFileBeatList alone(signal.get(), (dir.path() / "alone.beats").string(), 1);
        TRunningRR window;
        TBeat previous;
        for (size_t k = 0; k < kept.size(); ++k) {
            TBeat b = beat(kept[k]);
            const double interval = k == 0 ? 0.0 : TRunningRR::interval(previous, b, 2);
            b.setGlobalValue(TGlobalMeasure::RR, interval);
            b.setGlobalValue(TGlobalMeasure::MeanRR, window.meanRR());
            b.setGlobalValue(TGlobalMeasure::HeartRate, window.heartRate());
            window.add(interval);
            previous = b;
            alone.addBeat(b);
        }
        std::vector<Rhythm> out;
        TBeat b;
        for (int i = 0; alone.getBeat(i, b); ++i)
            out.push_back(rhythmOf(b));
        return out;
    }

    // Detected beats of an irregular rhythm with a pause, the channels' R
    // waves a few milliseconds apart, every fourth in class 2, the others in
    // class 1.
    void addDetectedRhythm(int count)
    {
        const double pattern[] = {0.800, 0.844, 0.780, 1.300, 0.612, 0.900, 0.824, 2.100, 0.760, 0.870, 0.700};
        double t = 0.6;
        std::vector<int> all;
        for (int i = 0; i < count; ++i) {
            TBeat b(0, signal.get());
            b.time = t - 0.1;
            b.duration = 0.5;
            for (int c = 0; c < 2; ++c)
                b.setChannelValue(c, TChannelMeasure::Fiducial, t);
            b.setChannelValue(0, TChannelMeasure::RWave, t + 0.012);
            b.setChannelValue(1, TChannelMeasure::RWave, t + 0.012 + 0.002 * (i % 3));
            all.push_back(beats->addBeat(b));
            t += pattern[static_cast<size_t>(i) % std::size(pattern)];
        }
        const std::vector<Rhythm> detected = detectedAlone(all);
        for (int i : all) {
            TBeat b = beat(i);
            for (int kind = 0; kind < TBeat::globalKinds; ++kind)
                b.setGlobalValue(static_cast<TGlobalMeasure>(kind), detected[static_cast<size_t>(i)][static_cast<size_t>(kind)]);
            beats->updateBeat(b);
            TBeatClass* cls = classes->getClass(i % 4 == 3 ? 2 : 1);
            (cls ? cls : classes->createClass(i % 4 == 3 ? 2 : 1))->addBeat(i);
        }
    }

    // Every class holds exactly the sums of its members as stored now, and
    // every member carries the class's number.
    void expectConsistentClasses()
    {
        std::vector<TBeatClass*> all = {classes->getUnclassifiedClass(), classes->getDeletedBeatsClass()};
        for (TBeatClass* c = classes->getFirstClass(); c; c = classes->getNextClass())
            all.push_back(c);
        int members = 0;
        for (TBeatClass* c : all) {
            double rrSum = 0, deviation = 0;
            for (int index : c->beatIndices) {
                const TBeat b = beat(index);
                EXPECT_EQ(b.classId, c->id) << "beat " << index;
                rrSum += b.getGlobalValue(TGlobalMeasure::RR);
                deviation += b.getGlobalValue(TGlobalMeasure::RR) - b.getGlobalValue(TGlobalMeasure::MeanRR);
            }
            EXPECT_NEAR(c->getRRSum(), rrSum, 1e-9) << "class " << c->id;
            EXPECT_NEAR(c->getRRDeviationSum(), deviation, 1e-9) << "class " << c->id;
            members += c->getBeatCount();
        }
        EXPECT_EQ(members, beats->getCount());
    }
};

} // namespace

TEST_F(StudyTest, DeletingRepairsTheNextValidBeat)
{
    addBeats({0, 5, 5, 0, 7});
    study.deleteBeat(0);  // the first beat: no previous valid beat
    EXPECT_EQ(rr(1), 0.0);
    EXPECT_EQ(beat(1).classId, 0);  // moved out of class 5
    EXPECT_NE(classes->getClass(5), nullptr);
    EXPECT_FALSE(study.resultsCurrent);
    EXPECT_EQ(log, (std::vector<std::string>{"a:changed", "b:changed"}));
    expectConsistentClasses();

    study.deleteBeat(1);  // class 5 keeps beat 2, which moves to class 0: class 5 goes
    EXPECT_EQ(classes->getClass(5), nullptr);
    EXPECT_EQ(rr(2), 0.0);
    study.deleteBeat(4);  // the last beat, only member of class 7
    EXPECT_EQ(classes->getClass(7), nullptr);
    EXPECT_EQ(rr(3), 1.0);
    study.deleteBeat(3);  // class 0 is never deleted
    EXPECT_EQ(classes->getUnclassifiedClass()->getBeatCount(), 1);
    expectConsistentClasses();
}

TEST_F(StudyTest, RRRuleIsDetectionsMedianOfTheChannelDifferences)
{
    addBeats({0, 0, 0, 0});
    TBeat b2 = beat(2);
    b2.setChannelValue(0, TChannelMeasure::RWave, 1.01 + 0.80);  // differences from beat 0: 0.80 ...
    b2.setChannelValue(1, TChannelMeasure::RWave, 1.01 + 0.78);  // ... and 0.78
    beats->updateBeat(b2);
    study.deleteBeat(1);
    EXPECT_NEAR(rr(2), 0.79, 1e-9);

    // Without an R wave on channel 1 the fiducial points count there.
    TBeat b3 = beat(3);
    b3.channelPresent[1][static_cast<int>(TChannelMeasure::RWave)] = false;
    b3.setChannelValue(1, TChannelMeasure::Fiducial, 1.0 + 0.70);
    b3.setChannelValue(0, TChannelMeasure::RWave, b2.getChannelValue(0, TChannelMeasure::RWave) + 0.75);
    beats->updateBeat(b3);
    study.deleteBeat(2);
    // From beat 0: channel 0 R waves 1.01 -> 2.56 = 1.55, channel 1 fiducials 1.0 -> 1.7 = 0.7.
    EXPECT_NEAR(rr(3), (1.55 + 0.70) / 2, 1e-9);
}

TEST_F(StudyTest, CorrectionsLeaveTheRhythmOfARecordingWithoutTheFalseBeats)
{
    addDetectedRhythm(40);
    const std::vector<Rhythm> original = detectedAlone([] {
        std::vector<int> all(40);
        for (int i = 0; i < 40; ++i)
            all[static_cast<size_t>(i)] = i;
        return all;
    }());
    struct Case {
        const char* what;
        std::vector<int> deleted;
        bool atOnce;
    };
    const Case cases[] = {
        {"one", {12}, false},
        {"the first", {0}, false},
        {"the last", {39}, false},
        {"a run, backwards", {22, 21, 20}, false},
        {"a run, at once", {20, 21, 22}, true},
        {"scattered, at once", {30, 3, 9, 15, 16, 25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> classBefore;
        for (int i = 0; i < 40; ++i)
            classBefore.push_back(beat(i).classId);
        if (c.atOnce) {
            study.deleteBeats(c.deleted.data(), static_cast<int>(c.deleted.size()));
        } else {
            for (int i : c.deleted)
                study.deleteBeat(i);
        }
        std::vector<int> kept;
        for (int i = 0; i < 40; ++i)
            if (std::find(c.deleted.begin(), c.deleted.end(), i) == c.deleted.end())
                kept.push_back(i);
        const std::vector<Rhythm> alone = detectedAlone(kept);
        for (size_t k = 0; k < kept.size(); ++k) {
            const int i = kept[k];
            EXPECT_EQ(rhythmOf(beat(i)), alone[k]) << "beat " << i;
            // Only the beat right after a deleted one leaves its class.
            const bool afterDeleted = i > 0 && beat(i - 1).classId < 0;
            EXPECT_EQ(beat(i).classId, afterDeleted ? 0 : classBefore[static_cast<size_t>(i)]) << "beat " << i;
        }
        expectConsistentClasses();

        // Undoing gives every beat back what detection stored, beat by beat
        // or all in one edit, told once.
        log.clear();
        if (c.atOnce) {
            study.undeleteBeats(c.deleted.data(), static_cast<int>(c.deleted.size()));
            EXPECT_EQ(log, (std::vector<std::string>{"a:changed", "b:changed"}));
        } else {
            for (auto i = c.deleted.rbegin(); i != c.deleted.rend(); ++i)
                study.undeleteBeat(*i);
        }
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(rhythmOf(beat(i)), original[static_cast<size_t>(i)]) << "beat " << i;
        expectConsistentClasses();
    }
}

TEST_F(StudyTest, AnEditRewritesOnlyTheTenBeatsAfterIt)
{
    // Beats 1 s apart whose stored mean RR (0.9) and heart rate (-1) no
    // rule gives: a beat the edit measures again shows it.
    addBeats(std::vector<int>(40, 0));
    study.deleteBeat(10);
    EXPECT_NEAR(rr(11), 2.0, 1e-9);
    EXPECT_NEAR(beat(11).getGlobalValue(TGlobalMeasure::MeanRR), 1.0, 1e-9);  // nine intervals of 1 s
    EXPECT_NEAR(beat(11).getGlobalValue(TGlobalMeasure::HeartRate), 60.0, 1e-4);
    for (int i : {12, 21}) {  // 2 s among ten: set aside for the mean RR, not for the rate
        EXPECT_NEAR(beat(i).getGlobalValue(TGlobalMeasure::MeanRR), 1.0, 1e-9) << i;
        EXPECT_NEAR(beat(i).getGlobalValue(TGlobalMeasure::HeartRate), 60.0 / 1.1, 1e-4) << i;
    }
    for (int i : {9, 22, 39}) {
        EXPECT_NEAR(beat(i).getGlobalValue(TGlobalMeasure::MeanRR), 0.9, 1e-9) << i;
        EXPECT_EQ(beat(i).getGlobalValue(TGlobalMeasure::HeartRate), -1.0) << i;
    }
    expectConsistentClasses();

    study.undeleteBeat(10);
    EXPECT_NEAR(beat(10).getGlobalValue(TGlobalMeasure::HeartRate), 60.0, 1e-4);
    EXPECT_NEAR(beat(21).getGlobalValue(TGlobalMeasure::HeartRate), 60.0, 1e-4);
    EXPECT_EQ(beat(22).getGlobalValue(TGlobalMeasure::HeartRate), -1.0);
    expectConsistentClasses();
}

TEST_F(StudyTest, DeletingARunMeasuresFromTheBeatBeforeIt)
{
    addBeats(std::vector<int>(14, 0));
    const int forward[] = {10, 11};
    study.deleteBeats(forward, 2);
    EXPECT_NEAR(rr(12), 3.0, 1e-9);  // from beat 9 at 10 s to beat 12 at 13 s
    EXPECT_EQ(log.size(), 2u);
    expectConsistentClasses();
}

TEST_F(StudyTest, DeletingARunBackwardsGivesTheSameInterval)
{
    addBeats(std::vector<int>(14, 0));
    const int backward[] = {11, 10};
    study.deleteBeats(backward, 2);
    EXPECT_NEAR(rr(12), 3.0, 1e-9);
    expectConsistentClasses();
}

TEST_F(StudyTest, NothingToDoNotifiesNobody)
{
    addBeats({0, 3, 0});
    study.deleteBeat(1);
    log.clear();
    study.resultsCurrent = true;
    const int twice[] = {1, 1, 99, -1};
    study.deleteBeats(twice, 4);
    study.deleteBeat(1);
    study.deleteBeat(42);
    study.undeleteBeat(0);  // not deleted
    study.undeleteBeat(42);
    const int none[] = {0, 2, 42, -1};
    study.undeleteBeats(none, 4);
    study.reclassifyBeat(1, "V");  // deleted
    study.reclassifyBeats(twice, 4, "no such label");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(study.resultsCurrent);
    expectConsistentClasses();
}

TEST_F(StudyTest, UndeleteGivesBackTheClassesADeletionTookUnlessABeatMovedBetween)
{
    addBeats({0, 4, 6, 6, 6, 6});
    auto classesOf = [this] {
        std::vector<int> out;
        for (int i = 0; i < beats->getCount(); ++i)
            out.push_back(beat(i).classId);
        return out;
    };
    const std::vector<int> before = classesOf();

    // Beat 1 alone in class 4: the class goes with it and comes back.
    study.deleteBeat(1);
    EXPECT_EQ(classes->getClass(4), nullptr);
    EXPECT_EQ(beat(2).classId, 0);
    log.clear();
    study.undeleteBeat(1);
    EXPECT_EQ(classesOf(), before);
    EXPECT_TRUE(beat(1).valid);
    EXPECT_NEAR(rr(1), 1.0, 1e-9);
    EXPECT_NEAR(rr(2), 1.0, 1e-9);
    EXPECT_EQ(log.size(), 2u);
    expectConsistentClasses();

    // Undone in either order, a run comes back whole: a beat goes back once
    // the beat before it is the one it had.
    const int run[] = {2, 1, 3};
    study.deleteBeats(run, 3);
    study.undeleteBeat(2); // beat 1 is still deleted: unclassified for now
    EXPECT_EQ(beat(2).classId, 0);
    study.undeleteBeat(3); // after beat 2 again
    EXPECT_EQ(beat(3).classId, 6);
    EXPECT_EQ(beat(4).classId, 6);
    study.undeleteBeat(1);
    EXPECT_EQ(classesOf(), before);
    expectConsistentClasses();
    // And in one edit, whatever the order given.
    study.deleteBeats(run, 3);
    study.undeleteBeats(run, 3);
    EXPECT_EQ(classesOf(), before);
    expectConsistentClasses();

    // The next beat moved by the user between: the rule, class 0, for it;
    // the restored beat still goes back.
    study.deleteBeat(1);
    study.reclassifyBeat(2, "V");
    study.undeleteBeat(1);
    EXPECT_EQ(beat(1).classId, 4);
    EXPECT_EQ(beat(2).classId, 0);
    expectConsistentClasses();

    // A study opened again keeps nothing: restored beats are unclassified.
    study.deleteBeat(4);
    THolterStudy reopened;
    reopened.signal = signal.get();
    reopened.beats = beats.get();
    reopened.classification = classes.get();
    reopened.undeleteBeat(4);
    EXPECT_EQ(beat(4).classId, 0);
    EXPECT_EQ(beat(5).classId, 0);
    expectConsistentClasses();
}

TEST_F(StudyTest, ReclassifyBeatsMakesOneNewClass)
{
    addBeats({0, 2, 3, 3, 4});
    const int highest = classes->newClass()->id;
    classes->deleteClass(highest);
    log.clear();
    const int picked[] = {1, 2, 4, 2, 77};
    study.reclassifyBeats(picked, 5, "v");
    TBeatClass* made = classes->getClass(highest + 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->label, "V");
    EXPECT_EQ(made->getBeatCount(), 3);
    EXPECT_EQ(classes->getClass(2), nullptr);  // emptied classes go
    EXPECT_NE(classes->getClass(3), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:changed", "b:changed"}));
    EXPECT_EQ(rr(1), 1.0);  // RR untouched
    expectConsistentClasses();

    // A rejected label throws before any beat moves.
    const int more[] = {0, 3};
    EXPECT_THROW(study.reclassifyBeats(more, 2, "V/nonexistent"), holter::ModelError);
    EXPECT_THROW(study.reclassifyBeat(0, ""), holter::ModelError);
    EXPECT_EQ(beat(0).classId, 0);
    EXPECT_EQ(beat(3).classId, 3);
    EXPECT_EQ(classes->getClassCount(), 2);
    expectConsistentClasses();
}

TEST_F(StudyTest, ReclassifyClassesAlwaysMarksStale)
{
    addBeats({1, 2});
    study.reclassifyClasses(nullptr, 0, "N");
    EXPECT_FALSE(study.resultsCurrent);
    EXPECT_EQ(log.size(), 2u);
    const int ids[] = {1, 2, 0, 99};
    study.reclassifyClasses(ids, 4, "S");
    EXPECT_EQ(classes->getClass(1)->label, "S");
    EXPECT_EQ(classes->getClass(2)->label, "S");
    study.reclassifyClass(55, "N");
    EXPECT_EQ(log, (std::vector<std::string>{"a:changed", "b:changed", "a:changed", "b:changed", "a:changed",
                                             "b:changed"}));
    study.notifyResultsUpdated();
    EXPECT_EQ(log.back(), "b:results");
}

TEST_F(StudyTest, AnalysesAndHours)
{
    auto* analysis = reinterpret_cast<THolterAnalysis*>(&log);  // never dereferenced by the study
    study.addAnalysis("PVC", analysis);
    try {
        study.addAnalysis("PVC", nullptr);
        FAIL() << "duplicate accepted";
    } catch (const holter::ModelError& e) {
        EXPECT_STREQ(e.what(), "THolterStudy::addAnalysis : ya existe un análisis registrado con el mismo nombre");
    }
    study.addAnalysis("pvc", nullptr);
    EXPECT_EQ(study.getAnalysis("PVC"), analysis);
    EXPECT_EQ(study.getAnalysis("Pvc"), nullptr);

    THolterStudy empty;
    EXPECT_EQ(empty.getRecordingHours(), 0);
    EXPECT_EQ(empty.getBeatHours(), 0);
    EXPECT_EQ(empty.studyDateTime, "00000000000000");
    EXPECT_TRUE(empty.resultsCurrent);
    EXPECT_EQ(study.getRecordingHours(), 0);  // no samples
    EXPECT_EQ(study.getBeatHours(), 0);       // no beats

    TBeat b(0, signal.get());
    b.time = 3600.5;
    beats->addBeat(b);
    EXPECT_EQ(study.getBeatHours(), 2);
}

TEST(StudyHours, RoundUpToWholeHours)
{
    TempDir dir;
    TRawFileSignal<signed char> signal((dir.path() / "h.ecg").string(), 1, 1, 0, 1);
    THolterStudy study;
    study.signal = &signal;
    std::vector<signed char> hour(3600, 0);
    for (int h = 0; h < 24; ++h)
        signal.appendInterleaved(hour.data(), static_cast<int>(hour.size()));
    EXPECT_EQ(study.getRecordingHours(), 24);
    signal.appendInterleaved(hour.data(), 1);
    EXPECT_EQ(study.getRecordingHours(), 25);
}
