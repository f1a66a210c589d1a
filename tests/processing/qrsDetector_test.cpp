// The detector framework: lead merging, the block driver and the beat
// measurement, driven by a scripted detector over small in-memory signals.
#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "processing/qrsDetector.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using BeatData = TQRSDetector::BeatData;

BeatData mark(int sample, int polarity = 1)
{
    BeatData m;
    m.sample = sample;
    m.rPeak = sample;
    m.qrsPolarity = static_cast<std::int16_t>(polarity);
    return m;
}

// A mark with its QRS onset and T end; clear: its T wave stands clear of
// its noise.
BeatData delineated(int sample, int onset, int tEnd, bool clear = false)
{
    BeatData m = mark(sample);
    m.qrsOnset = onset;
    m.tEnd = tEnd;
    m.tSignificant = clear;
    return m;
}

// Hands out scripted marks per (lead, block) and exposes the protected steps.
class ScriptedDetector : public TQRSDetector {
public:
    explicit ScriptedDetector(TSignal* combined_) : combined(combined_) {}

    int detectBlock(int leadIndex, int block, BeatData* out) override
    {
        calls.push_back({leadIndex, block});
        const auto it = script.find({leadIndex, block});
        if (it == script.end())
            return 0;
        for (size_t i = 0; i < it->second.size(); ++i)
            out[i] = it->second[i];
        return static_cast<int>(it->second.size());
    }
    TSignal* getCombinedSignal() override { return combined; }

    using TQRSDetector::beatCount;
    using TQRSDetector::currentBlock;
    using TQRSDetector::endTime;
    using TQRSDetector::refineFiducials;

    std::map<std::pair<int, int>, std::vector<BeatData>> script;
    std::vector<std::pair<int, int>> calls;
    TSignal* combined;
};

struct Recorder : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector* detector, TBeat& beat) override
    {
        if (detach)
            detector->removeObserver(detach);
        beats.push_back(beat);
        countsSeen.push_back(list ? list->getCount() : -1);
        if (log)
            log->push_back(name);
    }
    std::vector<TBeat> beats;
    std::vector<int> countsSeen;
    TBeatList* list = nullptr;
    std::vector<int>* log = nullptr;
    int name = 0;
    IQRSDetectorObserver* detach = nullptr; // removed during the first call
};

// A detector over `leads` channels of silence, its beat list in a file.
struct Fixture {
    // `extra` samples past the whole blocks make a partial last block.
    explicit Fixture(int leads, int blocks = 3, int extra = 0)
        : signal(leads, 250, blocks * 4096 + extra), combined(leads, 250, blocks * 4096 + extra), detector(&combined),
          list(&signal, (dir.path() / "beats").string(), 1)
    {
        detector.beatList = &list;
        detector.addObserver(&recorder);
        recorder.list = &list;
    }
    // Times of the beats' fiducial points, in samples.
    std::vector<int> positions() const
    {
        std::vector<int> out;
        for (const TBeat& b : recorder.beats)
            out.push_back(static_cast<int>(std::lround(b.getChannelValue(0, TChannelMeasure::Fiducial) * 250)));
        return out;
    }
    TempDir dir;
    MemorySignal signal;
    MemorySignal combined;
    ScriptedDetector detector;
    TRawFileBeatList list;
    Recorder recorder;
};

} // namespace

TEST(QRSDetectorAverager, AnswersTheMeanOfEarlierPositiveValues)
{
    TQRSDetector::TAverager a(10);
    EXPECT_EQ(a.add(0.8), 0.0);
    EXPECT_DOUBLE_EQ(a.add(1.0), 0.8);
    EXPECT_DOUBLE_EQ(a.add(0.0), 0.9);  // the new value never counts
    EXPECT_DOUBLE_EQ(a.add(-1.0), 0.9); // zero and negative values are not averaged
    EXPECT_DOUBLE_EQ(a.average, 0.9);
    for (int i = 0; i < 10; ++i)
        a.add(2.0);
    EXPECT_DOUBLE_EQ(a.add(2.0), 2.0); // 0.8 and 1.0 have been overwritten
    a.reset();
    EXPECT_EQ(a.average, 0.0);
    EXPECT_EQ(a.position, 0);
    EXPECT_EQ(a.add(5.0), 0.0);
}

