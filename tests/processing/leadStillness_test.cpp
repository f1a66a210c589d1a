// A lead's stillness read once from its samples: its runs of one value and
// its still stretches (flat at any level, or mains hum alone), wherever they
// fall on the samples read at a time.
#include "processing/leadStillness.h"
#include "processing/noSignalStretches.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int rate = 250;
constexpr double lsb = 8.0 / 256; // a recording's +-4 mV

using Stretches = std::vector<TLeadStillness::Stretch>;

// 20 s of one lead: a regular rhythm with a little noise, `fault` written
// over `seconds` from `from`.
std::vector<std::int8_t> lead(double from, double seconds, const std::function<int(int)>& fault)
{
    synth::Options o;
    o.leads = 1;
    o.seconds = 20.0;
    o.noiseSteps = 0.5;
    auto ecg = synth::render(synth::regular(0.5, 0.8, o.seconds), o);
    for (int i = int(std::lround(from * rate)); i < int(std::lround((from + seconds) * rate)); ++i)
        ecg[0][static_cast<size_t>(i)] = static_cast<std::int8_t>(fault(i));
    return ecg[0];
}

int hum(int i, double hz, double steps)
{
    return int(std::lround(steps * std::sin(2 * M_PI * hz * i / rate)));
}

// The lead's still stretches, read `chunk` samples at a time; the one under
// way at the end last.
Stretches stillOf(const std::vector<std::int8_t>& x, int chunk = 4096)
{
    TLeadStillness reader(rate, lsb, TNoSignalStretches::leastSamples(rate), 0);
    TLeadStillness::Part part;
    for (size_t at = 0; at < x.size(); at += static_cast<size_t>(chunk)) {
        const int count = static_cast<int>(std::min(x.size() - at, static_cast<size_t>(chunk)));
        reader.read(reinterpret_cast<const signed char*>(x.data() + at), count, part);
    }
    Stretches all = part.still;
    if (part.stillOpen.first >= 0)
        all.push_back(part.stillOpen);
    return all;
}

} // namespace

TEST(LeadStillness, ALeadIsStillWhereItIsFlatOrHumsOnlyForLongEnough)
{
    struct Case {
        const char* name;
        double seconds;
        std::function<int(int)> fault;
        bool still;
    };
    const Case cases[] = {
        {"zeros", 4.0, [](int) { return 0; }, true},
        {"full scale", 4.0, [](int) { return 127; }, true},
        {"pinned low", 4.0, [](int) { return -128; }, true},
        {"50 Hz hum", 4.0, [](int i) { return hum(i, 50, 40); }, true},
        {"60 Hz hum", 4.0, [](int i) { return hum(i, 60, 40); }, true},
        {"hum at full scale", 4.0, [](int i) { return std::clamp(hum(i, 50, 400), -128, 127); }, true},
        {"zeros for 1 s", 1.0, [](int) { return 0; }, true},
        // shorter than the rule: a lead's QRS may be missing that long
        {"full scale for 0.8 s", 0.8, [](int) { return 127; }, false},
        // a pause: no beat, but the baseline wanders
        {"a pause with its baseline", 4.0, [](int i) { return hum(i, 0.3, 6); }, false},
        {"an attached lead", 0.0, [](int) { return 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wherever it falls on the tiles, read whole or in odd chunks.
        for (const double from : {8.0, 8.04, 8.09}) {
            const auto x = lead(from, c.seconds, c.fault);
            const Stretches still = stillOf(x);
            ASSERT_EQ(still.size(), c.still ? 1u : 0u) << from;
            EXPECT_EQ(stillOf(x, 777).size(), still.size()) << from;
            if (!c.still)
                continue;
            // From its first tile that holds nothing but the fault, to its
            // last, or on into a baseline as still as the fault (the
            // rhythm's quiet 0.3 s before a P wave).
            const long first = std::lround(from * rate), end = std::lround((from + c.seconds) * rate);
            EXPECT_GE(still[0].first, first - 100);
            EXPECT_LE(still[0].first, first + 25);
            EXPECT_LE(still[0].end, end + 100);
            EXPECT_GE(still[0].end, end - 25);
        }
    }
}

TEST(LeadStillness, AFaultFromTheFirstSampleIsFoundFromIt)
{
    const auto x = lead(0.0, 3.0, [](int) { return 0; });
    const Stretches still = stillOf(x);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].first, 0);
    EXPECT_EQ(still[0].end, 3 * rate);
}


// Every run of one value of at least the least length is told once, whole,
// and no shorter one, however the samples come: runs planted in a noisy
// baseline, each a sample either side of the least length, some across the
// edges of what is read at a time.
TEST(LeadStillness, RunsOfOneValueAreFoundWhereverTheyFall)
{
    const int least = TNoSignalStretches::leastSamples(rate);
    std::mt19937 rng(7);
    std::vector<signed char> x(200000);
    for (auto& v : x)
        v = static_cast<signed char>(static_cast<int>(rng() % 7) - 3);
    std::vector<TLeadStillness::Stretch> planted;
    int at = 500;
    for (const int length : {least - 1, least, least + 1, 2 * least - 1, 2 * least, 5000, least}) {
        at += 1000 + static_cast<int>(rng() % 3000);
        const auto level = static_cast<signed char>(static_cast<int>(rng() % 200) - 100);
        std::fill(x.begin() + at, x.begin() + at + length, level);
        // The samples either side differ from it: the run is exactly this.
        x[static_cast<size_t>(at - 1)] = static_cast<signed char>(level + 1);
        x[static_cast<size_t>(at + length)] = static_cast<signed char>(level - 1);
        if (length >= least)
            planted.push_back({at, at + length});
        at += length;
    }
    for (const int chunk : {4096, 1, 97, 300, 4999}) {
        TLeadStillness reader(rate, lsb, least, 0);
        TLeadStillness::Part part;
        for (size_t from = 0; from < x.size(); from += static_cast<size_t>(chunk)) {
            const int count = static_cast<int>(std::min(x.size() - from, static_cast<size_t>(chunk)));
            reader.read(x.data() + from, count, part);
        }
        ASSERT_EQ(part.runs.size(), planted.size()) << chunk;
        for (size_t k = 0; k < planted.size(); ++k) {
            EXPECT_EQ(part.runs[k].first, planted[k].first) << chunk;
            EXPECT_EQ(part.runs[k].end, planted[k].end) << chunk;
        }
        EXPECT_EQ(part.end, static_cast<std::int64_t>(x.size()));
    }
}

TEST(LeadStillness, AStillStretchHumsOnlyWhereItsSamplesMove)
{
    const auto flat = stillOf(lead(8.0, 4.0, [](int) { return 5; }));
    const auto humming = stillOf(lead(8.0, 4.0, [](int i) { return hum(i, 50, 40); }));
    ASSERT_EQ(flat.size(), 1u);
    ASSERT_EQ(humming.size(), 1u);
    EXPECT_FALSE(flat[0].hums);
    EXPECT_TRUE(humming[0].hums);
}
