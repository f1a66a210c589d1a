#include "controls/LinearEcgDisplay.h"
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "platform/draw/tColor.h"
#include "support/memorySignal.h"

#include "chartTestUtil.h"
#include "ecgFixtures.h"
#include "support/tempDir.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace holter;
using namespace charttest;
using ecgtest::makeBeat;

namespace {

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrid = 0xC0C0C0;
constexpr std::uint32_t kSmallGrid = 0xE0E0E0;
constexpr std::uint32_t kGap = 0xC0C0C0;
constexpr std::uint32_t kSelection = 0xF0F0F0;
constexpr std::uint32_t kSelectionPen = 0xD0D0D0;
const std::uint32_t kHighlight = tColor(224, 240, 240);
const std::uint32_t kRed = tColor(255, 0, 0);

int countIn(const QImage& img, std::uint32_t color, int x1, int y1, int x2, int y2)
{
    return countColor(img, color, QRect(QPoint(x1, y1), QPoint(x2, y2)));
}

// A 163.84-s single-lead recording at 250 Hz, flat unless a test draws on it.
struct StripFixture : ::testing::Test {
    MemorySignal sig{1, 250, 4096 * 10};
    TLinearEcgDisplay strip;
    MemoryBeatList beats;
    struct Fired {
        int selected;
        double start;
        int draws;
    };
    std::vector<Fired> fired;
    int keyDowns = 0;

    void SetUp() override
    {
        testApp();
        QObject::connect(&strip, &TLinearEcgDisplay::OnSelectBeat, [this](QObject* sender) {
            EXPECT_EQ(sender, &strip);
            fired.push_back({strip.getSelectedBeatId(), strip.getStartTime(), strip.drawCount()});
        });
        QObject::connect(&strip, &TLinearEcgDisplay::OnKeyDown, [this](QObject*, int) { ++keyDowns; });
    }
    void show(int w = 1000, int h = 240) { showSized(strip, w, h); }
    const QImage& img() { return strip.image(); }
    // One beat a second at i + 0.5 lasting 0.2 s; beat 3 deleted.
    void beatEverySecond()
    {
        for (int i = 0; i < 150; ++i)
            beats.addBeat(makeBeat(i + 0.5, 0.2, i != 3 ? 1 : -1));
        strip.setBeatList(&beats);
        strip.setSelectionMode(1);
    }
    void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { charttest::key(&strip, key, m); }
};

} // namespace

TEST_F(StripFixture, NewStripShowsTimeLabelsButNoGrid)
{
    show();
    EXPECT_EQ(img().size(), QSize(1000, 220));
    EXPECT_EQ(countColor(img(), kGrid), 0);
    EXPECT_GT(countIn(img(), tColor(128, 128, 128), 0, 190, 999, 219), 50);
    EXPECT_EQ(countIn(img(), kWhite, 0, 0, 999, 150), 1000 * 151);

    strip.resize(10, 10);
    QApplication::processEvents();
    EXPECT_EQ(img().size(), QSize(40, 20));
}

TEST_F(StripFixture, GridByLargeBoxSize)
{
    strip.setSignal(&sig);
    struct Case {
        int width;
        double view;
        int x, y;
        std::uint32_t color;
    };
    const Case cases[] = {
        // L = 8: nothing
        {400, 10, 8, 3, kWhite},
        // L = 10: large boxes only
        {500, 10, 10, 3, kGrid},
        {500, 10, 12, 3, kWhite},
        {500, 10, 4, 0, kGrid},
        // L = 20: plus small-box dots at the crossings
        {1000, 10, 4, 4, kGrid},
        {1000, 10, 4, 5, kWhite},
        {1000, 10, 20, 5, kGrid},
        // L = 50: plus dotted small-box lines
        {1000, 4, 10, 2, kSmallGrid},
        {1000, 4, 10, 3, kWhite},
        {1000, 4, 50, 3, kGrid},
    };
    for (const Case& c : cases) {
        strip.setViewTime(c.view);
        show(c.width, 240);
        EXPECT_EQ(px(img(), c.x, c.y), c.color) << c.width << " " << c.view << " " << c.x << "," << c.y;
    }
    strip.setViewTime(10);
    show(400, 240);
    EXPECT_EQ(countColor(img(), kGrid), 0);
}

