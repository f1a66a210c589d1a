/*
 * Checks the ectopic-beat analyses by running short typed beat strings through runOver and
 * comparing counts, per-minute and per-hour trends and (time, duration, value) events.
 * TAbnormalBeatAnalysis counts singles, pairs and runs of the one type it is given, while
 * TBigeminyAnalysis and TTrigeminyAnalysis find alternating patterns. Each string becomes beats
 * through the fixture's classification, one beat per second unless times are given. Events are
 * compared through Ev with a small tolerance.
 */
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/trigeminyAnalysis.h"
#include "analysisFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

// The analysis counts one named type; a bare code does not make one.
static_assert(!std::is_constructible_v<TAbnormalBeatAnalysis, int>);

namespace {

// Plain copy of an event's three numbers, so expected events can be written as brace lists and
// compared with a tolerance.
struct Ev {
    double time, duration, value;
};

// Copies the list in stored order, so the order of the events is part of every comparison.
std::vector<Ev> eventsOf(const TEventList& list)
{
    std::vector<Ev> out;
    for (const TEvent& e : list.events)
        out.push_back({e.time, e.duration, e.value});
    return out;
}

bool operator==(const Ev& a, const Ev& b)
{
    // Tolerates the rounding of t - duration sums.
    auto near = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return near(a.time, b.time) && near(a.duration, b.duration) && near(a.value, b.value);
}

// Lets gtest print Ev values when a comparison of event vectors fails.
std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    return os << "(" << e.time << ", " << e.duration << ", " << e.value << ")";
}

// Each test gets a fresh classification, whose beats() and get() feed runOver.
class EctopicAnalyses : public ::testing::Test {
protected:
    TypedClassification classes;
};

} // namespace

TEST_F(EctopicAnalyses, SequencesOfOneType)
{
    // maxRun stays {0, 0, 0} when there is no run. eventsMinute0 counts each single, pair and run
    // once, so VVFVN, a pair and a single, gives 2.
    struct Case {
        const char* name;
        std::string types;
        std::vector<double> times; // empty: 0, 1, 2, ...
        double total, pairs, runs;
        std::vector<Ev> pairEvents, runEvents;
        Ev maxRun;
        double eventsMinute0;
    };
    // In NVVN at 0, 1, 2, 3 the pair starts at its first V (1) and lasts until the N that closes
    // it (3): duration 2, value 2. In VXVN the X is skipped, so the pair runs from 0 to 3.
    const std::vector<Case> cases = {
        {"single", "NVN", {}, 1, 0, 0, {}, {}, {0, 0, 0}, 1},
        {"pair", "NVVN", {}, 2, 1, 0, {{1, 2, 2}}, {}, {0, 0, 0}, 1},
        {"run of four", "NVVVVN", {0, 10, 11, 12, 13, 14}, 4, 0, 1, {}, {{10, 4, 4}}, {10, 4, 4}, 1},
        {"fusion splits", "VVFVN", {}, 3, 1, 0, {{0, 2, 2}}, {}, {0, 0, 0}, 2},
        {"false beat skipped", "VXVN", {}, 2, 1, 0, {{0, 3, 2}}, {}, {0, 0, 0}, 1},
        {"other ectopy ends", "VSVUV0V?N", {}, 4, 0, 0, {}, {}, {0, 0, 0}, 4},
        {"open at the end, closed at its last beat", "NVV", {}, 2, 1, 0, {{1, 1, 2}}, {}, {0, 0, 0}, 1},
        {"run open at the end", "NVVVV", {}, 4, 0, 1, {}, {{1, 3, 4}}, {1, 3, 4}, 1},
        {"first longest run wins", "VVVVVNVVVVVNVVVN", {}, 13, 0, 3,
         {}, {{0, 5, 5}, {6, 5, 5}, {12, 3, 3}}, {0, 5, 5}, 3},
    };
    for (const Case& c : cases) {
        // A new analysis for each case, so no count carries from one case to the next.
        TAbnormalBeatAnalysis pvc(typeV);
        runOver(pvc, classes.beats(c.types, c.times), 1, classes.get());
        EXPECT_EQ(pvc.totalCount->value, c.total) << c.name;
        EXPECT_EQ(pvc.pairCount->value, c.pairs) << c.name;
        EXPECT_EQ(pvc.runCount->value, c.runs) << c.name;
        EXPECT_EQ(eventsOf(*pvc.pairEvents), c.pairEvents) << c.name;
        EXPECT_EQ(eventsOf(*pvc.runEvents), c.runEvents) << c.name;
        EXPECT_EQ((Ev{pvc.maxRun->time, pvc.maxRun->duration, pvc.maxRun->value}), c.maxRun) << c.name;
        EXPECT_EQ(pvc.eventsPerMinute->getValue(0), c.eventsMinute0) << c.name;
        // Every case fits in the single hour, so bin 0 of each per-hour trend equals its total.
        EXPECT_EQ(pvc.totalCountPerHour->getValue(0), c.total) << c.name;
        EXPECT_EQ(pvc.pairCountPerHour->getValue(0), c.pairs) << c.name;
        EXPECT_EQ(pvc.runCountPerHour->getValue(0), c.runs) << c.name;
    }
}

