// Generated signals: format taken from the source, per-channel filters,
// following the source's growth, and detaching on destruction.
#include "processing/amplifyFilter.h"
#include "processing/convolutionFilter.h"
#include "processing/generatedSignal.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using Sample = signed char;
using Samples = std::vector<std::vector<Sample>>;

Samples constant(int channels, int n, Sample v)
{
    return Samples(channels, std::vector<Sample>(n, v));
}

std::vector<double> readAll(TSignal& s, int channel)
{
    std::vector<double> v(s.getSampleCount());
    s.getSamples(channel, 0, s.getSampleCount(), v.data());
    return v;
}

} // namespace

TEST(GeneratedSignal, TakesOverTheSourceFormat)
{
    TMemorySignal source(2, 250, constant(2, 2 * 4096 + 7, 1));
    source.setRange(-2.0, 3.0);
    const double tap = 1.0;
    TConvolutionFilter<Sample, double> f(&tap, 1);
    TGeneratedSignal<Sample, double> g(&source, &f);
    EXPECT_EQ(g.channelCount, 2);
    EXPECT_EQ(g.samplingRate, 250);
    EXPECT_EQ(g.getSampleCount(), 2 * 4096 + 7);
    EXPECT_EQ(g.blockCount, 3);
    EXPECT_EQ(g.blockSize, 4096);
    EXPECT_EQ(g.resolutionBits, 8);
    EXPECT_EQ(g.minValue, -2.0);
    EXPECT_EQ(g.maxValue, 3.0);
    EXPECT_EQ(g.lsb, source.lsb);
    ASSERT_NE(g.channels[1], nullptr);
    EXPECT_EQ(g.channels[1]->index, 1);
    // The partial last block reads up to the last sample, 0 past it,
    // through both operations and in the block itself.
    EXPECT_EQ(g.getSample(0, 2 * 4096 + 3), 1);
    EXPECT_EQ(g.getSample(0, 2 * 4096 - 1), 1);
    EXPECT_EQ(g.getSample(0, 2 * 4096 + 7), 0);
    EXPECT_EQ(g.getSample(0, -1), 0);
    double tail[3];
    g.getSamples(0, 2 * 4096 + 5, 3, tail);
    EXPECT_EQ(std::vector<double>(tail, tail + 3), (std::vector<double>{1, 1, 0}));
    const TSignal::BlockRef last = g.blockRef(0, 2);
    EXPECT_EQ(last.as<double>()[6], 1.0);
    EXPECT_EQ(last.as<double>()[7], 0.0); // the filter's reach past the end is not kept
}

TEST(GeneratedSignal, DoubleSamplesTruncateTowardZero)
{
    TMemorySignal source(1, 250, constant(1, 4096, 10));
    const double tap = -0.37;
    TConvolutionFilter<Sample, double> f(&tap, 1);
    TGeneratedSignal<Sample, double> g(&source, &f);
    double v;
    g.getSamples(0, 5, 1, &v);
    EXPECT_NEAR(v, -3.7, 1e-12);
    EXPECT_EQ(g.getSample(0, 5), -3);
}

TEST(GeneratedSignal, PerChannelFiltersWithPassThrough)
{
    TMemorySignal source(3, 250, constant(3, 4096, 100));
    TAmplifyFilter<Sample, Sample> amp(1.15);
    const TFilter<Sample, Sample>* filters[3] = {&amp, nullptr, &amp};
    TGeneratedSignal<Sample, Sample> g(&source, filters);
    EXPECT_EQ(g.getSample(0, 10), 114);
    EXPECT_EQ(g.getSample(1, 10), 100);
    EXPECT_EQ(g.getSample(2, 10), 114);
}

TEST(GeneratedSignal, ManyBlocksPassThroughTheCache)
{
    // More blocks than the cache holds: evicted blocks are computed again.
    const int blocks = 80;
    TMemorySignal source(1, 250, constant(1, blocks * 4096, 3));
    TAmplifyFilter<Sample, Sample> amp(2.0);
    TGeneratedSignal<Sample, Sample> g(&source, &amp);
    for (int pass = 0; pass < 2; ++pass)
        for (int b = 0; b < blocks; ++b)
            ASSERT_EQ(g.getSample(0, b * 4096 + 17), 6);
    EXPECT_LE(g.loadedBlockCount(), 65);
    // Every borrowed source block was given back, or the source could not evict.
    EXPECT_LE(source.loadedBlockCount(), 65);
}