TEST_F(StripFixture, HighlightOnlyForAForwardSpanInView)
{
    strip.setSignal(&sig);
    show();
    strip.setHighlight(2, 3);
    EXPECT_EQ(px(img(), 210, 3), kHighlight);
    EXPECT_EQ(px(img(), 310, 3), kWhite);
    EXPECT_EQ(px(img(), 190, 3), kWhite);
    strip.setHighlight(3, 2);
    EXPECT_EQ(countColor(img(), kHighlight), 0);
    strip.setHighlight(20, 30);
    EXPECT_EQ(countColor(img(), kHighlight), 0);
}

TEST_F(StripFixture, SelectionBoxSolidHatchedAndFocusFrame)
{
    strip.setSignal(&sig);
    beats.addBeat(makeBeat(2.0, 1.0, 1));
    beats.addBeat(makeBeat(4.0, 1.0, -1));
    strip.setBeatList(&beats);
    show();
    strip.setSelectedBeatId(0);
    // Solid light grey inside, outline on the edges.
    EXPECT_EQ(countIn(img(), kWhite, 210, 30, 289, 90), 0);
    EXPECT_GT(countIn(img(), kSelection, 210, 30, 289, 90), 3000);
    ASSERT_TRUE(strip.hasFocus());
    const std::uint32_t dark = tColorFromRgb(strip.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(px(img(), 298, 50), dark);
    EXPECT_EQ(px(img(), 297, 50), dark);
    EXPECT_NE(px(img(), 296, 50), dark);

    const int before = strip.drawCount();
    strip.clearFocus();
    EXPECT_GT(strip.drawCount(), before); // losing the focus redraws
    EXPECT_EQ(px(img(), 298, 50), kSelectionPen);
    EXPECT_EQ(px(img(), 297, 50), kSelection);

    // A deleted beat: cross-hatched, the background showing through.
    strip.setSelectedBeatId(1);
    EXPECT_GT(countIn(img(), kWhite, 410, 30, 489, 90), 2000);
    EXPECT_GT(countIn(img(), kSelection, 410, 30, 489, 90), 500);
    EXPECT_EQ(countIn(img(), kSelection, 210, 30, 289, 90), 0);
}

TEST_F(StripFixture, TraceModeSwitchesWhereSamplesReachColumns)
{
    strip.setSignal(&sig);
    show();
    // The expanded trace joins the samples up to the first one after the
    // view; the compressed envelope stops at the view's end. A spike just
    // past the view shows which one drew.
    for (auto [view, spikeAt, expanded] : {std::tuple{3.9, 975, true}, std::tuple{4.0, 1000, false}}) {
        sig.values[0].assign(sig.values[0].size(), 0);
        sig.values[0][spikeAt] = 100;
        strip.setViewTime(view);
        strip.setStartTime(0);
        const int rising = countIn(img(), kBlack, 999, 0, 999, 105);
        if (expanded)
            EXPECT_GT(rising, 10) << view;
        else
            EXPECT_EQ(rising, 0) << view;
        EXPECT_EQ(px(img(), 500, 110), kBlack) << view;
    }
}

TEST_F(StripFixture, CubicTraceEndsOnTheCurve)
{
    // A level signal: the cubic trace lies on the baseline up to the right
    // edge instead of falling to raw 0 in the last column.
    sig.values[0].assign(sig.values[0].size(), 50);
    strip.setSignal(&sig);
    strip.setInterpolateMode(TLinearEcgDisplay::imCubic);
    strip.setStartTime(10);
    strip.setViewTime(2);
    show();
    EXPECT_EQ(px(img(), 500, 110), kBlack);
    EXPECT_EQ(px(img(), 998, 110), kBlack);
    EXPECT_EQ(countIn(img(), kBlack, 900, 0, 999, 219), countIn(img(), kBlack, 900, 110, 999, 110));
}

TEST_F(StripFixture, SampleMarksFromFourPixelsPerSample)
{
    strip.setSignal(&sig);
    show();
    strip.setSampleMarks(true);
    // 250 samples on 1000 columns: a white-centred box at every sample.
    strip.setViewTime(1.0);
    EXPECT_EQ(px(img(), 4, 110), kWhite);
    EXPECT_EQ(px(img(), 3, 109), kBlack);
    EXPECT_EQ(px(img(), 400, 110), kWhite);
    // Below four pixels per sample only the trace.
    strip.setViewTime(1.1);
    EXPECT_EQ(px(img(), 3, 109), kWhite);
    EXPECT_EQ(countIn(img(), kBlack, 0, 100, 999, 120), countIn(img(), kBlack, 0, 110, 999, 110));
}

TEST_F(StripFixture, TraceColoursFollowBeatClasses)
{
    ecgtest::useTokenLabels();
    TempDir dir;
    TRawFileBeatClassification classes(&sig, &beats, (dir.path() / "c.class").string(), 1);
    classes.createClass(1)->setType(0, nullptr); // "N", no colour code
    classes.createClass(2)->setType(1, "sub"); // "V/sub"
    beats.addBeat(makeBeat(0.2, 0.3, 1));
    beats.addBeat(makeBeat(0.6, 0.3, 2));
    beats.addBeat(makeBeat(1.0, 0.3, -1));
    beats.addBeat(makeBeat(1.4, 0.3, 0));
    strip.setSignal(&sig);
    strip.setShowAnnotations(false);
    show();
    const int y = 110;
    // Without beats every trace is black.
    strip.setViewTime(2);
    EXPECT_EQ(px(img(), 25, y), kBlack);

    strip.setBeatList(&beats);
    strip.setBeatClassification(&classes);
    strip.setColorCode("v", static_cast<int>(kRed));
    struct Case {
        double view;
        int gap, n, v, deleted, unclassified;
    };
    // Expanded at 2 s (500 px/s), compressed at 4 s (250 px/s).
    for (const Case& c : {Case{2, 25, 175, 375, 575, 775}, Case{4, 12, 87, 187, 287, 387}}) {
        strip.setViewTime(c.view);
        EXPECT_EQ(px(img(), c.gap, y), kGap) << c.view;
        EXPECT_EQ(px(img(), c.n, y), kBlack) << c.view;
        EXPECT_EQ(px(img(), c.v, y), kRed) << c.view;
        EXPECT_EQ(px(img(), c.deleted, y), kGap) << c.view;
        EXPECT_EQ(px(img(), c.unclassified, y), kBlack) << c.view;
    }
    strip.setColorCode("V", -1);
    EXPECT_EQ(px(img(), 187, y), kBlack);
    classes.save();
}

TEST_F(StripFixture, HiddenChannelGivesUpItsBand)
{
    MemorySignal three(3, 250, 4096);
    three.values[2][500] = 100; // channel 2 only, at 2 s
    three.channels[0]->setName("I");
    three.channels[2]->setName("III");
    strip.setSignal(&three);
    show();
    // Three bands of 73: channel 2's baseline 182, its spike 31 rows high.
    EXPECT_GT(countIn(img(), kBlack, 199, 152, 201, 181), 5);
    EXPECT_EQ(countIn(img(), kBlack, 195, 120, 205, 145), 0);
    strip.setVisibleChannel(1, false);
    EXPECT_EQ(strip.getVisibleChannelCount(), 2);
    // Two bands of 110: its baseline 165.
    EXPECT_GT(countIn(img(), kBlack, 199, 135, 201, 164), 5);
    EXPECT_EQ(countIn(img(), kBlack, 195, 170, 205, 185), 0);
    // The name of channel 2 moved with it, to 10 + 110.
    EXPECT_GT(countIn(img(), tColor(128, 128, 128), 5, 120, 40, 135), 5);
}

TEST_F(StripFixture, SettersThatChangeNothingDoNotRedraw)
{
    strip.setSignal(&sig);
    beatEverySecond();
    show();
    strip.setSelectedBeatId(2);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].draws, strip.drawCount()); // redrawn before it fired
    int draws = strip.drawCount();
    strip.setSelectedBeatId(2);
    strip.setVisibleChannel(0, true);
    strip.setViewTime(0.05);
    strip.setHeightUnit(0);
    strip.setHeightUnit(-1);
    EXPECT_EQ(strip.drawCount(), draws);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 10);
    EXPECT_DOUBLE_EQ(strip.getHeightUnit(), 1);
}

