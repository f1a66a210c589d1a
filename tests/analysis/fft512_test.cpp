/*
 * Tests fft512, a 512-point complex transform done in place that also fills a power array (squared
 * magnitude) and a phase array. The output is checked against a direct DFT, against the exact
 * spectra of a cosine and a constant, and for the 0.0005 power floor that empty lower-half bins
 * show. Any size but 512 must leave all four buffers untouched, and a null phase pointer must give
 * the same transform and powers.
 */
#include "analysis/fft512.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <random>

namespace {

// Buffers start zeroed, and run passes all four to fft512 with the size defaulting to 512.
struct Buffers {
    std::array<double, 512> re{}, im{}, power{}, phase{};
    void run(int n = 512) { fft512(re.data(), im.data(), power.data(), phase.data(), n); }
};

} // namespace

TEST(Fft512, MatchesDirectTransformInNaturalOrder)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-3.0, 3.0);
    Buffers b;
    std::array<std::complex<double>, 512> x;
    for (int m = 0; m < 512; ++m) {
        b.re[m] = dist(rng);
        b.im[m] = dist(rng);
        x[m] = {b.re[m], b.im[m]};
    }
    b.run();
    for (int k = 0; k < 512; ++k) {
        std::complex<double> sum = 0;
        for (int m = 0; m < 512; ++m)
            sum += x[m] * std::polar(1.0, -2.0 * M_PI * m * k / 512.0);
        ASSERT_NEAR(b.re[k], sum.real(), 1e-9) << k;
        ASSERT_NEAR(b.im[k], sum.imag(), 1e-9) << k;
        const double p = std::norm(sum);
        // Lower-half bins at or under the floor report 0.0005 instead of |X|², so only bins above
        // the floor, or in the upper half, are compared.
        if (k < 256 && p <= 0.0005)
            continue;
        EXPECT_NEAR(b.power[k], p, 1e-8 * (1 + p)) << k;
        EXPECT_NEAR(b.phase[k], std::atan2(b.im[k], b.re[k]), 1e-12) << k;
    }
}

TEST(Fft512, PowerFloorOnLowerHalfOnly)
{
    Buffers b;
    b.run();
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(b.power[k], 0.0005) << k;
        EXPECT_EQ(b.phase[k], 0.0) << k;
    }
    for (int k = 256; k < 512; ++k) {
        EXPECT_EQ(b.power[k], 0.0) << k;
        EXPECT_EQ(b.phase[k], 0.0) << k;
    }
}

TEST(Fft512, CosineAndConstantInputs)
{
    Buffers b;
    for (int m = 0; m < 512; ++m)
        b.re[m] = std::cos(2.0 * M_PI * 8.0 * m / 512.0);
    b.run();
    // A unit cosine splits into two bins of 512/2 = 256, each with power 256² = 65536, at bin 8
    // and its mirror 512 − 8 = 504.
    EXPECT_NEAR(b.power[8], 65536.0, 1e-6);
    EXPECT_NEAR(b.power[504], 65536.0, 1e-6);
    for (int k = 0; k < 256; ++k) {
        if (k != 8) {
            EXPECT_EQ(b.power[k], 0.0005) << k;
        }
    }

    Buffers c;
    c.re.fill(1.0);
    c.run();
    // All-ones input puts the whole sum, 512, in bin 0: 512² = 262144, and atan2(0, 512) = 0.
    EXPECT_NEAR(c.power[0], 262144.0, 1e-6);
    EXPECT_EQ(c.phase[0], 0.0);
}

TEST(Fft512, OtherSizesTouchNothingAndRepeatsAgree)
{
    Buffers b;
    for (int m = 0; m < 512; ++m) {
        b.re[m] = m % 7;
        b.power[m] = -1.0;
        b.phase[m] = -2.0;
    }
    const Buffers before = b;
    // Too small, zero, negative and too large sizes are all ignored.
    for (int n : {256, 0, -512, 1024}) {
        b.run(n);
        EXPECT_EQ(b.re, before.re) << n;
        EXPECT_EQ(b.im, before.im) << n;
        EXPECT_EQ(b.power, before.power) << n;
        EXPECT_EQ(b.phase, before.phase) << n;
    }
    // The same input run twice gives bit-identical output.
    Buffers again = b;
    b.run();
    again.run();
    EXPECT_EQ(b.re, again.re);
    EXPECT_EQ(b.power, again.power);
    EXPECT_EQ(b.phase, again.phase);
}

TEST(Fft512, WithoutPhaseGivesTheSameTransformAndPowers)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-2.0, 2.0);
    Buffers with;
    for (int m = 0; m < 512; ++m) {
        // Some bins of the lower half fall under the floor.
        with.re[m] = m % 7 == 0 ? dist(rng) : 0.0;
        with.im[m] = 0.0;
    }
    Buffers without = with;
    with.run();
    fft512(without.re.data(), without.im.data(), without.power.data(), nullptr, 512);
    EXPECT_EQ(without.re, with.re);
    EXPECT_EQ(without.im, with.im);
    EXPECT_EQ(without.power, with.power);
}
