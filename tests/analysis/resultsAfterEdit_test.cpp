// The results after a beat edit, computed by analyses that keep what they
// can from their last pass, equal those of new analyses computing everything
// from nothing, bit for bit, for every named result of every analysis; and
// an edit undone gives back the results from before it.
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/passRecord.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "support/realisticStudy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bits = std::vector<std::uint64_t>;

void put(Bits& out, double v)
{
    out.push_back(std::bit_cast<std::uint64_t>(v));
}

void putEvent(Bits& out, const TEvent& e)
{
    put(out, e.time);
    put(out, e.duration);
    put(out, e.value);
}

bool putPlain(Bits& out, const TResult* r)
{
    if (const auto* v = dynamic_cast<const TValue*>(r)) {
        put(out, v->value);
    } else if (const auto* a = dynamic_cast<const TValueArray*>(r)) {
        for (double v : a->values)
            put(out, v);
    } else if (const auto* e = dynamic_cast<const TEvent*>(r)) {
        putEvent(out, *e);
    } else if (const auto* l = dynamic_cast<const TEventList*>(r)) {
        for (const TEvent& e : l->events)
            putEvent(out, e);
    } else if (const auto* t = dynamic_cast<const TTrend*>(r)) {
        // Through the readers' interface, so group trends show their groups.
        for (int i = 0; i < t->count(); ++i) {
            put(out, t->getTime(i));
            put(out, t->getValue(i));
        }
    } else {
        return false;
    }
    return true;
}

template <class T>
bool putChannels(Bits& out, const TResult* r)
{
    const auto* bundle = dynamic_cast<const TChannelResult<T>*>(r);
    if (!bundle)
        return false;
    for (int c = 0; c < TChannelResult<T>::CHANNELS; ++c)
        putPlain(out, bundle->channel(c));
    return true;
}

// Every named result of every registered analysis, as bits.
std::map<std::string, Bits> allResults(const THolterStudy& study)
{
    std::map<std::string, Bits> out;
    for (const auto& [analysis, a] : study.analyses) {
        for (const auto& [name, r] : a->results) {
            Bits& bits = out[analysis + "/" + name];
            const bool known = putPlain(bits, r) || putChannels<TValue>(bits, r) || putChannels<TTrend>(bits, r)
                               || putChannels<TAvgGroupTrend>(bits, r) || putChannels<TCountGroupTrend>(bits, r)
                               || putChannels<TEvent>(bits, r) || putChannels<TMaxGroupTrend>(bits, r);
            EXPECT_TRUE(known) << analysis << "/" << name;
        }
    }
    return out;
}

int beatAfter(THolterStudy& s, double t)
{
    TBeat b;
    return s.beats->findBeatAfter(t, b) ? b.index : -1;
}

int beatBefore(THolterStudy& s, double t)
{
    TBeat b;
    return s.beats->findBeatBefore(t, b) ? b.index : -1;
}

void reclassify(THolterStudy& s, std::vector<int> indices, const char* label)
{
    s.reclassifyBeats(indices.data(), static_cast<int>(indices.size()), label);
}

void deleteAll(THolterStudy& s, const std::vector<int>& beats)
{
    s.deleteBeats(beats.data(), static_cast<int>(beats.size()));
}

struct Edit {
    const char* what;
    std::function<void(THolterStudy&)> apply;
};

std::vector<int> beatsBetween(THolterStudy& s, double from, double to)
{
    std::vector<int> out;
    TBeat b;
    for (bool more = s.beats->findBeatAfter(from, b); more && b.time < to; more = s.beats->getNextBeat(b.index, b))
        out.push_back(b.index);
    return out;
}

