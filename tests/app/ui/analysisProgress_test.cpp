#include "app/ui/analysisProgress.h"

#include <QProgressBar>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The bar follows the pass by time, not by count: reports closer than the
// interval to the last painted one leave it where it is.
TEST(AnalysisProgress, PaintsAtMostOncePerInterval)
{
    QProgressBar bar;
    TAnalysisProgress::Clock::time_point clock{};
    TAnalysisProgress progress(&bar, [&] { return clock; });
    progress.analysisStarted(5000);
    EXPECT_EQ(bar.maximum(), 5000);
    EXPECT_EQ(bar.value(), 0);

    const struct {
        std::chrono::milliseconds after; // since the start
        int passed;
        int shown;
    } steps[] = {
        {50ms, 1000, 0},     // too soon after the start
        {150ms, 2000, 2000}, // the interval has passed
        {200ms, 3000, 2000}, // too soon after that
        {250ms, 4000, 4000}, // exactly one interval later
        {900ms, 6000, 4000}, // past the range: never shown
    };
    const auto start = clock;
    for (const auto& s : steps) {
        clock = start + s.after;
        progress.analysisProgress(s.passed);
        EXPECT_EQ(bar.value(), s.shown) << s.passed;
    }

    // A new pass starts from zero at once.
    progress.analysisStarted(0);
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), 0);
}
