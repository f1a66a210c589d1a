#include "analysis/hrvMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace hrv;

namespace {

const std::vector<double> kTimes{10.0, 20.0, 30.0, 40.0};

// The exhaustive search over every pair n < mode < m, as a reference for the
// split search of tinn().
double bruteForceTinn(const Histogram& bins)
{
    const int mode = histogramMode(bins);
    const std::int64_t h = bins[static_cast<std::size_t>(mode)];
    bool tried = false;
    std::int64_t best = 0;
    int bestN = 0;
    int bestM = 0;
    for (int n = 0; n < mode; ++n) {
        for (int m = mode + 1; m < HISTOGRAM_BINS; ++m) {
            std::int64_t e = 0;
            for (int j = 0; j < HISTOGRAM_BINS; ++j) {
                std::int64_t q = 0;
                if (j > n && j <= mode)
                    q = (j - n) * h / (mode - n);
                else if (j > mode && j < m)
                    q = (m - j) * h / (m - mode);
                const std::int64_t d = q - bins[static_cast<std::size_t>(j)];
                e += d * d;
            }
            if (!tried || e < best) {
                tried = true;
                best = e;
                bestN = n;
                bestM = m;
            }
        }
    }
    return tried ? std::floor((bestM - bestN) * 1000.0 * (1.0 / 128.0)) : 0.0;
}

std::vector<double> psd(const std::vector<double>& values, Window w)
{
    std::vector<double> out(256, -1.0);
    computePSD(values, w, out.data(), 512);
    return out;
}

Window all(const std::vector<double>& values)
{
    return Window{0, static_cast<int>(values.size())};
}

} // namespace

TEST(HrvSearch, BisectionsFindTheBoundingPoints)
{
    struct Case {
        double t;
        int firstAfter;
        int lastBefore;
    };
    const Case cases[] = {
        {5.0, 0, 0},  // nothing earlier: 0
        {10.0, 1, 0}, // both strict
        {25.0, 2, 1},
        {40.0, 3, 2},
        {50.0, 3, 3}, // nothing later: the last point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findFirstAfter(kTimes, c.t), c.firstAfter) << c.t;
        EXPECT_EQ(findLastBefore(kTimes, c.t), c.lastBefore) << c.t;
    }
    EXPECT_EQ(findFirstAfter({}, 1.0), 0);
    EXPECT_EQ(findLastBefore({}, 1.0), 0);
}

TEST(HrvSearch, WindowsExcludeTheirEndsAndWrap)
{
    struct Case {
        double from, to;
        int first, count;
    };
    const Case cases[] = {
        {0.0, 50.0, 0, 4},
        {10.0, 40.0, 1, 2},  // points on the bounds belong to neither side
        {15.0, 25.0, 1, 1},  // one point: empty
        {21.0, 29.0, 2, 0},  // no point
        {45.0, 50.0, 3, 1},  // past the end
        {35.0, 15.0, 3, 2},  // wraps: 40, then 10
        {45.0, 25.0, 0, 2},  // wraps, nothing later than from: 10, 20 only
        {25.0, 5.0, 2, 2},   // wraps, nothing earlier than to: 30, 40 only
        {25.0, 22.0, 2, 4},  // wraps round every point: 30, 40, 10, 20
        {45.0, 5.0, 0, 0},   // wraps round no point
    };
    for (const Case& c : cases) {
        const Window w = timeWindow(kTimes, c.from, c.to);
        EXPECT_EQ(w.count, c.count) << c.from << " " << c.to;
        if (c.count > 0) {
            EXPECT_EQ(w.first, c.first) << c.from << " " << c.to;
        }
    }
    EXPECT_TRUE(timeWindow({}, 0.0, 100.0).empty());
    EXPECT_TRUE(timeWindow({5.0}, 0.0, 100.0).empty());
}

TEST(HrvTimeDomain, MeanAndPopulationDeviation)
{
    const std::vector<double> nn{0.6, 0.8, 1.0, 1.2};
    MeanSD r = meanSD(nn, Window{1, 2}); // 0.8, 1.0
    EXPECT_NEAR(r.mean, 900.0, 1e-9);
    EXPECT_NEAR(r.sd, 100.0, 1e-9); // divides by 2
    r = meanSD(nn, Window{0, 3});
    EXPECT_NEAR(r.mean, 800.0, 1e-9);
    EXPECT_NEAR(r.sd, std::sqrt(0.08 / 3) * 1000.0, 1e-9);
    r = meanSD(nn, Window{3, 2}); // wraps: 1.2, 0.6
    EXPECT_NEAR(r.mean, 900.0, 1e-9);
    EXPECT_NEAR(r.sd, 300.0, 1e-9);
    r = meanSD(nn, Window{2, 1}); // one value: empty
    EXPECT_EQ(r.mean, 0.0);
    EXPECT_EQ(r.sd, 0.0);
    r = meanSD({0.8, 0.8, 0.8}, Window{0, 3});
    EXPECT_NEAR(r.mean, 800.0, 1e-9);
    EXPECT_EQ(r.sd, 0.0);
}

