// Linear resampling to 250 Hz from the rates recorders deliver.
#include "platform/errors.h"
#include "processing/resampledSignal.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Sample = signed char;
using Samples = std::vector<std::vector<Sample>>;

// Samples from..from+n-1 of a sawtooth through -100..99.
std::vector<Sample> ramp(int from, int n)
{
    std::vector<Sample> v(n);
    for (int k = 0; k < n; ++k)
        v[k] = static_cast<Sample>((from + k) % 200 - 100);
    return v;
}

} // namespace

TEST(ResampledSignal, LengthFollowsTheRatio)
{
    const struct {
        int rate;
        int samples;
        int expected;
    } cases[] = {{200, 2000000, 2500000}, {1000, 1000000, 250000}, {360, 100000, 69444},
                 {128, 4096 * 3, 24000},   {250, 5000, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        TMemorySignal source(1, c.rate, Samples{std::vector<Sample>(c.samples, 0)});
        TResampledSignal<Sample> r(&source, 250);
        EXPECT_EQ(r.samplingRate, 250);
        EXPECT_EQ(r.getSampleCount(), c.expected);
        EXPECT_EQ(r.blockCount, (c.expected + 4095) / 4096);
        EXPECT_EQ(r.step, double(c.rate) / 250.0);
    }
}

TEST(ResampledSignal, SineSurvivesEveryRate)
{
    // Every block of every rate is read, with the bounds check armed; a 5 Hz
    // sine must come out where it belongs at 250 Hz.
    for (int rate : {100, 128, 200, 360, 500, 1000}) {
        SCOPED_TRACE(rate);
        const int n = rate * 120 + 77;
        std::vector<Sample> s(n);
        for (int k = 0; k < n; ++k)
            s[k] = static_cast<Sample>(
                std::lround(100.0 * std::sin(2 * std::numbers::pi * 5.0 * k / rate)));
        TMemorySignal source(2, rate, Samples{s, s});
        TResampledSignal<Sample> r(&source, 250);
        ASSERT_GT(r.blockCount, 0);
        const int readable = r.getSampleCount();
        std::vector<double> out(readable + 10);
        r.getSamples(1, 0, readable + 10, out.data());
        for (int j = 0; j < readable; ++j) {
            // The source's last sample ends the exact part.
            if (double(j) * rate / 250.0 + 1 >= source.getSampleCount())
                break;
            const double expected = 100.0 * std::sin(2 * std::numbers::pi * 5.0 * j / 250.0);
            ASSERT_NEAR(out[j], expected, 3.0) << j;
        }
        for (int j = readable; j < readable + 10; ++j)
            EXPECT_EQ(out[j], 0.0);
        EXPECT_EQ(r.getSample(0, readable), 0);
    }
}

TEST(ResampledSignal, InterpolationTruncatesTowardZero)
{
    // 125 Hz: every second output lies halfway between two source samples.
    for (int sign : {1, -1}) {
        std::vector<Sample> s(3 * 4096);
        for (std::size_t k = 0; k < s.size(); ++k)
            s[k] = static_cast<Sample>(sign * (k % 2 ? 11 : 10));
        TMemorySignal source(1, 125, Samples{s});
        TResampledSignal<Sample> r(&source, 250);
        EXPECT_EQ(r.getSample(0, 0), sign * 10);
        EXPECT_EQ(r.getSample(0, 1), sign * 10); // 10.5 or -10.5
        EXPECT_EQ(r.getSample(0, 2), sign * 11);
    }
}

TEST(ResampledSignal, BlockStartsAtTheExactSourcePosition)
{
    // 200 Hz: block 5 starts at 5 x 4096 x 0.8 = 16384, a whole position.
    std::vector<Sample> s(30000);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<Sample>(k % 251 - 125);
    TMemorySignal source(1, 200, Samples{s});
    TResampledSignal<Sample> r(&source, 250);
    ASSERT_GT(r.blockCount, 5);
    EXPECT_EQ(r.getSample(0, 5 * 4096), s[16384]);
    // From there the position advances 0.8 per sample: 16384.8 between
    // s[16384] and s[16385], truncated.
    const double v = 0.2 * s[16384] + 0.8 * s[16385];
    EXPECT_EQ(r.getSample(0, 5 * 4096 + 1), static_cast<int>(v));
}

TEST(ResampledSignal, SameRateCopiesBlocks)
{
    std::vector<Sample> s(2 * 4096 + 5);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<Sample>(k * 7);
    TMemorySignal source(1, 250, Samples{s});
    TResampledSignal<Sample> r(&source, 250);
    EXPECT_EQ(r.getSampleCount(), 2 * 4096 + 5);
    for (int k : {0, 1, 4095, 4096, 8191})
        EXPECT_EQ(r.getSample(0, k), s[k]);
    EXPECT_EQ(r.getSample(0, 8192), 0);
}

TEST(ResampledSignal, RefusesRatesOfZeroOrBelow)
{
    for (int rate : {0, -250}) {
        TMemorySignal source(1, rate, Samples{std::vector<Sample>(4096, 0)});
        try {
            TResampledSignal<Sample> r(&source, 250);
            FAIL() << "rate " << rate << " accepted";
        } catch (const holter::ModelError& e) {
            EXPECT_STREQ(e.what(), "TResampledSignal : unsupported sampling rate");
        }
    }
}

TEST(ResampledSignal, FollowsSourceGrowth)
{
    // 200 Hz ramp: the resampled last block first reads zeros past the
    // source's last sample, and is computed again once the source grows.
    TMemorySignal source(1, 200, Samples{ramp(0, 4 * 4096)});
    TResampledSignal<Sample> r(&source, 250);
    EXPECT_EQ(r.getSampleCount(), 5 * 4096);
    const int last = r.getSampleCount() - 1;
    const int before = r.getSample(0, last);
    source.append(Samples{ramp(4 * 4096, 4096)});
    EXPECT_EQ(r.getSampleCount(), 5 * 4096 * 5 / 4);
    TResampledSignal<Sample> fresh(&source, 250);
    EXPECT_EQ(r.getSample(0, last), fresh.getSample(0, last));
    EXPECT_NE(before, fresh.getSample(0, last));
    for (int j = 0; j < fresh.blockCount * 4096; j += 997)
        ASSERT_EQ(r.getSample(0, j), fresh.getSample(0, j)) << j;
}

namespace {

// A long source that stores nothing: every sample reads 7.
class ConstantSignal : public TSignal {
public:
    ConstantSignal(int rate, int samples)
    {
        channelCount = 1;
        channels[0] = std::make_unique<TChannel>(0, this);
        samplingRate = rate;
        resolutionBits = 8;
        setRange(-1.0, 1.0);
        sampleCount = samples;
        blockCount = blocksFor(samples, blockSize);
        allocBlockTable();
    }
    ~ConstantSignal() override { freeBlockTable(); }
    int getSample(int, int index) override
    {
        return index >= 0 && index < sampleCount ? 7 : 0;
    }
    void getSamples(int channel, int start, int count, double* out) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = getSample(channel, static_cast<int>(std::min<long long>(
                                            static_cast<long long>(start) + i, INT_MAX)));
    }
    void* loadBlock(int, int block) override
    {
        return block < blockCount ? new Sample[4096]{} : nullptr;
    }
    void freeBlock(void* data) override { delete[] static_cast<Sample*>(data); }
};

} // namespace

TEST(ResampledSignal, UpsamplingALongSourceStaysWithinTheIndexRange)
{
    // Twice the source's length does not fit an index: the signal keeps the
    // samples an index can reach instead of a wrapped (negative) length.
    for (int samples : {INT_MAX / 2 + 5000, INT_MAX - 3}) {
        SCOPED_TRACE(samples);
        ConstantSignal source(125, samples);
        TResampledSignal<Sample> r(&source, 250);
        EXPECT_EQ(r.getSampleCount(), INT_MAX);
        EXPECT_EQ(r.blockCount, INT_MAX / 4096 + 1);
        const int lastBlockStart = (r.blockCount - 1) * 4096;
        EXPECT_EQ(r.getSample(0, lastBlockStart), 7);
        EXPECT_EQ(r.getSample(0, INT_MAX - 1), 7);
    }
}