TEST(QRSDetectorStart, BeginsAtTheBlockHoldingTheStartAndKeepsOnlyALaterEnd)
{
    Fixture f(1, 3);
    f.detector.start(&f.signal, 20.0, 10.0, -1);
    EXPECT_EQ(f.detector.currentBlock, 1); // sample 5000 lies in block 1
    EXPECT_EQ(f.detector.endTime, 0.0);
    EXPECT_DOUBLE_EQ(f.detector.getCurrentTime(), 4096 / 250.0);
    f.detector.processNextBlock();
    EXPECT_EQ(f.detector.currentBlock, 2);
    f.detector.start(&f.signal, 0.0, 30.0, -1);
    EXPECT_EQ(f.detector.endTime, 30.0);
}

TEST(QRSDetectorMerge, MergesLeadsWithinTheWindowAndWaitsForThreeQueuedMarks)
{
    // lead 1 is 25 samples behind lead 0 for the first beat (merged), 126 for
    // the second (apart).
    Fixture f(2);
    f.detector.script[{0, 0}] = {mark(1000), mark(2000), mark(3000)};
    f.detector.script[{1, 0}] = {mark(1025), mark(2126)};
    f.detector.start(&f.signal, 0.0, 0.0, 0); // one lead selected: no noise test
    f.detector.processNextBlock();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}), f.detector.calls);
    // a block's marks are merged with the next block
    EXPECT_TRUE(f.positions().empty());
    f.detector.processNextBlock();
    // one pass while lead 0 held three marks
    EXPECT_EQ(f.positions(), (std::vector<int>{1012}));
    f.detector.finish();
    EXPECT_EQ(f.positions(), (std::vector<int>{1012, 2000, 2126, 3000}));
    // leads that took part keep their own points; the others have none
    const auto& b = f.recorder.beats;
    EXPECT_TRUE(b[0].hasChannelValue(0, TChannelMeasure::RWave) && b[0].hasChannelValue(1, TChannelMeasure::RWave));
    EXPECT_DOUBLE_EQ(b[0].getChannelValue(1, TChannelMeasure::RWave), 1025 / 250.0);
    EXPECT_TRUE(b[1].hasChannelValue(0, TChannelMeasure::RWave));
    EXPECT_FALSE(b[1].hasChannelValue(1, TChannelMeasure::RWave));
    EXPECT_EQ(b[1].getChannelValue(1, TChannelMeasure::QrsPolarity), 0.0);
    EXPECT_FALSE(b[2].hasChannelValue(0, TChannelMeasure::RWave));
    EXPECT_TRUE(b[2].hasChannelValue(1, TChannelMeasure::RWave));
}

TEST(QRSDetectorMerge, TakesTheMedianOfTheLeadsThatTakePart)
{
    struct Case {
        std::vector<int> fronts;
        int merged;
    };
    const Case cases[] = {
        {{500, 510, 505}, 505},
        {{1000, 1026}, 1000}, // 26 > window: only the earliest
        {{1000, 1025}, 1012}, // mean of two, truncated
        {{700, 700, 900}, 700},
        {{800, 790, 810, 805}, 802}, // even count: (800 + 805) / 2
    };
    for (const Case& c : cases) {
        Fixture f(static_cast<int>(c.fronts.size()), 1);
        for (size_t i = 0; i < c.fronts.size(); ++i)
            f.detector.script[{static_cast<int>(i), 0}] = {mark(c.fronts[i])};
        f.detector.start(&f.signal, 0.0, 0.0, 0);
        f.detector.processNextBlock();
        EXPECT_TRUE(f.recorder.beats.empty()); // fewer than three queued
        f.detector.finish();
        ASSERT_FALSE(f.recorder.beats.empty());
        EXPECT_EQ(f.positions()[0], c.merged) << c.fronts[0];
        // the merged position is written into every lead
        for (size_t i = 0; i < c.fronts.size(); ++i)
            EXPECT_DOUBLE_EQ(f.recorder.beats[0].getChannelValue(static_cast<int>(i), TChannelMeasure::Fiducial), c.merged / 250.0);
    }
}

TEST(QRSDetectorMerge, MarksOfLaterBlocksAreMadeAbsolute)
{
    Fixture f(1);
    BeatData m = mark(100);
    m.pPeak = -40; // in the block before
    m.tPeak = 4200; // in the block after
    f.detector.script[{0, 1}] = {m, mark(1100), mark(2100)};
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    for (int block = 0; block < 3; ++block)
        f.detector.processNextBlock();
    ASSERT_EQ(f.recorder.beats.size(), 1u);
    const TBeat& b = f.recorder.beats[0];
    EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::Fiducial), 4196 / 250.0);
    EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::PWave), 4056 / 250.0);
    EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::TWave), 8296 / 250.0);
    EXPECT_FALSE(b.hasChannelValue(0, TChannelMeasure::QWave));
}

