#include "controls/HistogramGraphic.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

namespace {
struct Values : THistogramGraphic::IHistogramValues {
    std::vector<double> v;
    int count() override { return static_cast<int>(v.size()); }
    double value(int i) override { return v.at(static_cast<size_t>(i)); }
};
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(HistogramBins, CountsAndRefusals)
{
    struct Case {
        double min, max, size;
        int bins;
    };
    const Case cases[] = {
        {0, 2, 0.5, 4},     {0, 1, 0.3, 3},         {-2.5, 2.5, 0.3, 16}, {0, 2, 0.01, 200},
        {-0.25, 0.25, 0.01, 50}, {0, 0.3, 0.01, 30}, {0, 1, 2, 0},
        {0, 1, 0, -1},      {0, 1, -0.1, -1},       {0, 1, 1e-9, -1}, // too many bins
        {0, 1, kNan, -1},   {0, kInf, 1, -1},       {1, 1, 0.1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(histogramBinCount(c.min, c.max, c.size), c.bins) << c.min << " " << c.max << " " << c.size;

    // Values less than one bin below the minimum land in bin 0.
    const double vals[][2] = {{0, 0}, {0.49, 0}, {0.5, 1}, {1.99, 3}, {2.0, -1}, {-0.3, 0}, {-0.6, -1},
                              {kNan, -1}, {-kInf, -1}, {kInf, -1}};
    for (auto& v : vals)
        EXPECT_EQ(histogramBinIndex(v[0], 0, 2, 4), static_cast<int>(v[1])) << v[0];

    EXPECT_EQ(histogramBarColor(0x808080, 7, 7), 0x808080u);
    EXPECT_EQ(histogramBarColor(0x808080, 0, 7), 0x404040u);
    EXPECT_EQ(histogramBarColor(0x0000FF, 1, 2), tColor(191, 0, 0));
}

TEST(HistogramGraphic, RecountsOnSourceAndRangeChanges)
{
    testApp();
    THistogramGraphic h;
    EXPECT_EQ(h.bins().size(), 10u); // 0 .. 1 by 0.1
    Values src;
    src.v = {0, 0.49, 0.5, 1.99, 2.0, -0.3, -0.6, kNan};
    h.setMaxValue(2);
    h.setBinSize(0.5);
    EXPECT_EQ(h.bins().size(), 10u); // no source yet: range stored, bins kept
    h.setValues(&src);
    EXPECT_EQ(h.bins(), (std::vector<int>{3, 1, 0, 1}));
    h.addValue(1.0);
    EXPECT_EQ(h.bins(), (std::vector<int>{3, 1, 1, 1}));
    h.clear();
    EXPECT_EQ(h.bins(), (std::vector<int>{0, 0, 0, 0}));

    // Refused: min >= max, bin sizes <= 0 or giving too many bins.
    const int draws = h.drawCount();
    h.setMinValue(2);
    h.setMinValue(3);
    h.setMaxValue(0);
    h.setBinSize(0);
    h.setBinSize(-1);
    h.setBinSize(1e-12);
    h.setBinSize(kNan);
    EXPECT_EQ(h.minValue(), 0);
    EXPECT_EQ(h.maxValue(), 2);
    EXPECT_EQ(h.binSize(), 0.5);
    EXPECT_EQ(h.drawCount(), draws);
    // The range setters recount without drawing; the bin size does both.
    h.setMinValue(-1);
    EXPECT_EQ(h.bins(), (std::vector<int>{1, 1, 2, 1, 0, 1}));
    EXPECT_EQ(h.drawCount(), draws);
    h.setBinSize(0.5);
    EXPECT_EQ(h.drawCount(), draws);
    h.setBinSize(1);
    EXPECT_EQ(h.bins(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(h.drawCount(), draws + 1);
}

TEST(HistogramGraphic, ShadedBarsOverTheAxis)
{
    THistogramGraphic h;
    showSized(h, 300, 200); // 292 x 175
    Values src;
    for (int i = 0; i < 40; ++i)
        src.v.push_back(0.25); // bin 0 is the fullest
    for (int i = 0; i < 10; ++i)
        src.v.push_back(1.25);
    h.setMaxValue(2);
    h.setBinSize(0.5);
    h.setColor(0x808080);
    h.setValues(&src);
    const QImage& img = h.graphic();
    const int H = 175;
    // Band: first line at H is outside; H - 2 is the second step.
    EXPECT_EQ(px(img, 5, H - 2), 0xFBFBFBu);
    EXPECT_EQ(px(img, 5, H - 20), 0xE9E9E9u); // 11th line
    // Bin 0: fullest, full colour, h = [40 * 155 / 41].
    const int h0 = static_cast<int>(40 * (155.0 / 41));
    EXPECT_EQ(px(img, 30, H - 21), 0x808080u);
    EXPECT_EQ(px(img, 30, H - 20 - h0), 0x808080u);
    EXPECT_EQ(px(img, 30, H - 21 - h0), 0xFFFFFFu);
    // Bin 2 (1.0 .. 1.5), a quarter of the maximum.
    EXPECT_EQ(px(img, 170, H - 21), histogramBarColor(0x808080, 10, 40));
    EXPECT_EQ(px(img, 170, H - 20), px(img, 171, H - 20)); // bars stop above the band

    // Every value outside the range: white, no axis.
    src.v = {5, 6, -3};
    h.recalculate();
    h.updateGraphic();
    EXPECT_TRUE(allWhite(img));
    // A label interval that cannot step ends the label loop.
    src.v = {0.1};
    h.recalculate();
    h.setScaleInterval(0);
    h.updateGraphic();
    h.setScaleInterval(-1);
    h.updateGraphic();
    EXPECT_FALSE(allWhite(img));
}
