#include "platform/draw/chartTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace holter;

TEST(ChartTrace, WalkGroupsPointsCloserThanAColumn)
{
    // Points 0, 1, 1.2, 1.4, 3 with columns 1 wide: segment 0-1, group 1..1.4, segments on.
    std::vector<double> t{0, 1, 1.2, 1.4, 3, 4};
    std::vector<std::string> log;
    walkTrace(
        static_cast<int>(t.size()), [&](int i) { return t[static_cast<size_t>(i)]; }, 0.5, 3.5,
        1.0, [&](int j) { log.push_back("s" + std::to_string(j)); },
        [&](int j, int e) { log.push_back("g" + std::to_string(j) + "-" + std::to_string(e)); });
    EXPECT_EQ(log, (std::vector<std::string>{"s0", "g1-4", "s3", "s4"}));

    // NaN positions do not stall the walk.
    std::vector<double> bad{0, std::nan(""), std::nan(""), 2};
    int steps = 0;
    walkTrace(
        4, [&](int i) { return bad[static_cast<size_t>(i)]; }, 0, 10, 1.0, [&](int) { ++steps; },
        [&](int, int) { ++steps; });
    EXPECT_LE(steps, 3);
}

// Bars: each point's bar reaches the next point, so the last one's is as
// wide as the gap before it (a lone point's reaches the view's end): a
// recording's last hour or segment gets its bar. A value that is not
// finite has no bar, nor has a point at or past the view's end.
TEST(ChartTrace, TheLastPointGetsItsBar)
{
    const double nan = std::nan("");
    const struct {
        const char* name;
        std::vector<double> times, values;
        int column;  // a column inside the last bar, or where it would be
        bool filled;
    } cases[] = {
        {"hours", {0, 10, 20}, {1, 2, 1.5}, 45, true},
        {"lone point", {0}, {1}, 50, true},
        {"last has no value", {0, 10, 20}, {1, 2, nan}, 45, false},
        {"last past the view", {0, 10, 40}, {1, 2, 1}, 85, false},
    };
    for (const auto& c : cases) {
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(0xFFFFFF);
        GdiCanvas canvas(image);
        canvas.setPen(0);
        canvas.setBrush(0);
        const auto n = static_cast<int>(c.times.size());
        // 2 columns a time unit, the zero row at 50, 10 rows a unit.
        drawChartTrace(
            canvas, n, [&](int i) { return c.times[static_cast<size_t>(i)]; },
            [&](int i) { return c.values[static_cast<size_t>(i)]; }, 0.0, 40.0, 1.0,
            [](double t) { return static_cast<int>(t * 2); }, [](double v) { return 50 - static_cast<int>(v * 10); },
            true);
        EXPECT_EQ(image.pixel(c.column, 47) & 0xFFFFFF, c.filled ? 0u : 0xFFFFFFu) << c.name;
        // The bars before it are drawn either way.
        if (n > 1) {
            EXPECT_EQ(image.pixel(5, 47) & 0xFFFFFF, 0u) << c.name;
        }
    }
}
