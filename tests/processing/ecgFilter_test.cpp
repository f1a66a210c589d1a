// The display filter chain chosen by the filter settings.
#include "model/rawFileHolterDatabase.h"
#include "processing/ecgFilter.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Sample = signed char;
using Samples = std::vector<std::vector<Sample>>;
using Stage = TGeneratedSignal<Sample, Sample>;

} // namespace

TEST(ECGFilter, StagesChosenBySettings)
{
    const std::string longValue(200, 'x');
    const struct {
        int rate;
        std::string noise, baseline;
        int noiseTaps; // 0: no noise stage
        bool baselineStage;
    } cases[] = {
        {250, "notch50hz", "yes", 109, true}, {250, "no", "yes", 0, true},
        {250, "lowpass35hz", "no", 62, false}, {250, "notch60hz", "no", 109, false},
        {250, "NOTCH50HZ", "yes", 0, true},   {250, "notch50hz", "YES", 109, false},
        {250, longValue, longValue, 0, false}, {250, "", "", 0, false},
        {100, "notch50hz", "yes", 0, false},  {500, "lowpass35hz", "yes", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " '" + c.noise.substr(0, 12) + "' '"
                     + c.baseline.substr(0, 12) + "'");
        TMemorySignal source(2, c.rate, Samples(2, std::vector<Sample>(4096, 1)));
        TECGFilter chain(&source, TECGFilterSettings{c.noise, c.baseline});
        EXPECT_EQ(chain.getNoiseFilter() ? chain.getNoiseFilter()->getCount() : 0, c.noiseTaps);
        EXPECT_EQ(chain.getBaselineFilter() != nullptr, c.baselineStage);
        TSignal* expected = &source;
        if (chain.getNoiseSignal()) {
            EXPECT_EQ(static_cast<Stage*>(chain.getNoiseSignal())->source, &source);
            expected = chain.getNoiseSignal();
        }
        if (chain.getBaselineSignal()) {
            EXPECT_EQ(static_cast<Stage*>(chain.getBaselineSignal())->source, expected);
            expected = chain.getBaselineSignal();
        }
        EXPECT_EQ(chain.output, expected);
    }
}

TEST(ECGFilter, DefaultsAreNotchThenBaseline)
{
    const TECGFilterSettings defaults;
    EXPECT_EQ(defaults.noise, "notch50hz");
    EXPECT_EQ(defaults.baseline, "yes");
    EXPECT_STREQ(TECGFilterSettings::noiseKey, "filter/noise");
    EXPECT_STREQ(TECGFilterSettings::baselineKey, "filter/baseline");
}

TEST(ECGFilter, StagesCarryTheSourceFormatAndNames)
{
    TMemorySignal source(2, 250, Samples(2, std::vector<Sample>(2 * 4096 + 3, 1)));
    source.setRange(-3.0, 3.0);
    source.channels[0]->setName("V1");
    source.channels[1]->setName("V5");
    TECGFilter chain(&source, TECGFilterSettings{});
    for (TSignal* s : {chain.getNoiseSignal(), chain.getBaselineSignal()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->channelCount, 2);
        EXPECT_EQ(s->getSampleCount(), 2 * 4096 + 3);
        EXPECT_EQ(s->minValue, -3.0);
        EXPECT_EQ(s->maxValue, 3.0);
        EXPECT_EQ(s->resolutionBits, 8);
        EXPECT_STREQ(s->channels[0]->getName(), "V1");
        EXPECT_STREQ(s->channels[1]->getName(), "V5");
    }
}

TEST(ECGFilter, BaselineRemovesOffsetAndKeepsTenHertz)
{
    const int n = 4 * 4096;
    std::vector<Sample> offset(n, 40), sine(n);
    for (int k = 0; k < n; ++k)
        sine[k] = static_cast<Sample>(std::lround(60.0 * std::sin(2 * std::numbers::pi * 10.0 * k / 250.0)));
    TMemorySignal source(2, 250, Samples{offset, sine});
    TECGFilter chain(&source, TECGFilterSettings{"no", "yes"});
    const auto flat = readSamples(*chain.output, 0);
    for (int k = 191; k < n - 191; ++k)
        ASSERT_EQ(flat[k], 0.0) << k;
    EXPECT_NE(flat[0], 0.0);
    EXPECT_NE(flat[n - 1], 0.0);
    // The 10 Hz sine comes through one sample late, within the truncation.
    const auto wave = readSamples(*chain.output, 1);
    for (int k = 400; k < n - 400; ++k)
        ASSERT_NEAR(wave[k], sine[k - 1], 2.0) << k;
}

TEST(ECGFilter, NotchRemovesMainsHum)
{
    const int n = 3 * 4096;
    std::vector<Sample> hum(n);
    for (int k = 0; k < n; ++k)
        hum[k] = static_cast<Sample>(std::lround(100.0 * std::sin(2 * std::numbers::pi * 50.0 * k / 250.0)));
    TMemorySignal source(1, 250, Samples{hum});
    TECGFilter chain(&source, TECGFilterSettings{"notch50hz", "no"});
    const auto v = readSamples(*chain.output, 0);
    for (int k = 200; k < n - 200; ++k)
        ASSERT_LE(std::abs(v[k]), 2.0) << k;
}

TEST(ECGFilter, RebuildAndDestructionLeaveTheSourceUsable)
{
    TMemorySignal source(1, 250, Samples{std::vector<Sample>(4096, 5)});
    {
        TECGFilter chain(&source, TECGFilterSettings{});
        EXPECT_NE(chain.output->getSample(0, 2000), 5); // the baseline stage removes it
        chain.buildPipeline(TECGFilterSettings{"no", "no"});
        EXPECT_EQ(chain.output, &source);
        chain.buildPipeline(TECGFilterSettings{"lowpass35hz", "yes"});
        source.append(Samples{std::vector<Sample>(4096, 5)});
        EXPECT_EQ(chain.output->blockCount, 2);
    }
    // The stages are gone and detached: growing the source reaches nothing freed.
    source.append(Samples{std::vector<Sample>(4096, 5)});
    EXPECT_EQ(source.blockCount, 3);
    EXPECT_EQ(source.getSample(0, 100), 5);
}

TEST(ECGFilter, TakesTheSettingsTheDatabaseAnswers)
{
    TempDir dir;
    TRawFileHolterDatabase db(dir.path() / "HOLTER.DB", dir.path() / "holter.ini");
    TMemorySignal source(1, 250, Samples{std::vector<Sample>(4096, 0)});

    // Nothing stored: the defaults, two stages.
    TECGFilter defaults(&source, TECGFilterSettings::fromConfig(db));
    ASSERT_NE(defaults.getNoiseFilter(), nullptr);
    EXPECT_EQ(defaults.getNoiseFilter()->getCount(), 109);
    EXPECT_EQ(defaults.output, defaults.getBaselineSignal());

    db.setConfig("filter/noise", "lowpass35hz");
    db.setConfig("filter/baseline", "no");
    // Built before the change: unchanged until rebuilt with the settings read again.
    EXPECT_EQ(defaults.getNoiseFilter()->getCount(), 109);
    defaults.buildPipeline(TECGFilterSettings::fromConfig(db));
    EXPECT_EQ(defaults.getNoiseFilter()->getCount(), 62);
    EXPECT_EQ(defaults.output, defaults.getNoiseSignal());
    EXPECT_EQ(defaults.getBaselineFilter(), nullptr);
}
