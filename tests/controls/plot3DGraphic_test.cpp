#include "controls/Plot3DGraphic.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

namespace {
struct Grid : TPlot3DGraphic::IPlot3DValues {
    int m = 0, n = 0;
    std::vector<double> zs; // zs[i * m + j]
    int xCount() override { return m; }
    int yCount() override { return n; }
    double x(int j) override { return 0.5 * j / std::max(1, m - 1); }
    double y(int) override
    {
        ADD_FAILURE() << "y is never read";
        return 0;
    }
    double z(int j, int i) override { return zs.at(static_cast<size_t>(i * m + j)); }
};
} // namespace

TEST(Plot3DGeometry, SeriesPlanesAndColours)
{
    EXPECT_EQ(plot3DSeriesOffset(0, 4), 0);
    EXPECT_EQ(plot3DSeriesOffset(3, 4), 150);
    EXPECT_EQ(plot3DSeriesOffset(2, 3), 133);
    EXPECT_EQ(plot3DSeriesColor(0x000000, 0, 4), 0xB4B4B4u);
    EXPECT_EQ(plot3DSeriesColor(0x000000, 2, 4), 0x5A5A5Au);
    EXPECT_EQ(plot3DSeriesColor(0x00FF00, 0, 4), 0xB4F0B4u);
    EXPECT_TRUE(plot3DBoxFits({40, 0, 241, 201}));
    EXPECT_FALSE(plot3DBoxFits({40, 0, 240, 201}));
    EXPECT_FALSE(plot3DBoxFits({40, 0, 241, 200}));
}

TEST(Plot3DGraphic, BoxOnlyWhenThePlotIsLargerThanTheDepth)
{
    TPlot3DGraphic chart;
    Grid g;
    g.m = 3;
    g.n = 1;
    g.zs = {0.2, 0.5, 0.8};
    chart.setXValueLimits(0, 0.5);
    chart.setZValueLimits(0, 1);
    chart.setYValueLimits(0, 1);
    // Default size: too small, white.
    showSized(chart, 300, 200);
    chart.setValues(&g);
    EXPECT_TRUE(allWhite(chart.graphic()));
    struct Case {
        int w, h; // drawing surface
        bool drawn;
    };
    for (Case c : {Case{241, 230, false}, Case{240, 231, false}, Case{241, 231, true}}) {
        chart.resize(c.w + 8, c.h + 25);
        QApplication::processEvents();
        ASSERT_EQ(chart.graphic().size(), QSize(c.w, c.h));
        EXPECT_EQ(!allWhite(chart.graphic()), c.drawn) << c.w << "x" << c.h;
    }
}

TEST(Plot3DGraphic, FourSeriesMeshAndBars)
{
    TPlot3DGraphic chart;
    showSized(chart, 608, 425); // surface 600 x 400: plot 40 .. 600 x 0 .. 370
    Grid g;
    g.m = 2;
    g.n = 4;
    g.zs = {1, 1, 0, 0, 0, 0, 0, 0};
    chart.setXValueLimits(0, 0.5);
    chart.setZValueLimits(0, 1);
    chart.setYValueLimits(0, 4);
    chart.setScaleInterval(0.1, 1, 0.2);
    chart.setValues(&g);
    const QImage& img = chart.graphic();
    const int L = 40, T = 0, B = 370;
    // Series 0 at z = 1 reaches row T + 1 on the back plane, in the pale tint.
    EXPECT_EQ(px(img, L + 200 + 50, T + 1), 0xB4B4B4u);
    // Series 3 at z = 0 lies on its base, 150 lower and 150 further left.
    EXPECT_EQ(px(img, L + 50 + 50, B - 200 + 150), plot3DSeriesColor(0, 3, 4));

    chart.setStyle(TPlot3DGraphic::gsBar);
    // Series 0 bar fills from its base up to z = 1.
    EXPECT_EQ(px(img, L + 200 + 50, B - 201), 0xB4B4B4u);
    EXPECT_EQ(px(img, L + 200 + 50, T + 1), 0xB4B4B4u);

    // No points per series, or no series: only the background.
    g.m = 0;
    chart.updateGraphic();
    EXPECT_EQ(countColor(img, 0xB4B4B4u), 0);
    g.m = 2;
    g.n = 0;
    chart.setStyle(TPlot3DGraphic::gsLine);
    EXPECT_EQ(countColor(img, 0xB4B4B4u), 0);
    // Intervals that cannot step end the label loops.
    g.n = 4;
    chart.setScaleInterval(0, -1, std::nan(""));
    chart.updateGraphic();
    chart.clear();
    chart.normalize();
    EXPECT_EQ(chart.xMax(), 0.5);
}

TEST(Plot3DGraphic, ZoomMovesOnlyTheMaxima)
{
    TPlot3DGraphic chart;
    showSized(chart, 608, 425);
    Grid g;
    chart.setValues(&g);
    chart.setXValueLimits(0, 2);
    chart.setZValueLimits(0, 1);
    QWidget* box = chart.paintBox();
    chart.setInteraction(TPlot3DGraphic::giZoom);
    press(box, {100, 390});
    move(box, {130, 390});
    release(box, {130, 390});
    EXPECT_EQ(chart.xMin(), 0);
    EXPECT_NEAR(chart.xMax(), 2 - 0.05 * 2, 1e-12);

    chart.setInteraction(TPlot3DGraphic::giPan);
    press(box, {100, 390});
    move(box, {160, 350});
    const double span = 1.9;
    EXPECT_NEAR(chart.xMin(), -span * 60 / 600, 1e-12);
    EXPECT_NEAR(chart.xMax(), 1.9 - span * 60 / 600, 1e-12);
    EXPECT_NEAR(chart.zMin(), -40 / 400.0, 1e-12);
    EXPECT_NEAR(chart.zMax(), 1 - 40 / 400.0, 1e-12);
}

TEST(Plot3DGraphic, PointsThatAreNotNumbersAreLeftOutOfTheMesh)
{
    // A series with a missing value (NaN, or infinite) breaks its line there
    // instead of shooting a stroke out of the box, as the bars leave it out.
    TPlot3DGraphic chart;
    showSized(chart, 608, 425); // plot 40 .. 600 x 0 .. 370
    Grid g;
    g.m = 6;
    g.n = 2;
    const double inf = std::numeric_limits<double>::infinity();
    g.zs = {0, 0, std::nan(""), 0, 0, 0, //
            0, inf, 0, 0, -inf, 0};
    chart.setXValueLimits(0, 0.5);
    chart.setZValueLimits(0, 1);
    chart.setYValueLimits(0, 2);
    chart.setValues(&g);
    const QImage& img = chart.graphic();
    const std::uint32_t back = plot3DSeriesColor(0, 0, 2), front = plot3DSeriesColor(0, 1, 2);
    // Every value is 0 or missing: the mesh lies on the two bases, rows
    // 170 (back) and 270 (front); nothing above the back base or below the front.
    const QRect above(40, 0, 560, 165), below(40, 275, 560, 95);
    for (std::uint32_t c : {back, front}) {
        EXPECT_EQ(countColor(img, c, above), 0) << std::hex << c;
        EXPECT_EQ(countColor(img, c, below), 0) << std::hex << c;
    }
    // The finite stretches are still drawn: back 0-1 and 3-5, front 2-3,
    // 72 columns a step.
    EXPECT_GE(countColor(img, back), 3 * 72);
    EXPECT_GE(countColor(img, front), 72);
}