// Applies each edit in order, each on the study the earlier ones left, so
// the kept figures of one update serve the next, and compares the update
// with new analyses computing everything.
void expectEveryUpdateWhole(RealisticStudy& r, const std::vector<Edit>& edits)
{
    THolterStudy& s = *r.study;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.apply(s);
        ASSERT_FALSE(s.resultsCurrent);
        // The update takes the last pass up again rather than falling back
        // to a whole one.
        std::vector<THolterAnalysis*> registered;
        for (const auto& entry : s.analyses)
            registered.push_back(entry.second);
        const bool resumed = holter::resumePass(registered, s.classification, nullptr);
        EXPECT_TRUE(resumed);
        if (!resumed)
            holter::recordedPass(registered, s.classification, nullptr);
        const std::map<std::string, Bits> updated = allResults(s);

        // New analyses, nothing kept: the full recomputation.
        unregisterAnalyses(s, r.analyses);
        auto fresh = registerAnalyses(s, r.db);
        holter::updateResults(s, nullptr);
        const std::map<std::string, Bits> full = allResults(s);
        unregisterAnalyses(s, fresh);
        const std::vector<std::string> names = analysisNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            s.addAnalysis(names[i], r.analyses[i].get());

        ASSERT_EQ(updated.size(), full.size());
        for (const auto& [name, bits] : full)
            EXPECT_TRUE(updated.at(name) == bits) << name;
    }
}

} // namespace

TEST(ResultsAfterEdit, EqualAFullRecomputationForEachEdit)
{
    RealisticStudy r;
    const double hour = 3600.0;
    const int runAt = beatAfter(*r.study, 1800.0);
    const int bigeminyAt = beatAfter(*r.study, 5000.0);
    // Every other beat of half a minute from 10 s before the hour (a slow
    // rate a few seconds old when the hour starts), and of ten minutes
    // around it.
    std::vector<int> slowAcrossTheHour;
    for (int i = beatAfter(*r.study, hour - 300.0); i < beatAfter(*r.study, hour + 300.0); i += 2)
        slowAcrossTheHour.push_back(i);
    std::vector<int> slowFromJustBefore;
    for (int i = beatAfter(*r.study, hour - 10.0); i < beatAfter(*r.study, hour + 20.0); i += 2)
        slowFromJustBefore.push_back(i);

    expectEveryUpdateWhole(r, {
        {"first beat deleted", [](THolterStudy& st) { st.deleteBeat(0); }},
        {"first beat back", [](THolterStudy& st) { st.undeleteBeat(0); }},
        {"last beat deleted", [](THolterStudy& st) { st.deleteBeat(st.beats->getCount() - 1); }},
        {"beats on both sides of the hour deleted",
         [&](THolterStudy& st) {
             const int both[] = {beatBefore(st, hour), beatAfter(st, hour)};
             st.deleteBeats(both, 2);
         }},
        // Bradycardias whose beats lie in two hours, edited in the second.
        {"half the beats of half a minute around the hour deleted",
         [&](THolterStudy& st) { deleteAll(st, slowFromJustBefore); }},
        {"one of them back after the hour",
         [&](THolterStudy& st) { st.undeleteBeat(slowFromJustBefore[slowFromJustBefore.size() * 3 / 4]); }},
        {"all of them back",
         [&](THolterStudy& st) {
             st.undeleteBeats(slowFromJustBefore.data(), static_cast<int>(slowFromJustBefore.size()));
         }},
        {"half the beats of ten minutes around the hour deleted",
         [&](THolterStudy& st) { deleteAll(st, slowAcrossTheHour); }},
        {"one of those back after the hour",
         [&](THolterStudy& st) { st.undeleteBeat(slowAcrossTheHour[slowAcrossTheHour.size() * 3 / 4]); }},
        {"the beat ending the pause deleted",
         [](THolterStudy& st) { st.deleteBeat(beatAfter(st, RealisticStudy::kPauseAt)); }},
        {"the beat before the pause back as ventricular",
         [](THolterStudy& st) { reclassify(st, {beatBefore(st, RealisticStudy::kPauseAt)}, "V"); }},
        {"a ventricular run made",
         [&](THolterStudy& st) { reclassify(st, {runAt, runAt + 1, runAt + 2, runAt + 3}, "V"); }},
        {"a beat inside the run deleted", [&](THolterStudy& st) { st.deleteBeat(runAt + 1); }},
        {"a bigeminy made",
         [&](THolterStudy& st) {
             std::vector<int> every;
             for (int i = 0; i < 24; i += 2)
                 every.push_back(bigeminyAt + i);
             reclassify(st, every, "V");
         }},
        {"a bigeminy beat back as normal", [&](THolterStudy& st) { reclassify(st, {bigeminyAt + 10}, "N"); }},
        {"the run's class relabelled",
         [&](THolterStudy& st) {
             TBeat b;
             ASSERT_TRUE(st.beats->getBeat(runAt, b));
             st.reclassifyClass(b.classId, "S");
         }},
        // More beats written than the list keeps account of: all are read.
        {"every beat's ST level written, as the manual measurement does",
         [](THolterStudy& st) {
             TBeat b;
             for (int i = 0; st.beats->getBeat(i, b); ++i) {
                 if (!b.valid)
                     continue;
                 b.setChannelValue(0, TChannelMeasure::StLevel, (i % 7) - 3.0);
                 st.beats->updateBeat(b);
             }
             st.beats->flush();
             st.resultsCurrent = false;
         }},
        {"one beat's ST level written", [&](THolterStudy& st) {
             TBeat b;
             ASSERT_TRUE(st.beats->getBeat(bigeminyAt + 3, b));
             b.setChannelValue(0, TChannelMeasure::StLevel, 9.0);
             st.beats->updateBeat(b);
             st.resultsCurrent = false;
         }},
    });
}

