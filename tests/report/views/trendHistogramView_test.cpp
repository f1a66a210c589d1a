#include "analysis/trend.h"
#include "platform/dateTime.h"
#include "platform/draw/chartScale.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrTrendView.h"
#include "viewTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace viewtest;

namespace {

TTrend series(std::initializer_list<std::pair<double, double>> points)
{
    TTrend t;
    for (auto [time, value] : points)
        t.add(time, value);
    return t;
}

// A trend view over 0 .. 100 s and -10 .. 10, drawn 1:1 on a 400 x 200 bitmap.
struct TrendOnBitmap {
    TfrTrendView view;
    TrendOnBitmap()
    {
        view.setTimeLimits(0, 100 / holter::kSecondsPerDay);
        view.setValueLimits(-10, 10);
        view.color_ = 0x0000FF; // red, apart from the black scales
        view.setBounds(0, 0, 400, 200);
    }
    QImage draw() { return bitmap(view, 400, 200); }
    int column(double seconds) const
    {
        const auto& g = view.axes().graph;
        return holter::chartPixel(seconds / 100.0 * (g.right - g.left)) + g.left;
    }
    int row(double v) const
    {
        const auto& g = view.axes().graph;
        return holter::chartPixel((v + 10) * (g.top - g.bottom) / 20.0) + g.bottom;
    }
};

} // namespace

TEST(TrendView, ScaleSteps)
{
    // The value interval from the span of 1.5 text heights, and the time
    // table up to 7200 s.
    EXPECT_DOUBLE_EQ(holter::trendValueStep(0.37), 0.5);
    EXPECT_DOUBLE_EQ(holter::trendValueStep(0.15), 0.2);
    EXPECT_DOUBLE_EQ(holter::trendValueStep(6), 10);
    const std::pair<double, double> table[] = {{0.5, 1},     {1, 1},       {4, 5},       {29, 30},
                                               {3000, 3600}, {5000, 5400}, {5400, 5400}, {5401, 7200},
                                               {9360, 7200}, {1e9, 7200}};
    for (auto [s, step] : table)
        EXPECT_DOUBLE_EQ(reportTimeStepSeconds(s), step) << s;
    // A day on 600 pixels with 50-pixel labels: every 4 hours.
    const double xs = 600.0; // pixels per day
    EXPECT_DOUBLE_EQ(1.3 * 50 * 86400 / xs, 9360);
    EXPECT_NEAR(holter::chartLabelStep(1.3 * 50, xs, 7200 / 86400.0) * 86400, 14400, 1e-6);
}

TEST(TrendView, DrawingChoosesItsOwnIntervals)
{
    TrendOnBitmap t;
    t.view.setValues(0, series({{0, 0}, {100, 5}}));
    t.view.setScaleInterval(1.0, 123.0);
    const QImage first = t.draw();
    const double chosenValue = t.view.valueInterval();
    EXPECT_TRUE(chosenValue == 2 || chosenValue == 5 || chosenValue == 10) << chosenValue;
    EXPECT_EQ(reportTimeStepSeconds(t.view.timeInterval() * 86400), std::round(t.view.timeInterval() * 86400));
    t.view.setScaleInterval(0.5, 0.001);
    EXPECT_EQ(t.draw(), first);
}

TEST(TrendView, LineTrace)
{
    TrendOnBitmap t;
    // Before the time minimum only the last point counts; the run at 50 s
    // closer than a pixel is one stroke from -8 to 8; the point past the
    // maximum ends the trace.
    t.view.setTimeLimits(10 / holter::kSecondsPerDay, 110 / holter::kSecondsPerDay);
    t.view.setValues(0, series({{-50, -9}, {0, 0}, {50, -8}, {50.01, 8}, {50.02, 0}, {90, 0}, {200, 9}}));
    const QImage image = t.draw();
    auto redNear = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            if ((image.pixel(x, y + dy) & 0xFFFFFF) == 0xFF0000)
                return true;
        return false;
    };
    auto col = [&](double s) { return t.column(s - 10); };
    const auto& g = t.view.axes().graph;
    // The trace enters at the left from the point at 0 s toward (50 s, -8).
    EXPECT_TRUE(redNear(g.left + 1, t.row(-1.6)));
    int stroke = 0;
    for (int y = 0; y < 200; ++y)
        stroke += (image.pixel(col(50), y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GE(stroke, t.row(-8) - t.row(8) - 1);
    EXPECT_TRUE(redNear(col(70), t.row(0)));
    // The segment toward the point past the maximum is drawn.
    EXPECT_TRUE(redNear(col(100), t.row(9 * 10 / 110.0)));

    // Zero or one point: scales, no trace.
    for (int n : {0, 1}) {
        TrendOnBitmap few;
        TTrend one;
        if (n)
            one.add(50, 5);
        few.view.setValues(0, one);
        const QImage img = few.draw();
        EXPECT_EQ(countPixels(img, 0xFF0000), 0);
        EXPECT_GT(countPixels(img, 0x000000), 0);
    }
}

TEST(TrendView, BarsHangFromZero)
{
    TrendOnBitmap t;
    t.view.setStyle(1);
    t.view.setValues(0, series({{0, 5}, {30, -5}, {60, 0}, {60.001, 7}, {60.002, 3}, {90, 0}}));
    const QImage image = t.draw();
    auto red = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000; };
    const int zero = t.row(0);
    EXPECT_TRUE(red(t.column(15), zero - 3));  // positive bar above zero
    EXPECT_FALSE(red(t.column(15), zero + 3));
    EXPECT_TRUE(red(t.column(45), zero + 3));  // negative bar below it
    EXPECT_FALSE(red(t.column(45), zero - 3));
    EXPECT_TRUE(red(t.column(60), zero - 3));  // the merged run reaches zero
}

