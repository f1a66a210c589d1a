#include "controls/CompressedEcgDisplay.h"
#include "controls/compressedEcgPage.h"
#include "controls/selectionBox.h"
#include "platform/dateTime.h"

#include "chartTestUtil.h"
#include "ecgStudyFixture.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <cmath>
#include <limits>

using namespace holter;
using namespace charttest;

namespace {

TPageGeometry page(double start, double lineLength = 10, int lines = 10, int width = 1000, int lineHeight = 50)
{
    TPageGeometry g;
    g.startTime = start;
    g.lineLength = lineLength;
    g.lineCount = lines;
    g.width = width;
    g.lineHeight = lineHeight;
    return g;
}

TEST(CompressedEcgPage, BeatSections)
{
    struct Case {
        double start, time, duration;
        TPageRect expected;
    } cases[] = {
        {0, 1.0, 0.5, {100, 0, 150, 50}},      // within line 0
        {0, 9.8, 0.5, {980, 0, 30, 100}},      // crosses into line 1: right < left
        {20, 19.9, 0.5, {989, -50, 39, 50}},   // began before the page (19.9 - 20 is not exact)
        {0, 100.0, 0.5, {}},                   // at the page end
        {10, 9.0, 1.0, {}},                    // ends at the page start
        {0, 95.5, 0.3, {550, 450, 580, 500}},  // last line
    };
    for (const Case& c : cases)
        EXPECT_EQ(page(c.start).section(c.time, c.duration), c.expected) << c.time;
}

TEST(CompressedEcgPage, LineLabelsShowTheTrueLineStart)
{
    const double tenTwentyThree = encodeDateTime(2026, 5, 4, 10, 23, 37);
    struct Case {
        double signalStart, startTime, lineLength;
        int line;
        const char* text;
    } cases[] = {
        {tenTwentyThree, 0, 10, 0, "10:23:37"},
        {tenTwentyThree, 0, 10, 2, "10:23:57"},
        {0, 15, 15, 0, "00:00:15"},
        {0, 15, 15, 1, "00:00:30"},
        {encodeDateTime(2026, 5, 4, 23, 59, 50), 0, 10, 1, "00:00:00"},
        // A page that starts before the recording shows its clock from 0.
        {0, -15, 10, 0, "00:00:00"},
        {0, -15, 10, 1, "00:00:00"},
        {0, -15, 10, 2, "00:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockText(lineLabelSecond(c.signalStart, c.startTime, c.lineLength, c.line)).toStdString(),
                  c.text);
}

TEST(CompressedEcgPage, ScrollRange)
{
    EXPECT_EQ(pageScrollMaximum(recordingLines(95, 10), 10), 0);
    EXPECT_EQ(pageScrollMaximum(recordingLines(101, 10), 10), 1);
    EXPECT_EQ(recordingLines(0, 10), 0);
}

struct CompressedTest : ::testing::Test {
    EcgStudy study{2, 250};
    TCompressedEcgDisplay display;
    std::vector<int> fired;

    void open(double seconds, const std::vector<double>& beatStarts, int leadOffFrom = -1, int leadOffTo = -1)
    {
        testApp();
        study.writeSignal(seconds, beatStarts, {}, leadOffFrom, leadOffTo);
        QObject::connect(&display, &TCompressedEcgDisplay::OnSelectBeat,
                         [this](QObject*) { fired.push_back(display.selectedBeatId); });
        showSized(display, 1020, 500); // image 1000 x 500, lines of 50 px
        display.setSignal(study.signal.get());
    }
    int firstPage() const { return display.scrollBar()->value(); }
};

TEST_F(CompressedTest, NavigationOnAShortRecording)
{
    open(95, {});
    EXPECT_EQ(display.scrollBar()->maximum(), 0);
    key(&display, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(display.startTime, 0.0);
    key(&display, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(display.startTime, 0.0);
}

TEST_F(CompressedTest, StartTimeSnapsToLinesAndSettersReturnToTheStart)
{
    open(300, {});
    display.setStartTime(37);
    EXPECT_EQ(firstPage(), 3);
    EXPECT_EQ(display.startTime, 30.0);
    display.setStartTime(34); // within the same line: kept as set
    EXPECT_EQ(display.startTime, 34.0);

    display.setLineLength(5);
    display.setLineCount(0);
    EXPECT_EQ(display.lineLength, 10.0);
    EXPECT_EQ(display.lineCount, 10);

    display.setStartTime(120);
    display.setLineLength(15);
    EXPECT_EQ(display.startTime, 0.0);
    EXPECT_EQ(display.scrollBar()->maximum(), 10); // 20 lines of 15 s, 10 on the page
    key(&display, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(display.lineLength, 5.0);
    key(&display, Qt::Key_Minus, Qt::KeypadModifier);
    key(&display, Qt::Key_Minus, Qt::KeypadModifier);
    key(&display, Qt::Key_Minus, Qt::KeypadModifier);
    key(&display, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(display.lineLength, 35.0); // 5, 15, 25, 35, then no more
    key(&display, Qt::Key_Plus, Qt::NoModifier); // the main keyboard's plus is not the keypad's
    EXPECT_EQ(display.lineLength, 35.0);

    display.setLineLength(10);
    display.setStartTime(200);
    display.setLineCount(5);
    EXPECT_EQ(display.startTime, 0.0);
    EXPECT_EQ(display.scrollBar()->maximum(), 25);
}

TEST_F(CompressedTest, WheelScrollsByLinesAndShiftChangesTheLineLength)
{
    open(300, {});
    wheel(&display, {10, 10}, -120);
    EXPECT_EQ(display.startTime, 10.0);
    wheel(&display, {10, 10}, 120);
    EXPECT_EQ(display.startTime, 0.0);
    wheel(&display, {10, 10}, -120, Qt::ShiftModifier);
    EXPECT_EQ(display.lineLength, 20.0);

    // Over the scroll bar the wheel does the same, not the bar's own steps.
    wheel(display.scrollBar(), {10, 10}, -120);
    EXPECT_EQ(display.scrollBar()->value(), 1);
    EXPECT_EQ(display.startTime, 20.0);
    wheel(display.scrollBar(), {10, 10}, -120, Qt::ShiftModifier);
    EXPECT_EQ(display.lineLength, 30.0);
}

TEST_F(CompressedTest, BeatAcrossALineEndColoursBothLinesAndDrawsTwoBoxes)
{
    open(300, {1.0, 9.8, 19.9});
    study.addBeat(1.0, 0.5, 1, 0.8, 0.8, 1); // V, red
    study.addBeat(9.8, 0.5, 1);
    study.addBeat(19.9, 0.5, 0);
    display.setColorCode("v", 255);
    display.setBeatList(study.beats.get());
    display.setBeatClassification(study.classes.get());

    auto colors = pageBeatColors(study.beats.get(), study.classes.get(), display.colorCodes,
                                 display.pageGeometry());
    const int w = 1000;
    auto at = [&](int line, int x) { return colors[static_cast<size_t>(line * w + x)]; };
    EXPECT_EQ(at(0, 979), kNoColor);
    EXPECT_EQ(at(0, 980), 255);
    EXPECT_EQ(at(0, 999), 255);
    EXPECT_EQ(at(1, 29), 255);
    EXPECT_EQ(at(1, 30), kNoColor);
    EXPECT_EQ(at(0, 100), 255);
    EXPECT_EQ(at(1, 990), 0); // class 0: black
    EXPECT_EQ(at(2, 39), 0);

    display.setStartTime(20);
    colors = pageBeatColors(study.beats.get(), study.classes.get(), display.colorCodes, display.pageGeometry());
    EXPECT_EQ(at(0, 39), 0);
    EXPECT_EQ(at(0, 40), kNoColor);
    EXPECT_EQ(at(9, 999), kNoColor); // the part before the page is not drawn anywhere

    display.setStartTime(0);
    display.selectionMode = 1;
    press(&display, {985, 10}); // 9.85 s on line 0
    EXPECT_EQ(display.selectedBeatId, 1);
    EXPECT_EQ(fired, std::vector<int>{1});
    // Box brush at the end of line 0 and the start of line 1, none between.
    const QImage& img = display.graphic;
    EXPECT_EQ(px(img, 995, 5), kSelectionBrush);
    EXPECT_EQ(px(img, 10, 95), kSelectionBrush);
    EXPECT_NE(px(img, 500, 5), kSelectionBrush);
    // Red trace over the beat, grey between beats.
    EXPECT_GT(countColor(img, 255, QRect(100, 0, 50, 50)), 0);
    EXPECT_GT(countColor(img, kTraceGrey, QRect(300, 0, 100, 50)), 0);
}

TEST_F(CompressedTest, MouseAndArrowSelection)
{
    open(300, {});
    for (int i = 0; i < 200; ++i)
        study.addBeat(0.5 + i * 1.0, 0.4, i == 3 ? -1 : 1);
    display.setBeatList(study.beats.get());
    display.selectionMode = 1;

    // Arrows with no selection do nothing.
    key(&display, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, -1);
    EXPECT_TRUE(fired.empty());

    // A right click neither focuses nor selects.
    display.clearFocus();
    mouse(&display, QEvent::MouseButtonPress, {60, 10}, Qt::RightButton);
    EXPECT_FALSE(display.hasFocus());
    EXPECT_EQ(display.selectedBeatId, -1);

    press(&display, {260, 10}); // 2.6 s: beat 2
    EXPECT_EQ(display.selectedBeatId, 2);
    key(&display, Qt::Key_Right, Qt::NoModifier); // skips deleted beat 3
    EXPECT_EQ(display.selectedBeatId, 4);
    key(&display, Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, 2);
    key(&display, Qt::Key_Down, Qt::NoModifier); // one line below
    EXPECT_EQ(display.selectedBeatId, 12);
    key(&display, Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, 2);

    // Down from the last line moves the page on by a line.
    display.selectedBeatId = 95;
    key(&display, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, 105);
    EXPECT_EQ(display.startTime, 10.0);

    key(&display, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, 199);
    EXPECT_EQ(display.startTime, 200.0);
    key(&display, Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(display.selectedBeatId, 0);
    EXPECT_EQ(display.startTime, 0.0);
    key(&display, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(display.startTime, 100.0);
    EXPECT_EQ(display.selectedBeatId, 199); // last beat before 200 s
}

TEST_F(CompressedTest, LeadOffIsAGreenBarCompressedAndAGapExpanded)
{
    // Samples 1000..1010 (4.0 s) of line 0 read -128.
    open(300, {}, 1000, 1010);
    const QImage& img = display.graphic;
    EXPECT_GT(countColor(img, 0x00FF00, QRect(395, 0, 10, 25)), 0);
    EXPECT_EQ(countColor(img, 0x00FF00, QRect(0, 0, 380, 500)), 0);

    // 1000 columns for 2500 samples is compressed; 3000 columns expanded.
    display.resize(3020, 500);
    EXPECT_EQ(countColor(display.graphic, 0x00FF00), 0);
    // The gap is bridged: the trace still runs through 4.0 s.
    EXPECT_GT(countColor(display.graphic, 0, QRect(1200, 0, 30, 25)), 0);
}

TEST_F(CompressedTest, ExpandedLineStartingInLeadOffDrawsNothingUntilTheSignalReturns)
{
    // Samples 0..99 (the first 0.4 s of line 0) read -128.
    open(300, {}, 0, 100);
    display.resize(3020, 500);
    ASSERT_TRUE(display.traces.expanded());
    // 1.2 columns per sample: the trace begins at column 120.
    EXPECT_EQ(countColor(display.graphic, 0, QRect(0, 0, 118, 50)), 0);
    EXPECT_GT(countColor(display.graphic, 0, QRect(120, 0, 200, 25)), 0);
}

TEST_F(CompressedTest, RedrawOfAnUnchangedPageReadsNoSamples)
{
    open(300, {});
    const int fills = display.traces.fills();
    display.updateGraphic();
    display.setColorCode("N", 0);
    EXPECT_EQ(display.traces.fills(), fills);
    display.setStartTime(100);
    EXPECT_EQ(display.traces.fills(), fills + 1);
}

struct KeyOwner : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST_F(CompressedTest, KeysGoOnToTheOwnerOnlyWithASignal)
{
    KeyOwner owner;
    display.setParent(&owner);
    showSized(owner, 1020, 500);
    display.show();
    key(&display, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(owner.keys, 0); // no signal yet
    open(300, {});
    key(&display, Qt::Key_PageDown, Qt::NoModifier);
    key(&display, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(owner.keys, 2);
    EXPECT_EQ(display.startTime, 100.0);
    display.setParent(nullptr);
}

TEST(CompressedEcgDisplay, WithoutASignalOnlyLabels)
{
    testApp();
    TCompressedEcgDisplay display;
    showSized(display, 420, 200);
    key(&display, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(display.startTime, 0.0);
    // Labels only, in grey.
    EXPECT_GT(countColor(display.graphic, 0x808080), 0);
    EXPECT_EQ(countColor(display.graphic, 0), 0);
}

} // namespace

TEST_F(CompressedTest, PagesBeyondTheSampleIndexesDrawNoTraces)
{
    open(95, {});
    const QRect page(0, 0, 1000, 500);
    ASSERT_GT(countColor(display.graphic, 0, page), 0);
    // The scroll bar stands at its only position, so these starts are kept.
    struct Case {
        double start, lineLength;
    } cases[] = {{1e12, 10}, {-1e12, 10}, {8.6e6, 10}, {0, 1e9}};
    for (const Case& c : cases) {
        display.lineLength = c.lineLength;
        display.setStartTime(c.start);
        ASSERT_EQ(display.startTime, c.start);
        EXPECT_EQ(countColor(display.graphic, 0, page), 0) << c.start << " " << c.lineLength;
    }
}

TEST_F(CompressedTest, AnyChannelHeightDrawsWithinTheImage)
{
    open(95, {}, 1000, 1100); // a lead-off stretch draws its green bars too
    const double inf = std::numeric_limits<double>::infinity();
    for (double f : {std::nan(""), inf, -inf, 1e300, -1e300, 0.0}) {
        for (int c = 0; c < 4; ++c)
            display.setChannelHeight(c, f);
        display.updateGraphic();
        EXPECT_EQ(display.graphic.size(), QSize(1000, 500)) << f;
    }
}
