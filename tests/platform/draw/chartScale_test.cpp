#include "platform/draw/chartScale.h"
#include "platform/draw/axisLabels.h"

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

// The value labels under a histogram: wide ranges, signs and narrow charts
// give labels wider than the chart's format, and the labels at the ends are
// moved inside. Whatever the range and width, no two labels overlap and each
// lies within the axis.
TEST(AxisLabels, NoLabelOverlapsAnotherOrLeavesTheAxis)
{
    const auto width = [](const QString& t) { return 6 * int(t.size()); };
    struct Case {
        double min, max, interval;
        const char* format; // printf, as the chart writes its values
        int minPixels;
    };
    const Case cases[] = {
        {-2.5, 2.5, 0.1, "%.1f", 28}, {-5, 5, 0.2, "%.1f", 28},   {-10, 10, 0.4, "%.1f", 28},
        {-50, 50, 2, "%.0f", 16},     {-50, 50, 0.1, "%.1f", 28}, {0, 2, 0.1, "%.1f", 28},
        {-0.25, 0.25, 0.01, "%.2f", 34}, {0, 0.3, 0.05, "%.2f", 34},
    };
    for (const Case& c : cases) {
        for (int pixels : {120, 200, 333, 640, 1400}) {
            SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " in " + std::to_string(pixels));
            const auto text = [&](double v) { return QString::asprintf(c.format, v); };
            const std::vector<AxisLabel> labels =
                horizontalAxisLabels(c.min, c.max, 7, 7 + pixels, pixels / (c.max - c.min), c.interval, c.minPixels,
                                     10, text, width);
            ASSERT_GE(labels.size(), 1u);
            for (std::size_t i = 0; i < labels.size(); ++i) {
                EXPECT_GE(labels[i].left, 7);
                EXPECT_LE(labels[i].left + labels[i].width, 7 + pixels);
                EXPECT_EQ(labels[i].width, width(labels[i].text));
                if (i > 0) {
                    EXPECT_GE(labels[i].left, labels[i - 1].left + labels[i - 1].width + 10) << labels[i].text.toStdString();
                    EXPECT_GT(labels[i].tick, labels[i - 1].tick);
                }
            }
        }
    }
    // Labels that fit as the chart's format says are placed as before: one
    // every interval's multiple the format's width needs.
    const std::vector<AxisLabel> rr = horizontalAxisLabels(
        0, 2, 0, 1000, 500, 0.1, 28, 10, [](double v) { return QString::asprintf("%.1f", v); }, width);
    ASSERT_EQ(rr.size(), 20u); // the end of the axis, at its right edge, is not labelled
    EXPECT_EQ(rr[1].text, "0.1");
    EXPECT_EQ(rr[1].tick, 50);
}