TEST(TrendView, ValuesBeyondTheLimitsStayInTheGraphArea)
{
    // Bars and lines far below and above the value limits, from a point
    // before the time minimum to one past the maximum: the trace stops at the
    // graph area's edges, never over the scales' labels.
    for (int style : {0, 1}) {
        TrendOnBitmap t;
        t.view.setStyle(std::uint8_t(style));
        t.view.setTimeLimits(0, 90 / holter::kSecondsPerDay);
        t.view.setValues(0, series({{-30, 30}, {0, -40}, {20, -40}, {40, 35}, {60, -15}, {80, 25}, {100, -40}}));
        const QImage image = t.draw();
        const auto& g = t.view.axes().graph;
        const QRect inside(QPoint(g.left, g.top), QPoint(g.right, g.bottom));
        EXPECT_GT(countPixels(image, 0xFF0000, inside), 0) << style;
        EXPECT_EQ(countPixels(image, 0xFF0000), countPixels(image, 0xFF0000, inside)) << style;
    }
}

TEST(TrendView, NonFiniteValuesAndLimitsDrawNoTrace)
{
    TrendOnBitmap t;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    t.view.setValues(0, series({{0, 1}, {50, 2}, {100, 3}}));
    t.view.setValueLimits(nan, 10);
    const QImage image = t.draw();
    EXPECT_EQ(countPixels(image, 0xFFFFFF), 400 * 200);
    t.view.setValueLimits(-1e308, 1e308);
    t.draw(); // absurd spans end without hanging
}

TEST(HistogramView, BinsAndCounting)
{
    struct Case {
        double min, max, size;
        int bins;
    };
    const Case cases[] = {
        {0, 2, 0.25, 8}, {0, 2, 0.3, 6}, {0, 2, 0.01, 200}, {0, 1, 0.1, 10}, {0, 2, 0, 0}, {0, 2, -1, 0},
        {0, 2, 1e-300, 0}, {0, 2, std::numeric_limits<double>::quiet_NaN(), 0}, {2, 0, 0.1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(histogramBinCount(c.min, c.max, c.size), c.bins) << c.min << " " << c.max << " " << c.size;

    TfrHistogramView view;
    EXPECT_EQ(view.bins().size(), 10u);
    view.setMaxValue(2);
    view.setBinSize(0.25);
    TTrend values;
    for (double v : {0.3, 1.99, 2.0, -0.1, -0.3, 0.0, std::numeric_limits<double>::infinity()})
        values.add(0, v);
    values.values.push_back(std::numeric_limits<double>::quiet_NaN());
    values.times.push_back(0);
    view.setValues(values);
    ASSERT_EQ(view.bins().size(), 8u);
    // 0.3 in bin 1, 1.99 in bin 7; 2.0 (the maximum) dropped; -0.1 (less
    // than a bin below the minimum) in bin 0 with 0.0; -0.3 dropped.
    EXPECT_EQ(view.bins(), (std::vector<std::int32_t>{2, 1, 0, 0, 0, 0, 0, 1}));

    // Moving the bounds afterwards does not recount.
    view.setMaxValue(4);
    EXPECT_EQ(view.bins().size(), 8u);

    view.setBinSize(0);
    view.setValues(values);
    EXPECT_TRUE(view.bins().empty());
    view.setBounds(0, 0, 100, 50);
    EXPECT_EQ(countPixels(bitmap(view, 100, 50), 0xFFFFFF), 100 * 50);
}

TEST(HistogramView, BoundsAreTakenOnlyInOrder)
{
    TfrHistogramView a; // 0 .. 1
    a.setMinValue(1.5);
    EXPECT_DOUBLE_EQ(a.minValue(), 0);
    a.setMaxValue(2);
    a.setMinValue(1.5);
    EXPECT_DOUBLE_EQ(a.minValue(), 1.5);
    EXPECT_DOUBLE_EQ(a.maxValue(), 2);
    a.setMaxValue(1.0);
    EXPECT_DOUBLE_EQ(a.maxValue(), 2);
}

TEST(HistogramView, TallestBarAndItsShade)
{
    TfrHistogramView view;
    view.setMaxValue(4);
    view.setBinSize(1);
    view.color_ = 0x0000FF; // red
    TTrend values;
    for (double v : {0.5, 1.5, 1.5, 1.5})
        values.add(0, v);
    view.setValues(values);
    view.setBounds(0, 0, 400, 200);
    const QImage image = bitmap(view, 400, 200);
    // Count 3 of top 3: full red, 3/4 of the graph; count 1: a third of the
    // way from half red to red; empty bins: a half-red line on the base.
    int full = 0;
    for (int y = 0; y < 200; ++y)
        full += (image.pixel(150, y) & 0xFFFFFF) == 0xFF0000;
    QFont probe(QStringLiteral("Liberation Sans"));
    probe.setPixelSize(10);
    QImage scratch = blank(1, 1);
    holter::GdiCanvas c(scratch);
    c.setFont(probe);
    const int graphHeight = 200 - int(1.5 * c.textHeight(QStringLiteral("1")));
    // The base line covers the bars' lowest row.
    EXPECT_NEAR(full, int(3 * (graphHeight / 4.0)), 1);
    const int third = 127 + int((255 - 127) / 3.0);
    EXPECT_EQ(image.pixel(50, graphHeight - 3) & 0xFFFFFF, QRgb(third) << 16);
    EXPECT_EQ(image.pixel(250, graphHeight - 3) & 0xFFFFFF, 0xFFFFFFu);
}