TEST_F(EctopicAnalyses, SupraventricularCountsOnlySBeats)
{
    // With typeS the V ends the S sequence: SS is a pair and SSS a run, and neither V nor N is
    // counted, giving 5.
    TAbnormalBeatAnalysis psvc(typeS);
    runOver(psvc, classes.beats("SSVSSSN"), 1, classes.get());
    EXPECT_EQ(psvc.totalCount->value, 5.0);
    EXPECT_EQ(eventsOf(*psvc.pairEvents), (std::vector<Ev>{{0, 2, 2}}));
    EXPECT_EQ(eventsOf(*psvc.runEvents), (std::vector<Ev>{{3, 3, 3}}));
}

TEST_F(EctopicAnalyses, GroupedByTheFirstBeatAcrossMinuteAndHour)
{
    TAbnormalBeatAnalysis pvc(typeV);
    // Two hours give 120 minute bins. A pair is binned by its first beat: 59/61 counts in minute 0
    // only and 3599/3601 in minute 59. The per-hour total bins each V by its own time, so hour 0
    // holds 59, 61 and 3599, and hour 1 holds 3601.
    runOver(pvc, classes.beats("VVNVVN", {59, 61, 62, 3599, 3601, 3602}), 2, classes.get());
    EXPECT_EQ(eventsOf(*pvc.pairEvents), (std::vector<Ev>{{59, 3, 2}, {3599, 3, 2}}));
    EXPECT_EQ(pvc.eventsPerMinute->count(), 120);
    EXPECT_EQ(pvc.eventsPerMinute->getValue(0), 1.0);
    EXPECT_EQ(pvc.eventsPerMinute->getValue(1), 0.0);
    EXPECT_EQ(pvc.eventsPerMinute->getValue(59), 1.0);
    EXPECT_EQ(pvc.pairCountPerHour->getValue(0), 2.0);
    EXPECT_EQ(pvc.totalCountPerHour->getValue(0), 3.0);
    EXPECT_EQ(pvc.totalCountPerHour->getValue(1), 1.0);

    // A beat at hours * 3600 counts in total only.
    runOver(pvc, classes.beats("NV", {0, 3600}), 1, classes.get());
    EXPECT_EQ(pvc.totalCount->value, 1.0);
    EXPECT_EQ(pvc.totalCountPerHour->getValue(0), 0.0);
}