// Edits that leave an episode or a run open at the last beat, which the
// pass closes there, and edits that take it away again.
TEST(ResultsAfterEdit, EqualAFullRecomputationWithEpisodesOpenAtTheEnd)
{
    RealisticStudy r;
    const int last = r.study->beats->getCount() - 1;
    std::vector<int> everyOther;
    for (int i = beatAfter(*r.study, RealisticStudy::kSeconds - 60.0); i <= last; i += 2)
        everyOther.push_back(i);
    expectEveryUpdateWhole(r, {
        {"the last two beats ventricular",
         [&](THolterStudy& st) { reclassify(st, {last - 1, last}, "V"); }},
        {"a bigeminy to the last beat",
         [&](THolterStudy& st) { reclassify(st, {last - 9, last - 7, last - 5, last - 3}, "V"); }},
        {"its last beat deleted", [&](THolterStudy& st) { st.deleteBeat(last); }},
        {"a beat inside it back as normal", [&](THolterStudy& st) { reclassify(st, {last - 5}, "N"); }},
        // Half the beats of the last minute gone: the rate halves to the end.
        {"a bradycardia to the last beat",
         [&](THolterStudy& st) { st.deleteBeats(everyOther.data(), static_cast<int>(everyOther.size())); }},
        {"the last beat back", [&](THolterStudy& st) { st.undeleteBeat(last); }},
        {"the bradycardia's beats back",
         [&](THolterStudy& st) { st.undeleteBeats(everyOther.data(), static_cast<int>(everyOther.size())); }},
    });
}

