// The eleven registered analyses on hostile beat lists: whatever the beats
// hold, every number they publish is finite, and a second run over the same
// beats gives the same results.
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/trend.h"
#include "analysisFixture.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Snapshot = std::map<std::string, std::vector<double>>;

void putTrend(std::vector<double>& out, const TTrend& t)
{
    out.push_back(t.count());
    for (int i = 0; i < t.count(); ++i) {
        out.push_back(t.getTime(i));
        out.push_back(t.getValue(i));
    }
}

void putEvent(std::vector<double>& out, const TEvent& e)
{
    out.insert(out.end(), {e.time, e.duration, e.value});
}

// Every number of one result, whatever its type; false for a type it does
// not know.
bool putResult(std::vector<double>& out, const TResult* r)
{
    if (auto v = dynamic_cast<const TValue*>(r)) {
        out.push_back(v->value);
    } else if (auto a = dynamic_cast<const TValueArray*>(r)) {
        out.push_back(static_cast<double>(a->values.size()));
        out.insert(out.end(), a->values.begin(), a->values.end());
    } else if (auto e = dynamic_cast<const TEvent*>(r)) {
        putEvent(out, *e);
    } else if (auto l = dynamic_cast<const TEventList*>(r)) {
        out.push_back(static_cast<double>(l->events.size()));
        for (const TEvent& each : l->events)
            putEvent(out, each);
    } else if (auto t = dynamic_cast<const TTrend*>(r)) {
        putTrend(out, *t);
    } else {
        bool known = false;
        auto bundle = [&](auto* typed) {
            if (!typed)
                return;
            known = true;
            for (const auto& c : typed->channels)
                putResult(out, c.get());
        };
        bundle(dynamic_cast<const TChannelResult<TValue>*>(r));
        bundle(dynamic_cast<const TChannelResult<TEvent>*>(r));
        bundle(dynamic_cast<const TChannelResult<TTrend>*>(r));
        bundle(dynamic_cast<const TChannelResult<TAvgGroupTrend>*>(r));
        bundle(dynamic_cast<const TChannelResult<TCountGroupTrend>*>(r));
        bundle(dynamic_cast<const TChannelResult<TMaxGroupTrend>*>(r));
        return known;
    }
    return true;
}

Snapshot snapshot(const THolterStudy& study)
{
    Snapshot s;
    for (const auto& [analysis, a] : study.analyses)
        for (const auto& [name, r] : a->results)
            EXPECT_TRUE(putResult(s[analysis + "/" + name], r)) << analysis << "/" << name;
    return s;
}

// Names of the results holding a number that is not finite.
std::vector<std::string> nonFinite(const Snapshot& s)
{
    std::vector<std::string> bad;
    for (const auto& [name, values] : s)
        for (double v : values)
            if (!std::isfinite(v)) {
                bad.push_back(name);
                break;
            }
    return bad;
}

struct AnalysisEdges : ::testing::Test {
    AnalysisEdges()
    {
        study.beats = &list;
        study.classification = classes.get();
        study.signal = nullptr;
        study.recordingDateTime = "20260101233000";
    }
    ~AnalysisEdges() override { unregisterAnalyses(study, analyses); }

