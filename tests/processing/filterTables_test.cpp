// Coefficients of the display chain and the wavelet transform against the
// published tables, gains and constants.
#include "processing/filterTables.h"
#include "processing/waveletFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

double gainAt(const std::vector<double>& taps, double hz, double rate = 250.0)
{
    std::complex<double> sum;
    for (std::size_t k = 0; k < taps.size(); ++k)
        sum += taps[k] * std::polar(1.0, -2.0 * std::numbers::pi * hz / rate * double(k));
    return std::abs(sum);
}

bool symmetric(const std::vector<double>& taps, double sign, double tolerance = 0.0)
{
    for (std::size_t k = 0; k < taps.size(); ++k)
        if (std::abs(taps[k] - sign * taps[taps.size() - 1 - k]) > tolerance)
            return false;
    return true;
}

struct GainCase {
    const char* table;
    double hz;
    double gain;
    double tolerance;
};

std::vector<double> tableByName(const std::string& name)
{
    if (name == "notch50hz")
        return notch50HzTaps();
    if (name == "notch60hz")
        return notch60HzTaps();
    if (name == "lowpass35hz")
        return lowpass35HzTaps();
    return baselineTaps();
}

} // namespace

TEST(DisplayFilterTables, ShapeAndPublishedTaps)
{
    const auto n50 = notch50HzTaps();
    const auto n60 = notch60HzTaps();
    const auto lp = lowpass35HzTaps();
    const auto bl = baselineTaps();
    ASSERT_EQ(n50.size(), 109u);
    ASSERT_EQ(n60.size(), 109u);
    ASSERT_EQ(lp.size(), 62u);
    ASSERT_EQ(bl.size(), 382u);
    EXPECT_TRUE(symmetric(n50, 1));
    EXPECT_TRUE(symmetric(n60, 1));
    EXPECT_TRUE(symmetric(lp, 1));
    EXPECT_EQ(n50[0], -0.000532467);
    EXPECT_EQ(n50[54], 0.9634976521);
    EXPECT_EQ(n60[54], 0.9637140063);
    EXPECT_EQ(n60[49], -0.0109553703);
    EXPECT_EQ(lp[30], 0.3238842645);
    EXPECT_EQ(lp[31], 0.3238842645);
    EXPECT_EQ(lp[61], 0.0001953022);
    EXPECT_NEAR(std::accumulate(n50.begin(), n50.end(), 0.0), 1.0025139199, 1e-9);
    EXPECT_NEAR(std::accumulate(n60.begin(), n60.end(), 0.0), 1.0022820769, 1e-9);
    EXPECT_NEAR(std::accumulate(lp.begin(), lp.end(), 0.0), 1.0000000006, 1e-9);
}

TEST(DisplayFilterTables, BaselineTapsAreRoundedDeltaMinusTripleAverage)
{
    const auto bl = baselineTaps();
    EXPECT_EQ(bl[191], 0.994140625);
    EXPECT_EQ(bl[190], -0.005859375);
    // t(0) = 1: 1/2^21 = 4.76837158203125e-7 rounds to 4.768e-7.
    EXPECT_EQ(bl[0], -0.0000004768);
    EXPECT_EQ(bl[381], -0.0000004768);
    // t(1) = 3: 1.430511474609375e-6 -> 1.4305e-6.
    EXPECT_EQ(bl[1], -0.0000014305);
    // t(2) = 6: 2.86102294921875e-6 -> 2.861e-6.
    EXPECT_EQ(bl[2], -0.0000028610);
    EXPECT_NEAR(std::accumulate(bl.begin(), bl.end(), 0.0), 0.0, 1e-8);
}

