// Where one lead has failed: over a still stretch of its own, and only where
// another lead still shows the heart; never where every lead has.
#include "processing/leadFault.h"
#include "processing/leadStillness.h"

#include <gtest/gtest.h>

namespace {

constexpr int rate = 250;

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