    void registerAll() { analyses = registerAnalyses(study, db); }

    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    MemoryBeatList list;
    TypedClassification classes{&list};
    MemorySignal twoLeads{2, 250, 0};
    THolterStudy study;
    std::vector<std::unique_ptr<THolterAnalysis>> analyses;
};

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST_F(AnalysisEdges, HostileBeatsGiveFiniteResultsTwiceTheSame)
{
    // Heart rates and RR intervals as a damaged or hand-edited beats file can
    // hold them (the rate is a stored float), classes of every kind, beats
    // bunched at one time, long gaps, and a last beat on an hour boundary.
    std::mt19937 random(20260101);
    const std::vector<double> rates = {0.0, -5.0, 72.0, 45.0, 150.0, 30000.0, inf, -inf, nan};
    const std::vector<double> rrs = {0.0, -0.4, 0.8, 0.81, 0.95, 3.5, 32.767};
    const std::vector<int> classIds = {-1, 0, 1, 1, 1, 1, 2, 2, 3, 4, 5, 99};
    double t = 0.0;
    for (int i = 0; i < 6000; ++i) {
        const int jump = static_cast<int>(random() % 100);
        t += jump == 0 ? 0.0 : jump == 1 ? 1500.0 : 0.4 + (random() % 800) / 1000.0;
        TBeat b = makeBeat(t, classIds[random() % classIds.size()], rrs[random() % rrs.size()],
                           rates[random() % rates.size()], rrs[random() % rrs.size()],
                           (static_cast<int>(random() % 5) - 1) * 0.06);
        b.signal = &twoLeads;
        b.setChannelValue(0, TChannelMeasure::Fiducial, t);
        for (int c = 0; c < 2; ++c) {
            if (random() % 4 != 0)
                b.setChannelValue(c, TChannelMeasure::StLevel, static_cast<double>(random() % 61) - 30.0);
            if (random() % 4 != 0)
                b.setChannelValue(c, TChannelMeasure::PR, (random() % 300) / 1000.0);
            if (random() % 4 != 0)
                b.setChannelValue(c, TChannelMeasure::QT, (random() % 600) / 1000.0);
        }
        list.addBeat(b);
    }
    list.beats.back().time = std::ceil(t / 3600.0) * 3600.0;
    registerAll();
    ASSERT_GT(study.getAnalysis("HRV")->getHours(), 3);

    holter::updateResults(study, nullptr);
    const Snapshot first = snapshot(study);
    EXPECT_EQ(nonFinite(first), std::vector<std::string>{});

    holter::updateResults(study, nullptr);
    const Snapshot second = snapshot(study);
    for (const auto& [name, values] : first)
        EXPECT_EQ(second.at(name), values) << name;
}

// Degenerate studies: each runs through the eleven analyses twice.
struct DegenerateCase {
    const char* name;
    std::string types;          // one beat per letter, see TypedClassification
    std::vector<double> times;  // 0, 1, 2, ... when empty
    double rr;                  // every beat's RR and mean RR (s)
    double rate;                // every beat's heart rate (bpm)
};

TEST_F(AnalysisEdges, DegenerateStudiesGiveFiniteResultsTwiceTheSame)
{
    const std::vector<DegenerateCase> cases = {
        {"no beats", "", {}, 0.8, 75},
        {"one beat at 0 s", "N", {0.0}, 0.0, 0.0},
        {"one beat past an hour", "N", {5000.0}, 0.8, 75},
        {"every beat ventricular", std::string(50, 'V'), {}, 0.8, 75},
        {"every beat unclassified", std::string(50, '0'), {}, 0.8, 75},
        {"every beat false", std::string(50, 'X'), {}, 0.8, 75},
        {"every beat of a missing class", std::string(50, '?'), {}, 0.8, 75},
        {"normal beats with RR 0", std::string(50, 'N'), {}, 0.0, 0.0},
        {"normal beats with negative RR", std::string(50, 'N'), {}, -0.5, -120},
        {"normal beats all at one time", std::string(50, 'N'), std::vector<double>(50, 7.0), 0.8, 75},
        {"two normal beats an hour apart", "NN", {1.0, 3601.0}, 3600.0, 0.0167},
        {"three normal beats, last on the hour", "NNN", {1.0, 2.0, 3600.0}, 1.0, 60},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.beats = TypedClassification::beats(c.types, c.times);
        for (TBeat& b : list.beats) {
            b.setGlobalValue(TGlobalMeasure::RR, c.rr);
            b.setGlobalValue(TGlobalMeasure::MeanRR, c.rr);
            b.setGlobalValue(TGlobalMeasure::HeartRate, c.rate);
        }
        registerAll();

        const Snapshot unrun = snapshot(study);
        EXPECT_EQ(nonFinite(unrun), std::vector<std::string>{});
        holter::updateResults(study, nullptr);
        const Snapshot first = snapshot(study);
        EXPECT_EQ(nonFinite(first), std::vector<std::string>{});
        holter::updateResults(study, nullptr);
        EXPECT_EQ(snapshot(study), first);

        unregisterAnalyses(study, analyses);
        analyses.clear();
    }
}

