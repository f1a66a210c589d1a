#include "controls/TrendGraphic.h"
#include "controls/chartFrame.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

TEST(ChartFrame, Layout)
{
    EXPECT_EQ(chartSurfaceSize(300, 200), QSize(292, 175));
    EXPECT_EQ(chartSurfaceSize(10, 10), QSize(42, 25)); // counts as 50 x 50
    TChartLayout l = chartLayout(292, 175);
    EXPECT_EQ(l.plot.left, 40);
    EXPECT_EQ(l.plot.bottom, 145);
    EXPECT_EQ(l.horizontalBand.top, 145);
    EXPECT_EQ(l.horizontalBand.bottom, 175);
    EXPECT_EQ(l.verticalBand.right, 40);
}

TEST(ChartFrame, TraceWalkGroupsPointsCloserThanAColumn)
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

TEST(ChartFrame, SurfacePlacementAndCursors)
{
    TTrendGraphic chart;
    showSized(chart, 300, 200);
    EXPECT_EQ(chart.paintBox()->geometry(), QRect(4, 20, 292, 175));
    EXPECT_EQ(chart.graphic().size(), QSize(292, 175));
    chart.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(chart.graphic().size(), QSize(392, 275));
    EXPECT_EQ(chart.areas().plot.bottom, 245);

    EXPECT_FALSE(magnifierCursor().pixmap().isNull());
    EXPECT_EQ(magnifierCursor().hotSpot(), QPoint(8, 8));
    EXPECT_FALSE(handCursor().pixmap().isNull());
    EXPECT_EQ(handCursor().hotSpot(), QPoint(12, 12));
}