TEST(HrvTimeDomain, RmssdAndStrictPnn50)
{
    const std::vector<double> d{0.05, -0.05, 0.0501, -0.0501, 0.0};
    const SuccessiveDiffs r = successiveDiffs(d, all(d));
    EXPECT_DOUBLE_EQ(r.pnn50, 40.0); // 2 of 5: exactly 50 ms does not count
    const double q = 2 * 0.05 * 0.05 + 2 * 0.0501 * 0.0501;
    EXPECT_NEAR(r.rmssd, std::sqrt(q / 5) * 1000.0, 1e-9);

    const SuccessiveDiffs one = successiveDiffs(d, Window{2, 1});
    EXPECT_EQ(one.rmssd, 0.0);
    EXPECT_EQ(one.pnn50, 0.0);
}

TEST(HrvTimeDomain, FiveMinuteIndicesSkipEmptySegments)
{
    EXPECT_NEAR(sdannIndex({0.0, 800.0, 1000.0, 0.0}), 100.0, 1e-9);
    EXPECT_EQ(sdannIndex({0.0, 900.0}), 0.0); // one mean: no spread
    EXPECT_EQ(sdannIndex({}), 0.0);
    EXPECT_NEAR(sdnnIndex({0.0, 20.0, 40.0}), 30.0, 1e-12);
    EXPECT_EQ(sdnnIndex({0.0, 0.0}), 0.0);
}

TEST(HrvGeometry, OneBinGivesIndexOneAndTinnFifteen)
{
    const std::vector<double> nn(10, 0.8); // bin floor(102.4) = 102
    const Histogram bins = nnHistogram(nn);
    EXPECT_EQ(bins[102], 10);
    EXPECT_EQ(histogramMode(bins), 102);
    EXPECT_EQ(triangularIndex(10, bins), 1.0);
    EXPECT_EQ(tinn(bins), 15.0); // pair (101, 103): floor(2 * 7.8125)
    EXPECT_EQ(bruteForceTinn(bins), 15.0);
}

TEST(HrvGeometry, EdgeModesLongIntervalsAndTies)
{
    // Mode in bin 0 or bin 511: no pair to try.
    EXPECT_EQ(tinn(nnHistogram({0.001, 0.002})), 0.0);
    EXPECT_EQ(tinn(nnHistogram({3.999, 3.999})), 0.0);

    // 4 s and more stay out of the histogram but count in N.
    const std::vector<double> nn{0.8, 0.8, 4.0, 5.0};
    const Histogram bins = nnHistogram(nn);
    EXPECT_EQ(bins[102], 2);
    EXPECT_EQ(triangularIndex(static_cast<int>(nn.size()), bins), 2.0);

    // Equal counts: the lowest bin is the mode.
    Histogram tie{};
    tie[40] = 3;
    tie[30] = 3;
    EXPECT_EQ(histogramMode(tie), 30);
    EXPECT_EQ(triangularIndex(7, tie), 2.0);

    EXPECT_EQ(triangularIndex(0, Histogram{}), 0.0);
}

TEST(HrvGeometry, TinnMatchesExhaustiveSearch)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        std::normal_distribution<double> nn(0.8 + 0.1 * round, 0.02 + 0.03 * round);
        std::vector<double> values;
        for (int i = 0; i < 300 + 200 * round; ++i)
            values.push_back(nn(rng));
        const Histogram bins = nnHistogram(values);
        EXPECT_EQ(tinn(bins), bruteForceTinn(bins)) << round;
    }
    // A small irregular histogram with two humps and equal errors around.
    Histogram bins{};
    const int counts[] = {1, 0, 3, 2, 5, 9, 4, 4, 9, 1, 0, 2};
    for (int j = 0; j < 12; ++j)
        bins[static_cast<std::size_t>(100 + j)] = counts[j];
    EXPECT_EQ(tinn(bins), bruteForceTinn(bins));
    EXPECT_GT(tinn(bins), 0.0);
}