TEST_F(AnalysisEdges, FortyEightHoursFromMidnight)
{
    // Beats every 0.8 s for two days from 00:00, RR 1.0 s by night (00:00 to
    // 06:00) and 0.6 s by day, every 97th beat ventricular.
    study.recordingDateTime = "20260101000000";
    const auto atNight = [](double t) { return std::fmod(t, 86400.0) < 21600.0; };
    int count = 0;
    for (long long ms = 800; ms < 48 * 3600 * 1000LL; ms += 800) {
        const double t = static_cast<double>(ms) / 1000.0;
        const double rr = atNight(t) ? 1.0 : 0.6;
        list.beats.push_back(makeBeat(t, ++count % 97 == 0 ? 2 : 1, rr, 60.0 / rr, rr));
    }
    registerAll();
    for (const auto& a : analyses)
        ASSERT_EQ(a->getHours(), 48);
    holter::updateResults(study, nullptr);
    EXPECT_EQ(nonFinite(snapshot(study)), std::vector<std::string>{});

    THolterAnalysis& hr = *study.getAnalysis("HEART_RATE");
    EXPECT_EQ(dynamic_cast<TValue&>(*hr.getResult("TOTAL_BEAT_COUNT")).value, count);
    const auto& perHour = dynamic_cast<TTrend&>(*hr.getResult("BEAT_COUNT_PER_HOUR"));
    ASSERT_EQ(perHour.count(), 48);
    EXPECT_EQ(perHour.getValue(0), 4499.0); // the first beat is at 0.8 s
    EXPECT_EQ(perHour.getValue(47), 4500.0);
    // Every ventricular beat is a single, in the minute it falls in.
    THolterAnalysis& pvc = *study.getAnalysis("PVC");
    const auto& pvcPerMinute = dynamic_cast<TTrend&>(*pvc.getResult("EVENTS_PER_MINUTE"));
    ASSERT_EQ(pvcPerMinute.count(), 2880);
    double singles = 0.0;
    for (int i = 0; i < pvcPerMinute.count(); ++i)
        singles += pvcPerMinute.getValue(i);
    EXPECT_EQ(singles, count / 97);
    EXPECT_EQ(dynamic_cast<TValue&>(*pvc.getResult("TOTAL_COUNT")).value, count / 97);
    EXPECT_EQ(pvcPerMinute.getValue(2879), count / 97 * 97 > count - 75 ? 1.0 : 0.0);

    THolterAnalysis& hrv = *study.getAnalysis("HRV");
    const auto value = [&](const char* name) { return dynamic_cast<TValue&>(*hrv.getResult(name)).value; };
    const auto& avgPerHour = dynamic_cast<TTrend&>(*hrv.getResult("AVGNN_PER_HOUR"));
    ASSERT_EQ(avgPerHour.count(), 48);
    EXPECT_DOUBLE_EQ(avgPerHour.getValue(5), 1000.0);
    EXPECT_DOUBLE_EQ(avgPerHour.getValue(24), 1000.0);
    EXPECT_NEAR(avgPerHour.getValue(47), 600.0, 1e-6);
    EXPECT_EQ(avgPerHour.getTime(47), 47 * 3600.0);
    EXPECT_EQ(dynamic_cast<TValueArray&>(*hrv.getResult("PSD_PER_HOUR")).values.size(), 49u * 256u);
    const auto& total5 = dynamic_cast<TTrend&>(*hrv.getResult("TOTAL_POWER_5MIN_TREND"));
    ASSERT_EQ(total5.count(), 576);
    EXPECT_EQ(total5.getTime(575), 172500.0);
    EXPECT_EQ(total5.getValue(575), 0.0); // equal intervals carry no power

    // Awake 12:00 to 18:00 of the first day; asleep from 00:00, which is the
    // recording's start, so the window wraps: the second night, then the
    // first. It holds night beats only, not the whole second day.
    EXPECT_NEAR(value("AVGNN_AWAKE"), 600.0, 1e-6);
    EXPECT_NEAR(value("AVGNN_ASLEEP"), 1000.0, 1e-6);
    EXPECT_NEAR(value("SDNN_ASLEEP"), 0.0, 1e-6);
}

} // namespace
