// Where one lead carries no ECG: flat at any level or mains hum alone, long
// enough, against an attached lead's ECG, a pause with its baseline and
// short flat stretches.
#include "processing/leadFault.h"
#include "support/memorySignal.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int rate = 250;

// 20 s of one lead at 0.03125 mV a step (a recording's +-4 mV): a regular
// rhythm with a little noise, `fault` written over `seconds` from 8 s.
std::unique_ptr<MemorySignal> lead(double seconds, const std::function<int(int)>& fault)
{
    synth::Options o;
    o.leads = 1;
    o.seconds = 20.0;
    o.noiseSteps = 0.5;
    const auto ecg = synth::render(synth::regular(0.5, 0.8, o.seconds), o);
    auto s = std::make_unique<MemorySignal>(1, rate, static_cast<int>(ecg[0].size()));
    s->setRange(-4.0, 4.0);
    s->values[0] = ecg[0];
    for (int i = 8 * rate; i < int((8 + seconds) * rate); ++i)
        s->values[0][static_cast<size_t>(i)] = static_cast<std::int8_t>(fault(i));
    return s;
}

int hum(int i, double hz, double steps)
{
    return int(std::lround(steps * std::sin(2 * M_PI * hz * i / rate)));
}

} // namespace

TEST(LeadFault, ALeadIsFailedWhereItIsFlatOrHumsOnlyForLongEnough)
{
    struct Case {
        const char* name;
        double seconds;
        std::function<int(int)> fault;
        bool failed;
    };
    const Case cases[] = {
        {"zeros", 4.0, [](int) { return 0; }, true},
        {"full scale", 4.0, [](int) { return 127; }, true},
        {"pinned low", 4.0, [](int) { return -128; }, true},
        {"50 Hz hum", 4.0, [](int i) { return hum(i, 50, 40); }, true},
        {"60 Hz hum", 4.0, [](int i) { return hum(i, 60, 40); }, true},
        {"hum at full scale", 4.0, [](int i) { return std::clamp(hum(i, 50, 400), -128, 127); }, true},
        // shorter than a heartbeat's absence can be told from a pause
        {"zeros for 2.5 s", 2.5, [](int) { return 0; }, false},
        // a pause: no beat, but the baseline wanders
        {"a pause with its baseline", 4.0, [](int i) { return hum(i, 0.3, 6); }, false},
        {"an attached lead", 0.0, [](int) { return 0; }, false},
    };
    for (const Case& c : cases) {
        const auto s = lead(c.seconds, c.fault);
        TLeadFault fault(*s, 0);
        EXPECT_EQ(fault.failedNear(10 * rate, 10 * rate), c.failed) << c.name;
        // clear of the stretch and its reach, whatever it is
        EXPECT_FALSE(fault.failedNear(0, 6 * rate)) << c.name;
        EXPECT_FALSE(fault.failedNear(14 * rate, 18 * rate)) << c.name;
    }
}

TEST(LeadFault, ReachesOneSecondPastTheStepsInAndOut)
{
    const auto s = lead(4.0, [](int) { return 0; });
    TLeadFault fault(*s, 0);
    // the stretch is 8 .. 12 s; its first and last tiles are not still
    EXPECT_TRUE(fault.failedNear(int(7.3 * rate), int(7.3 * rate)));
    EXPECT_TRUE(fault.failedNear(int(12.7 * rate), int(12.7 * rate)));
    EXPECT_FALSE(fault.failedNear(int(6.7 * rate), int(6.7 * rate)));
    EXPECT_FALSE(fault.failedNear(int(13.3 * rate), int(13.3 * rate)));
    // a span that only touches the reach
    EXPECT_TRUE(fault.failedNear(int(3.0 * rate), int(7.3 * rate)));
}
