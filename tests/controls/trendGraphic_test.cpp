#include "controls/TrendGraphic.h"
#include "platform/dateTime.h"
#include "platform/formatPattern.h"

#include "chartTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace holter;
using namespace charttest;

namespace {

struct Series : TTrendGraphic::ITrendValues {
    std::vector<double> t, v;
    int count() override { return static_cast<int>(t.size()); }
    double time(int i) override { return t.at(static_cast<size_t>(i)); }
    double value(int i) override { return v.at(static_cast<size_t>(i)); }
};

constexpr double kSec = 1.0 / 86400.0;
constexpr std::uint32_t kRed = 0x0000FF;

// A recording day starting at 10:00.
const double kStart = encodeDateTime(2026, 3, 14, 10, 0, 0);

struct TrendFixture : ::testing::Test {
    TTrendGraphic chart;
    Series s;
    std::vector<double> fired; // selected time at each OnSelectTime
    void SetUp() override
    {
        testApp();
        QObject::connect(&chart, &TTrendGraphic::OnSelectTime, [this](QObject* sender) {
            EXPECT_EQ(sender, &chart);
            fired.push_back(chart.selectedTime());
        });
    }
    const TChartArea& plot() { return chart.areas().plot; }
};

} // namespace

TEST(TrendDates, ValuesFormedBeforeMainSeeTheEpoch)
{
    // kStart is formed while the program starts, perhaps before the date
    // unit's own start-up: it must still count days from 30 December 1899.
    EXPECT_EQ(kStart, encodeDateTime(2026, 3, 14, 10, 0, 0));
    EXPECT_NEAR(kStart, 46095.0 + 10.0 / 24, 1e-9);
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kStart).toStdString(), "14/03/2026 10:00");
}

TEST(TrendScales, ValueAndTimeSteps)
{
    // th 18 over a 140-pixel plot and 0 .. 300: step 50, labels 0 .. 300.
    TChartLayout l = chartLayout(640, 170);
    TrendScales s = trendScales(l, 0, 1.0 / 24, 0, 300, 18, 60);
    ASSERT_TRUE(s.valid);
    EXPECT_DOUBLE_EQ(s.valueStep, 50);
    ASSERT_EQ(s.valueLabels.size(), 7u);
    EXPECT_DOUBLE_EQ(s.valueLabels.front().first, 0);
    EXPECT_DOUBLE_EQ(s.valueLabels.back().first, 300);
    EXPECT_EQ(s.valueLabels.front().second, 140);
    EXPECT_EQ(s.valueLabels.back().second, 1);
    // One hour over 600 pixels with tw 60: 600 s, a label every 10 minutes.
    EXPECT_NEAR(s.timeStep * 86400, 600, 1e-6);
    ASSERT_EQ(s.timeLabels.size(), 6u); // 3600 s falls on the band's right edge
    EXPECT_NEAR((s.timeLabels[1].first - s.timeLabels[0].first) * 86400, 600, 1e-6);
    EXPECT_EQ(s.timeLabels[1].second, 140);

    EXPECT_DOUBLE_EQ(trendValueStep(0.15), 0.2);
    EXPECT_DOUBLE_EQ(trendValueStep(3), 5);
    EXPECT_DOUBLE_EQ(trendValueStep(6), 10);
    const double expected[][2] = {{0.5, 1}, {1, 1}, {4, 5}, {29, 30}, {61, 300}, {1000, 1800}, {1801, 3600}, {1e9, 3600}};
    for (auto& e : expected)
        EXPECT_DOUBLE_EQ(trendTimeStepSeconds(e[0]), e[1]) << e[0];

    // Empty or non-finite views give no axes.
    EXPECT_FALSE(trendScales(l, 0, 0, 0, 1, 18, 60).valid);
    EXPECT_FALSE(trendScales(l, 0, 1, 0, std::numeric_limits<double>::infinity(), 18, 60).valid);
    EXPECT_FALSE(trendScales(chartLayout(30, 20), 0, 1, 0, 1, 18, 60).valid);
}

TEST_F(TrendFixture, SelectTimeFindsTheLastPointNotAfter)
{
    s.t = {0, 1, 2, 3};
    s.v = {10, 11, 12, 13};
    chart.setValues(&s);
    struct Case {
        double t, selected, value;
        size_t fires;
    };
    const Case cases[] = {{3.5, 3, 13, 1}, {1.5, 1, 11, 2}, {-1, 0, 10, 3}, {0, 0, 10, 3},
                          {0.5, 0, 10, 4}};
    for (const Case& c : cases) {
        chart.setSelectedTime(c.t);
        EXPECT_DOUBLE_EQ(chart.selectedTime(), c.selected) << c.t;
        EXPECT_DOUBLE_EQ(chart.selectedValue(), c.value) << c.t;
        EXPECT_EQ(fired.size(), c.fires) << c.t;
    }
}

