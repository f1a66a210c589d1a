// The eleven registered analyses on hostile beat lists: whatever the beats
// hold, every number they publish is finite, and a second run over the same
// beats gives the same results.
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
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
        b.setChannelValue(0, 0, t);
        for (int c = 0; c < 2; ++c) {
            if (random() % 4 != 0)
                b.setChannelValue(c, 11, static_cast<double>(random() % 61) - 30.0);
            if (random() % 4 != 0)
                b.setChannelValue(c, 15, (random() % 300) / 1000.0);
            if (random() % 4 != 0)
                b.setChannelValue(c, 16, (random() % 600) / 1000.0);
        }
        list.addBeat(b);
    }
    list.beats.back().time = std::ceil(t / 3600.0) * 3600.0;
    registerAll();
    ASSERT_GT(study.getAnalysis("HRV")->getHours(), 3);

    study.updateResults(nullptr);
    const Snapshot first = snapshot(study);
    EXPECT_EQ(nonFinite(first), std::vector<std::string>{});

    study.updateResults(nullptr);
    const Snapshot second = snapshot(study);
    for (const auto& [name, values] : first)
        EXPECT_EQ(second.at(name), values) << name;
}

} // namespace