// A T end at or after the next beat's QRS onset, which another lead gave
// (it saw that beat earlier), is no T end of this beat: the lead keeps no QT.
// The lead that gave the onset keeps its own.
TEST(QRSDetectorMerge, ATEndIntoTheNextBeatIsDropped)
{
    struct Case {
        int tEnd; // lead 1's, of the first beat
        bool kept;
    };
    const Case cases[] = {{1189, true}, {1190, false}, {1240, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "T end " << c.tEnd);
        Fixture f(2);
        // lead 0 sees the next beat's QRS begin at 1190, lead 1 at 1205
        f.detector.script[{0, 0}] = {delineated(1000, 990, 1150), delineated(1210, 1190, 1350), mark(1700)};
        f.detector.script[{1, 0}] = {delineated(1002, 992, c.tEnd), delineated(1215, 1205, 1360), mark(1702)};
        f.detector.start(&f.signal, 0.0, 0.0, 0);
        f.detector.processNextBlock();
        f.detector.finish();
        ASSERT_EQ(f.recorder.beats.size(), 3u);
        const TBeat& b = f.recorder.beats[0];
        ASSERT_TRUE(b.hasChannelValue(0, TChannelMeasure::QT));
        EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::QT), (1150 - 990) / 250.0);
        EXPECT_EQ(b.hasChannelValue(1, TChannelMeasure::QT), c.kept);
        if (c.kept) {
            EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::QT), (c.tEnd - 992) / 250.0);
        }
        EXPECT_DOUBLE_EQ(f.recorder.beats[1].getChannelValue(1, TChannelMeasure::QT), (1360 - 1205) / 250.0);
    }
}

// The next beat's marks bound this beat's T ends only where they make a
// beat: a lone mark of one lead of two that fails the noise test (here every
// lead is silent) is no beat, and the beat after it bounds the T ends.
TEST(QRSDetectorMerge, MarksThatMakeNoBeatBoundNoTEnd)
{
    struct Case {
        const char* what;
        bool bothLeads; // see the mark at 1100 (its QRS onset at 1090)
        int tEnd;       // lead 0's, of the first beat; the next beat's QRS begins at 1240
        bool kept;
    };
    const Case cases[] = {
        {"a beat at 1100", true, 1150, false},
        {"a lone mark at 1100", false, 1150, true},
        {"a lone mark at 1100, the T end past the beat after it", false, 1245, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(2);
        const int absent = TQRSDetector::absent;
        f.detector.script[{0, 0}] = {delineated(1000, 990, c.tEnd), delineated(1250, 1240, absent), mark(1500)};
        f.detector.script[{1, 0}] = {delineated(1002, 992, absent), delineated(1100, 1090, absent),
                                     delineated(1252, 1242, absent), mark(1502)};
        if (c.bothLeads)
            f.detector.script[{0, 0}].insert(f.detector.script[{0, 0}].begin() + 1, delineated(1100, 1090, absent));
        f.detector.start(&f.signal, 0.0, 0.0, -1);
        f.detector.processNextBlock();
        f.detector.finish();
        ASSERT_EQ(f.recorder.beats.size(), c.bothLeads ? 4u : 3u);
        EXPECT_EQ(f.recorder.beats[0].hasChannelValue(0, TChannelMeasure::QT), c.kept);
    }
}

// A lead whose T wave does not stand clear of its noise leaves its T end
// (and so its QT) to a lead whose T wave does and has an end; where no lead
// has such a T wave, every lead keeps its own.
TEST(QRSDetectorMerge, ALowTWaveLeavesItsEndToAClearOne)
{
    struct Case {
        const char* what;
        bool clear[2];
        int tEnd0; // lead 0's; lead 1 ends at 1180
        bool kept[2];
    };
    const int absent = TQRSDetector::absent;
    const Case cases[] = {
        {"lead 0 clear", {true, false}, 1150, {true, false}},
        {"both clear", {true, true}, 1150, {true, true}},
        {"neither clear", {false, false}, 1150, {true, true}},
        {"the clear one without an end", {true, false}, absent, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(2);
        f.detector.script[{0, 0}] = {delineated(1000, 990, c.tEnd0, c.clear[0]), mark(1250), mark(1500)};
        f.detector.script[{1, 0}] = {delineated(1002, 992, 1180, c.clear[1]), mark(1252), mark(1502)};
        f.detector.start(&f.signal, 0.0, 0.0, 0);
        f.detector.processNextBlock();
        f.detector.finish();
        ASSERT_EQ(f.recorder.beats.size(), 3u);
        const TBeat& b = f.recorder.beats[0];
        EXPECT_EQ(b.hasChannelValue(0, TChannelMeasure::QT), c.kept[0]);
        EXPECT_EQ(b.hasChannelValue(1, TChannelMeasure::QT), c.kept[1]);
        if (c.kept[1]) {
            EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::QT), (1180 - 992) / 250.0);
        }
    }
}

