#include "platform/draw/chartScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace holter;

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

TEST(ChartScale, PixelRounding)
{
    EXPECT_EQ(chartPixel(2.5), 3);
    EXPECT_EQ(chartPixel(-2.5), -2); // truncation toward zero after adding 0.5
    EXPECT_EQ(chartPixel(-0.7), 0);
    EXPECT_LT(chartPixel(std::numeric_limits<double>::quiet_NaN()), -100000);
    EXPECT_GT(chartPixel(1e300), 100000);
}

TEST(ChartScale, LabelLoopsEndOnAnyInput)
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
