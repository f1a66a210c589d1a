#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/holterAnalyzer.h"
#include "analysis/holterStudyResults.h"
#include "analysisFixture.h"
#include "model/holterStudy.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Writes every call into a shared log; throws at the given beat number.
class RecordingAnalysis : public THolterAnalysis {
public:
    RecordingAnalysis(std::string name, Log& log, int throwAt = -1) : name(std::move(name)), log(log), throwAt(throwAt)
    {
    }
    void start() override
    {
        log.push_back("start " + name);
        beats.clear();
    }
    void processBeat(const TBeat& beat) override
    {
        if (static_cast<int>(beats.size()) == throwAt)
            throw std::runtime_error("analysis failed");
        beats.push_back(beat.index);
        classIds.push_back(beat.classId);
    }
    void finish() override { log.push_back("finish " + name); }

    std::string name;
    Log& log;
    int throwAt;
    std::vector<int> beats;
    std::vector<int> classIds;
};

class RecordingObserver : public IHolterAnalyzerObserver {
public:
    RecordingObserver(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void analysisStarted(int total) override { log.push_back(name + " started " + std::to_string(total)); }
    void analysisProgress(int done) override { log.push_back(name + " progress " + std::to_string(done)); }
    void analysisFinished() override { log.push_back(name + " finished"); }

    std::string name;
    Log& log;
};

class StudyObserver : public IHolterStudyObserver {
public:
    void studyChanged(THolterStudy*) override {}
    void resultsUpdated(THolterStudy* study) override { updated.push_back(study); }
    std::vector<THolterStudy*> updated;
};

class Analyzer : public ::testing::Test {
protected:
    // `usable` beats of class 1, each followed by a false beat every third,
    // and every tenth usable one unclassified.
    void fill(int usable)
    {
        double t = 0.0;
        for (int i = 0; i < usable; ++i) {
            list.addBeat(makeBeat(t += 0.8, i % 10 == 9 ? 0 : 1, 0.8, 75, 0.8));
            if (i % 3 == 0)
                list.addBeat(makeBeat(t += 0.1, -1));
        }
    }

    MemoryBeatList list;
    TypedClassification classes{&list};
    Log log;
};

} // namespace

TEST_F(Analyzer, ProgressEveryThousandUsableBeats)
{
    struct Case {
        int usable;
        Log progress;
    };
    for (const Case& c : {Case{999, {}}, Case{1000, {"o progress 1000"}},
                          Case{2500, {"o progress 1000", "o progress 2000"}}}) {
        list.beats.clear();
        fill(c.usable);
        Log calls;
        RecordingObserver o("o", calls);
        THolterAnalyzer analyzer; // no analyses: the beats are walked all the same
        analyzer.addObserver(&o);
        analyzer.analyze(classes.get());
        Log expected = {"o started 0"};
        expected.insert(expected.end(), c.progress.begin(), c.progress.end());
        expected.push_back("o finished");
        EXPECT_EQ(calls, expected) << c.usable;
    }
}

TEST_F(Analyzer, PassesUsableBeatsInOrderToEveryAnalysisAndObserver)
{
    fill(1200);
    // The total is the classification's member count, not the beats passed.
    classes.get()->getClass(1)->setBeatIndices(3, std::vector<int>{0, 2, 3}.data());
    classes.get()->getClass(2)->setBeatIndices(1, std::vector<int>{5}.data());

    RecordingAnalysis a("a", log), b("b", log);
    RecordingObserver o1("o1", log), o2("o2", log);
    THolterAnalyzer analyzer;
    analyzer.addAnalysis(&a);
    analyzer.addAnalysis(&b);
    analyzer.addObserver(&o1);
    analyzer.addObserver(&o2);
    analyzer.analyze(classes.get());

    EXPECT_EQ(log, (Log{"start a", "start b", "o1 started 4", "o2 started 4", "o1 progress 1000",
                        "o2 progress 1000", "finish a", "finish b", "o1 finished", "o2 finished"}));
    EXPECT_EQ(a.classification, classes.get());
    ASSERT_EQ(a.beats.size(), 1200u);
    EXPECT_EQ(a.beats, b.beats);
    // Indices ascend and skip every false beat; unclassified ones pass.
    std::vector<int> expected;
    for (const TBeat& beat : list.beats)
        if (beat.classId >= 0)
            expected.push_back(static_cast<int>(&beat - list.beats.data()));
    EXPECT_EQ(a.beats, expected);
    EXPECT_EQ(std::count(a.classIds.begin(), a.classIds.end(), 0), 120);
    EXPECT_EQ(std::count(a.classIds.begin(), a.classIds.end(), -1), 0);
}