TEST_F(StripFixture, ExtremeScaleAndEmptyViewDrawSafely)
{
    sig.values[0][10] = 127;
    sig.values[0][11] = -128;
    strip.setSignal(&sig);
    show();
    strip.setHeightUnit(1e-9);
    strip.setViewTime(0.1);
    EXPECT_GT(countColor(img(), kBlack), 0);
    // Views reaching past the last sample index draw no traces.
    strip.setStartTime(1e12);
    strip.setViewTime(1e9);
    EXPECT_EQ(countColor(img(), kBlack), 0);
    // And views before the first: the cubic trace reads a sample ahead of the view.
    for (auto mode : {TLinearEcgDisplay::imCubic, TLinearEcgDisplay::imLinear}) {
        strip.setInterpolateMode(mode);
        strip.setViewTime(0.1);
        strip.setStartTime(-1e12);
        EXPECT_EQ(countColor(img(), kBlack), 0) << int(mode);
    }
    strip.setStartTime(0);
    strip.setViewTime(0.1);

    // One sample a second: a 0.1-s view holds none; grid, no traces.
    MemorySignal slow(1, 1, 4096);
    strip.setSignal(&slow);
    strip.setHeightUnit(1);
    EXPECT_EQ(countColor(img(), kBlack), 0);
    EXPECT_GT(countColor(img(), kGrid), 0);
}