TEST(GeneratedSignal, FollowsSourceGrowthAndRecomputesTheOldLastBlock)
{
    // Four taps reach one sample ahead: y[i] = x[i+1] + x[i] + x[i-1] + x[i-2].
    // The last block's final sample is first computed with a zero successor.
    const double taps[4] = {1.0, 1.0, 1.0, 1.0};
    TMemorySignal source(1, 250, constant(1, 4096, 10));
    TConvolutionFilter<Sample, double> f(taps, 4);
    TGeneratedSignal<Sample, double> g(&source, &f);
    // A pass-through stage over g, to see the growth travel down a chain.
    TGeneratedSignal<double, double> chained(&g, nullptr);
    EXPECT_EQ(g.getSample(0, 0), 20);
    EXPECT_EQ(g.getSample(0, 4095), 30);
    EXPECT_EQ(chained.getSample(0, 4095), 30);

    source.append(constant(1, 4096 + 100, 20));
    EXPECT_EQ(g.getSampleCount(), 2 * 4096 + 100);
    EXPECT_EQ(g.blockCount, 3);
    EXPECT_EQ(chained.getSampleCount(), 2 * 4096 + 100);
    EXPECT_EQ(chained.blockCount, 3);
    EXPECT_EQ(g.getSample(0, 4095), 50);
    EXPECT_EQ(g.getSample(0, 4096), 60);
    EXPECT_EQ(chained.getSample(0, 4095), 50);
    // The partial last block, read now, is computed again as it grows.
    EXPECT_EQ(g.getSample(0, 2 * 4096 + 99), 60);
    EXPECT_EQ(chained.getSample(0, 2 * 4096 + 99), 60);
    source.append(constant(1, 10, 20));
    EXPECT_EQ(g.getSample(0, 2 * 4096 + 99), 80);
    EXPECT_EQ(chained.getSample(0, 2 * 4096 + 99), 80);
    EXPECT_EQ(g.getSample(0, 2 * 4096 + 109), 60);

    // A fresh signal over the grown source reads the same everywhere.
    TGeneratedSignal<Sample, double> fresh(&source, &f);
    EXPECT_EQ(readAll(g, 0), readAll(fresh, 0));
    EXPECT_EQ(readAll(chained, 0), readAll(fresh, 0));
}

TEST(GeneratedSignal, DetachesFromItsSourceWhenDestroyed)
{
    TMemorySignal source(1, 250, constant(1, 4096, 1));
    TAmplifyFilter<Sample, Sample> amp(1.0);
    {
        auto first = std::make_unique<TGeneratedSignal<Sample, Sample>>(&source, &amp);
        auto second = std::make_unique<TGeneratedSignal<Sample, Sample>>(first.get(), &amp);
        source.append(constant(1, 4096, 2));
        EXPECT_EQ(second->blockCount, 2);
        // Dependants first.
        second.reset();
        first.reset();
    }
    // Nothing freed is told (the sanitizer would report it).
    source.append(constant(1, 4096, 3));
    EXPECT_EQ(source.blockCount, 3);
}

TEST(GeneratedSignal, RunsAgreeWithSingleSamplesAtEveryEdge)
{
    // A run reads what the samples read one by one: zeros before the start,
    // past the last sample and past the largest index.
    const double taps[3] = {1.0, -0.5, 0.25};
    TConvolutionFilter<Sample, double> f(taps, 3);
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        Samples data(channels);
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 2 * 4096 + 300; ++k)
                data[c].push_back(static_cast<Sample>((k * (c + 3)) % 251 - 125));
        TMemorySignal source(channels, 250, data);
        TGeneratedSignal<Sample, double> g(&source, &f);
        const struct {
            int start, count;
        } runs[] = {{-5, 0}, {-5, 3}, {-5, 10}, {4090, 12}, {8190, 10}, {8192, 5},
                    {-3, 8192 + 300 + 6}, {INT_MAX - 4, 4}, {INT_MIN, 5}};
        for (const auto& run : runs) {
            SCOPED_TRACE(run.start);
            std::vector<double> got(static_cast<size_t>(run.count) + 1, 99.0);
            g.getSamples(channels - 1, run.start, run.count, got.data());
            for (int i = 0; i < run.count; ++i) {
                const int index = run.start + i;
                const double expected = g.getSample(channels - 1, index);
                EXPECT_EQ(std::trunc(got[i]), expected) << index;
                if (index < 0 || index >= 8192 + 300) {
                    EXPECT_EQ(got[i], 0.0) << index;
                }
            }
            EXPECT_EQ(got[run.count], 99.0) << "written past the run";
        }
    }
}
