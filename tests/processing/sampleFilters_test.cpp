// FIR and gain filters: arithmetic, alignment, and block-edge equivalence of
// generated signals with a whole-array reference.
#include "processing/amplifyFilter.h"
#include "processing/convolutionFilter.h"
#include "processing/filterTables.h"
#include "processing/generatedSignal.h"
#include "processing/waveletFilters.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Sample = signed char;

// The index rule on the whole readable array: zeros outside it.
std::vector<double> referenceConvolution(const std::vector<Sample>& x, int readable,
                                         const std::vector<double>& c)
{
    const int count = static_cast<int>(c.size());
    const int h = count / 2;
    std::vector<double> y(readable, 0.0);
    for (int i = 0; i < readable; ++i) {
        double sum = 0.0;
        for (int j = 0; j < count; ++j) {
            const int k = i + h - 1 - j;
            sum += c[j] * (k >= 0 && k < readable ? double(x[k]) : 0.0);
        }
        y[i] = sum;
    }
    return y;
}

double clamp8(double v)
{
    return v >= 127 ? 127 : v < -128 ? -128 : double(int(v));
}

std::vector<Sample> randomSamples(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(-128, 127);
    std::vector<Sample> v(n);
    for (auto& s : v)
        s = static_cast<Sample>(d(gen));
    return v;
}

} // namespace

TEST(ConvolutionFilter, EightBitOutputIsClampedThenTruncated)
{
    // One tap c: y[i] = c * x[i - 1]; x[0] = 1 puts c on output 1.
    const struct {
        double tap;
        int expected;
    } cases[] = {{127.0, 127}, {126.99, 126}, {300.0, 127},  {-128.0, -128},
                 {-128.5, -128}, {12.9, 12}, {-12.9, -12},    {0.99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        const TConvolutionFilter<Sample, Sample> f(&c.tap, 1);
        Sample in[4] = {1, 0, 0, 0};
        Sample out[4] = {9, 9, 9, 9};
        f.filterBlock(in, out, nullptr, nullptr, 4);
        EXPECT_EQ(out[0], 0); // nothing before the signal
        EXPECT_EQ(out[1], c.expected);
        EXPECT_EQ(out[2], 0);
    }
}

TEST(ConvolutionFilter, AlignmentOfTwoAndOneTapFilters)
{
    const double diff[] = {-2.0, 2.0};
    const TConvolutionFilter<Sample, double> d(diff, 2);
    const Sample in[5] = {0, 0, 10, 10, 10};
    double out[5];
    d.filterBlock(in, out, nullptr, nullptr, 5);
    EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{0, 0, -20, 0, 0}));

    const double one = 1.0;
    const TConvolutionFilter<Sample, double> delay(&one, 1);
    const Sample prev[5] = {0, 0, 0, 0, 7};
    delay.filterBlock(in, out, nullptr, nullptr, 5);
    EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{0, 0, 0, 10, 10}));
    delay.filterBlock(in, out, prev, nullptr, 5);
    EXPECT_EQ(out[0], 7.0);
}

TEST(AmplifyFilter, GainIsTruncatedAndClamped)
{
    const struct {
        double gain;
        int in;
        int expected;
    } cases[] = {{1.15, 100, 114}, {1.15, 120, 127}, {-1.0, -128, 127},
                 {2.0, -100, -128}, {0.5, -3, -1},   {0.0, 50, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gain) + " x " + std::to_string(c.in));
        const TAmplifyFilter<Sample, Sample> f(c.gain);
        const Sample in[2] = {static_cast<Sample>(c.in), 0};
        Sample viaBlock[2] = {9, 9};
        f.filterBlock(in, viaBlock, nullptr, nullptr, 2);
        EXPECT_EQ(viaBlock[0], c.expected);
        EXPECT_EQ(viaBlock[1], 0);
    }
}

TEST(ConvolutionFilter, PartialChunkAndLongFilterMatchReference)
{
    // A block length that is no multiple of the kernel's chunk, and a filter
    // longer than the kernel keeps on the stack.
    const int n = 1000;
    const auto prev = randomSamples(n, 1), cur = randomSamples(n, 2), next = randomSamples(n, 3);
    std::vector<Sample> all(prev);
    all.insert(all.end(), cur.begin(), cur.end());
    all.insert(all.end(), next.begin(), next.end());
    for (int count : {5, 1500}) {
        SCOPED_TRACE(count);
        std::vector<double> taps(count);
        std::mt19937 gen(count);
        std::uniform_real_distribution<double> d(-1, 1);
        for (auto& t : taps)
            t = d(gen);
        const TConvolutionFilter<Sample, double> f(taps);
        std::vector<double> out(n);
        f.filterBlock(cur.data(), out.data(), prev.data(), next.data(), n);
        const auto ref = referenceConvolution(all, 3 * n, taps);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out[i], ref[n + i]) << i;
    }
}

TEST(FilterWindow, BorrowsNeighboursAndGivesThemBack)
{
    const int blocks = 70;
    TMemorySignal source(1, 250, {std::vector<Sample>(blocks * 4096, 4)});
    {
        TFilterWindow<Sample> w;
        w.borrow(&source, 0, 0);
        EXPECT_EQ(w.length, 4096);
        EXPECT_EQ(w.previous, nullptr);
        ASSERT_NE(w.current, nullptr);
        EXPECT_NE(w.next, nullptr);
        EXPECT_EQ(w.current[5], 4);
        // Moving on releases what the window held.
        for (int b = 1; b < blocks; ++b)
            w.borrow(&source, 0, b);
        EXPECT_NE(w.previous, nullptr);
        EXPECT_EQ(w.next, nullptr);
        EXPECT_EQ(w.block, blocks - 1);
    }
    // A reference kept by mistake would have stopped eviction.
    EXPECT_LE(source.loadedBlockCount(), 65);
}

TEST(GeneratedSignal, BlockEdgesMatchWholeArrayReference)
{
    // Three whole blocks and a partial one, read as far as the samples go
    // with zeros after them.
    const int n = 3 * 4096 + 1000;
    const int readable = n;
    TMemorySignal source(2, 250, {randomSamples(n, 11), randomSamples(n, 12)});
    const WaveletFilters w = buildWaveletFilters();
    const struct {
        const char* name;
        std::vector<double> taps;
        bool eightBit;
    } cases[] = {
        {"W1", w.details[0], false},        {"W2", w.details[1], false},
        {"W3", w.details[2], false},        {"W4", w.details[3], false},
        {"T1", w.combined, true},           {"notch50", notch50HzTaps(), true},
        {"lowpass35", lowpass35HzTaps(), false}, {"baseline", baselineTaps(), true},
        {"one tap", {1.0}, true},           {"three taps", {0.25, 0.5, 0.25}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> got(n + 20);
        for (int ch = 0; ch < 2; ++ch) {
            if (c.eightBit) {
                TConvolutionFilter<Sample, Sample> f(c.taps);
                TGeneratedSignal<Sample, Sample> g(&source, &f);
                g.getSamples(ch, -10, n + 20, got.data());
            } else {
                TConvolutionFilter<Sample, double> f(c.taps);
                TGeneratedSignal<Sample, double> g(&source, &f);
                g.getSamples(ch, -10, n + 20, got.data());
            }
            const auto ref = referenceConvolution(source.values[ch], readable, c.taps);
            for (int i = -10; i < n + 10; ++i) {
                const double expected =
                    i < 0 || i >= readable ? 0.0 : (c.eightBit ? clamp8(ref[i]) : ref[i]);
                ASSERT_EQ(got[i + 10], expected) << "channel " << ch << " sample " << i;
            }
        }
    }
}
