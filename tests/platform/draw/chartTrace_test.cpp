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
