#include "processing/noSignalStretches.h"

#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 250;

// Two leads of a noisy baseline (steps of 2 to 3) with every lead held at
// its own level over [from, from + seconds); lead 1 may be left alive.
struct Recording {
    Recording(double from, double seconds, int level0, int level1, bool lead1Alive = false)
        : signal(2, kRate, 60 * kRate)
    {
        for (int i = 0; i < signal.getSampleCount(); ++i)
            for (int c = 0; c < 2; ++c)
                signal.values[c][i] = static_cast<int8_t>(std::lround(3.0 * std::sin(i * 0.7 + c) + (i % 3)));
        const int first = static_cast<int>(from * kRate), end = static_cast<int>((from + seconds) * kRate);
        for (int i = first; i < end; ++i) {
            signal.values[0][i] = static_cast<int8_t>(level0);
            if (!lead1Alive)
                signal.values[1][i] = static_cast<int8_t>(level1);
        }
        stretches.start(&signal);
        // As the detector reads it: block by block.
        for (int at = 0; at < signal.getSampleCount(); at += signal.blockSize)
            stretches.scan(at, std::min(at + signal.blockSize, signal.getSampleCount()));
    }
    MemorySignal signal;
    TNoSignalStretches stretches;
};

} // namespace

TEST(NoSignalStretches, EveryLeadAtOneLevelForTwoSecondsIsNoSignal)
{
    struct Case {
        double seconds;
        int level0, level1;
        bool lead1Alive;
        bool found;
    } cases[] = {
        {2.0, 0, 0, false, true},       // the least that counts
        {1.9, 0, 0, false, false},
        {3.0, 127, 127, false, true},   // full scale
        {3.0, -128, 127, false, true},  // each lead at its own level
        {15.0, 40, -7, false, true},
        {15.0, 0, 0, true, false},      // one lead still records: no stretch here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.level0 << "/" << c.level1);
        // Across a block's edge (4096 samples, 16.4 s).
        Recording r(15.5, c.seconds, c.level0, c.level1, c.lead1Alive);
        EXPECT_EQ(r.stretches.found().size(), c.found ? 1u : 0u);
        const auto from = static_cast<std::int64_t>(15.0 * kRate), to = static_cast<std::int64_t>(35.0 * kRate);
        EXPECT_EQ(r.stretches.liesBetween(from, to), c.found);
        // Beats on both sides of it only: the interval between two beats
        // before it, or after it, crosses none.
        EXPECT_FALSE(r.stretches.liesBetween(0, from));
        EXPECT_FALSE(r.stretches.liesBetween(to, 59 * kRate));
    }
}

TEST(NoSignalStretches, OneStepOnOneLeadEndsTheStretch)
{
    Recording r(10.0, 6.0, 0, 0);
    // A single step 3 s in: two stretches of 3 s, each one long enough.
    r.signal.values[1][13 * kRate] = 1;
    TNoSignalStretches again;
    again.start(&r.signal);
    again.scan(0, r.signal.getSampleCount());
    ASSERT_EQ(again.found().size(), 2u);
    // (a baseline sample at the stretch's level may join it)
    EXPECT_NEAR(again.found()[0].first, 10 * kRate, 2);
    EXPECT_EQ(again.found()[0].end, 13 * kRate);
    EXPECT_NEAR(again.found()[1].end, 16 * kRate, 2);
}
