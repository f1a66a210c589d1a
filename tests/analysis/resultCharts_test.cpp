#include "analysis/resultCharts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using namespace holter;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ResultCharts, CeilingIsTheNextOneTwoFiveStepAboveTheFloor)
{
    struct Case {
        double largest, floor, ceiling;
    };
    const Case cases[] = {
        {0.00003, 0.001, 0.001}, // small: the floor
        {0.001, 0.001, 0.001},   {0.0011, 0.001, 0.002}, {0.002, 0.001, 0.002},
        {0.0020000000000000005, 0.001, 0.002}, // a rounding error above a step
        {0.0021, 0.001, 0.005},  {0.03, 0.001, 0.05},    {0.05, 0.001, 0.05},
        {0.051, 0.001, 0.1},     {0.7, 0.001, 1.0},      {2500, 2000, 5000},
        {9165, 2000, 10000},     {12345, 2000, 20000},
        // nothing to draw: the floor
        {0, 0.005, 0.005},       {-3, 2000, 2000},       {kNaN, 0.001, 0.001},
        {kInf, 0.001, 0.001},    {-kInf, 0.001, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(niceCeiling(c.largest, c.floor), c.ceiling) << c.largest;
}

TEST(ResultCharts, CeilingHoldsEveryValueWithinOneStep)
{
    for (double v = 1e-7; v < 1e7; v *= 1.07) {
        const double top = niceCeiling(v, 1e-9);
        ASSERT_GE(top, v * (1 - 1e-12)) << v;
        ASSERT_LE(top, 2.5 * v * (1 + 1e-9)) << v;
        const double mantissa = top / std::pow(10.0, std::floor(std::log10(top) + 1e-9));
        ASSERT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << v << " -> " << top;
    }
}

TEST(ResultCharts, LargestFiniteSkipsWhatCannotBeDrawn)
{
    EXPECT_TRUE(std::isnan(largestFinite({})));
    const std::vector<double> none{kNaN, kInf, -kInf};
    EXPECT_TRUE(std::isnan(largestFinite(none)));
    const std::vector<double> mixed{kNaN, 1.0, kInf, -kInf, 3.0, 2.0};
    EXPECT_EQ(largestFinite(mixed), 3.0);
    const std::vector<double> negative{-2.0, -1.0};
    EXPECT_EQ(largestFinite(negative), -1.0);
}

TEST(ResultCharts, AxesOfTheSpectraAndTheBandTrends)
{
    const std::vector<double> zeros(256, 0.0);
    std::vector<double> whole(256, 0.0005), awake(256, 0.0004), asleep(256, 0.0);
    asleep[3] = 0.03; // the asleep spectrum's low-frequency peak sets the shared top
    std::vector<double> hourly(3 * 256, 0.001);
    hourly[300] = 0.012;
    const std::vector<double> powers{kNaN, 512.0, 4888.0, 0.0};

    struct Case {
        const char* what;
        ValueAxis axis;
        double max, step;
        const char* format;
    };
    const Case cases[] = {
        // empty or quiet: the ranges these charts always had
        {"empty spectra", fittedAxis(charts::spectrumPlot, {zeros, {}, zeros}), 0.001, 0.0001, "0.0000"},
        {"empty hourly", fittedAxis(charts::hourlySpectraPlot, {zeros}), 0.005, 0.001, "0.000"},
        {"empty trend", fittedAxis(charts::vlfPowerTrend, {}), 2000, 100, "0"},
        {"low trend", fittedAxis(charts::lfPowerTrend, {std::vector<double>{150.0, 900.0}}), 2000, 100, "0"},
        // above: from the data
        {"spectra", fittedAxis(charts::spectrumAwakePlot, {whole, awake, asleep}), 0.05, 0.005, "0.000"},
        {"spectra, one", fittedAxis(charts::spectrumPlot, {whole}), 0.001, 0.0001, "0.0000"},
        {"hourly", fittedAxis(charts::hourlySpectraPlot, {hourly}), 0.02, 0.004, "0.000"},
        {"trend", fittedAxis(charts::hfPowerTrend, {powers}), 5000, 250, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.axis.max, c.max) << c.what;
        EXPECT_DOUBLE_EQ(c.axis.step, c.step) << c.what;
        EXPECT_EQ(c.axis.format, c.format) << c.what;
    }
}

} // namespace

TEST(ResultCharts, STAxesWidenBothWaysFromZero)
{
    // ST levels (mm) of either sign: the range stays centred on 0, 2.5 mm
    // while the levels fit, and grows to the larger of the deepest and the
    // highest; the tick count stays that of 2.5 mm at 0.1.
    struct Case {
        std::vector<double> levels;
        double max, step;
    };
    const Case cases[] = {
        {{}, 2.5, 0.1},
        {{0.4, -2.5, 2.5, kNaN}, 2.5, 0.1},
        {{-2.7, -3.9, 0.3}, 5, 0.2},
        {{1.0, 6.2, -0.3}, 10, 0.4},
        // No wider than 10 mm.
        {{-12.0, 14.2}, 10, 0.4},
    };
    for (const Case& c : cases) {
        for (const TResultChart* chart : {&charts::stTrend, &charts::stHistogram}) {
            const ValueAxis a = fittedAxis(*chart, {c.levels});
            EXPECT_DOUBLE_EQ(a.max, c.max) << chart->result << " " << c.max;
            EXPECT_DOUBLE_EQ(a.min, -c.max) << chart->result << " " << c.max;
            EXPECT_DOUBLE_EQ(a.step, c.step) << chart->result << " " << c.max;
            EXPECT_EQ(printedAxis(*chart, {c.levels}).max, c.max);
        }
    }
}

// The ST range follows the bulk of the levels: 99 % of them lie within it.
// A few outliers (levels measured on noise) do not widen it; they are drawn
// at its edges, where the histogram counts them.
TEST(ResultCharts, STAxesHoldTheBulkOfTheLevelsAndLeaveOutliersAtTheEdges)
{
    auto levels = [](int n, double from, double to, std::vector<double> extra) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(from + (to - from) * i / (n - 1));
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    struct Case {
        std::vector<double> levels;
        double max;
    } cases[] = {
        {levels(400, -7.0, 0.0, {-48.0}), 10},          // a deep lead and one outlier
        {levels(400, -2.0, 2.0, {-48.0, 31.0}), 2.5},   // 0.5 % beyond: no wider
        {levels(300, -2.0, 2.0, {-4.0, -4.1, -3.9, -4.2, 30.0}), 5},
        {levels(10, -1.0, 1.0, {-48.0}), 10}, // few levels: each counts, 10 mm at most
    };
    for (const Case& c : cases) {
        for (const TResultChart* chart : {&charts::stTrend, &charts::stHistogram}) {
            const ValueAxis a = fittedAxis(*chart, {c.levels});
            EXPECT_DOUBLE_EQ(a.max, c.max) << chart->result << " " << c.max;
            EXPECT_DOUBLE_EQ(a.min, -c.max) << chart->result << " " << c.max;
            EXPECT_TRUE(a.outliersAtEdges);
        }
    }
    // Other charts still hold every value.
    EXPECT_FALSE(fittedAxis(charts::vlfPowerTrend, {levels(400, 0, 100, {9000})}).outliersAtEdges);
    EXPECT_EQ(fittedAxis(charts::vlfPowerTrend, {levels(400, 0, 100, {9000})}).max, 10000);
}

// The share of a day's levels (a value per beat) is found by their leading
// bits first: it must be the very value a sort puts at its place, where many
// values share those bits, where all are equal, and at either end.
TEST(ResultCharts, KthMagnitudeOfALongSeriesIsTheSortedOne)
{
    auto series = [](std::size_t n, auto f) {
        std::vector<double> v;
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(f(i));
        return v;
    };
    const std::vector<std::vector<double>> cases = {
        series(100000, [](std::size_t i) { return double((i * 7919) % 1000) * 0.1; }),     // many ties
        series(100000, [](std::size_t i) { return 1.0 + double((i * 7919) % 100000) * 1e-12; }), // one leading
        series(50000, [](std::size_t) { return 2.5; }),
        series(20000, [](std::size_t i) { return i % 3 ? 0.0 : std::ldexp(1.0, int(i % 40) - 20); }),
        series(5000, [](std::size_t i) { return double(5000 - i); }),
    };
    for (const std::vector<double>& c : cases) {
        std::vector<double> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t k : {std::size_t(0), c.size() / 2, c.size() * 99 / 100, c.size() - 1}) {
            std::vector<double> m = c;
            EXPECT_EQ(kthSmallestMagnitude(m, k), sorted[k]) << c.size() << " " << k;
        }
    }
}