TEST_F(StripFixture, KeypadZoomSteps)
{
    strip.setSignal(&sig);
    show();
    press(Qt::Key_Plus); // main keyboard: no zoom
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 10);
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(strip.getViewTime(), 0.7508, 1e-4);
    EXPECT_NEAR(strip.getStartTime() + strip.getViewTime() / 2, 5, 1e-9); // about the centre
    press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(strip.getViewTime(), 0.7508, 1e-4);

    strip.setViewTime(10);
    const double expected[] = {15, 22.5, 33.75, 50.625, 75.9375, 75.9375};
    for (double v : expected) {
        press(Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(strip.getViewTime(), v);
    }
    EXPECT_EQ(keyDowns, 17);
}

TEST_F(StripFixture, ScrollBarFollowsTheViewInTenthsOfASecond)
{
    strip.setSignal(&sig);
    show();
    // One second past the last full view: (163.84 - 10 + 1) x 10.
    EXPECT_EQ(strip.scrollBar()->maximum(), 1548);
    EXPECT_EQ(strip.scrollBar()->pageStep(), 100);
    EXPECT_EQ(strip.scrollBar()->singleStep(), 10);
    strip.scrollBar()->setValue(123);
    EXPECT_NEAR(strip.getStartTime(), 12.3, 1e-9);
    strip.setStartTime(20.57);
    EXPECT_EQ(strip.scrollBar()->value(), 205);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 20.57);
    // A start past the bar's end is pulled back when the bar moves.
    strip.setStartTime(400);
    EXPECT_NEAR(strip.getStartTime(), 154.8, 1e-9);
    strip.setSignal(nullptr);
    EXPECT_EQ(strip.scrollBar()->maximum(), 0);
}

TEST_F(StripFixture, PagingInFiveStepsAndAtTheEnds)
{
    strip.setSignal(&sig);
    show();
    int draws = strip.drawCount();
    press(Qt::Key_PageDown);
    EXPECT_NEAR(strip.getStartTime(), 10, 1e-9);
    EXPECT_EQ(strip.drawCount() - draws, 5);
    // Near the end it stops once the view's end has passed the signal's.
    strip.setStartTime(150);
    press(Qt::Key_PageDown);
    EXPECT_NEAR(strip.getStartTime(), 154, 1e-9);
    draws = strip.drawCount();
    press(Qt::Key_PageDown);
    EXPECT_NEAR(strip.getStartTime(), 154, 1e-9);
    EXPECT_EQ(strip.drawCount(), draws);
    // Page Up steps below 0 once; the bar pulls the start back to 0.
    strip.setStartTime(1);
    press(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 0);
}