TEST_F(TrendFixture, OnePointAndNoSource)
{
    EXPECT_EQ(chart.startTime(), 0);
    EXPECT_EQ(chart.endTime(), 0);
    chart.setSelectedTime(5);
    EXPECT_TRUE(fired.empty());
    s.t = {7};
    s.v = {2};
    chart.setValues(&s);
    chart.setSelectedTime(1);
    EXPECT_EQ(fired, std::vector<double>{7});
}

TEST_F(TrendFixture, NormalizeUsesTheLastValueStep)
{
    chart.setScaleInterval(10 * kSec, 5);
    chart.normalize();
    EXPECT_EQ(chart.valueMin(), -5);
    EXPECT_EQ(chart.valueMax(), 5);
    s.t = {0, 1, 2};
    s.v = {60, std::nan(""), 80};
    chart.setValueLimits(0, 1);
    chart.setValues(&s); // draws and stores a step of its own
    chart.setScaleInterval(10 * kSec, 5);
    chart.normalize();
    EXPECT_EQ(chart.valueMin(), 55);
    EXPECT_EQ(chart.valueMax(), 85);
    chart.reset();
    EXPECT_EQ(chart.valueMin(), 0);
    EXPECT_EQ(chart.valueMax(), 1);
}

TEST_F(TrendFixture, DenseSeriesDrawsOneClippedStrokePerColumn)
{
    showSized(chart, 300, 200); // plot 40 .. 292 x 0 .. 145
    for (int i = 0; i < 20000; ++i) {
        s.t.push_back(kStart + i * 0.18 * kSec);
        s.v.push_back(i % 2 ? 0.5 : -0.5);
    }
    chart.setValueLimits(-1, 1);
    chart.setColor(kRed);
    chart.setValues(&s);
    const QImage& img = chart.graphic();
    const int rowHi = plot().bottom + chartPixel(1.5 * (plot().top - plot().bottom) / 2.0);
    const int rowLo = plot().bottom + chartPixel(0.5 * (plot().top - plot().bottom) / 2.0);
    for (int x = plot().left + 1; x < plot().right - 1; x += 17) {
        // From the row of lo up to, not including, the row of hi.
        EXPECT_EQ(px(img, x, rowLo), kRed) << x;
        EXPECT_EQ(px(img, x, rowHi + 1), kRed) << x;
        EXPECT_NE(px(img, x, rowHi), kRed) << x;
        EXPECT_NE(px(img, x, rowLo + 1), kRed) << x;
    }
    // Nothing outside the plot area.
    EXPECT_EQ(countColor(img, kRed, QRect(0, 0, 40, 175)), 0);
    EXPECT_EQ(countColor(img, kRed, QRect(0, 145, 292, 30)), 0);
}

TEST_F(TrendFixture, LineSegmentsAndBars)
{
    showSized(chart, 300, 200);
    s.t = {1, 1.25, 1.5, 2};
    s.v = {0.5, 0.5, -0.5, 0};
    chart.setValueLimits(-1, 1);
    chart.setColor(kRed);
    chart.setValues(&s);
    const QImage& img = chart.graphic();
    const int mid = plot().left + 126; // time 1.5
    const int row05 = plot().bottom + chartPixel(1.5 * (plot().top - plot().bottom) / 2.0);
    EXPECT_EQ(px(img, plot().left + 60, row05), kRed);
    chart.setStyle(TTrendGraphic::gsBar);
    const int zero = plot().bottom + chartPixel(1.0 * (plot().top - plot().bottom) / 2.0);
    // Bar of point 0 from the zero row to 0.5, as wide as the gap to point 1.
    EXPECT_EQ(px(img, plot().left + 60, zero - 10), kRed);
    EXPECT_EQ(px(img, plot().left, row05), kRed);
    EXPECT_NE(px(img, plot().left + 60, zero), kRed);
    // Bar of point 2 hangs below zero.
    EXPECT_EQ(px(img, mid + 10, zero + 10), kRed);
    EXPECT_NE(px(img, mid + 10, zero - 10), kRed);
}

