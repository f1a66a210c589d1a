#include "controls/PlotGraphic.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

namespace {
struct Points : TPlotGraphic::IPlotValues {
    std::vector<double> xs, ys;
    int count() override { return static_cast<int>(xs.size()); }
    double x(int i) override { return xs.at(static_cast<size_t>(i)); }
    double y(int i) override { return ys.at(static_cast<size_t>(i)); }
};
constexpr std::uint32_t kBlue = 0xFF0000;
} // namespace

TEST(PlotOccupancy, EachPixelOnceAndMaxLeftOut)
{
    Points p;
    // 100 x 50 grid over x 0 .. 1 and y 0 .. 1.
    p.xs = {0.5, 0.501, 1.0, 0.0, 0.2, std::nan(""), 0.3, -0.004};
    p.ys = {0.5, 0.502, 0.5, 0.0, 1.0, 0.5, std::numeric_limits<double>::infinity(), 0.1};
    std::vector<QPoint> cells = plotOccupiedCells(p, 0, 0, 100, -50, 100, 50);
    // (0.5, 0.5) and its neighbour share cell (50, 24); x = max is off the grid,
    // while y = max truncates toward zero into row 49; -0.004 rounds into column 0.
    EXPECT_EQ(cells, (std::vector<QPoint>{{0, 0}, {0, 4}, {20, 49}, {50, 24}}));
    EXPECT_TRUE(plotOccupiedCells(p, 0, 0, 100, -50, 0, 50).empty());
}

TEST(PlotGraphic, PointsLinesAndBars)
{
    TPlotGraphic chart;
    showSized(chart, 300, 200); // plot 40 .. 292 x 0 .. 145
    Points pts;
    EXPECT_TRUE(allWhite(chart.graphic())); // no source: white, no axes
    chart.setXValueLimits(0, 2);
    chart.setYValueLimits(0, 2);
    chart.setScaleInterval(0.5, 0.5);
    chart.setColor(kBlue);
    pts.xs = {1.0, 1.0, 2.0};
    pts.ys = {1.0, 1.0, 1.0};
    chart.setValues(&pts);
    const QImage& img = chart.graphic();
    // (1, 1) -> column 40 + 126, row 145 + [-72.5 + 0.5]
    EXPECT_EQ(px(img, 166, 73), kBlue);
    EXPECT_EQ(countColor(img, kBlue), 1);

    // Line style is not clipped: the segment past x max reaches the margin.
    chart.setXValueLimits(0, 0.5);
    pts.xs = {0.0, 0.4, 0.6};
    pts.ys = {1.0, 1.0, 1.0};
    chart.setStyle(TPlotGraphic::gsLine);
    EXPECT_EQ(px(img, 291, 73), kBlue);
    EXPECT_EQ(px(img, 100, 73), kBlue);

    // Any style beyond line draws bars from the zero row.
    chart.setStyle(static_cast<TPlotGraphic::TGraphStyle>(7));
    EXPECT_EQ(px(img, 100, 100), kBlue);
    EXPECT_EQ(px(img, 100, 72), 0xFFFFFFu);
}

TEST(PlotGraphic, DateTimeAxisLabelsAndNormalize)
{
    EXPECT_EQ(chartAxisLabel(QStringLiteral("hh:mm"), 1.75), QStringLiteral("18:00"));
    EXPECT_EQ(chartAxisLabel(QStringLiteral("0.0000"), 1.75), QStringLiteral("1.7500"));

    testApp();
    TPlotGraphic chart;
    Points pts;
    chart.setScaleInterval(0.5, 0.1);
    chart.setXValueLimits(3, 4);
    chart.normalize();
    EXPECT_DOUBLE_EQ(chart.yMin(), -0.1);
    EXPECT_DOUBLE_EQ(chart.yMax(), 0.1);
    pts.xs = {0, 1, 2};
    pts.ys = {0.6, 0.9, 0.7};
    chart.setValues(&pts);
    chart.normalize();
    EXPECT_NEAR(chart.yMin(), 0.5, 1e-12);
    EXPECT_NEAR(chart.yMax(), 1.0, 1e-12);
    EXPECT_EQ(chart.xMin(), 3);
    EXPECT_EQ(chart.xMax(), 4);

    // Intervals that cannot step draw no labels and end.
    chart.setScaleInterval(0, -1);
    chart.updateGraphic();
    chart.setScaleInterval(std::nan(""), 1e-300);
    chart.updateGraphic();
}

TEST(PlotGraphic, DraggingOutsideThePlotPansOrZooms)
{
    TPlotGraphic chart;
    showSized(chart, 308, 200); // drawing surface 300 wide
    Points pts;
    pts.xs = {0};
    pts.ys = {0};
    chart.setValues(&pts);
    chart.setXValueLimits(0, 3);
    chart.setYValueLimits(0, 1);
    QWidget* box = chart.paintBox();
    const double hs = 175;

    chart.setInteraction(TPlotGraphic::giZoom);
    press(box, {100, 160});
    move(box, {110, 160});
    release(box, {110, 160});
    EXPECT_NEAR(chart.xMin(), 3 * 10 / 300.0, 1e-12);
    EXPECT_NEAR(chart.xMax(), 3 - 3 * 10 / 300.0, 1e-12); // shrunk by 2 x 10/300, middle kept

    chart.setXValueLimits(0, 3);
    chart.setInteraction(TPlotGraphic::giPan);
    const int draws = chart.drawCount();
    press(box, {10, 50});
    move(box, {10, 40});
    EXPECT_NEAR(chart.yMin(), -10 / hs, 1e-12); // content follows the pointer upward
    EXPECT_NEAR(chart.yMax(), 1 - 10 / hs, 1e-12);
    EXPECT_EQ(chart.drawCount(), draws + 1);
    release(box, {10, 40});
    EXPECT_EQ(chart.drawCount(), draws + 1);

    // A press inside the plot does nothing.
    press(box, {150, 50});
    move(box, {200, 90});
    release(box, {200, 90});
    EXPECT_NEAR(chart.yMin(), -10 / hs, 1e-12);
    EXPECT_EQ(chart.xMin(), 0);

    int dbl = 0;
    QObject::connect(&chart, &TPlotGraphic::OnDblClick, [&](QObject* s) { dbl += s == &chart; });
    mouse(box, QEvent::MouseButtonDblClick, {150, 50});
    EXPECT_EQ(dbl, 1);
}
