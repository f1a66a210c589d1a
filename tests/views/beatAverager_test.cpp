/*
 * Checks TBeatAverager and the average-measure helpers on in-memory signals. The tests cover the
 * window and pre-sample counts for each rate, the tests a beat must pass before it joins the
 * average, how a beat segment is cut and blended into the running average, the cursor measures
 * read from an average, and averaging the valid beats of a span that ends at a given beat.
 * goodBeat gives a beat that passes every test, and each case changes one value. rampSignal gives
 * a known ramp, so sample differences can be checked exactly.
 */
#include "views/averageMeasures.h"
#include "views/beatAverager.h"

#include "platform/errors.h"
#include "support/memoryBeatList.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A beat at `t` s that passes every test unless changed.
TBeat goodBeat(TSignal* s, double t, double rr = 0.8)
{
    // RR and mean RR are set equal, so the RR-change test sees no change.
    TBeat b(0, s);
    b.time = t;
    b.duration = rr;
    b.setGlobalValue(TGlobalMeasure::RR, rr);
    b.setGlobalValue(TGlobalMeasure::MeanRR, rr);
    // Every channel gets the fiducial at t, a QRS width of 0.08 s and an energy equal to its mean,
    // all inside the acceptance limits.
    for (int c = 0; c < s->channelCount; ++c) {
        b.setChannelValue(c, TChannelMeasure::Fiducial, t);
        b.setChannelValue(c, TChannelMeasure::QrsWidth, 0.08);
        b.setChannelValue(c, TChannelMeasure::QrsEnergy, 100);
        b.setChannelValue(c, TChannelMeasure::MeanQrsEnergy, 100);
    }
    b.classId = 1;
    b.valid = true;
    return b;
}

// Channel 0 holds a ramp (sample i = i mod 100 - 50), channel 1 its negative.
std::unique_ptr<MemorySignal> rampSignal(int rate = 250, int samples = 8192)
{
    // With 8-bit samples the ramp runs from -50 to 49 and repeats every 100 samples, so it drops
    // by 99 at each multiple of 100.
    auto s = std::make_unique<MemorySignal>(2, rate, samples);
    for (int i = 0; i < samples; ++i) {
        s->values[0][i] = static_cast<int8_t>(i % 100 - 50);
        s->values[1][i] = static_cast<int8_t>(50 - i % 100);
    }
    return s;
}

} // namespace

// Each count stays strictly below its span in samples. At 250 Hz the window is 199 (200 − 1) and
// the pre-samples 74 (75 − 1). At 128 Hz a span that is not whole is truncated: 102.4 gives 102
// and 38.4 gives 38.
TEST(BeatAverager, WindowAndReferenceSamplesStayStrictlyBelowTheirSpans)
{
    const struct {
        int rate, window, pre;
    } cases[] = {{250, 199, 74}, {200, 159, 59}, {128, 102, 38}, {100, 79, 29}};
    for (const auto& k : cases) {
        MemorySignal s(2, k.rate, 4096);
        TBeatAverager a(&s, nullptr);
        EXPECT_EQ(a.windowLength, k.window) << k.rate;
        EXPECT_EQ(a.preSamples, k.pre) << k.rate;
        EXPECT_EQ(a.getAverage(0).size, k.window);
        EXPECT_EQ(a.getAverage(1).size, k.window);
        // A channel the signal lacks still answers, with a 10-element average, while 4 and -1
        // throw ModelError.
        EXPECT_EQ(a.getAverage(2).size, 10); // a channel the signal lacks
        EXPECT_THROW(a.getAverage(4), holter::ModelError);
        EXPECT_THROW(a.getAverage(-1), holter::ModelError);
    }
}