// A recording whose first beat starts before the recording does (its P wave
// would), and a stretch longer than the beats file's RR field holds.
TEST(ResultsAfterEdit, EqualAFullRecomputationWithABeatBeforeTheStartAndALongGap)
{
    RealisticStudy r(0.2);
    TBeat first;
    ASSERT_TRUE(r.study->beats->getBeat(0, first));
    ASSERT_LT(first.time, 0.0);
    const double gapFrom = 4000.0;
    const double gapTo = 4040.0;
    const std::vector<int> gap = beatsBetween(*r.study, gapFrom, gapTo);
    ASSERT_GT(gap.size(), 30u);

    expectEveryUpdateWhole(r, {
        {"a beat of the first minute deleted", [](THolterStudy& st) { st.deleteBeat(3); }},
        {"that beat back", [](THolterStudy& st) { st.undeleteBeat(3); }},
        {"the first beat deleted", [](THolterStudy& st) { st.deleteBeat(0); }},
        {"the first beat back", [](THolterStudy& st) { st.undeleteBeat(0); }},
        {"a gap of 40 s deleted through",
         [&](THolterStudy& st) { st.deleteBeats(gap.data(), static_cast<int>(gap.size())); }},
        // The beat after the gap keeps the field's limit while its interval
        // grows by a beat.
        {"the beat before the gap deleted", [&](THolterStudy& st) { st.deleteBeat(beatBefore(st, gapFrom)); }},
        {"a beat inside the gap back", [&](THolterStudy& st) { st.undeleteBeat(gap[gap.size() / 2]); }},
        {"the first beat reclassified", [](THolterStudy& st) { reclassify(st, {0}, "S"); }},
    });
}

// Deleting beats and undeleting them gives back every beat's class, and with
// it every result: ectopic counts, HRV, all of it.
TEST(ResultsAfterEdit, UndeletingWhatWasDeletedGivesBackEveryResult)
{
    RealisticStudy r;
    THolterStudy& s = *r.study;
    auto typeOf = [&s](int index) {
        TBeat b;
        const TBeatClass* c = s.beats->getBeat(index, b) && b.classId > 0 ? s.classification->getClass(b.classId)
                                                                         : nullptr;
        return c ? c->typeCode : b.classId;
    };
    auto typesOfAll = [&] {
        std::vector<int> out;
        for (int i = 0; i < s.beats->getCount(); ++i)
            out.push_back(typeOf(i));
        return out;
    };
    auto count = [&s](const char* analysis) {
        return dynamic_cast<TValue*>(s.getAnalysis(analysis)->getResult(TAbnormalBeatAnalysis::TOTAL_COUNT))->value;
    };
    int ventricular = -1;
    for (int i = beatAfter(s, 1000.0); ventricular < 0 && i < s.beats->getCount(); ++i)
        if (typeOf(i) == 1)
            ventricular = i;
    ASSERT_GE(ventricular, 0);
    // A batch around a supraventricular beat.
    int supraventricular = -1;
    for (int i = beatAfter(s, 2000.0); supraventricular < 0 && i < s.beats->getCount(); ++i)
        if (typeOf(i) == 3)
            supraventricular = i;
    ASSERT_GE(supraventricular, 0);
    std::vector<int> batch;
    for (int i = supraventricular - 6; i <= supraventricular + 6; ++i)
        batch.push_back(i);

    const std::vector<int> types = typesOfAll();
    const std::map<std::string, Bits> before = allResults(s);
    const double vBefore = count(TAbnormalBeatAnalysis::PVC);
    const double sBefore = count(TAbnormalBeatAnalysis::PSVC);

    s.deleteBeat(ventricular);
    s.deleteBeats(batch.data(), static_cast<int>(batch.size()));
    holter::updateResults(s, nullptr);
    EXPECT_LT(count(TAbnormalBeatAnalysis::PVC), vBefore);
    EXPECT_LT(count(TAbnormalBeatAnalysis::PSVC), sBefore);

    s.undeleteBeat(ventricular);
    for (auto i = batch.rbegin(); i != batch.rend(); ++i)
        s.undeleteBeat(*i);
    holter::updateResults(s, nullptr);
    EXPECT_EQ(typesOfAll(), types);
    EXPECT_EQ(count(TAbnormalBeatAnalysis::PVC), vBefore);
    EXPECT_EQ(count(TAbnormalBeatAnalysis::PSVC), sBefore);
    const std::map<std::string, Bits> after = allResults(s);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bits] : before)
        EXPECT_TRUE(after.at(name) == bits) << name;
}
