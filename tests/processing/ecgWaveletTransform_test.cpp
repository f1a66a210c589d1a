// The four-scale wavelet transform and its combined signal on synthetic ECG.
#include "platform/errors.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/waveletFilters.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Sample = signed char;
using Samples = std::vector<std::vector<Sample>>;

} // namespace

TEST(ECGWaveletTransform, RefusesOtherRatesWithTheExactText)
{
    TMemorySignal source(1, 500, Samples{std::vector<Sample>(4096, 0)});
    try {
        TECGWaveletTransform<Sample> t(&source);
        FAIL() << "500 Hz accepted";
    } catch (const holter::ModelError& e) {
        EXPECT_STREQ(e.what(), "TECGWaveletTransform : input signal must have 250hz sampling rate");
    }
}

TEST(ECGWaveletTransform, SignalsMirrorTheInput)
{
    TMemorySignal source(3, 250, Samples(3, std::vector<Sample>(2 * 4096 + 9, 0)));
    source.setResolution(8);
    source.setRange(-4.0, 4.0);
    TECGWaveletTransform<Sample> t(&source);
    EXPECT_EQ(t.getScale(-1), nullptr);
    EXPECT_EQ(t.getScale(4), nullptr);
    std::vector<TSignal*> all{t.getScale(0), t.getScale(1), t.getScale(2), t.getScale(3),
                              t.getCombinedSignal()};
    for (TSignal* s : all) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->samplingRate, 250);
        EXPECT_EQ(s->channelCount, 3);
        EXPECT_EQ(s->getSampleCount(), 2 * 4096 + 9);
        EXPECT_EQ(s->blockCount, 3);
        EXPECT_EQ(s->resolutionBits, 8);
        EXPECT_EQ(s->minValue, -4.0);
        EXPECT_EQ(s->maxValue, 4.0);
    }
}

TEST(ECGWaveletTransform, RampReadsNegatedSlopePerScale)
{
    // A ramp of +1 per sample (kept within 8 bits by restarting every 200
    // samples); away from the restarts each scale reads -2, -4, -8, -16.
    std::vector<Sample> s(3 * 4096);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<Sample>(static_cast<int>(k % 200) - 100);
    TMemorySignal source(1, 250, Samples{s});
    TECGWaveletTransform<Sample> t(&source);
    const double expected[4] = {-2, -4, -8, -16};
    for (int scale = 0; scale < 4; ++scale) {
        SCOPED_TRACE(scale);
        const auto v = readSamples(*t.getScale(scale), 0);
        // Inside a ramp segment, clear of the 30-tap reach on both sides.
        for (int k : {4100, 6100, 8300})
            EXPECT_EQ(v[k], expected[scale]) << k;
    }
}

TEST(ECGWaveletTransform, ImpulseOnTheCombinedSignal)
{
    std::vector<Sample> s(2 * 4096, 0);
    s[1000] = 100;
    TMemorySignal source(1, 250, Samples{s});
    TECGWaveletTransform<Sample> t(&source);
    const auto v = readSamples(*t.getCombinedSignal(), 0);
    int first = -1, last = -1, peakAt = -1;
    double peak = 0;
    for (int k = 0; k < static_cast<int>(v.size()); ++k) {
        if (v[k] != 0) {
            if (first < 0)
                first = k;
            last = k;
        }
        if (v[k] > peak) {
            peak = v[k];
            peakAt = k;
        }
    }
    EXPECT_EQ(first, 988);
    EXPECT_EQ(last, 1014);
    EXPECT_EQ(peak, 13);
    EXPECT_EQ(peakAt, 1001);
    // The detail scales straddle the impulse symmetrically (odd around 1000.5
    // less half a sample): scale 2^1 is -200 at 1000 and +200 at 1001.
    const auto w1 = readSamples(*t.getScale(0), 0);
    EXPECT_EQ(w1[1000], -200);
    EXPECT_EQ(w1[1001], 200);
}

TEST(ECGWaveletTransform, ConstantInputIsZeroAwayFromTheEnds)
{
    const int n = 3 * 4096;
    TMemorySignal source(1, 250, Samples{std::vector<Sample>(n, 50)});
    TECGWaveletTransform<Sample> t(&source);
    const int reach[4] = {2, 6, 14, 30};
    for (int scale = 0; scale < 4; ++scale) {
        SCOPED_TRACE(scale);
        const auto v = readSamples(*t.getScale(scale), 0);
        const int h = reach[scale] / 2;
        for (int k = h; k < n - h + 1; ++k)
            ASSERT_EQ(v[k], 0.0) << k;
        EXPECT_NE(v[0], 0.0);
        // Scale 2^1 does not reach past its own sample.
        if (h > 1) {
            EXPECT_NE(v[n - 1], 0.0);
        }
    }
    const auto c = readSamples(*t.getCombinedSignal(), 0);
    for (int k = 46; k < n - 44; ++k)
        ASSERT_EQ(c[k], 0.0) << k;
    EXPECT_NE(c[0], 0.0);
    EXPECT_NE(c[n - 1], 0.0);
}