TEST(BeatAverager, AcceptanceTestsAndTheirBoundaries)
{
    auto signal = rampSignal();
    MemorySignal& s = *signal;
    TBeatAverager a(&s, nullptr);
    // The limits the cases pin down are these. RR is accepted from 0.2 to 2.0 s inclusive. The
    // change from mean RR may reach 0.5 of it: |1.5 − 1.0| / 1.0 passes and 0.6 fails. The mean
    // QRS width over the channels must lie in 0.04 to 0.12 s, so (0.12 + 0.14) / 2 = 0.13 fails.
    // The energy change may reach 0.5 of its mean: 150 against 100 passes and 151 fails. A zero
    // mean RR or energy, or an absent width, skips that test.
    const struct {
        const char* what;
        void (*change)(TBeat&);
        bool accepted;
    } cases[] = {
        {"plain", [](TBeat&) {}, true},
        {"RR 0.2", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 0.2), b.setGlobalValue(TGlobalMeasure::MeanRR, 0.2); }, true},
        {"RR 2.0", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 2.0), b.setGlobalValue(TGlobalMeasure::MeanRR, 2.0); }, true},
        {"RR 0.199", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 0.199), b.setGlobalValue(TGlobalMeasure::MeanRR, 0.199); }, false},
        {"RR 2.001", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 2.001), b.setGlobalValue(TGlobalMeasure::MeanRR, 2.001); }, false},
        {"RR change 0.5", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 1.5), b.setGlobalValue(TGlobalMeasure::MeanRR, 1.0); }, true},
        {"RR change 0.6", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 1.6), b.setGlobalValue(TGlobalMeasure::MeanRR, 1.0); }, false},
        {"no mean RR", [](TBeat& b) { b.setGlobalValue(TGlobalMeasure::RR, 1.9), b.setGlobalValue(TGlobalMeasure::MeanRR, 0.0); }, true},
        {"QRS 0.04", [](TBeat& b) { b.setChannelValue(0, TChannelMeasure::QrsWidth, 0.04), b.setChannelValue(1, TChannelMeasure::QrsWidth, 0.04); }, true},
        {"QRS 0.12", [](TBeat& b) { b.setChannelValue(0, TChannelMeasure::QrsWidth, 0.12), b.setChannelValue(1, TChannelMeasure::QrsWidth, 0.12); }, true},
        {"QRS mean 0.13", [](TBeat& b) { b.setChannelValue(0, TChannelMeasure::QrsWidth, 0.12), b.setChannelValue(1, TChannelMeasure::QrsWidth, 0.14); }, false},
        {"QRS 0.039", [](TBeat& b) { b.setChannelValue(0, TChannelMeasure::QrsWidth, 0.039), b.setChannelValue(1, TChannelMeasure::QrsWidth, 0.039); }, false},
        {"no QRS width",
         [](TBeat& b) {
             // Marks the width absent on both channels instead of giving it a value; with no width
             // present the beat is still accepted.
             const int width = static_cast<int>(TChannelMeasure::QrsWidth);
             b.channelPresent[0][width] = b.channelPresent[1][width] = false;
         },
         true},
        {"energy 0.5", [](TBeat& b) { b.setChannelValue(1, TChannelMeasure::QrsEnergy, 150); }, true},
        {"energy 0.51", [](TBeat& b) { b.setChannelValue(1, TChannelMeasure::QrsEnergy, 151); }, false},
        {"no recent energy", [](TBeat& b) { b.setChannelValue(1, TChannelMeasure::QrsEnergy, 1000), b.setChannelValue(1, TChannelMeasure::MeanQrsEnergy, 0); }, true},
    };
    // reset before each case keeps the count and the average from carrying over; a refused beat
    // leaves the average all zeros.
    for (const auto& k : cases) {
        a.reset();
        TBeat b = goodBeat(&s, 2.0);
        k.change(b);
        EXPECT_EQ(a.addBeat(b), k.accepted) << k.what;
        EXPECT_EQ(a.count, k.accepted ? 1 : 0) << k.what;
        if (!k.accepted) {
            EXPECT_EQ(a.getAverage(0).sumOfSquares(), 0.0) << k.what;
        }
    }
}

TEST(BeatAverager, SegmentsFollowTheWavesAndBlendExponentially)
{
    auto signal = rampSignal();
    MemorySignal& s = *signal;
    TBeatAverager a(&s, nullptr);
    TBeat b = goodBeat(&s, 2.0);
    // R before S before Q before the fiducial time.
    b.setChannelValue(0, TChannelMeasure::QWave, 2.04);
    b.setChannelValue(0, TChannelMeasure::SWave, 2.08);
    // The segment has its mean removed, so its mean is 0 while neighbouring differences keep the
    // ramp's step of 1.
    Vector seg = a.getBeatSegment(b, 0);
    // The window starts at trunc((t - 0.3) x rate); the ramp wraps at 500.
    const int fromS = static_cast<int>((2.08 - 0.3) * 250);
    ASSERT_EQ(seg.size, 199);
    EXPECT_NEAR(seg.mean(), 0.0, 1e-9);
    EXPECT_NEAR(seg.data[1] - seg.data[0], 1.0, 1e-9);
    EXPECT_NEAR(seg.data[500 - fromS] - seg.data[499 - fromS], -99.0, 1e-9);
    // Once R is set it takes precedence over S: the start becomes 425 and the drop moves to index
    // 75.
    b.setChannelValue(0, TChannelMeasure::RWave, 2.0);
    const int fromR = static_cast<int>((2.0 - 0.3) * 250);
    seg = a.getBeatSegment(b, 0);
    EXPECT_NEAR(seg.data[500 - fromR] - seg.data[499 - fromR], -99.0, 1e-9);

    // Before the recording: zeros, counted in the mean.
    TBeat early = goodBeat(&s, 0.1);
    // The window starts at (0.1 − 0.3) × 250 = -50, so its first 50 entries lie before the
    // recording and are zeros. After the mean is removed they are equal, and entry 50 sits 50
    // above them because sample 0 of channel 1 is 50.
    const int before = -static_cast<int>((0.1 - 0.3) * 250);
    Vector e = a.getBeatSegment(early, 1);
    EXPECT_DOUBLE_EQ(e.data[0], e.data[before - 1]);
    EXPECT_DOUBLE_EQ(e.data[before] - e.data[0], 50.0); // sample 0 of channel 1
    EXPECT_NEAR(e.mean(), 0.0, 1e-9);

    // The first accepted beat's segment becomes the average as is; the second is blended as 0.8 ×
    // average + 0.2 × segment.
    TBeat first = goodBeat(&s, 2.0);
    TBeat second = goodBeat(&s, 3.1);
    ASSERT_TRUE(a.addBeat(first));
    const Vector f0 = a.getBeatSegment(first, 0);
    EXPECT_EQ(a.getAverage(0).data[7], f0.data[7]);
    ASSERT_TRUE(a.addBeat(second));
    const Vector s0 = a.getBeatSegment(second, 0);
    for (int i : {0, 60, 198})
        EXPECT_DOUBLE_EQ(a.getAverage(0).data[i], 0.8 * f0.data[i] + 0.2 * s0.data[i]) << i;
    EXPECT_EQ(a.count, 2);
}