namespace {

// NN intervals of beats at `bpm` whose interval follows a sine of
// `variance` s² at `hz` in time, for `seconds`.
std::vector<double> sineSeries(double bpm, double hz, double variance, double seconds)
{
    const double amplitude = std::sqrt(2 * variance);
    std::vector<double> nn;
    for (double t = 0.0; t < seconds;) {
        const double v = 60.0 / bpm + amplitude * std::sin(2 * 3.14159265358979 * hz * t);
        nn.push_back(v);
        t += v;
    }
    return nn;
}

double variance(const std::vector<double>& values)
{
    double s = 0.0, q = 0.0;
    for (double v : values) {
        s += v;
        q += v * v;
    }
    const double mean = s / values.size();
    return q / values.size() - mean * mean;
}

} // namespace

TEST(HrvSpectrum, ConstantSeriesHasNoPower)
{
    const std::vector<double> nn(300, 0.8);
    for (double v : psd(nn, all(nn)))
        ASSERT_EQ(v, 0.0);
    const SpectrumValues v = spectrumValues(computeBandPowers(psd(nn, all(nn)).data(), 512));
    EXPECT_EQ(v.total, 0.0);
    EXPECT_EQ(v.lfNorm, 0.0);
    EXPECT_EQ(v.lfHfRatio, 0.0);
}

TEST(HrvSpectrum, OscillationsInHertzLandInTheirBandsWithTheirVariance)
{
    // A sine of 800 ms² in the interval, whatever the heart rate: its power
    // goes to the band of its frequency in hertz, peaks at that point of the
    // spectrum, and the bands add up to the variance.
    const double var = 800e-6;
    struct Case {
        double bpm, hz;
        bool lf;
    };
    for (const Case c : {Case{60, 0.06, true}, Case{60, 0.1, true}, Case{60, 0.25, false}, Case{60, 0.35, false},
                         Case{75, 0.1, true}, Case{75, 0.25, false}, Case{100, 0.06, true}, Case{100, 0.1, true},
                         Case{100, 0.2, false}, Case{100, 0.35, false}}) {
        SCOPED_TRACE(testing::Message() << c.bpm << " bpm, " << c.hz << " Hz");
        const std::vector<double> nn = sineSeries(c.bpm, c.hz, var, 1800.0);
        const std::vector<double> s = psd(nn, all(nn));
        const BandPowers p = computeBandPowers(s.data(), 512);
        const double band = c.lf ? p.lf : p.hf;
        EXPECT_GT(band, 0.9 * p.total);
        EXPECT_NEAR(band, var, 0.1 * var);
        EXPECT_NEAR(p.total, variance(nn), 0.1 * variance(nn));
        const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
        EXPECT_NEAR(static_cast<double>(peak), c.hz * 512, 2.0);
    }
}

TEST(HrvSpectrum, WhiteNoiseSpreadsByBandWidth)
{
    // Flat density: LF/HF is the ratio of the widths, 0.11 / 0.25, at any
    // rate; at 60 bpm the whole spectrum (to 0.5 Hz) holds the variance.
    for (double bpm : {60.0, 100.0}) {
        SCOPED_TRACE(bpm);
        std::mt19937 rng(7);
        std::normal_distribution<double> dist(60.0 / bpm, 0.03);
        std::vector<double> nn;
        for (int i = 0; i < 512 * 24; ++i)
            nn.push_back(dist(rng));
        const std::vector<double> s = psd(nn, all(nn));
        const SpectrumValues v = spectrumValues(computeBandPowers(s.data(), 512));
        EXPECT_NEAR(v.lfHfRatio, 0.44, 0.044);
        if (bpm == 60.0) {
            double whole = 0.0;
            for (double x : s)
                whole += x / 512;
            EXPECT_NEAR(whole, variance(nn), 0.1 * variance(nn));
        }
    }
}

TEST(HrvSpectrum, ShortWindowsWeighByTheirLength)
{
    // Five minutes hold fewer than 512 intervals, and fewer the slower the
    // heart: the band powers stay those of the oscillation.
    const double var = 800e-6;
    for (double hz : {0.1, 0.25}) {
        SCOPED_TRACE(hz);
        std::vector<double> powers;
        for (double bpm : {60.0, 100.0}) {
            const std::vector<double> nn = sineSeries(bpm, hz, var, 300.0);
            const BandPowers p = computeBandPowers(psd(nn, all(nn)).data(), 512);
            powers.push_back(hz < 0.15 ? p.lf : p.hf);
        }
        EXPECT_NEAR(powers[0], powers[1], 0.1 * powers[1]);
        EXPECT_NEAR(powers[1], var, 0.1 * var);
    }

    // 513 intervals: the second segment of one value weighs 1/513 of the
    // average, not half of it.
    const std::vector<double> nn = sineSeries(75, 0.25, var, 513 * 0.8 - 0.4);
    ASSERT_EQ(nn.size(), 513U);
    const BandPowers two = computeBandPowers(psd(nn, all(nn)).data(), 512);
    EXPECT_NEAR(two.hf, var, 0.1 * var);
}