TEST_F(StripFixture, ArrowsScrollWithoutSelection)
{
    strip.setSignal(&sig);
    show();
    press(Qt::Key_Right);
    EXPECT_NEAR(strip.getStartTime(), 1, 1e-9);
    strip.setStartTime(153.5);
    press(Qt::Key_Right);
    EXPECT_NEAR(strip.getStartTime(), 153.84, 1e-9);
    strip.setStartTime(0.5);
    press(Qt::Key_Left);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(strip.getVerticalOffset(), 1);
    // Keys of its own are taken; others go on to the parent, after OnKeyDown.
    QKeyEvent own(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&strip, &own);
    EXPECT_TRUE(own.isAccepted());
    const int before = keyDowns;
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&strip, &other);
    EXPECT_FALSE(other.isAccepted());
    EXPECT_EQ(keyDowns, before + 1);
    press(Qt::Key_Down);
    // The wheel steps the same way, one step per notch; Shift zooms.
    charttest::wheel(&strip, QPoint(500, 50), 120);
    EXPECT_NEAR(strip.getStartTime(), 1, 1e-9);
    charttest::wheel(&strip, QPoint(500, 50), 60);
    charttest::wheel(&strip, QPoint(500, 50), 60);
    EXPECT_NEAR(strip.getStartTime(), 2, 1e-9);
    charttest::wheel(&strip, QPoint(500, 50), -120);
    EXPECT_NEAR(strip.getStartTime(), 1, 1e-9);
    charttest::wheel(&strip, QPoint(500, 50), 120, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 7.5);
    charttest::wheel(&strip, QPoint(500, 50), -120, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 11.25);
}

TEST_F(StripFixture, WheelOverTheScrollBarActsAsOnTheStrip)
{
    // The bar is part of the strip: a notch there steps or zooms like one
    // over the traces, not by the bar's own lines or pages.
    strip.setSignal(&sig);
    show();
    QScrollBar* bar = strip.scrollBar();
    const QPoint onBar(bar->width() / 2, bar->height() / 2);
    charttest::wheel(bar, onBar, -120);
    charttest::wheel(bar, onBar, 120);
    EXPECT_NEAR(strip.getStartTime(), 1, 1e-9);
    charttest::wheel(bar, onBar, 120, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 7.5);
    EXPECT_EQ(bar->value(), static_cast<int>(strip.getStartTime() * 10));
}

TEST_F(StripFixture, ArrowsStepOverDeletedBeatsAndScrollMinimally)
{
    strip.setSignal(&sig);
    beatEverySecond();
    show();
    // Without a selection they do nothing.
    int draws = strip.drawCount();
    press(Qt::Key_Right);
    EXPECT_EQ(strip.drawCount(), draws);
    EXPECT_TRUE(fired.empty());

    strip.setSelectedBeatId(2);
    fired.clear();
    press(Qt::Key_Right); // beat 3 is deleted
    EXPECT_EQ(strip.getSelectedBeatId(), 4);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].draws, strip.drawCount()); // redrawn first
    press(Qt::Key_Left);
    EXPECT_EQ(strip.getSelectedBeatId(), 2);

    strip.setSelectedBeatId(9);
    press(Qt::Key_Right); // 10.5 .. 10.7 brought to the right edge
    EXPECT_EQ(strip.getSelectedBeatId(), 10);
    EXPECT_NEAR(strip.getStartTime(), 0.7, 1e-9);
    strip.setStartTime(9.8);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(strip.getSelectedBeatId(), 8);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 8.5);
}

TEST_F(StripFixture, HomeEndAndPagingFireInTheirOrder)
{
    strip.setSignal(&sig);
    beatEverySecond();
    show();
    strip.setStartTime(30);
    fired.clear();
    press(Qt::Key_Home);
    press(Qt::Key_Home); // fires again though nothing changed
    ASSERT_EQ(fired.size(), 2u);
    for (const Fired& f : fired) {
        EXPECT_EQ(f.selected, 0);
        EXPECT_DOUBLE_EQ(f.start, 0); // moved, then fired, then the last redraw
    }
    EXPECT_EQ(strip.drawCount(), fired[1].draws + 1);

    fired.clear();
    press(Qt::Key_End);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].selected, 149);
    EXPECT_NEAR(fired[0].start, 153.84, 1e-9);

    // Page Down fires before it scrolls: the last beat before the next
    // view's end (20 s) is 19.
    strip.setStartTime(0);
    fired.clear();
    press(Qt::Key_PageDown);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].selected, 19);
    EXPECT_DOUBLE_EQ(fired[0].start, 0);
    EXPECT_NEAR(strip.getStartTime(), 10, 1e-9);
    // Page Up: the first beat after the previous view's start (0 s).
    fired.clear();
    press(Qt::Key_PageUp);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].selected, 0);
    EXPECT_NEAR(fired[0].start, 10, 1e-9);
}

