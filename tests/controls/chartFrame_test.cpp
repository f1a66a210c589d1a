#include "controls/TrendGraphic.h"
#include "controls/chartFrame.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

TEST(ChartFrame, Layout)
{
    EXPECT_EQ(chartSurfaceSize(300, 200), QSize(292, 175));
    EXPECT_EQ(chartSurfaceSize(10, 10), QSize(42, 25)); // counts as 50 x 50
    TChartLayout l = chartLayout(292, 175);
    EXPECT_EQ(l.plot.left, 40);
    EXPECT_EQ(l.plot.bottom, 145);
    EXPECT_EQ(l.horizontalBand.top, 145);
    EXPECT_EQ(l.horizontalBand.bottom, 175);
    EXPECT_EQ(l.verticalBand.right, 40);
}

TEST(ChartFrame, SurfacePlacementAndCursors)
{
    TTrendGraphic chart;
    showSized(chart, 300, 200);
    EXPECT_EQ(chart.paintBox()->geometry(), QRect(4, 20, 292, 175));
    EXPECT_EQ(chart.graphic().size(), QSize(292, 175));
    chart.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(chart.graphic().size(), QSize(392, 275));
    EXPECT_EQ(chart.areas().plot.bottom, 245);

    EXPECT_FALSE(magnifierCursor().pixmap().isNull());
    EXPECT_EQ(magnifierCursor().hotSpot(), QPoint(8, 8));
    EXPECT_FALSE(handCursor().pixmap().isNull());
    EXPECT_EQ(handCursor().hotSpot(), QPoint(12, 12));
}
