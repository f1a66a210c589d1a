#include "controls/ecgStripGeometry.h"
#include "support/memorySignal.h"
#include "platform/draw/tColor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using namespace holter;

TEST(EcgMapping, SampleToRowTable)
{
    struct Case {
        int baseline;
        long long v, mean, A;
        int C, bits, y;
    };
    const Case cases[] = {
        {100, 10, 0, 512, 100, 8, 93}, // (10*512)>>8 = 20; 100*20 >> 8 = 7
        {100, -10, 0, 512, 100, 8, 108}, // -2000 >> 8 rounds toward minus infinity: -8
        {100, 5, 7, 512, 100, 8, 102}, // below the mean goes down: -400 >> 8 = -2
        {50, 1, 0, 255, 1, 0, 50}, // (1*255)>>8 = 0
        {100, 127, -128, 1LL << 30, 5000, 8, -32767}, // overflows 32 bits; clamped
        {100, -128, 127, 1LL << 30, 5000, 8, 32767},
        {0, 127, -128, LLONG_MAX, INT_MAX, 0, -32767}, // saturates instead of wrapping
    };
    for (const Case& c : cases)
        EXPECT_EQ(ecgSampleY(c.baseline, c.v, c.mean, c.A, c.C, c.bits), c.y)
            << c.v << " " << c.mean << " " << c.A;
    // The resampled form truncates the double product before the shift.
    EXPECT_EQ(ecgCubicY(100, 10.5, 0, 512, 100, 8), 100 - (2100 >> 8));
    EXPECT_EQ(ecgCubicY(100, -10.5, 0, 512, 100, 8), 100 - (-2100 >> 8));
    EXPECT_EQ(ecgCubicY(100, 1e300, 0, 512, 100, 8), -32767);
}

TEST(EcgMapping, GeometryBaselinesAndScale)
{
    EcgGeometryInput in;
    in.width = 1000;
    in.height = 220;
    in.viewTime = 4;
    in.heightUnit = 0.5;
    in.visibleCount = 3;
    in.hasSignal = true;
    in.minValue = -5;
    in.maxValue = 5;
    in.resolutionBits = 8;
    EcgGeometry g = ecgGeometry(in);
    EXPECT_DOUBLE_EQ(g.P, 250);
    EXPECT_DOUBLE_EQ(g.L, 50);
    EXPECT_DOUBLE_EQ(g.S, 10);
    EXPECT_EQ(g.C, 100);
    EXPECT_EQ(g.B, 73);
    EXPECT_EQ(g.A, 5120);
    // trunc(C * 0.1 * offset + B / 2) + k * B, B / 2 in integers.
    EXPECT_EQ(ecgBaseline(g, 0, 0), 36);
    EXPECT_EQ(ecgBaseline(g, 2, 1), 20 + 36 + 73);
    EXPECT_EQ(ecgBaseline(g, -1.5, 2), -15 + 36 + 146);
    in.visibleCount = 0;
    EXPECT_EQ(ecgGeometry(in).B, 0);
}

