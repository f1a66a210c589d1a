#include "controls/TrendGraphic.h"
#include "controls/chartFrame.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

TEST(SplitDecimal, MantissaAndExponent)
{
    struct Case {
        double x, m;
        int e;
    };
    const Case cases[] = {{0, 0, 0},     {1000, 1, 3},  {-250, -2.5, 2}, {0.25, 2.5, -1},
                          {10, 1, 1},    {1, 1, 0},     {9.99, 9.99, 0}, {0.001, 1, -3},
                          {-0.05, -5, -2}, {38.57, 3.857, 1}};
    for (const Case& c : cases) {
        double m = -99;
        int e = -99;
        splitDecimal(c.x, &m, &e);
        EXPECT_NEAR(m, c.m, 1e-12) << c.x;
        EXPECT_EQ(e, c.e) << c.x;
    }
    // Not finite: returned unsplit instead of looping for ever.
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        double m = 0;
        int e = -99;
        splitDecimal(x, &m, &e);
        EXPECT_EQ(e, 0);
        EXPECT_TRUE(std::isnan(x) ? std::isnan(m) : m == x);
    }
}

TEST(ChartFrame, LayoutAndPixelRounding)
{
    EXPECT_EQ(chartSurfaceSize(300, 200), QSize(292, 175));
    EXPECT_EQ(chartSurfaceSize(10, 10), QSize(42, 25)); // counts as 50 x 50
    TChartLayout l = chartLayout(292, 175);
    EXPECT_EQ(l.plot.left, 40);
    EXPECT_EQ(l.plot.bottom, 145);
    EXPECT_EQ(l.horizontalBand.top, 145);
    EXPECT_EQ(l.horizontalBand.bottom, 175);
    EXPECT_EQ(l.verticalBand.right, 40);
    EXPECT_EQ(chartPixel(2.5), 3);
    EXPECT_EQ(chartPixel(-2.5), -2); // truncation toward zero after adding 0.5
    EXPECT_EQ(chartPixel(-0.7), 0);
    EXPECT_LT(chartPixel(std::numeric_limits<double>::quiet_NaN()), -100000);
    EXPECT_GT(chartPixel(1e300), 100000);
}

TEST(ChartFrame, LabelLoopsEndOnAnyInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(chartLabelStep(18, 1.0, 0)));
    EXPECT_TRUE(std::isnan(chartLabelStep(18, 1.0, -0.5)));
    EXPECT_TRUE(std::isnan(chartLabelStep(18, 1.0, nan)));
    EXPECT_TRUE(std::isnan(chartLabelStep(18, 0.0, 1.0))); // empty plot
    EXPECT_DOUBLE_EQ(chartLabelStep(18, 0.4666, 50), 50);
    EXPECT_DOUBLE_EQ(chartFirstLabel(-7, 5), -5);
    EXPECT_DOUBLE_EQ(chartFirstLabel(10, 5), 10);

    int calls = 0;
    walkChartLabels(1e20, 1.0, [&](double) { return ++calls < 1000000; }); // v + s == v
    EXPECT_EQ(calls, 1);
    calls = 0;
    walkChartLabels(0, 1e-9, [&](double) { return ++calls < 1000000; });
    EXPECT_EQ(calls, kMaxChartLabels);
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