// The recording's last block is partial: its marks count up to the last
// sample, and nothing past it.
TEST(QRSDetectorMerge, NothingIsKeptPastTheLastSample)
{
    Fixture f(1, 1, 500);
    f.detector.script[{0, 1}] = {mark(100), mark(400), mark(499), mark(500), mark(900)};
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    while (f.detector.getCurrentTime() < f.signal.getDuration())
        f.detector.processNextBlock();
    f.detector.finish();
    EXPECT_EQ(f.detector.calls, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(f.positions(), (std::vector<int>{4196, 4496, 4595}));
}

TEST(QRSDetectorObservers, AreCalledInRegistrationOrderAfterTheBeatIsAppended)
{
    Fixture f(1, 2);
    std::vector<int> log;
    Recorder second, third;
    f.recorder.log = second.log = third.log = &log;
    f.recorder.name = 1;
    second.name = 2;
    third.name = 3;
    f.detector.addObserver(&second);
    f.detector.addObserver(&third);
    f.detector.addObserver(&third);
    f.detector.removeObserver(&third); // every registration goes
    f.detector.script[{0, 0}] = {mark(1000), mark(1300)};
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    f.detector.processNextBlock();
    f.detector.finish();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(f.recorder.countsSeen, (std::vector<int>{1, 2}));

    EXPECT_EQ(f.recorder.beats[1].index, 1);
    EXPECT_EQ(f.detector.beatCount, 2);

    // an observer that removes itself while being told: the next one is
    // still told of that beat
    log.clear();
    f.recorder.detach = &f.recorder;
    f.detector.script[{0, 1}] = {mark(300), mark(600), mark(900)};
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    f.detector.currentBlock = 1;
    f.detector.processNextBlock();
    f.detector.finish();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 2, 2}));

    // After a new start on a list that already held beats, observers get
    // each beat with its place in the list; beatCount counts from the start.
    ASSERT_EQ(second.beats.size(), 5u);
    for (size_t i = 0; i < second.beats.size(); ++i)
        EXPECT_EQ(second.beats[i].index, static_cast<int>(i));
    EXPECT_EQ(f.detector.beatCount, 3);
}

TEST(QRSDetectorMerge, WithoutABeatListEveryMarkIsDropped)
{
    Fixture f(1, 1);
    f.detector.beatList = nullptr;
    f.detector.script[{0, 0}] = {mark(1000), mark(1300), mark(1600)};
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    f.detector.processNextBlock();
    f.detector.finish();
    EXPECT_TRUE(f.recorder.beats.empty());
    EXPECT_EQ(f.detector.beatCount, 0);
}

// ---------------------------------------------------------------- measuring

namespace {

// Calls refineFiducials with one mark per lead, every lead taking part.
void refine(Fixture& f, std::vector<BeatData> marks, std::vector<bool> part = {})
{
    BeatData merged[4];
    bool takesPart[4] = {};
    for (size_t i = 0; i < marks.size(); ++i) {
        merged[i] = marks[i];
        takesPart[i] = part.empty() ? true : static_cast<bool>(part[i]);
    }
    f.detector.refineFiducials(merged, takesPart);
}

} // namespace

TEST(QRSDetectorRefine, DropsMarksOutsideTheSpanAndWithinTheRefractoryPeriod)
{
    struct Case {
        int previous; // sample of an earlier beat, or -1
        int sample;
        double start, end;
        bool kept;
    };
    const Case cases[] = {
        {-1, 37, 0, 0, false},  // 0.148 s into an empty list
        {-1, 63, 0, 0, true},   // 0.252 s
        {250, 297, 0, 0, false}, // 0.188 s after the previous beat
        {250, 300, 0, 0, false}, // exactly 0.2 s
        {250, 303, 0, 0, true},  // 0.212 s
        {-1, 475, 2.0, 0, false}, // before the start
        {-1, 775, 0, 3.0, false}, // after the end
        {-1, 750, 0, 3.0, true},  // at the end
    };
    for (const Case& c : cases) {
        Fixture f(1, 1);
        f.detector.start(&f.signal, c.start, c.end, -1);
        if (c.previous >= 0)
            refine(f, {mark(c.previous)});
        const size_t before = f.recorder.beats.size();
        refine(f, {mark(c.sample)});
        EXPECT_EQ(f.recorder.beats.size() > before, c.kept) << c.sample;
        EXPECT_EQ(f.detector.beatCount, static_cast<int>(f.recorder.beats.size()));
    }
}

