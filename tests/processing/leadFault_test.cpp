// Where one lead carries no ECG: still (flat at any level, or mains hum
// alone) long enough against an attached lead's ECG, a pause with its
// baseline and short flat stretches; and failed only where another lead
// still shows the heart.
#include "processing/leadFault.h"
#include "processing/leadStillness.h"
#include "processing/noSignalStretches.h"
#include "support/memorySignal.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int rate = 250;
constexpr double lsb = 8.0 / 256; // a recording's +-4 mV

using Stretches = std::vector<TLeadStillness::Stretch>;

// 20 s of one lead: a regular rhythm with a little noise, `fault` written
// over `seconds` from `from`.
std::vector<std::int8_t> lead(double from, double seconds, const std::function<int(int)>& fault)
{
    synth::Options o;
    o.leads = 1;
    o.seconds = 20.0;
    o.noiseSteps = 0.5;
    auto ecg = synth::render(synth::regular(0.5, 0.8, o.seconds), o);
    for (int i = int(std::lround(from * rate)); i < int(std::lround((from + seconds) * rate)); ++i)
        ecg[0][static_cast<size_t>(i)] = static_cast<std::int8_t>(fault(i));
    return ecg[0];
}

int hum(int i, double hz, double steps)
{
    return int(std::lround(steps * std::sin(2 * M_PI * hz * i / rate)));
}

// The lead's still stretches, read `chunk` samples at a time; the one under
// way at the end last.
Stretches stillOf(const std::vector<std::int8_t>& x, int chunk = 4096)
{
    TLeadStillness reader(rate, lsb, TNoSignalStretches::leastSamples(rate), 0);
    TLeadStillness::Part part;
    for (size_t at = 0; at < x.size(); at += static_cast<size_t>(chunk)) {
        const int count = static_cast<int>(std::min(x.size() - at, static_cast<size_t>(chunk)));
        reader.read(reinterpret_cast<const signed char*>(x.data() + at), count, part);
    }
    Stretches all = part.still;
    if (part.stillOpen.first >= 0)
        all.push_back(part.stillOpen);
    return all;
}

} // namespace

TEST(LeadStillness, ALeadIsStillWhereItIsFlatOrHumsOnlyForLongEnough)
{
    struct Case {
        const char* name;
        double seconds;
        std::function<int(int)> fault;
        bool still;
    };
    const Case cases[] = {
        {"zeros", 4.0, [](int) { return 0; }, true},
        {"full scale", 4.0, [](int) { return 127; }, true},
        {"pinned low", 4.0, [](int) { return -128; }, true},
        {"50 Hz hum", 4.0, [](int i) { return hum(i, 50, 40); }, true},
        {"60 Hz hum", 4.0, [](int i) { return hum(i, 60, 40); }, true},
        {"hum at full scale", 4.0, [](int i) { return std::clamp(hum(i, 50, 400), -128, 127); }, true},
        {"zeros for 1.5 s", 1.5, [](int) { return 0; }, true},
        // shorter than the rule: a lead's QRS may be missing that long
        {"zeros for 1.3 s", 1.3, [](int) { return 0; }, false},
        // a pause: no beat, but the baseline wanders
        {"a pause with its baseline", 4.0, [](int i) { return hum(i, 0.3, 6); }, false},
        {"an attached lead", 0.0, [](int) { return 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wherever it falls on the tiles, read whole or in odd chunks.
        for (const double from : {8.0, 8.04, 8.09}) {
            const auto x = lead(from, c.seconds, c.fault);
            const Stretches still = stillOf(x);
            ASSERT_EQ(still.size(), c.still ? 1u : 0u) << from;
            EXPECT_EQ(stillOf(x, 777).size(), still.size()) << from;
            if (!c.still)
                continue;
            // From its first tile that holds nothing but the fault, to its
            // last, or on into a baseline as still as the fault (the
            // rhythm's quiet 0.3 s before a P wave).
            const long first = std::lround(from * rate), end = std::lround((from + c.seconds) * rate);
            EXPECT_GE(still[0].first, first - 100);
            EXPECT_LE(still[0].first, first + 25);
            EXPECT_LE(still[0].end, end + 100);
            EXPECT_GE(still[0].end, end - 25);
        }
    }
}

TEST(LeadStillness, AFaultFromTheFirstSampleIsFoundFromIt)
{
    const auto x = lead(0.0, 3.0, [](int) { return 0; });
    const Stretches still = stillOf(x);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].first, 0);
    EXPECT_EQ(still[0].end, 3 * rate);
}

