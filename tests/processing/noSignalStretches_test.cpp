#include "processing/noSignalStretches.h"

#include "processing/leadStillness.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 250;

// Each lead's runs read by its own reader, `chunk` samples at a time, as
// the detector or a lead thread reads them, and the stretches made of them.
TNoSignalStretches readStretches(MemorySignal& signal, int chunk)
{
    const int leads = signal.channelCount;
    const int least = TNoSignalStretches::leastSamples(kRate);
    std::vector<TLeadStillness> readers;
    for (int c = 0; c < leads; ++c)
        readers.emplace_back(kRate, 8.0 / 256, least, 0);
    TNoSignalStretches stretches;
    stretches.start(leads, kRate);
    for (int at = 0; at < signal.getSampleCount(); at += chunk) {
        const int count = std::min(chunk, signal.getSampleCount() - at);
        std::vector<TLeadStillness::Part> parts(static_cast<size_t>(leads));
        for (int c = 0; c < leads; ++c) {
            std::vector<signed char> x(signal.values[c].begin() + at, signal.values[c].begin() + at + count);
            readers[static_cast<size_t>(c)].read(x.data(), count, parts[static_cast<size_t>(c)]);
        }
        stretches.take(parts.data());
    }
    return stretches;
}

// Two leads of a noisy baseline (steps of 2 to 3) with every lead held at
// its own level over [from, from + seconds); lead 1 may be left alive.
struct Recording {
    Recording(double from, double seconds, int level0, int level1, bool lead1Alive = false)
        : signal(2, kRate, 60 * kRate)
    {
        for (int i = 0; i < signal.getSampleCount(); ++i)
            for (int c = 0; c < 2; ++c)
                signal.values[c][i] = static_cast<int8_t>(std::lround(3.0 * std::sin(i * 0.7 + c) + (i % 3)));
        const int first = static_cast<int>(std::lround(from * kRate));
        const int end = static_cast<int>(std::lround((from + seconds) * kRate));
        for (int i = first; i < end; ++i) {
            signal.values[0][i] = static_cast<int8_t>(level0);
            if (!lead1Alive)
                signal.values[1][i] = static_cast<int8_t>(level1);
        }
    }
    MemorySignal signal;
};

} // namespace

TEST(NoSignalStretches, EveryLeadAtARailForASecondOrAtOneLevelForTwoIsNoSignal)
{
    struct Case {
        double seconds;
        int level0, level1;
        bool lead1Alive;
        bool found;
    } cases[] = {
        {1.0, -128, -128, false, true}, // the recorder's no-signal value: the least that counts
        {1.0, 127, 127, false, true},   // the other rail
        {1.0, -128, 127, false, true},  // each lead at its own rail
        {0.996, -128, -128, false, true}, // a sample short, as resampling may leave it
        {0.9, 127, 127, false, false},
        {1.0, 0, 0, false, false},      // within the range: a real pause's still baseline
        {1.5, 0, 0, false, false},
        {1.5, -128, 0, false, false},   // one lead within the range
        {1.996, 0, 0, false, true},     // a sample short of 2 s
        {2.0, 40, -7, false, true},
        {0.6, 0, 0, false, false},      // the longest of the reference records
        {15.0, 40, -7, false, true},
        {15.0, 0, 0, true, false},      // one lead still records: no stretch here
        {15.0, 127, 127, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.level0 << "/" << c.level1);
        // Across a block's edge (4096 samples, 16.4 s), read a block at a
        // time and in odd chunks alike.
        Recording r(15.5, c.seconds, c.level0, c.level1, c.lead1Alive);
        for (const int chunk : {4096, 333}) {
            const TNoSignalStretches stretches = readStretches(r.signal, chunk);
            EXPECT_EQ(stretches.found().size(), c.found ? 1u : 0u) << chunk;
            const std::int64_t from = 15 * kRate, to = 35 * kRate;
            EXPECT_EQ(stretches.liesBetween(from, to), c.found) << chunk;
            // Beats on both sides of it only: the interval between two beats
            // before it, or after it, crosses none.
            EXPECT_FALSE(stretches.liesBetween(0, from));
            EXPECT_FALSE(stretches.liesBetween(to, 59 * kRate));
        }
    }
}

TEST(NoSignalStretches, OneStepOnOneLeadEndsTheStretch)
{
    Recording r(10.0, 6.0, 0, 0);
    // A single step 3 s in: two stretches of 3 s, each one long enough.
    r.signal.values[1][13 * kRate] = 1;
    const TNoSignalStretches stretches = readStretches(r.signal, 1000);
    ASSERT_EQ(stretches.found().size(), 2u);
    // (a baseline sample at the stretch's level may join it)
    EXPECT_NEAR(stretches.found()[0].first, 10 * kRate, 2);
    EXPECT_EQ(stretches.found()[0].end, 13 * kRate);
    EXPECT_NEAR(stretches.found()[1].end, 16 * kRate, 2);
    // Between two beats, only the part of a stretch between them counts.
    EXPECT_TRUE(stretches.liesBetween(9 * kRate, 12 * kRate));
    EXPECT_FALSE(stretches.liesBetween(int(12.5 * kRate), int(13.4 * kRate)));
}

TEST(NoSignalStretches, TheStretchUnderWayCountsAsFarAsItWasRead)
{
    // Flat from 50 s to the end: no lead changes again, so no stretch ends.
    Recording r(50.0, 10.0, 0, 0);
    const TNoSignalStretches stretches = readStretches(r.signal, 4096);
    EXPECT_TRUE(stretches.found().empty());
    EXPECT_TRUE(stretches.liesBetween(49 * kRate, 60 * kRate));
    EXPECT_FALSE(stretches.liesBetween(40 * kRate, 50 * kRate));
    // From the start of the recording, too.
    Recording first(0.0, 5.0, 0, 0);
    EXPECT_TRUE(readStretches(first.signal, 4096).liesBetween(-1, 6 * kRate));
}