TEST(QRSDetectorRefine, RRIsTheMedianOfTheLeadsCandidates)
{
    struct Case {
        std::vector<int> rPeaks; // of the second beat, one per lead; the first beat's are at 1000
        double rr;
    };
    const Case cases[] = {
        {{1210, 1215, 1200, 1205}, 0.83}, // 0.80 .. 0.86 s: the mean of the two middle ones
        {{1200, 1215}, 0.83},             // two leads: their mean, not the longer one
        {{1200, 1215, 1205}, 0.82},       // three: the middle one
        {{1205}, 0.82},
    };
    for (const Case& c : cases) {
        const int leads = static_cast<int>(c.rPeaks.size());
        Fixture f(leads, 1);
        f.detector.start(&f.signal, 0.0, 0.0, -1);
        refine(f, std::vector<BeatData>(static_cast<size_t>(leads), mark(1000)));
        EXPECT_EQ(f.recorder.beats[0].getGlobalValue(TGlobalMeasure::RR), 0.0);
        EXPECT_EQ(f.recorder.beats[0].getGlobalValue(TGlobalMeasure::MeanRR), 0.0);
        EXPECT_EQ(f.recorder.beats[0].getGlobalValue(TGlobalMeasure::HeartRate), 0.0);
        std::vector<BeatData> next;
        for (int r : c.rPeaks) {
            next.push_back(mark(r));
            next.back().sample = 1207;
        }
        refine(f, next);
        EXPECT_NEAR(f.recorder.beats[1].getGlobalValue(TGlobalMeasure::RR), c.rr, 1e-9) << leads << " leads";

        // without R waves the candidates come from the beat positions
        std::vector<BeatData> third(static_cast<size_t>(leads), mark(1457));
        for (auto& m : third)
            m.rPeak = TQRSDetector::absent;
        refine(f, third);
        EXPECT_NEAR(f.recorder.beats[2].getGlobalValue(TGlobalMeasure::RR), 1.0, 1e-9); // 1457 - 1207 samples
    }
}