TEST_F(EctopicAnalyses, BigeminyEpisodes)
{
    struct Case {
        const char* name;
        std::string types;
        std::vector<Ev> events;
    };
    // With 0.12 as the third argument, an episode starts 0.12 before its first V. In NVNVNN that
    // is 1 − 0.12 = 0.88, and 0.88 + 4.12 = 5.0 is the time of the second closing N.
    const std::vector<Case> cases = {
        {"closed by two normal beats", "NVNVNN", {{0.88, 4.12, 0}}},
        {"closed by two V in a row", "NVNVNVV", {{0.88, 4.12, 0}}},
        {"no closing normal beat", "NVNV", {}},
        {"running at the end, closed at its last beat", "NVNVNVN", {{0.88, 5.12, 0}}},
        {"running at the end on its V", "NVNVNV", {{0.88, 4.12, 0}}},
        {"long episode, S closes", "NVNVNVNVNS", {{0.88, 8.12, 0}}},
        {"unclassified breaks the pattern", "NVN0VNVNS", {}},
        {"fusion, S, U and unknown break", "NVNFNVNSNVNUNVN?", {}},
        {"two episodes", "NVNVNNNNVNVNN", {{0.88, 4.12, 0}, {7.88, 4.12, 0}}},
    };
    for (const Case& c : cases) {
        TBigeminyAnalysis a;
        runOver(a, classes.beats(c.types, {}, 0.12), 1, classes.get());
        EXPECT_EQ(eventsOf(*a.events), c.events) << c.name;
        EXPECT_EQ(a.count->value, static_cast<double>(c.events.size())) << c.name;
        EXPECT_EQ(a.countPerHour->getValue(0), static_cast<double>(c.events.size())) << c.name;
    }
}

TEST_F(EctopicAnalyses, TrigeminyEpisodes)
{
    struct Case {
        const char* name;
        std::string types;
        std::vector<Ev> events;
    };
    // In NNVNNVNNN the episode starts at 1.76, 0.24 before the first V at 2, and ends at 1.76 +
    // 5.24 = 7.0, the beat at index 7.
    const std::vector<Case> cases = {
        {"closed by a third normal beat", "NNVNNVNNN", {{1.76, 5.24, 0}}},
        {"closed by V after one N", "NNVNNVNV", {{1.76, 5.24, 0}}},
        {"closed by a second V in a row", "NNVNNVNNVV", {{1.76, 5.24, 0}}},
        {"end moves on in state 7", "NNVNNVNNVNNS", {{1.76, 8.24, 0}}},
        {"running at the end, closed at its last beat", "NNVNNVNNVN", {{1.76, 7.24, 0}}},
        {"running at the end on two N", "NNVNNVNN", {{1.76, 5.24, 0}}},
        {"running at the end on its V", "NNVNNVNNV", {{1.76, 6.24, 0}}},
        {"not yet an episode at the end", "NNVNNV", {}},
        {"S breaks", "NNVNNSNNN", {}},
    };
    for (const Case& c : cases) {
        TTrigeminyAnalysis a;
        runOver(a, classes.beats(c.types, {}, 0.12), 1, classes.get());
        EXPECT_EQ(eventsOf(*a.events), c.events) << c.name;
        EXPECT_EQ(a.count->value, static_cast<double>(c.events.size())) << c.name;
    }
}

TEST_F(EctopicAnalyses, PatternResultsByNameAndFreshPerPass)
{
    TBigeminyAnalysis b;
    TTrigeminyAnalysis t;
    EXPECT_EQ(b.getResult("BIGEMINY_EVENTS"), b.events.get());
    EXPECT_EQ(b.getResult("BIGEMINY_COUNT"), b.count.get());
    EXPECT_EQ(b.getResult("BIGEMINY_COUNT_PER_HOUR"), b.countPerHour.get());
    EXPECT_EQ(t.getResult("TRIGEMINY_EVENTS"), t.events.get());
    // Only the three named results are registered.
    EXPECT_EQ(t.results.size(), 3u);

    // A pass starts from state 0: an unfinished pattern does not carry over,
    // nor does an episode closed at the end of the last pass.
    runOver(b, classes.beats("NVNVNN", {}, 0.12), 1, classes.get());
    // This pass counts only its own episode, so the count is 1, not 2.
    runOver(b, classes.beats("NVNVN", {}, 0.12), 1, classes.get());
    EXPECT_EQ(b.count->value, 1.0);
    runOver(b, classes.beats("NVNV", {}, 0.12), 1, classes.get());
    // The unfinished NVNV of the previous pass is not picked up, so NNNN yields no episode.
    runOver(b, classes.beats("NNNN", {}, 0.12), 1, classes.get());
    EXPECT_TRUE(b.events->events.empty());
    EXPECT_EQ(b.count->value, 0.0);
}