TEST(ResultCharts, FixedChartsKeepTheirRangeAndThePageItsOwnLabels)
{
    const std::vector<double> large{5000.0, kNaN, 12.0};
    struct Case {
        const char* what;
        ValueAxis axis;
        double min, max, step;
        const char* format; // "": the chart's own
    };
    const Case cases[] = {
        // a fixed range does not follow the values
        {"PR trend", fittedAxis(charts::prTrend, {large}), 0, 0.3, 0.05, "0.00"},
        {"QT trend", fittedAxis(charts::qtTrend, {large}), 0, 0.8, 0.1, ""},
        // the page labels these more coarsely than the screen
        {"PR trend, page", printedAxis(charts::prTrend, {large}), 0, 0.3, 0.1, "0.00"},
        {"PR histogram, page", printedAxis(charts::prHistogram, {}), 0, 0.3, 0.1, "0.0"},
        {"heart rate, page", printedAxis(charts::heartRateTrend, {}), 0, 200, 10, "0"},
        {"heart rate, screen", fittedAxis(charts::heartRateTrend, {}), 0, 200, 10, ""},
        // and the others alike
        {"SDNN, page", printedAxis(charts::sdnnHourlyTrend, {large}), 0, 300, 50, "###0"},
        // a fitted chart fits on the page too
        {"band power, page", printedAxis(charts::vlfPowerTrend, {large}), 0, 5000, 250, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.axis.min, c.min) << c.what;
        EXPECT_DOUBLE_EQ(c.axis.max, c.max) << c.what;
        EXPECT_DOUBLE_EQ(c.axis.step, c.step) << c.what;
        EXPECT_EQ(c.axis.format, c.format) << c.what;
    }
}