// The mean RR is the mean of the ten intervals before the beat without their
// longest and shortest, none refused, so that it follows the rhythm and one
// pause or one early beat does not move it; the heart rate is 60 / mean RR.
TEST(QRSDetectorRefine, MeanRRFollowsTheRhythm)
{
    // n intervals of one cycle, the one at index `at` a pause.
    const auto withPause = [](size_t n, size_t at, double cycle, double pause) {
        std::vector<double> rr(n, cycle);
        rr[at] = pause;
        return rr;
    };
    struct Case {
        const char* name;
        std::vector<double> rr;  // the intervals after the first beat, repeated
        double settledMean;      // of every beat from the twelfth on
        double settledRate;      // bpm, likewise, but for the ten beats after `pauseAt`
        int pauseAt;             // the one pause's beat, -1 for none
        double rateAfterPause;   // bpm of the ten beats after it
    };
    const Case cases[] = {
        {"steady", {0.8}, 0.8, 75.0, -1, 0.0},
        // coupling interval and compensatory pause: both the sinus cycle
        {"bigeminy", {0.5, 1.1}, 0.8, 75.0, -1, 0.0},
        // a pause of 2.6 s every fifth beat: two in every ten intervals; the
        // mean RR sets the longer aside (1.2 s), the rate counts both (45 a
        // minute); the pauses never restart either
        {"sinus with pauses", {1.0, 1.0, 1.0, 1.0, 2.6}, 1.2, 60.0 / 1.32, -1, 0.0},
        {"irregular", {0.7, 0.9, 0.8, 0.76, 0.84}, 0.8, 75.0, -1, 0.0},
        // one pause of 2.8 s among forty beats: the beats after it keep the
        // sinus cycle as mean RR, none reads early, while their rate counts
        // the pause
        {"sinus with one pause", withPause(40, 15, 1.0, 2.8), 1.0, 60.0, 15, 60.0 / 1.18},
    };
    for (const Case& c : cases) {
        Fixture f(1, 20);
        f.detector.start(&f.signal, 0.0, 0.0, -1);
        int sample = 100;
        std::vector<double> rrs, means, rates;
        refine(f, {mark(sample)});
        for (int i = 0; i < 40; ++i) {
            const double rr = c.rr[static_cast<size_t>(i) % c.rr.size()];
            sample += static_cast<int>(std::lround(rr * 250));
            refine(f, {mark(sample)});
            rrs.push_back(f.recorder.beats.back().getGlobalValue(TGlobalMeasure::RR));
            means.push_back(f.recorder.beats.back().getGlobalValue(TGlobalMeasure::MeanRR));
            rates.push_back(f.recorder.beats.back().getGlobalValue(TGlobalMeasure::HeartRate));
        }
        // Learning: the second beat knows no earlier interval, the third
        // only the second's.
        EXPECT_EQ(f.recorder.beats[0].getGlobalValue(TGlobalMeasure::MeanRR), 0.0) << c.name;
        EXPECT_EQ(f.recorder.beats[0].getGlobalValue(TGlobalMeasure::HeartRate), 0.0) << c.name;
        EXPECT_EQ(means[0], 0.0) << c.name;
        EXPECT_EQ(rates[0], 0.0) << c.name;
        EXPECT_NEAR(means[1], rrs[0], 1e-9) << c.name;
        EXPECT_NEAR(rates[1], 60.0 / rrs[0], 1e-6) << c.name;
        for (size_t i = 10; i < means.size(); ++i) {
            const bool afterPause = c.pauseAt >= 0 && i > static_cast<size_t>(c.pauseAt)
                                    && i <= static_cast<size_t>(c.pauseAt) + 10;
            EXPECT_NEAR(means[i], c.settledMean, 1e-9) << c.name << " beat " << i + 1;
            EXPECT_NEAR(rates[i], afterPause ? c.rateAfterPause : c.settledRate, 1e-6) << c.name << " beat " << i + 1;
        }
    }

    // A change of rate, whatever its size, is followed within ten beats.
    Fixture f(1, 20);
    f.detector.start(&f.signal, 0.0, 0.0, -1);
    int sample = 100;
    refine(f, {mark(sample)});
    for (int i = 0; i < 30; ++i) {
        sample += static_cast<int>(std::lround((i < 12 ? 0.6 : 1.5) * 250));
        refine(f, {mark(sample)});
    }
    EXPECT_NEAR(f.recorder.beats[12].getGlobalValue(TGlobalMeasure::MeanRR), 0.6, 1e-9);
    // four of 0.6 and six of 1.5, less one of each; the rate counts all ten
    EXPECT_NEAR(f.recorder.beats[19].getGlobalValue(TGlobalMeasure::MeanRR), 1.1625, 1e-9);
    EXPECT_NEAR(f.recorder.beats[19].getGlobalValue(TGlobalMeasure::HeartRate), 60.0 / 1.14, 1e-6);
    EXPECT_NEAR(f.recorder.beats[23].getGlobalValue(TGlobalMeasure::MeanRR), 1.5, 1e-9);
    EXPECT_NEAR(f.recorder.beats.back().getGlobalValue(TGlobalMeasure::HeartRate), 40.0, 1e-6);

    // Among the first beats the pause is set aside once three intervals are
    // known; with two it still counts.
    Fixture g(1, 20);
    g.detector.start(&g.signal, 0.0, 0.0, -1);
    sample = 100;
    refine(g, {mark(sample)});
    for (double rr : withPause(12, 1, 1.0, 2.8)) {
        sample += static_cast<int>(std::lround(rr * 250));
        refine(g, {mark(sample)});
    }
    EXPECT_NEAR(g.recorder.beats[3].getGlobalValue(TGlobalMeasure::MeanRR), 1.9, 1e-9);
    for (size_t i = 4; i < g.recorder.beats.size(); ++i)
        EXPECT_NEAR(g.recorder.beats[i].getGlobalValue(TGlobalMeasure::MeanRR), 1.0, 1e-9) << "beat " << i + 1;
    // its rate: 60 / the mean of 1.0, 2.8 and 1.0
    EXPECT_NEAR(g.recorder.beats[4].getGlobalValue(TGlobalMeasure::HeartRate), 60.0 / 1.6, 1e-6);
}

TEST(QRSDetectorRefine, NoiseTestWeighsTheDelineatedLeads)
{
    struct Case {
        int leads;
        int selected;          // the detector's lead field
        int combined0, combined1; // amplitude of the combined signal per lead
        bool delineated0, delineated1;
        bool kept;
    };
    const Case cases[] = {
        {2, -1, 10, 10, true, false, true},  // 50 % of the weight
        {2, -1, 8, 10, true, false, false},  // 39 %
        {2, -1, 8, 10, true, true, true},    // both delineated: no test
        {2, 0, 8, 10, true, false, true},    // one lead selected: no test
        {2, -1, 10, 10, false, false, false}, // nothing delineated
        {1, -1, 10, 0, false, false, true},  // one lead of one: no test
    };
    for (const Case& c : cases) {
        Fixture f(c.leads, 1);
        for (int i = 0; i < 4096; ++i) {
            const int s = i % 2 == 0 ? 1 : -1;
            for (int lead = 0; lead < c.leads; ++lead)
                f.signal.values[lead][i] = static_cast<int8_t>(20 * s);
            f.combined.values[0][i] = static_cast<int8_t>(c.combined0 * s);
            if (c.leads > 1)
                f.combined.values[1][i] = static_cast<int8_t>(c.combined1 * s);
        }
        f.detector.start(&f.signal, 0.0, 0.0, c.selected);
        std::vector<BeatData> marks{mark(1250, c.delineated0)};
        if (c.leads > 1)
            marks.push_back(mark(1250, c.delineated1));
        refine(f, marks);
        EXPECT_EQ(f.recorder.beats.size(), c.kept ? 1u : 0u)
            << c.leads << " " << c.selected << " " << c.combined0 << " " << c.combined1;
    }
}

