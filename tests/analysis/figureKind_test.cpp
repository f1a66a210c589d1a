// Every figure of an analysis declares what the pass taken up again after an
// edit does with it: a kind that does not fit the figure does not compile, a
// reset or rule left empty stops the analysis as it is made, and a result
// entered past the declarations gets a whole pass instead.
#include "analysis/heartRateAnalysis.h"
#include "analysis/holterAnalysis.h"
#include "analysis/passRecord.h"
#include "model/holterStudy.h"
#include "support/realisticStudy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Probe : public THolterAnalysis {
public:
    enum class Left { Nothing, Reset, Rule };
    explicit Probe(Left left = Left::Nothing)
    {
        if (left == Left::Reset)
            psd = createResult<TValueArray>("PSD", figure::finished, std::function<void(TValueArray&)>{});
        if (left == Left::Rule)
            peak = createResult<TEvent>("PEAK", figure::derived, std::function<void()>{});
    }
    void start() override {}
    void processBeat(const TBeat&) override {}
    void finish() override {}

    template <class T, class Kind>
    static constexpr bool declarable = requires(Probe& p, Kind kind) { p.createResult<T>(std::string{}, kind); };

    std::unique_ptr<TValueArray> psd;
    std::unique_ptr<TEvent> peak;
};

// Each kind takes the figures it can keep right, and no other.
static_assert(Probe::declarable<TTrend, figure::Spliced>);
static_assert(Probe::declarable<TMedianGroupTrend, figure::Spliced>);
static_assert(Probe::declarable<TChannelResult<TAvgGroupTrend>, figure::Spliced>);
static_assert(Probe::declarable<TEventList, figure::Spliced>);
static_assert(!Probe::declarable<TValue, figure::Spliced>);
static_assert(!Probe::declarable<TEvent, figure::Spliced>);
static_assert(Probe::declarable<TValue, figure::Counted>);
static_assert(!Probe::declarable<TChannelResult<TValue>, figure::Counted>);
static_assert(!Probe::declarable<TTrend, figure::Counted>);
static_assert(Probe::declarable<TChannelResult<TEvent>, figure::Finished>);
static_assert(Probe::declarable<TMaxGroupTrend, figure::Finished>);
// A value array's length is the analysis's: it brings its own reset.
static_assert(!Probe::declarable<TValueArray, figure::Finished>);
// A derived figure cannot be declared without its rule.
static_assert(!Probe::declarable<TEvent, figure::Derived>);

} // namespace

TEST(FigureKind, AResetOrRuleLeftEmptyStopsTheAnalysisAsItIsMade)
{
    EXPECT_DEATH(Probe{Probe::Left::Reset}, "given, holterAnalysis line");
    EXPECT_DEATH(Probe{Probe::Left::Rule}, "given, holterAnalysis line");
}

TEST(FigureKind, FinishedFiguresAreEmptiedByTheirKindAndGroupsKeepTheirGrid)
{
    THeartRateAnalysis a;
    a.setHours(2);
    a.start();
    auto* perHour = dynamic_cast<TGroupTrend*>(a.getResult(THeartRateAnalysis::MAX_BPM_PER_HOUR));
    auto* avg = dynamic_cast<TValue*>(a.getResult(THeartRateAnalysis::AVG_BPM));
    auto* max = dynamic_cast<TEvent*>(a.getResult(THeartRateAnalysis::MAX_BPM));
    ASSERT_TRUE(perHour && avg && max);
    perHour->add(10.0, 80.0);
    avg->value = 80.0;
    max->set(10.0, 0.0, 80.0);
    a.resetFinished();
    EXPECT_EQ(perHour->groupCount, 2);
    EXPECT_EQ(perHour->getValue(0), 0.0);
    EXPECT_EQ(avg->value, 0.0);
    EXPECT_EQ(max->time, 0.0);
    EXPECT_EQ(max->value, 0.0);
}

TEST(FigureKind, AResultEnteredPastTheDeclarationsGetsAWholePass)
{
    RealisticStudy r;
    THolterStudy& s = *r.study;
    std::vector<THolterAnalysis*> registered;
    for (const auto& entry : s.analyses)
        registered.push_back(entry.second);
    s.deleteBeat(10);
    TValue undeclared;
    THolterAnalysis* heartRate = s.getAnalysis(THeartRateAnalysis::NAME);
    ASSERT_NE(heartRate, nullptr);
    heartRate->results["UNDECLARED"] = &undeclared;
    EXPECT_FALSE(holter::resumePass(registered, s.classification, nullptr));
    heartRate->results.erase("UNDECLARED");
}