TEST_F(TrendFixture, XorMarkerAndLabel)
{
    showSized(chart, 300, 200);
    s.t = {kStart, kStart + 1000 * kSec, kStart + 3600 * kSec};
    s.v = {5, 5, 5};
    chart.setValueLimits(0, 10);
    chart.setValues(&s);
    chart.setSelectedTime(kStart + 1000 * kSec);
    ASSERT_EQ(fired.size(), 1u);
    const QImage& img = chart.graphic();
    int x = plot().left
            + chartPixel((chart.selectedTime() - chart.timeFrom()) * 252
                         / (chart.timeTo() - chart.timeFrom()));
    EXPECT_EQ(px(img, x, plot().bottom - 1), 0x3F3F3Fu); // white XOR C0C0C0
    EXPECT_EQ(px(img, x, plot().bottom), px(img, x - 1, plot().bottom)); // line ends before the band
    // The label sits on white from (x + 5, plot top).
    EXPECT_EQ(px(img, x + 5, plot().top), 0xFFFFFFu);
}

TEST_F(TrendFixture, DraggedBandSelectsTwiceClickFirst)
{
    showSized(chart, 300, 200);
    for (int i = 0; i <= 3600; ++i) {
        s.t.push_back(kStart + i * kSec);
        s.v.push_back(1);
    }
    chart.setValueLimits(0, 2);
    chart.setValues(&s);
    QWidget* box = chart.paintBox();
    const double from = chart.timeFrom(), to = chart.timeTo();
    const double k = (to - from) / 252;
    press(box, {100, 50});
    move(box, {160, 60});
    EXPECT_TRUE(fired.empty());
    release(box, {160, 60});
    ASSERT_EQ(fired.size(), 2u);
    // First the time under the pointer in the old view, then the band's middle.
    EXPECT_NEAR(fired[0], from + 120 * k, 1.5 * kSec);
    EXPECT_NEAR(chart.timeFrom(), from + 60 * k, 1e-9);
    EXPECT_NEAR(chart.timeTo(), from + 120 * k, 1e-9);
    EXPECT_NEAR(fired[1], from + 90 * k, 1.5 * kSec);

    // A plain click selects once.
    press(box, {200, 50});
    release(box, {200, 50});
    EXPECT_EQ(fired.size(), 3u);
    // A click on the plot's edge selects nothing.
    press(box, {40, 50});
    release(box, {40, 50});
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TrendFixture, PanZoomKeysAndWheel)
{
    showSized(chart, 300, 200);
    s.t = {0, 1};
    s.v = {0, 1};
    chart.setValueLimits(0, 1);
    chart.setValues(&s);
    QWidget* box = chart.paintBox();
    const double ws = 292, hs = 175;

    // Dragging in the time band moves the view with the pointer.
    press(box, {100, 160});
    EXPECT_EQ(box->cursor().hotSpot(), handCursor().hotSpot());
    move(box, {129, 160});
    EXPECT_NEAR(chart.timeFrom(), -29 / ws, 1e-12);
    EXPECT_NEAR(chart.timeTo(), 1 - 29 / ws, 1e-12);
    // With Ctrl the same drag narrows the view and the cursor is the magnifier.
    move(box, {158, 160}, Qt::ControlModifier);
    EXPECT_EQ(box->cursor().hotSpot(), magnifierCursor().hotSpot());
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 1 - 2 * 29 / ws, 1e-12);
    release(box, {158, 160});
    move(box, {150, 50});
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);

    // Keypad zoom, limited to one second and ten days.
    chart.setTimeLimits(0, 1.2 * kSec);
    key(&chart, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 0.9 * kSec, 1e-12);
    key(&chart, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 0.9 * kSec, 1e-12);
    chart.setTimeLimits(100, 109);
    key(&chart, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 13.5, 1e-9);
    EXPECT_NEAR(chart.timeFrom() + chart.timeTo(), 209, 1e-9); // centred on the view
    key(&chart, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 13.5, 1e-9);
    key(&chart, Qt::Key_Plus, Qt::NoModifier); // main keyboard: nothing
    EXPECT_NEAR(chart.timeTo() - chart.timeFrom(), 13.5, 1e-9);

    // Wheel over the bands: one notch is 30 pixels' worth.
    ASSERT_TRUE(chart.hasFocus());
    chart.setTimeLimits(0, 1);
    chart.setValueLimits(0, 1);
    wheel(box, {100, 160}, 120);
    EXPECT_NEAR(chart.timeFrom(), 30 / ws, 1e-12);
    EXPECT_NEAR(chart.timeTo(), 1 + 30 / ws, 1e-12);
    chart.setTimeLimits(0, 1);
    wheel(box, {100, 160}, 60, Qt::ShiftModifier);
    EXPECT_EQ(chart.timeFrom(), 0); // half a notch: not yet a step
    wheel(box, {100, 160}, 60, Qt::ShiftModifier);
    EXPECT_NEAR(chart.timeFrom(), 30 / ws, 1e-12);
    EXPECT_NEAR(chart.timeTo(), 1 - 30 / ws, 1e-12);
    wheel(box, {20, 50}, -120);
    EXPECT_NEAR(chart.valueMin(), -30 / hs, 1e-12);
    EXPECT_NEAR(chart.valueMax(), 1 - 30 / hs, 1e-12);
    const double before = chart.valueMin();
    wheel(box, {150, 50}, 120); // over the plot: nothing
    EXPECT_EQ(chart.valueMin(), before);
}