TEST(EcgMapping, GridModeAndLabelSteps)
{
    EXPECT_EQ(ecgGridMode(9.99), EcgGridMode::none);
    EXPECT_EQ(ecgGridMode(10), EcgGridMode::largeOnly);
    EXPECT_EQ(ecgGridMode(19.99), EcgGridMode::largeOnly);
    EXPECT_EQ(ecgGridMode(20), EcgGridMode::smallDots);
    EXPECT_EQ(ecgGridMode(49.99), EcgGridMode::smallDots);
    EXPECT_EQ(ecgGridMode(50), EcgGridMode::smallLines);
    EXPECT_EQ(ecgGridPositions(2.5, 10), (std::vector<int>{0, 3, 5, 8}));

    // r = (T + 10) * view / W against 1, 5, 10, 30.
    EXPECT_EQ(ecgTimeLabelStep(60, 10, 1000), 1);
    EXPECT_EQ(ecgTimeLabelStep(60, 15, 1000), 5);
    EXPECT_EQ(ecgTimeLabelStep(60, 100, 1000), 10);
    EXPECT_EQ(ecgTimeLabelStep(60, 400, 1000), 30);
    EXPECT_EQ(ecgTimeLabelStep(60, 500, 1000), 60);

    // Labels from 23:59:55 run on past midnight; x is centred on the second.
    const double at18h = 46000.75;
    std::vector<EcgTimeLabel> labels = ecgTimeLabels(at18h, 6 * 3600 - 5, 10, 1000, 60);
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(ecgClockText(labels[0].second), "23:59:55");
    EXPECT_EQ(ecgClockText(labels[5].second), "00:00:00");
    EXPECT_EQ(labels[5].x, 500 - 30);
    // From the recording start 0 .. 10 s, and a start just before 0 shows
    // the seconds before midnight, not negative fields.
    labels = ecgTimeLabels(0, 0, 10, 1000, 60);
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(ecgClockText(labels.back().second), "00:00:10");
    EXPECT_EQ(labels.front().x, 0);
    EXPECT_EQ(labels.back().x, 1000 - 60);
    labels = ecgTimeLabels(0, -2, 10, 1000, 60);
    EXPECT_EQ(ecgClockText(labels[0].second), "23:59:58");
    // Shifted in, an edge label that would run into its neighbour gives way
    // (80 px labels, 100 px a second), and none stands for a second outside the view.
    labels = ecgTimeLabels(0, -0.1, 10, 1000, 80);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(ecgClockText(labels.front().second), "00:00:01");
    EXPECT_EQ(labels.front().x, 70);
    labels = ecgTimeLabels(0, -0.9, 10, 1000, 80);
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(ecgClockText(labels.front().second), "00:00:00");
    EXPECT_EQ(ecgClockText(labels.back().second), "00:00:08");
    // A start no clock can show gives no labels rather than overflowing.
    const double inf = std::numeric_limits<double>::infinity();
    for (double start : {inf, -inf, std::nan(""), 1e300, -1e300})
        EXPECT_TRUE(ecgTimeLabels(0, start, 10, 1000, 60).empty()) << start;
}

TEST(EcgMapping, PrematurityColour)
{
    EXPECT_EQ(ecgPrematurityColor(0.8, 0.8), tColor(0, 127, 0));
    EXPECT_EQ(ecgPrematurityColor(1.2, 0.8), tColor(0, 127, 0));
    EXPECT_EQ(ecgPrematurityColor(0.2, 0.8), tColor(254, 0, 0));
    EXPECT_EQ(ecgPrematurityColor(0.55, 0.8), tColor(2 * 63, 127 - 63, 0));
}

TEST(ResampleCubic, PassesThroughSamplesAndContinuesToTheEdge)
{
    MemorySignal s(1, 250, 4096);
    for (int i = 0; i < 4096; ++i)
        s.values[0][i] = static_cast<int8_t>(std::lround(60 * std::sin(i * 0.3)));
    std::vector<double> out(40, -999);
    // 10 samples over 40 columns: every 4th column lies on a sample.
    resampleCubic(s.channels[0].get(), 100, 10, 0, 40, out.data());
    for (int j = 0; j < 40; j += 4)
        EXPECT_NEAR(out[j], s.values[0][100 + j / 4], 1e-9) << j;
    // The last column stays on the curve instead of dropping to 0.
    EXPECT_NEAR(out[39], 0.25 * s.values[0][109] + 0.75 * s.values[0][110], 15.0);
    EXPECT_GT(std::fabs(out[39]), 5.0);
    // Fewer columns than samples: nothing written.
    std::vector<double> none(5, -1);
    resampleCubic(s.channels[0].get(), 0, 10, 0, 5, none.data());
    EXPECT_EQ(none, std::vector<double>(5, -1));
}