TEST(AverageMeasures, DefaultCursorsReadTheirSamplesAndStayInsideTheAverage)
{
    auto cursors = holter::defaultAverageCursors();
    // The indices of the default cursors at 250 Hz in a 199-sample average, in cursor order.
    const int expected[] = {25, 50, 37, 63, 87, 75, 100, 125, 113, 55, 90, 110};
    for (int c = 0; c < holter::kAverageCursorCount; ++c)
        EXPECT_EQ(holter::averageIndex(cursors[c].position, 250, 199), expected[c]) << c;
    EXPECT_EQ(holter::stCursorName(cursors), QStringLiteral("ST = J + 80"));
    // Positions are clamped to the average: 0.796 s × 250 = 199 becomes the last index, 198, and a
    // negative position becomes 0.
    EXPECT_EQ(holter::averageIndex(0.796, 250, 199), 198);
    EXPECT_EQ(holter::averageIndex(-0.1, 250, 199), 0);

    // a[i] = i: levels are index differences times 10 x step.
    Vector avg(199);
    for (int i = 0; i < 199; ++i)
        avg.data[i] = i;
    auto m = holter::computeAverageMeasures(cursors, avg, 250, 0.01);
    EXPECT_NEAR(m[0], 0.10, 1e-12);
    EXPECT_NEAR(m[2], 0.15, 1e-12);
    EXPECT_NEAR(m[5], (110 - 55) * 0.1, 1e-9);
    EXPECT_NEAR(m[6], (110 - 90) * 0.1 / (20.0 / 250), 1e-9);
    EXPECT_NEAR(m[9], 0.25, 1e-12);
    EXPECT_NEAR(m[11], (75 - 75) * 0.1, 1e-9); // trunc(75) - trunc((63 + 87) / 2)

    // J at or after ST: no slope. A cursor at the right end reads the last value.
    cursors[holter::J].position = 0.46;
    EXPECT_EQ(holter::stCursorName(cursors), QStringLiteral("ST = J + -20"));
    EXPECT_EQ(holter::computeAverageMeasures(cursors, avg, 250, 0.01)[6], 0.0);
    // ST at 0.8 s clamps to index 198, the last value of the average.
    cursors[holter::ST].position = 0.8;
    EXPECT_NEAR(holter::computeAverageMeasures(cursors, avg, 250, 0.01)[5], (198 - 55) * 0.1, 1e-9);
    // The ten-zero default of a channel the signal lacks reads nothing beyond it.
    EXPECT_EQ(holter::computeAverageMeasures(cursors, Vector(), 250, 0.01)[5], 0.0);
}

TEST(AverageMeasures, AveragesTheValidBeatsOfTheSpanEndingWithTheBeat)
{
    // 40960 samples at 250 Hz is 163.84 s, enough for the 150 one-second beats.
    auto signal = rampSignal(250, 40960);
    MemorySignal& s = *signal;
    MemoryBeatList beats;
    for (int i = 0; i < 150; ++i)
        beats.addBeat(goodBeat(&s, 0.5 + i, 1.0)); // beat i spans [0.5 + i, 1.5 + i)
    TBeatAverager a(&s, &beats);
    // Beat 99 ends at 100.5: beats after 90.5 up to it, 91..99.
    holter::averageBeatsBefore(a, beats, 99, 10.0);
    EXPECT_EQ(a.count, 9);
    beats.markDeleted(95);
    holter::averageBeatsBefore(a, beats, 99, 10.0);
    EXPECT_EQ(a.count, 8);
    holter::averageBeatsBefore(a, beats, 99, 5.0);
    EXPECT_EQ(a.count, 4);
    holter::averageBeatsBefore(a, beats, 500, 10.0);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.getAverage(0).sumOfSquares(), 0.0);
}