TEST_F(TrendFixture, EmptyViewsAndRedrawRules)
{
    showSized(chart, 300, 200);
    // Without a source: bands and labels, no trace.
    chart.setTimeLimits(kStart, kStart + 3600 * kSec);
    chart.setValueLimits(0, 100);
    chart.updateGraphic();
    const QImage& img = chart.graphic();
    EXPECT_EQ(px(img, 0, 10), 0xFDFDFDu); // first band line
    EXPECT_EQ(px(img, 38, 10), 0xD7D7D7u); // twentieth
    EXPECT_EQ(px(img, 1, 10), 0xFFFFFFu);
    // A view of zero or infinite span is white and does not hang.
    chart.setTimeLimits(kStart, kStart);
    chart.updateGraphic();
    EXPECT_TRUE(allWhite(img));
    chart.setTimeLimits(0, std::numeric_limits<double>::infinity());
    chart.updateGraphic();
    chart.setTimeLimits(-1e300, 1e300);
    chart.setValueLimits(1e15, 1e15 + 1);
    chart.updateGraphic();

    int n = chart.drawCount();
    chart.setColor(0);
    EXPECT_EQ(chart.drawCount(), n);
    chart.setColor(kRed);
    EXPECT_EQ(chart.drawCount(), n + 1);
    chart.setTitle(QStringLiteral("Frecuencia cardíaca"));
    EXPECT_EQ(chart.drawCount(), n + 1); // the title is on the panel, not the image
}

TEST_F(TrendFixture, KeypadZoomCentresOnTheSelectionAndWheelNeedsFocus)
{
    showSized(chart, 300, 200);
    s.t = {0.25, 0.5, 1.0};
    s.v = {1, 2, 3};
    chart.setValueLimits(0, 4);
    chart.setValues(&s);
    chart.setSelectedTime(0.6); // point at 0.5
    key(&chart, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(chart.timeFrom(), 0.5 - 0.75 * 0.75 / 2, 1e-12);
    EXPECT_NEAR(chart.timeTo(), 0.5 + 0.75 * 0.75 / 2, 1e-12);

    chart.clearFocus();
    const double from = chart.timeFrom();
    wheel(chart.paintBox(), {100, 160}, 120);
    EXPECT_EQ(chart.timeFrom(), from);
    // Without the focus the chart is not the wheel's target: the notch goes
    // on to the parent (a scrolling view of several charts, say).
    QWheelEvent e(QPointF(100, 160), chart.paintBox()->mapToGlobal(QPointF(100, 160)), QPoint(),
                  QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.paintBox(), &e);
    EXPECT_FALSE(e.isAccepted());
}

TEST_F(TrendFixture, PointsBeforeTheViewDrawNoTraceButFullAxes)
{
    showSized(chart, 300, 200);
    s.t = {0, 1, 2};
    s.v = {1, 2, 3};
    chart.setColor(kRed);
    chart.setValues(&s);
    chart.setValueLimits(0, 4);
    chart.setTimeLimits(5, 6);
    chart.updateGraphic();
    const QImage& img = chart.graphic();
    EXPECT_EQ(countColor(img, kRed), 0);
    EXPECT_EQ(px(img, 0, 10), 0xFDFDFDu);
    EXPECT_EQ(px(img, 100, 173), 0xFBFBFBu); // time band reaches across after the trace's clip
}

TEST_F(TrendFixture, NarrowBandsZoomNoFurtherThanTheTimesCanResolve)
{
    // Each one-column band zooms 252 times; a few of them reach the
    // resolution of a date-time. The view then stays as it is instead of
    // becoming empty, which no key, wheel or drag could widen again.
    showSized(chart, 300, 200);
    s.t = {kStart, kStart + 60 * kSec, kStart + 120 * kSec};
    s.v = {1, 1.5, 1};
    chart.setValueLimits(0, 2);
    chart.setValues(&s);
    QWidget* box = chart.paintBox();
    for (int i = 0; i < 8; ++i) {
        press(box, {100, 50});
        move(box, {101, 50});
        release(box, {101, 50});
        ASSERT_GT(chart.timeTo(), chart.timeFrom()) << i;
    }
    // Still a chart: axis bands and labels are drawn.
    EXPECT_NE(px(chart.graphic(), 0, 10), 0xFFFFFFu);
    key(&chart, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_GT(chart.timeTo() - chart.timeFrom(), 0);
}