TEST(QRSDetectorRefine, MeasuresEachLeadFromItsPoints)
{
    Fixture f(2, 1);
    f.signal.values[0][1990] = 5;  // isoelectric, the QRS onset
    // The 60 ms before the onset: the end of the P wave, then a PR segment
    // whose flattest 20 ms nearest the QRS average 3.6.
    const int8_t pr[15] = {8, 9, 8, 7, 5, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
    for (int i = 0; i < 15; ++i)
        f.signal.values[0][1975 + i] = pr[i];
    f.signal.values[0][2000] = 60; // R
    f.signal.values[0][2030] = 12; // ST point
    f.signal.values[0][2035] = 10;
    f.signal.values[0][2040] = 14;
    for (int i = 1990; i < 2010; ++i)
        f.combined.values[0][i] = 3;
    f.detector.start(&f.signal, 0.0, 0.0, 0);

    BeatData m = mark(2000);
    m.pPeak = 1960;
    m.pOnset = 1950;
    m.qPeak = 1995;
    m.sPeak = 2006;
    m.tPeak = 2070;
    m.tEnd = 2090;
    m.qrsOnset = 1990;
    m.qrsEnd = 2010;
    m.isoelectric = 1990;
    m.stPoint = 2030;
    m.pPolarity = 1;
    m.tPolarity = -1;
    BeatData other = mark(2000); // lead 1 did not take part
    other.rPeak = TQRSDetector::absent;
    other.qrsPolarity = 0;
    refine(f, {m, other}, {true, false});
    ASSERT_EQ(f.recorder.beats.size(), 1u);
    const TBeat& b = f.recorder.beats[0];
    EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::PWave), 1960 / 250.0);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::QrsPolarity), 1);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::PPolarity), 1);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::TPolarity), -1);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::QrsEnergy), 20 * 9); // 20 samples of 3 on the combined signal
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::MeanQrsEnergy), 0.0);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StLevel), 8);  // 12 - 3.6, in whole steps
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StSlope), 1);  // 10 < 14
    EXPECT_NEAR(b.getChannelValue(0, TChannelMeasure::QrsWidth), 0.08, 1e-9);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::QrsAmplitude), 55); // 60 - 5
    EXPECT_NEAR(b.getChannelValue(0, TChannelMeasure::PR), 0.16, 1e-9);
    EXPECT_NEAR(b.getChannelValue(0, TChannelMeasure::QT), 0.4, 1e-9);
    // the lead that did not take part
    EXPECT_DOUBLE_EQ(b.getChannelValue(1, TChannelMeasure::Fiducial), 8.0);
    using enum TChannelMeasure;
    for (TChannelMeasure kind : {PWave, QWave, RWave, SWave, TWave, StLevel, StSlope, QrsWidth, QrsAmplitude, PR, QT})
        EXPECT_FALSE(b.hasChannelValue(1, kind)) << static_cast<int>(kind);
    for (TChannelMeasure kind : {QrsPolarity, PPolarity, TPolarity, QrsEnergy, MeanQrsEnergy})
        EXPECT_EQ(b.getChannelValue(1, kind), 0.0) << static_cast<int>(kind);
    // window: from the P wave to the T wave
    EXPECT_NEAR(b.time, 1960 / 250.0 - 0.05, 1e-9);
    EXPECT_NEAR(b.duration, (2070 - 1960) / 250.0 + 0.15, 1e-9);

    // the next beat's lead 0 energy mean holds this one's
    BeatData later = mark(2300);
    later.qrsOnset = 2290;
    later.qrsEnd = 2310;
    refine(f, {later, other}, {true, false});
    EXPECT_EQ(f.recorder.beats[1].getChannelValue(0, TChannelMeasure::MeanQrsEnergy), 180.0);
}

