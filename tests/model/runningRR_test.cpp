/*
 * Checks TRunningRR against worked cases. The first test feeds RR intervals into a window, then
 * checks its mean RR and heart rate, and that clear() empties the window. The second test builds
 * beat pairs on a three-channel memory signal and checks the static interval across channels: R
 * waves are used where they exist, and fiducial points are used where they are missing.
 */
#include "model/beat.h"
#include "model/runningRR.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One scenario: the intervals added, in order, and the mean RR and heart rate expected after them.
struct WindowCase {
    std::vector<double> added;
    double meanRR;
    double heartRate;
};

} // namespace

TEST(RunningRR, MeansOfTheLastTenIntervals)
{
    // Worked example for the last case: 3.0 drops out, leaving 0.5 to 1.4 (sum 9.5). Trimming 0.5
    // and 1.4 gives a mean RR of 7.6 / 8 = 0.95. The heart rate uses all ten values, which also
    // average 0.95.
    const WindowCase cases[] = {
        {{}, 0.0, 0.0},
        {{0.0, -1.0}, 0.0, 0.0},                  // not intervals
        {{0.8}, 0.8, 75.0},
        {{0.8, 1.2}, 1.0, 60.0},                  // too few to set two aside
        {{0.8, 1.2, 0.6}, 0.8, 60.0 / (2.6 / 3)}, // longest and shortest set aside
        // A pause moves the heart rate, not the mean RR.
        {{0.8, 0.8, 0.8, 0.8, 2.4, 0.8, 0.8, 0.8, 0.8, 0.8}, 0.8, 60.0 / 0.96},
        // The first of eleven is forgotten.
        {{3.0, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4}, 0.95, 60.0 / 0.95},
    };
    for (const WindowCase& c : cases) {
        // A fresh window for each case, so no intervals carry over from the previous case.
        TRunningRR window;
        for (double rr : c.added)
            window.add(rr);
        EXPECT_NEAR(window.meanRR(), c.meanRR, 1e-12) << c.added.size() << " added";
        EXPECT_NEAR(window.heartRate(), c.heartRate, 1e-9) << c.added.size() << " added";
    }
    TRunningRR window;
    window.add(0.8);
    window.clear();
    EXPECT_EQ(window.heartRate(), 0.0);
}

TEST(RunningRR, IntervalIsTheMedianOfTheChannels)
{
    MemorySignal signal(3, 250, 1000);
    constexpr double none = -1.0;  // no R wave on that channel
    struct Case {
        const char* what;
        int channels;
        double earlierR[3];
        double laterR[3];
        double expected;
    };
    // Fiducial points at 1.0 s and 1.8 s on every channel.
    const Case cases[] = {
        {"one channel", 1, {1.01, none, none}, {1.81, none, none}, 0.80},
        {"two: their mean", 2, {1.01, 1.02, none}, {1.81, 1.80, none}, 0.79},
        {"three: the middle", 3, {1.01, 1.02, 1.0}, {1.81, 1.80, 1.90}, 0.80},
        {"no R wave before: fiducials", 2, {1.01, none, none}, {1.85, 1.83, none}, (0.84 + 0.80) / 2},
        {"no R wave after: fiducials", 2, {1.01, 1.0, none}, {1.85, none, none}, (0.84 + 0.80) / 2},
        {"an R wave at 0 s counts as none", 1, {1.01, none, none}, {0.0, none, none}, 0.80},
        {"non-positive differences left out", 2, {1.01, 1.01, none}, {1.0, 1.85, none}, 0.84},
        {"none positive", 2, {1.01, 1.01, none}, {1.0, 1.01, none}, 0.0},
    };
    for (const Case& c : cases) {
        TBeat earlier(0, &signal), later(1, &signal);
        for (int ch = 0; ch < 3; ++ch) {
            // Fiducials are set on every channel, so a missing R wave can fall back to 1.8 − 1.0 =
            // 0.80.
            earlier.setChannelValue(ch, TChannelMeasure::Fiducial, 1.0);
            later.setChannelValue(ch, TChannelMeasure::Fiducial, 1.8);
            if (c.earlierR[ch] != none)
                earlier.setChannelValue(ch, TChannelMeasure::RWave, c.earlierR[ch]);
            if (c.laterR[ch] != none)
                later.setChannelValue(ch, TChannelMeasure::RWave, c.laterR[ch]);
        }
        // Only the first c.channels channels are counted.
        EXPECT_NEAR(TRunningRR::interval(earlier, later, c.channels), c.expected, 1e-12) << c.what;
    }
}
