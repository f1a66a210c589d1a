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

// After a start in artefact whose spikes came at a steady pace, an irregular
// rhythm (atrial fibrillation) never holds eight intervals within the range
// of their own mean: the regular average, which sets the missed-beat limit,
// still restarts from the rhythm within eight beats and follows it. A
// bigeminy, whose pairs average to the rhythm, keeps the rhythm's average.
TEST(RRAverages, TheRegularAverageDoesNotOutliveItsRhythm)
{
    TRRAverages fibrillation;
    for (double rr : {0.40, 0.42, 0.41, 0.43, 0.40, 0.41})
        fibrillation.add(rr);
    ASSERT_NEAR(fibrillation.regularMean(), 0.4117, 1e-3);
    const std::vector<double> irregular = {0.62, 0.95, 0.71, 1.08, 0.56, 0.83, 1.02, 0.66,
                                           0.91, 0.58, 1.10, 0.74, 0.88, 0.60, 0.97, 0.69};
    for (size_t k = 0; k < irregular.size(); ++k) {
        fibrillation.add(irregular[k]);
        if (k + 1 < TRRAverages::held) {
            EXPECT_LT(fibrillation.regularMean(), 0.45) << "interval " << k;
            continue;
        }
        // From the eighth interval on: the mean of eight of the rhythm.
        EXPECT_GT(fibrillation.regularMean(), 0.75) << "interval " << k;
        EXPECT_LT(fibrillation.regularMean(), 0.90) << "interval " << k;
    }
    double last8 = 0.0;
    for (size_t k = 0; k < TRRAverages::held; ++k)
        last8 += irregular[k];
    TRRAverages eighth;
    for (double rr : {0.40, 0.42, 0.41, 0.43, 0.40, 0.41})
        eighth.add(rr);
    for (size_t k = 0; k < TRRAverages::held; ++k)
        eighth.add(irregular[k]);
    EXPECT_NEAR(eighth.regularMean(), last8 / TRRAverages::held, 1e-9);

    TRRAverages bigeminy;
    for (int k = 0; k < 8; ++k)
        bigeminy.add(1.0);
    for (int k = 0; k < 10; ++k) {
        bigeminy.add(0.6);
        bigeminy.add(1.4);
    }
    EXPECT_NEAR(bigeminy.regularMean(), 1.0, 1e-9);
}