TEST(DisplayFilterTables, GainsAtStatedFrequencies)
{
    const GainCase cases[] = {
        {"notch50hz", 0.0, 1.0025, 0.001},   {"notch50hz", 50.0, 0.0, 0.001},
        {"notch50hz", 47.1, 0.707, 0.01},    {"notch50hz", 52.9, 0.707, 0.01},
        {"notch50hz", 49.5, 0.0334, 0.001},  {"notch50hz", 45.0, 0.9975, 0.001},
        {"notch50hz", 55.0, 0.9975, 0.001},  {"notch60hz", 60.0, 0.0, 0.001},
        {"notch60hz", 57.1, 0.707, 0.01},    {"notch60hz", 62.9, 0.707, 0.01},
        {"notch60hz", 65.0, 0.9977, 0.001},  {"lowpass35hz", 0.0, 1.0, 0.001},
        {"lowpass35hz", 35.0, 0.9995, 0.001}, {"lowpass35hz", 40.8, 0.707, 0.01},
        {"lowpass35hz", 42.5, 0.5, 0.005},   {"lowpass35hz", 50.0, 0.0, 0.001},
        {"baseline", 0.0, 0.0, 1e-6},        {"baseline", 0.71, 0.5, 0.01},
        {"baseline", 0.93, 0.707, 0.01},     {"baseline", 2.0, 1.0, 0.01},
        {"baseline", 5.0, 0.998, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " at " + std::to_string(c.hz) + " Hz");
        EXPECT_NEAR(gainAt(tableByName(c.table), c.hz), c.gain, c.tolerance);
    }
}

TEST(DisplayFilterTables, PassBandsStayFlat)
{
    const struct {
        const char* table;
        double from, to; // Hz, swept in steps of 0.25
        double low, high;
    } bands[] = {
        {"notch50hz", 0.0, 45.0, 0.9975, 1.0025},   {"notch50hz", 55.0, 125.0, 0.9975, 1.0025},
        {"notch50hz", 49.5, 50.5, 0.0, 0.034},      {"notch60hz", 0.0, 55.0, 0.9977, 1.0023},
        {"notch60hz", 65.0, 125.0, 0.9977, 1.0023}, {"notch60hz", 59.5, 60.5, 0.0, 0.034},
        {"lowpass35hz", 0.0, 35.0, 0.9994, 1.0012}, {"lowpass35hz", 50.0, 125.0, 0.0, 0.001},
        // The delta sits half a sample off the averages' centre: the gain
        // peaks at 1.0102 near 2.75 Hz.
        {"baseline", 2.0, 125.0, 0.998, 1.0103},
    };
    for (const auto& b : bands) {
        const auto taps = tableByName(b.table);
        for (double hz = b.from; hz <= b.to; hz += 0.25) {
            const double g = gainAt(taps, hz);
            EXPECT_TRUE(g >= b.low - 1e-4 && g <= b.high + 1e-4)
                << b.table << " at " << hz << " Hz: " << g;
        }
    }
}

TEST(WaveletFilters, DetailFilters)
{
    const auto f = buildWaveletFilters();
    EXPECT_EQ(f.details[0], (std::vector<double>{-2, 2}));
    EXPECT_EQ(f.details[1], (std::vector<double>{-0.25, -0.75, -0.5, 0.5, 0.75, 0.25}));
    EXPECT_EQ(f.details[2],
              (std::vector<double>{-0.03125, -0.09375, -0.1875, -0.3125, -0.34375, -0.28125,
                                   -0.125, 0.125, 0.28125, 0.34375, 0.3125, 0.1875, 0.09375,
                                   0.03125}));
    ASSERT_EQ(f.details[3].size(), 30u);
    for (const auto& w : f.details)
        EXPECT_TRUE(symmetric(w, -1));
    // Gain at the pass-band peaks.
    EXPECT_NEAR(gainAt(f.details[0], 125.0), 4.0, 1e-9);
    EXPECT_NEAR(gainAt(f.details[1], 36.9), 2.29, 0.01);
    EXPECT_NEAR(gainAt(f.details[2], 17.2), 2.12, 0.01);
    EXPECT_NEAR(gainAt(f.details[3], 8.4), 2.09, 0.01);
}

TEST(WaveletFilters, CombinedFilter)
{
    const auto t1 = buildWaveletFilters().combined;
    ASSERT_EQ(t1.size(), 91u);
    EXPECT_TRUE(symmetric(t1, 1, 1e-15));
    EXPECT_EQ(std::max_element(t1.begin(), t1.end()) - t1.begin(), 45);
    EXPECT_NEAR(t1[45], 0.13248499, 1e-8);
    EXPECT_NEAR(t1[0], -2.98e-8, 0.01e-8);
    EXPECT_NEAR(std::accumulate(t1.begin(), t1.end(), 0.0), 0.0, 1e-12);
    EXPECT_NEAR(gainAt(t1, 11.4), 0.655, 0.005);
    EXPECT_NEAR(gainAt(t1, 50.0), 0.07, 0.01);
}