TEST(HrvSpectrum, WrappingWindowIsTheJoinedSeries)
{
    std::vector<double> nn;
    for (int i = 0; i < 40; ++i)
        nn.push_back(0.7 + 0.01 * (i % 7));
    // Window of the last 15 then the first 10 points.
    const std::vector<double> wrapped = psd(nn, Window{25, 25});
    std::vector<double> joined(nn.begin() + 25, nn.end());
    joined.insert(joined.end(), nn.begin(), nn.begin() + 10);
    EXPECT_EQ(wrapped, psd(joined, all(joined)));
}

TEST(HrvSpectrum, WrappingWindowOfALongRecordingEndsADayAfterItsEnd)
{
    // Two days of points; the window 22:00 to 12:00 of a recording started
    // at 00:00 is the night from the first evening on, then the first
    // morning, and not the second day.
    std::vector<double> times;
    std::vector<double> nn;
    for (int i = 0; i < 60; ++i) {
        times.push_back(3000.0 * (i + 1));
        nn.push_back(0.6 + 0.01 * (i % 9));
    }
    const Window w = timeWindow(times, 79200.0, 43200.0);
    // Points at 81000 .. 129000 s (indices 26 to 42), then 3000 .. 42000 s.
    EXPECT_EQ(w.first, 26);
    EXPECT_EQ(w.count, 17 + 14);
    std::vector<double> joined(nn.begin() + 26, nn.begin() + 43);
    joined.insert(joined.end(), nn.begin(), nn.begin() + 14);
    EXPECT_EQ(psd(nn, w), psd(joined, all(joined)));
    const MeanSD windowed = meanSD(nn, w);
    const MeanSD expected = meanSD(joined, all(joined));
    EXPECT_DOUBLE_EQ(windowed.mean, expected.mean);
    EXPECT_DOUBLE_EQ(windowed.sd, expected.sd);

    // A window whose later part holds every later point wraps at the end.
    const Window shortDay = timeWindow(times, 150000.0, 100000.0);
    EXPECT_EQ(shortDay.first, 50);
    EXPECT_EQ(shortDay.count, 10 + 33);
}

TEST(HrvSpectrum, EmptyWindowsAndOtherLengthsGiveZeros)
{
    const std::vector<double> nn{0.8, 0.9, 1.0};
    for (Window w : {Window{0, 0}, Window{1, 1}}) {
        for (double v : psd(nn, w))
            ASSERT_EQ(v, 0.0);
    }
    std::vector<double> out(128, -1.0);
    computePSD(nn, all(nn), out.data(), 256);
    for (double v : out)
        ASSERT_EQ(v, 0.0);
}

TEST(HrvSpectrum, BandsByPointIndex)
{
    std::vector<double> s(256, 0.0);
    for (int k : {0, 1, 19, 20, 75, 76, 203, 204, 255})
        s[static_cast<std::size_t>(k)] = 1.0;
    const BandPowers p = computeBandPowers(s.data(), 512);
    EXPECT_DOUBLE_EQ(p.ulf, 1.0 / 512);
    EXPECT_DOUBLE_EQ(p.vlf, 2.0 / 512);
    EXPECT_DOUBLE_EQ(p.lf, 2.0 / 512);
    EXPECT_DOUBLE_EQ(p.hf, 2.0 / 512);
    EXPECT_DOUBLE_EQ(p.total, 7.0 / 512); // 204 and up left out

    const SpectrumValues v = spectrumValues(p);
    EXPECT_DOUBLE_EQ(v.hf, 2e6 / 512);
    EXPECT_DOUBLE_EQ(v.lfNorm, 100 * p.lf / (p.lf + p.hf));
    EXPECT_DOUBLE_EQ(v.lfHfRatio, p.lf / p.hf);

    // No LF or HF power: normalised units and the ratio stay 0.
    const SpectrumValues low = spectrumValues(BandPowers{0.001, 0.002, 0.0, 0.0, 0.003});
    EXPECT_EQ(low.lfNorm, 0.0);
    EXPECT_EQ(low.hfNorm, 0.0);
    EXPECT_EQ(low.lfHfRatio, 0.0);
    EXPECT_DOUBLE_EQ(low.total, 3000.0);
}
