#include "platform/dateTime.h"
#include "platform/draw/chartScale.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrTrendView.h"
#include "viewTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace viewtest;

namespace {

// Heights of the runs of rows with ink in columns [x0, x1) above row `bottom`,
// top to bottom: one run a value label.
std::vector<int> labelHeights(const QImage& image, int x0, int x1, int bottom)
{
    std::vector<int> runs;
    bool inRun = false;
    for (int y = 0; y < bottom; ++y) {
        bool ink = false;
        for (int x = std::max(x0, 0); x < x1 && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 160;
        if (ink && !inRun)
            runs.push_back(0);
        if (ink)
            ++runs.back();
        inRun = ink;
    }
    return runs;
}

// The top value label is as tall as the others: nothing of it is cut at the
// picture's upper edge, whatever the height.
template <class V>
void expectWholeValueLabels(V& view, const char* what)
{
    for (int h = 40; h <= 200; h += 3) {
        view.setBounds(0, 0, 300, h);
        const QImage image = bitmap(view, 300, h);
        const TViewArea& va = view.axes().valueScale;
        // Left of the ticks, which start 10 pixels left of the graph.
        const std::vector<int> runs = labelHeights(image, va.left, va.right - 11, va.bottom);
        ASSERT_GE(runs.size(), 2u) << what << " " << h;
        EXPECT_EQ(runs.front(), *std::max_element(runs.begin(), runs.end())) << what << " at " << h << " pixels";
    }
}

} // namespace

TEST(PlotView, PointsSetOnePixelEachInsideTheLimits)
{
    TfrPlotView view;
    view.setXValueLimits(0, 10);
    view.setYValueLimits(0, 10);
    view.color_ = 0x0000FF;
    view.setBounds(0, 0, 300, 200);
    // Two points on one pixel, one outside, one at the x maximum.
    const std::vector<double> x{5, 5.0001, -1, 10, 2};
    const std::vector<double> y{5, 5.0001, 5, 3, 11};
    view.setValues(5, x.data(), y.data());
    EXPECT_EQ(countPixels(bitmap(view, 300, 200), 0xFF0000), 1);
    // At the y maximum the rounding toward zero keeps a point in the top row.
    const std::vector<double> top{10};
    const std::vector<double> left{0};
    view.setValues(1, left.data(), top.data());
    const QImage image = bitmap(view, 300, 200);
    EXPECT_EQ(countPixels(image, 0xFF0000), 1);
    EXPECT_EQ(image.pixel(view.axes().graph.left, view.axes().graph.top + 1) & 0xFFFFFF, 0xFF0000u);

    view.setValues(0, x.data(), y.data());
    EXPECT_EQ(view.count(), 0);
    EXPECT_EQ(countPixels(bitmap(view, 300, 200), 0xFFFFFF), 300 * 200); // no points: white only
}

TEST(PlotView, LabelsAndTheirSteps)
{
    // Interval 0.1 spanning 8 pixels, a 30-pixel format: every 0.6.
    EXPECT_DOUBLE_EQ(holter::chartLabelStep(1.5 * 30, 80, 0.1), 0.6000000000000001);
    const double noon = holter::encodeDateTime(2026, 12, 11, 12, 30, 0);
    EXPECT_EQ(plotLabel(QStringLiteral("hh:nn"), noon), QStringLiteral("12:30"));
    EXPECT_EQ(plotLabel(QStringLiteral("hh:mm"), noon), QStringLiteral("12:30"));
    EXPECT_EQ(plotLabel(QStringLiteral("0.000"), 1.23456), QStringLiteral("1.235"));
}

TEST(PlotView, LineAndBarsFollowTheTrendWalk)
{
    TfrPlotView view;
    view.setXValueLimits(0, 10);
    view.setYValueLimits(-5, 5);
    view.color_ = 0x0000FF;
    view.setBounds(0, 0, 300, 200);
    const std::vector<double> x{0, 5, 10};
    const std::vector<double> y{-4, 4, -4};
    view.setValues(3, x.data(), y.data());
    view.setStyle(1);
    const int line = countPixels(bitmap(view, 300, 200), 0xFF0000);
    view.setStyle(2);
    const int bars = countPixels(bitmap(view, 300, 200), 0xFF0000);
    EXPECT_GT(line, 100);
    EXPECT_GT(bars, 4 * line); // filled bars cover far more
}

TEST(Plot3DView, DepthIsFortyMillimetres)
{
    TfrPlot3DView view;
    view.setBounds(0, 0, 576, 360); // 160 x 100 mm
    (void)bitmap(view, 800, 500);
    EXPECT_EQ(view.depthX(), 200);
    EXPECT_EQ(view.depthY(), 200);
    // Without series it draws its scales.
    EXPECT_GT(countPixels(bitmap(view, 800, 500), 0x000000), 0);
}

TEST(Plot3DView, SeriesOnlyInStyleZero)
{
    TfrPlot3DView view;
    const std::vector<double> x{0, 0.5, 1}, y{0, 1};
    const std::vector<double> z{0.2, 0.8, 0.2, 0.3, 0.6, 0.3};
    view.setValues(3, 2, x.data(), y.data(), z.data());
    view.setXValueLimits(0, 1);
    view.setYValueLimits(0, 1);
    view.setZValueLimits(0, 1);
    view.color_ = 0x0000FF;
    view.setBounds(0, 0, 576, 360);
    EXPECT_GT(countPixels(bitmap(view, 576, 360), 0xFF0000), 100);
    view.setStyle(1);
    const QImage scalesOnly = bitmap(view, 576, 360);
    EXPECT_EQ(countPixels(scalesOnly, 0xFF0000), 0);
    EXPECT_GT(countPixels(scalesOnly, 0x000000), 0);
    view.setValues(0, 2, x.data(), y.data(), z.data());
    EXPECT_EQ(view.pointCount(), 0);
    EXPECT_EQ(view.seriesCount(), 0);
}

TEST(PlotView, ValueLabelsStayInsideThePicture)
{
    TfrPlotView plot;
    plot.setXValueLimits(0, 0.5);
    plot.setYValueLimits(0, 0.001);
    plot.setScaleInterval(0.05, 0.0001);
    plot.setNumberFormat(QStringLiteral("0.00"), QStringLiteral("0.0000"));
    const std::vector<double> x{0.1, 0.2}, y{0.0002, 0.0004};
    plot.setValues(2, x.data(), y.data());
    expectWholeValueLabels(plot, "plot");

    TfrTrendView trend;
    trend.setTimeLimits(0, 1);
    trend.setValueLimits(0, 200);
    trend.setScaleInterval(30.0 / 1440, 10);
    trend.setNumberFormat(QStringLiteral("0"));
    expectWholeValueLabels(trend, "trend");
}