// The combined signal computed at a few samples equals what its blocks hold,
// bit for bit: at the recording's edges, across block boundaries, in the
// partial last block and past the end, with sums large enough to clamp.
TEST(ECGWaveletTransform, CombinedSamplesAloneEqualTheBlocks)
{
    // Noise, with bursts of a full-scale 16 Hz square wave that the
    // band-pass lifts past the 8 bits.
    std::vector<Sample> s(2 * 4096 + 1000);
    unsigned seed = 12345;
    for (std::size_t k = 0; k < s.size(); ++k) {
        seed = seed * 1103515245u + 12345u;
        const bool burst = k % 1500 < 300;
        const std::size_t period = 8 + 4 * (k / 1500 % 4);
        s[k] = burst ? static_cast<Sample>(k % period < period / 2 ? 127 : -128)
                     : static_cast<Sample>(static_cast<int>((seed >> 16) % 64) - 32);
    }
    // Where the inputs follow the taps' signs the sum just reaches the clamp.
    const std::vector<double> taps = buildWaveletFilters().combined;
    const int h = static_cast<int>(taps.size()) / 2;
    for (const int p : {5000, 2 * 4096 + 500})
        for (std::size_t j = 0; j < taps.size(); ++j)
            s[static_cast<std::size_t>(p + h - 1) - j] = taps[j] > 0 ? 127 : -128;
    TMemorySignal source(2, 250, Samples{s, std::vector<Sample>(s.rbegin(), s.rend())});
    TECGWaveletTransform<Sample> t(&source);
    struct Span {
        int start, count;
    };
    const Span spans[] = {{-60, 100},           {0, 25},     {1400, 500}, {3100, 400},   {4096 - 50, 100},
                          {4400, 700},          {6100, 400}, {8192 - 1, 3}, {2 * 4096 + 950, 120},
                          {2 * 4096 + 1100, 10}, {3000, 1},  {2 * 4096 + 480, 40}};
    bool clamped = false;
    for (int ch = 0; ch < 2; ++ch) {
        for (const Span& sp : spans) {
            std::vector<double> viaBlocks(static_cast<size_t>(sp.count)), alone(viaBlocks.size());
            t.getCombinedSignal()->getSamples(ch, sp.start, sp.count, viaBlocks.data());
            t.combinedSamples(ch, sp.start, sp.count, alone.data());
            EXPECT_EQ(alone, viaBlocks) << ch << " " << sp.start;
            for (double v : viaBlocks)
                clamped = clamped || v == 127.0 || v == -128.0;
        }
    }
    EXPECT_TRUE(clamped);
}

// The four scales of a block computed together from one read of the input
// equal the scales' own blocks, bit for bit: the first block (no previous
// one), a middle one, the partial last one (zeros past the samples), and
// none outside the recording.
TEST(ECGWaveletTransform, ScaleBlocksEqualTheScales)
{
    const int n = 4096;
    std::vector<Sample> s(3 * n + 1000);
    unsigned seed = 777;
    for (auto& v : s) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<Sample>(static_cast<int>((seed >> 16) % 256) - 128);
    }
    TMemorySignal source(2, 250, Samples{s, std::vector<Sample>(s.rbegin(), s.rend())});
    TECGWaveletTransform<Sample> t(&source);
    for (int ch = 0; ch < 2; ++ch) {
        for (const int block : {0, 1, 2, 3}) {
            std::vector<std::vector<double>> got(4, std::vector<double>(n, 99.0));
            ASSERT_TRUE(t.scaleBlocks(ch, block, {got[0].data(), got[1].data(), got[2].data(), got[3].data()}));
            for (int k = 0; k < 4; ++k) {
                std::vector<double> expected(n);
                t.getScale(k)->getSamples(ch, block * n, n, expected.data());
                EXPECT_EQ(got[static_cast<std::size_t>(k)], expected) << ch << " " << block << " " << k;
            }
        }
        for (const int block : {-1, 4}) {
            std::vector<double> untouched(n, 99.0);
            double* out = untouched.data();
            EXPECT_FALSE(t.scaleBlocks(ch, block, {out, out, out, out}));
            EXPECT_EQ(untouched, std::vector<double>(n, 99.0));
        }
    }
}