TEST_F(Analyzer, EmptyOrMissingBeatsStillStartAndFinish)
{
    RecordingAnalysis a("a", log);
    RecordingObserver o("o", log);
    THolterAnalyzer analyzer;
    analyzer.addAnalysis(&a);
    analyzer.addObserver(&o);

    list.addBeat(makeBeat(1.0, -1));
    analyzer.analyze(classes.get());
    analyzer.analyze(nullptr);
    EXPECT_EQ(log, (Log{"start a", "o started 0", "finish a", "o finished", "start a", "o started 0", "finish a",
                        "o finished"}));
    EXPECT_TRUE(a.beats.empty());
}

TEST_F(Analyzer, StudyRunsAnalysesInByteOrderOfTheirNames)
{
    fill(10);
    THolterStudy study;
    study.beats = &list;
    study.classification = classes.get();
    RecordingAnalysis hrv("HRV", log), heartRate("HEART_RATE", log), lower("arrhythmia", log);
    study.addAnalysis("HRV", &hrv);
    study.addAnalysis("arrhythmia", &lower);
    study.addAnalysis("HEART_RATE", &heartRate);
    StudyObserver observer;
    study.addObserver(&observer);
    study.resultsCurrent = false;

    RecordingObserver progress("p", log);
    holter::updateResults(study, &progress);
    EXPECT_EQ(log, (Log{"start HEART_RATE", "start HRV", "start arrhythmia", "p started 0", "finish HEART_RATE",
                        "finish HRV", "finish arrhythmia", "p finished"}));
    EXPECT_EQ(hrv.beats.size(), 10u);
    EXPECT_TRUE(study.resultsCurrent);
    EXPECT_EQ(observer.updated, std::vector<THolterStudy*>{&study});

    // No progress observer and no analyses: still current and notified.
    THolterStudy empty;
    empty.addObserver(&observer);
    empty.resultsCurrent = false;
    holter::updateResults(empty, nullptr);
    EXPECT_TRUE(empty.resultsCurrent);
    EXPECT_EQ(observer.updated.size(), 2u);
}

TEST_F(Analyzer, ThrowingAnalysisLeavesResultsStaleAndTellsNobody)
{
    fill(50);
    THolterStudy study;
    study.classification = classes.get();
    RecordingAnalysis good("A", log), bad("B", log, 7);
    study.addAnalysis("A", &good);
    study.addAnalysis("B", &bad);
    StudyObserver observer;
    study.addObserver(&observer);
    study.resultsCurrent = false;
    RecordingObserver progress("p", log);

    EXPECT_THROW(holter::updateResults(study, &progress), std::runtime_error);
    EXPECT_FALSE(study.resultsCurrent);
    EXPECT_TRUE(observer.updated.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "p finished"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "finish A"), 0);

    // The same analyses run again cleanly once the fault is gone.
    bad.throwAt = -1;
    log.clear();
    holter::updateResults(study, &progress);
    EXPECT_TRUE(study.resultsCurrent);
    EXPECT_EQ(good.beats.size(), 50u);
    EXPECT_EQ(log.back(), "p finished");

    // A failing pass over current results has already wiped them: they are
    // stale afterwards, not current.
    bad.throwAt = 7;
    EXPECT_THROW(holter::updateResults(study, &progress), std::runtime_error);
    EXPECT_FALSE(study.resultsCurrent);
    EXPECT_EQ(observer.updated.size(), 1u);
}

// A beat list whose reads fail from one index on, as a beats file cut or
// unreadable under the study does.
class FailingBeatList : public MemoryBeatList {
public:
    bool getBeat(int index, TBeat& beat) override
    {
        return index < failFrom && MemoryBeatList::getBeat(index, beat);
    }
    int failFrom = 1 << 30;
};

TEST_F(Analyzer, UnreadableBeatFailsThePassInsteadOfCuttingItShort)
{
    FailingBeatList failing;
    TypedClassification typed{&failing};
    for (int i = 0; i < 30; ++i)
        failing.addBeat(makeBeat(i * 0.8, i % 4 == 3 ? -1 : 1));
    THolterStudy study;
    study.beats = &failing;
    study.classification = typed.get();
    RecordingAnalysis a("A", log);
    study.addAnalysis("A", &a);
    StudyObserver observer;
    study.addObserver(&observer);
    RecordingObserver progress("p", log);

    // Failing on a usable beat and on a false one alike.
    for (int failFrom : {12, 15}) {
        failing.failFrom = failFrom;
        log.clear();
        try {
            holter::updateResults(study, &progress);
            FAIL() << "a pass over part of the beats was taken as complete";
        } catch (const holter::FileError& e) {
            EXPECT_STREQ(e.what(), "error reading file");
        }
        EXPECT_FALSE(study.resultsCurrent);
        EXPECT_TRUE(observer.updated.empty());
        EXPECT_EQ(std::count(log.begin(), log.end(), "p finished"), 0);
    }

    // Read to its end, the same list gives a complete pass.
    failing.failFrom = 30;
    holter::updateResults(study, &progress);
    EXPECT_TRUE(study.resultsCurrent);
    EXPECT_EQ(a.beats.size(), 30u - 7u);
}