TEST_F(StripFixture, ClickSelectsTheBeatOfTheNearestMark)
{
    strip.setSignal(&sig);
    beatEverySecond();
    show();
    strip.clearFocus();
    charttest::press(&strip, QPoint(250, 50)); // 2.5 s
    EXPECT_TRUE(strip.hasFocus());
    EXPECT_EQ(strip.getSelectedBeatId(), 2);
    ASSERT_EQ(fired.size(), 1u);
    const int draws = strip.drawCount();
    charttest::release(&strip, QPoint(250, 50));
    charttest::press(&strip, QPoint(255, 50));
    EXPECT_EQ(strip.drawCount(), draws);
    EXPECT_EQ(fired.size(), 1u);
    // Between beats the beat of the nearer mark; any button selects,
    // deleted beats too.
    charttest::press(&strip, QPoint(100, 50));
    EXPECT_EQ(strip.getSelectedBeatId(), 0);
    charttest::mouse(&strip, QEvent::MouseButtonPress, QPoint(355, 50), Qt::RightButton);
    EXPECT_EQ(strip.getSelectedBeatId(), 3);
    EXPECT_EQ(fired.size(), 3u);
    // Selection off: clicks only take the focus.
    strip.setSelectionMode(0);
    charttest::press(&strip, QPoint(455, 50));
    EXPECT_EQ(strip.getSelectedBeatId(), 3);
}

// Beat windows overlap: a false beat 0.29 s after a real one lies inside
// the real one's span. A click selects by the marks, the triangles drawn at
// each beat's detection mark: the nearest one, never one farther away, and
// none more than half a second from the click.
TEST_F(StripFixture, AClickBetweenCloseBeatsSelectsTheBeatOfTheNearestMark)
{
    // Spans as the detector makes them: from before the P wave to after the
    // T wave, never starting before the previous beat's.
    auto marked = [this](double begin, double end, double mark, int classId) {
        TBeat b = makeBeat(begin, end - begin, classId);
        b.signal = &sig; // the channels a beat may carry
        b.setChannelValue(0, TChannelMeasure::Fiducial, mark);
        ASSERT_TRUE(b.hasChannelValue(0, TChannelMeasure::Fiducial));
        beats.addBeat(b);
    };
    marked(0.40, 1.60, 0.80, 1); // 0: real
    marked(0.40, 1.90, 1.09, 2); // 1: false, RR 0.29, span inside the real one's
    marked(1.50, 2.60, 1.90, 1); // 2: real
    marked(2.40, 3.50, 2.70, 1); // 3: real, then a pause
    marked(8.40, 9.50, 8.80, 1); // 4: real
    strip.setSignal(&sig);
    strip.setBeatList(&beats);
    strip.setSelectionMode(1);
    show();
    ASSERT_NEAR(strip.getStartTime(), 0, 1e-9);
    strip.setSelectedBeatId(3);
    const struct {
        double t; // s, where the click falls
        int selected;
    } clicks[] = {
        {1.09, 1}, // on the false beat's mark
        {1.24, 1}, {1.48, 1}, // 15 and 40 px right of it at 100 px/s: still nearer than the next
        {0.80, 0}, {0.93, 0}, // the real beat's mark, and left of the middle
        {1.52, 2}, {1.90, 2}, // past the middle, nearer the next mark
        {3.15, 3}, // 0.45 s after the last mark before the pause
        {5.60, 3}, // in the pause: no mark within 0.5 s, nothing changes
        {8.45, 4},
    };
    for (const auto& c : clicks) {
        const QPoint at(static_cast<int>(c.t * strip.width() / strip.getViewTime() + 0.5), 50);
        charttest::press(&strip, at);
        charttest::release(&strip, at);
        EXPECT_EQ(strip.getSelectedBeatId(), c.selected) << "t " << c.t << " x " << at.x();
    }
}

TEST_F(StripFixture, WithoutASignalKeysAndWheelDoNothing)
{
    show();
    const int draws = strip.drawCount();
    press(Qt::Key_PageDown);
    press(Qt::Key_Plus, Qt::KeypadModifier);
    press(Qt::Key_Right);
    charttest::wheel(&strip, QPoint(10, 10), 120, Qt::ShiftModifier);
    EXPECT_EQ(keyDowns, 0);
    EXPECT_EQ(strip.drawCount(), draws);
    EXPECT_DOUBLE_EQ(strip.getViewTime(), 10);
    EXPECT_DOUBLE_EQ(strip.getStartTime(), 0);
}