TEST(QRSDetectorRefine, WidthPRAndQTFallBackOnOtherPoints)
{
    // Points are offsets in samples from R at 2000 (absent: not listed).
    struct Case {
        std::map<std::string, int> points;
        TChannelMeasure kind;
        double expected; // NAN: not set
    };
    const Case cases[] = {
        {{{"qrsOnset", -10}, {"sPeak", 5}}, TChannelMeasure::QrsWidth, 0.04 + 0.02 + 0.02},
        {{{"qrsOnset", -10}}, TChannelMeasure::QrsWidth, 0.04 + 0.04},
        {{{"qrsEnd", 10}, {"qPeak", -5}}, TChannelMeasure::QrsWidth, 0.04 + 0.02 + 0.02},
        {{{"qrsEnd", 10}}, TChannelMeasure::QrsWidth, 0.04 + 0.04},
        {{{"qrsEnd", 10}, {"noR", 0}}, TChannelMeasure::QrsWidth, NAN},
        {{{"pOnset", -50}, {"qPeak", -5}}, TChannelMeasure::PR, 0.18 - 0.01},
        {{{"qrsOnset", -10}, {"pPeak", -40}}, TChannelMeasure::PR, 0.12 + 0.01},
        {{{"pPeak", -40}, {"qPeak", -5}}, TChannelMeasure::PR, 0.14},
        {{{"pPeak", -40}}, TChannelMeasure::PR, 0.16 - 0.02 + 0.01},
        {{{"pPeak", -40}, {"noR", 0}}, TChannelMeasure::PR, NAN},
        {{{"tEnd", 100}}, TChannelMeasure::QT, 0.4 + 0.02},
        {{{"tEnd", 100}, {"qPeak", -5}}, TChannelMeasure::QT, 0.42 + 0.01},
        {{{"tEnd", 100}, {"tPeak", 80}, {"noR", 0}}, TChannelMeasure::QT, NAN},
        // Without a measured T end there is no QT: none is guessed from the T peak.
        {{{"qrsOnset", -10}, {"tPeak", 80}}, TChannelMeasure::QT, NAN},
        {{{"tPeak", 80}, {"qPeak", -5}}, TChannelMeasure::QT, NAN},
        {{{"tPeak", 80}}, TChannelMeasure::QT, NAN},
    };
    for (const Case& c : cases) {
        Fixture f(1, 1);
        f.detector.start(&f.signal, 0.0, 0.0, -1);
        BeatData m = mark(2000);
        for (const auto& [name, offset] : c.points) {
            const int p = 2000 + offset;
            if (name == "qrsOnset") m.qrsOnset = p;
            if (name == "qrsEnd") m.qrsEnd = p;
            if (name == "qPeak") m.qPeak = p;
            if (name == "sPeak") m.sPeak = p;
            if (name == "pPeak") m.pPeak = p;
            if (name == "pOnset") m.pOnset = p;
            if (name == "tPeak") m.tPeak = p;
            if (name == "tEnd") m.tEnd = p;
            if (name == "noR") m.rPeak = TQRSDetector::absent;
        }
        refine(f, {m});
        ASSERT_EQ(f.recorder.beats.size(), 1u);
        const TBeat& b = f.recorder.beats[0];
        if (std::isnan(c.expected))
            EXPECT_FALSE(b.hasChannelValue(0, c.kind)) << static_cast<int>(c.kind) << " " << c.points.begin()->first;
        else
            EXPECT_NEAR(b.getChannelValue(0, c.kind), c.expected, 1e-9) << static_cast<int>(c.kind) << " " << c.points.begin()->first;
    }
}

TEST(QRSDetectorRefine, ABeatNeverStartsBeforeItsPredecessor)
{
    Fixture f(2, 1);
    f.detector.start(&f.signal, 0.0, 0.0, 0);
    BeatData first = mark(1000);
    first.pPeak = 960;
    refine(f, {first, first});
    const double firstTime = f.recorder.beats[0].time; // 3.79 s
    // a close beat whose P wave (found in lead 1 only) lies far back
    BeatData close0 = mark(1070);
    BeatData close1 = mark(1070);
    close1.pPeak = 900;
    close1.tPeak = 1150;
    refine(f, {close0, close1});
    ASSERT_EQ(f.list.getCount(), 2);
    const TBeat& b = f.recorder.beats[1];
    EXPECT_NEAR(b.time, firstTime, 1e-9);
    EXPECT_NEAR(b.time + b.duration, 1150 / 250.0 + 0.1, 1e-9);
    TBeat found;
    EXPECT_TRUE(f.list.findBeatAt(4.3, found));
    EXPECT_EQ(found.index, 1);
}
