// The running mean RR of one lead over sequences of intervals.
#include "processing/rrAverages.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RRAverages, FollowsTheRhythmAndNotItsOddBeats)
{
    auto times = [](int n, double rr) { return std::vector<double>(static_cast<size_t>(n), rr); };
    auto join = [](std::vector<std::vector<double>> parts) {
        std::vector<double> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<double> intervals;
        double mean;
    };
    const Case cases[] = {
        {"none yet", {}, 0.0},
        {"one interval", {1.2}, 1.2},
        // a regular rhythm: a premature beat and its compensatory pause
        // leave the regular mean where it was
        {"a premature beat", join({times(8, 1.0), {0.6, 1.4}, {1.0}}), 1.0},
        // the pause itself: outside the range, the mean of the last eight
        {"within a pause", join({times(8, 1.0), {2.6}}), (7 * 1.0 + 2.6) / 8},
        // artefact first: eight intervals of the rhythm replace it
        {"after artefact", join({{0.2, 0.3, 0.25, 0.4, 0.2, 0.35}, times(8, 1.0)}), 1.0},
        // a rate that halves is learnt over eight beats, and so is its return
        {"80 to 40 a minute", join({times(12, 0.75), times(8, 1.5)}), 1.5},
        {"and back", join({times(12, 0.75), times(8, 1.5), times(8, 0.75)}), 0.75},
        // sinus arrhythmia within the range: its mean
        {"sinus arrhythmia", join({times(4, 1.0), {0.95, 1.05, 0.95, 1.05}}), 1.0},
    };
    for (const Case& c : cases) {
        TRRAverages averages;
        for (double rr : c.intervals)
            averages.add(rr);
        EXPECT_NEAR(averages.mean(), c.mean, 1e-9) << c.name;
    }
    TRRAverages cleared;
    cleared.add(1.0);
    cleared.add(1.0);
    cleared.clear();
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(cleared.mean(), 0.0);
}