namespace {

// Lead 0 still over `still`, told to a fault test of two leads.
struct TwoLeads {
    explicit TwoLeads(TLeadStillness::Stretch still0, TLeadStillness::Stretch still1 = {})
    {
        fault.start(2, rate);
        TLeadStillness::Part parts[2];
        parts[0].end = parts[1].end = 60 * rate;
        parts[0].still = {still0};
        if (still1.first >= 0)
            parts[1].still = {still1};
        fault.take(parts);
    }
    TLeadFault fault;
};

} // namespace

TEST(LeadFault, AStillLeadHasFailedOnlyWhereAnotherShowsTheHeart)
{
    const TLeadStillness::Stretch still{8 * rate, 12 * rate};
    {
        // Another lead's beat inside: lead 0 has failed, from 1 s before
        // the stretch to 1 s after it.
        TwoLeads t(still);
        t.fault.noteMark(1, 10 * rate);
        t.fault.noteMark(0, 20 * rate); // lead 0's own marks show nothing of lead 1
        EXPECT_TRUE(t.fault.failedNear(0, int(7.1 * rate), int(7.1 * rate)));
        EXPECT_TRUE(t.fault.failedNear(0, int(12.9 * rate), int(12.9 * rate)));
        EXPECT_FALSE(t.fault.failedNear(0, int(6.9 * rate), int(6.9 * rate)));
        EXPECT_FALSE(t.fault.failedNear(0, int(13.1 * rate), int(13.1 * rate)));
        EXPECT_TRUE(t.fault.failedNear(0, 3 * rate, int(7.3 * rate))); // a span that only touches the reach
        EXPECT_FALSE(t.fault.failedNear(1, 10 * rate, 10 * rate));
        bool failed[TLeadFault::maxLeads];
        t.fault.failedLeads(10 * rate, 10 * rate, failed);
        EXPECT_TRUE(failed[0]);
        EXPECT_FALSE(failed[1]);
    }
    {
        // A pause: the other lead shows no beat inside, only around it.
        TwoLeads t(still);
        t.fault.noteMark(1, int(7.5 * rate));
        t.fault.noteMark(1, int(12.2 * rate));
        EXPECT_FALSE(t.fault.failedNear(0, 10 * rate, 10 * rate));
        EXPECT_FALSE(t.fault.failedNear(0, int(12.2 * rate), int(12.2 * rate)));
    }
    {
        // The other lead's mark on its own fault (hum, a step) shows no heart.
        TwoLeads t(still, {9 * rate, 11 * rate});
        t.fault.noteMark(1, 10 * rate);
        EXPECT_FALSE(t.fault.failedNear(0, 10 * rate, 10 * rate));
    }
}

TEST(LeadFault, NoLeadHasFailedWhereEveryLeadHas)
{
    // Each lead still where the other shows a beat: where both reaches meet,
    // the fault is no one lead's.
    TwoLeads t({8 * rate, 12 * rate}, {int(12.5 * rate), 16 * rate});
    t.fault.noteMark(1, 10 * rate);
    t.fault.noteMark(0, 14 * rate);
    bool failed[TLeadFault::maxLeads];
    t.fault.failedLeads(10 * rate, 10 * rate, failed);
    EXPECT_TRUE(failed[0]);
    EXPECT_FALSE(failed[1]);
    t.fault.failedLeads(int(12.2 * rate), int(12.2 * rate), failed);
    EXPECT_FALSE(failed[0]);
    EXPECT_FALSE(failed[1]);
    t.fault.failedLeads(14 * rate, 14 * rate, failed);
    EXPECT_FALSE(failed[0]);
    EXPECT_TRUE(failed[1]);
}