TEST_F(Analyzer, TwoRunsOfTheRealAnalysesGiveTheSameResults)
{
    // A mix of normal and ventricular beats over two hours.
    const std::string pattern = "NNVNVVNNNVVVVNSN0";
    for (int i = 0; i < 9000; ++i) {
        const double t = i * 0.8;
        TBeat b = makeBeat(t, TypedClassification::classOf(pattern[i % pattern.size()]), 0.8, 60 + i % 50,
                           0.8 + (i % 7) * 0.01);
        list.addBeat(b);
    }
    THolterStudy study;
    study.beats = &list;
    study.classification = classes.get();
    THeartRateAnalysis hr;
    TAbnormalBeatAnalysis pvc(typeV);
    hr.setHours(2);
    pvc.setHours(2);
    study.addAnalysis("HEART_RATE", &hr);
    study.addAnalysis("PVC", &pvc);

    holter::updateResults(study, nullptr);
    const auto medians = hr.bpmTrend->groupValues;
    const auto rr = hr.rrTrend->values;
    const double avg = hr.avgBpm->value;
    const double runs = pvc.runCount->value;
    const std::size_t pairs = pvc.pairEvents->events.size();
    const auto perMinute = pvc.eventsPerMinute->groupValues;
    EXPECT_GT(runs, 0.0);
    EXPECT_GT(pairs, 0u);

    holter::updateResults(study, nullptr);
    EXPECT_EQ(hr.bpmTrend->groupValues, medians);
    EXPECT_EQ(hr.rrTrend->values, rr);
    EXPECT_EQ(hr.avgBpm->value, avg);
    EXPECT_EQ(hr.totalBeatCount->value, 9000.0);
    EXPECT_EQ(pvc.runCount->value, runs);
    EXPECT_EQ(pvc.pairEvents->events.size(), pairs);
    EXPECT_EQ(pvc.eventsPerMinute->groupValues, perMinute);
}

namespace {

// A detector that finds nothing; it only lets the test see its observers.
class SilentDetector : public TQRSDetector {
public:
    int detectBlock(int, int, BeatData*) override { return 0; }
    TSignal* getCombinedSignal() override { return nullptr; }
    size_t observerCount() const { return observers.size(); }
};

} // namespace

TEST(AnalyzerOnDetector, FollowsTheDetectorUntilFinishedOrDestroyed)
{
    Log log;
    RecordingAnalysis analysis("A", log);
    SilentDetector detector;
    {
        THolterAnalyzer analyzer;
        analyzer.addAnalysis(&analysis);
        analyzer.startAnalyses(nullptr, &detector);
        EXPECT_EQ(detector.observerCount(), 1u);
        TBeat beat(7);
        analyzer.qrsDetected(&detector, beat);
        EXPECT_EQ(analysis.beats, std::vector<int>{7});
        analyzer.finishAnalyses();
        EXPECT_EQ(detector.observerCount(), 0u);
        EXPECT_EQ(analyzer.detector, &detector); // kept after the pass

        // A pass cut short by an error must not leave a dangling observer.
        analyzer.startAnalyses(nullptr, &detector);
        EXPECT_EQ(detector.observerCount(), 1u);
    }
    EXPECT_EQ(detector.observerCount(), 0u);

    // Nor when the same analyzer then starts a pass without that detector:
    // the new pass lets go of the old one first.
    SilentDetector other;
    {
        THolterAnalyzer analyzer;
        analyzer.startAnalyses(nullptr, &detector);
        analyzer.startAnalyses(nullptr, &other);
        EXPECT_EQ(detector.observerCount(), 0u);
        analyzer.startAnalyses(nullptr, nullptr);
        EXPECT_EQ(other.observerCount(), 0u);
    }
    EXPECT_EQ(detector.observerCount(), 0u);
    EXPECT_EQ(other.observerCount(), 0u);
}
