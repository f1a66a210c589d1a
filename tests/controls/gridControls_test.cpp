/*
 * Tests for a grid-state helper and two grid controls built on it: one cell per beat class, and
 * one cell per beat of a chosen class. TGridState is checked on its own, for how it derives
 * columns and rows from a size and cell count, and for how keys move the selection and scroll. The
 * fixtures build an on-disk EcgStudy, show a control, attach the classification and record the id
 * carried by each selection event in `fired`. Each test then drives the control with simulated
 * clicks, keys and wheel turns, and reads public fields and pixel colours of its `graphic` image.
 */
#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "controls/gridState.h"
#include "controls/selectionBox.h"

#include "chartTestUtil.h"
#include "ecgStudyFixture.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QScrollBar>

using namespace holter;
using namespace charttest;

namespace {

TEST(GridState, GeometryAndKeys)
{
    TGridState g;
    // A 230 by 252 area holds 4 columns and 2 visible rows; 9 cells need 3 rows, so the scroll
    // maximum is 3 - 2 = 1.
    g.recalcSize(230, 252, 9);
    EXPECT_EQ(g.columns, 4);
    EXPECT_EQ(g.visibleRows, 2);
    EXPECT_EQ(g.rowCount, 3);
    EXPECT_EQ(g.scrollMaximum(), 1);
    g.recalcSize(30, 50, 0); // smaller than a cell: still one of each
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.visibleRows, 1);

    // Each case gives a key, the starting selection and top row, and the expected ones. With 30
    // cells in 4 columns there are 8 rows, so with 2 visible the top row stops at 6. For example,
    // Down from 5 lands on 9, in row 2, which scrolls the top row to 1.
    struct Case {
        TGridKey key;
        int s, firstRow, s2, firstRow2;
    } cases[] = {
        {TGridKey::Right, 7, 0, 8, 1},    // last cell of the last visible row: next row
        {TGridKey::Right, 29, 6, 29, 6},  // nothing past the last cell
        {TGridKey::Left, 4, 1, 3, 0},
        {TGridKey::Left, 0, 0, 0, 0},
        {TGridKey::Down, 5, 0, 9, 1},
        {TGridKey::Down, 27, 6, 29, 6},   // clamped to the last cell
        {TGridKey::Up, 1, 0, 0, 0},
        {TGridKey::PageDown, 2, 0, 10, 1},
        {TGridKey::PageDown, 28, 6, 29, 6},
        {TGridKey::PageUp, 10, 1, 2, 0},
        {TGridKey::PageUp, 22, 4, 14, 3},
        {TGridKey::Home, 10, 2, 0, 0},
        {TGridKey::End, 0, 0, 29, 6},
    };
    // A fresh state per case, so no case depends on the one before.
    for (const Case& c : cases) {
        TGridState s;
        s.recalcSize(230, 252, 30);
        s.selectedIndex = c.s;
        s.firstRow = c.firstRow;
        // The return value reports whether the selection moved, so edge cases that stay put must
        // return false.
        EXPECT_EQ(s.moveSelection(c.key, 30), c.s != c.s2) << int(c.key) << " from " << c.s;
        EXPECT_EQ(s.selectedIndex, c.s2) << int(c.key) << " from " << c.s;
        EXPECT_EQ(s.firstRow, c.firstRow2) << int(c.key) << " from " << c.s;
    }
}

TEST(GridState, FollowsTheCellCount)
{
    TGridState g;
    g.recalcSize(230, 252, 12);
    // The marks vector is sized to the cell count here, before any marks are set.
    g.fitCells(12);
    g.selectedIndex = 11;
    g.firstRow = 1;
    g.marks[3] = g.marks[10] = 1;
    g.fitCells(5); // classes merged or deleted while shown
    EXPECT_EQ(g.marks, (std::vector<int>{0, 0, 0, 1, 0}));
    // The selection at 11 is clamped to the new last cell, and the top row returns to 0 because 5
    // cells fit in the 2 visible rows.
    EXPECT_EQ(g.selectedIndex, 4);
    EXPECT_EQ(g.firstRow, 0);
    // With no cells, cellAt finds nothing and no key can move the selection.
    g.fitCells(0);
    EXPECT_EQ(g.selectedIndex, 0);
    EXPECT_EQ(g.cellAt(10, 10, 0), -1);
    EXPECT_FALSE(g.moveSelection(TGridKey::End, 0));
    EXPECT_FALSE(g.moveSelection(TGridKey::Right, 0));
}

// Classes: 1 N (5 beats), 2 V (8), 3 N/Aberrante (5), 4 N (2), 5 S (3);
// beats one second apart in that order, so class 1 holds beats 0..4.
struct ClassGridTest : ::testing::Test {
    // Two channels at 250 Hz; class ids and type codes follow the plan below.
    EcgStudy study{2, 250};
    TBeatClassDisplay grid;
    std::vector<int> fired;

    void SetUp() override
    {
        testApp();
        // Class id, type code, beat count and optional subtype. The codes 0, 1 and 3 are what the
        // comment above reads as N, V and S.
        struct ClassPlan {
            int id, code, count;
            const char* subtype;
        } classPlans[] = {{1, 0, 5, nullptr}, {2, 1, 8, nullptr}, {3, 0, 5, "Aberrante"}, {4, 0, 2, nullptr},
                     {5, 3, 3, nullptr}};
        std::vector<double> starts;
        for (int i = 0; i < 23; ++i)
            starts.push_back(0.5 + i);
        std::vector<bool> wide(23, false);
        // Beats 5 to 12 are the eight class 2 beats, so only they get the wide, ventricular shape.
        for (int i = 5; i < 13; ++i)
            wide[static_cast<size_t>(i)] = true;
        study.writeSignal(40, starts, wide);
        int beat = 0;
        for (const ClassPlan& s : classPlans)
            for (int k = 0; k < s.count; ++k, ++beat)
                study.addBeat(starts[static_cast<size_t>(beat)], 0.4, s.id, 0.8, 0.8, s.code, s.subtype);
        // Records the selected id each time the control reports a selection.
        QObject::connect(&grid, &TBeatClassDisplay::OnSelectClass,
                         [this](QObject*) { fired.push_back(grid.selectedClassId); });
        showSized(grid, 250, 252); // image 230 x 252
        grid.setBeatClassification(study.classes.get());
    }
    // Offsets of half a 50 by 100 cell, the same cell size the QRect checks in these tests assume.
    QPoint cellCentre(int i) const
    {
        return {grid.cellX(i) + 25, grid.cellY(i) + 50};
    }
};

TEST_F(ClassGridTest, OrderBySizeFilterAndColours)
{
    // Sorted by beat count: 8, 5, 5, 3, 2. Classes 1 and 3 both hold 5, and 1 is expected first.
    // Attaching selects the first cell and fires once.
    EXPECT_EQ(grid.classIds, (std::vector<int>{2, 1, 3, 5, 4}));
    EXPECT_EQ(grid.selectedClassId, 2);
    EXPECT_EQ(fired, std::vector<int>{2});
    // 5 cells in 4 columns make 2 rows, which both fit.
    EXPECT_EQ(grid.scrollBar()->maximum(), 0); // 5 cells in 2 rows of 4: all visible

    // Class 4 outgrows the rest: it moves first at the next drawing.
    TBeatClass* four = study.classes->getClass(4);
    // Each new beat goes first to the unclassified class through the fixture, then to class 4,
    // which grows to 10 beats.
    for (int i = 0; i < 8; ++i)
        four->addBeat(study.addBeat(30.0 + i, 0.4, 0));
    grid.updateGraphic();
    EXPECT_EQ(grid.classIds, (std::vector<int>{4, 2, 1, 3, 5}));
    // The selection moves with its class, so the box and selectedClassId agree.
    EXPECT_EQ(grid.selectedClassId, 2);
    EXPECT_EQ(grid.selectedIndex, 1);
    // The selection brush sits inside cell 1, where class 2 now lies.
    EXPECT_EQ(px(grid.graphic, grid.cellX(1) + 10, grid.cellY(1) + 95), kSelectionBrush);

    // The lower-case "v" still colours class 2, so type labels are matched without regard to case.
    grid.setColorCode("v", 255);
    grid.setColorCode("N", 0xFF0000);
    const QImage& img = grid.graphic;
    // With the order 4, 2, 1, 3, 5, cell 1 spans x 50 to 100, cell 3 spans x 150 to 200, and cell
    // 4 starts the second row at y 100.
    EXPECT_GT(countColor(img, 255, QRect(50, 0, 50, 100)), 0);       // class 2, red
    EXPECT_GT(countColor(img, 0xFF0000, QRect(150, 0, 50, 100)), 0); // "N/Aberrante": N's colour
    EXPECT_EQ(countColor(img, 0xFF0000, QRect(0, 100, 50, 100)), 0); // class 5 (S), no colour: black
    EXPECT_GT(countColor(img, 0, QRect(0, 100, 50, 100)), 0);

    // Only classes of plain type N pass; class 3's "N/Aberrante" does not match "n". The selection
    // falls to the first remaining cell.
    grid.setSelectedTypeLabel("n");
    EXPECT_EQ(grid.classIds, (std::vector<int>{4, 1}));
    EXPECT_EQ(grid.selectedClassId, 4);
    grid.setSelectedTypeLabel("N/ABERRANTE");
    EXPECT_EQ(grid.classIds, std::vector<int>{3});
}

// The owner acts on the selected class: once that class is merged away or
// deleted, the selection names a class that exists, and the owner is told.
TEST_F(ClassGridTest, SelectionLeavesADeletedOrMergedClass)
{
    ASSERT_EQ(grid.selectedClassId, 2);
    // Class 2 is absorbed into class 1. The selection keeps its cell index 0, which now holds
    // class 1, and the owner is told.
    study.classes->mergeClasses(1, 2);
    grid.updateGraphic();
    EXPECT_EQ(grid.classIds, (std::vector<int>{1, 3, 5, 4}));
    EXPECT_EQ(grid.selectedClassId, 1);
    EXPECT_EQ(fired.back(), 1);

    key(&grid, Qt::Key_End, Qt::NoModifier);
    ASSERT_EQ(grid.selectedClassId, 4);
    // The selected index 4 is past the new last cell, so it is clamped to 3, which holds class 5.
    study.classes->deleteClass(4);
    grid.updateGraphic();
    EXPECT_EQ(grid.selectedClassId, 5);  // the last cell now
    EXPECT_EQ(fired.back(), 5);

    for (int id : {1, 3, 5})
        study.classes->deleteClass(id);
    grid.updateGraphic();
    EXPECT_EQ(grid.selectedClassId, TBeatClassDisplay::noClassId);
    // A selection still present is left alone.
    const size_t told = fired.size();
    // Nothing changed since the last update, so no further event fires.
    grid.updateGraphic();
    EXPECT_EQ(fired.size(), told);
}

TEST_F(ClassGridTest, NoCellNamesNoClass)
{
    // No class has type F, so the grid is empty and later clicks and keys can mark nothing.
    grid.setSelectedTypeLabel("F");
    EXPECT_TRUE(grid.classIds.empty());
    EXPECT_EQ(grid.selectedClassId, TBeatClassDisplay::noClassId);
    press(&grid, {10, 10}, Qt::ShiftModifier);
    key(&grid, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(grid.getMultipleSelectionCount(), 0);
    EXPECT_TRUE(grid.getMultipleSelectionClasses().empty());

    // A grid with no classification attached must ignore input and stay blank.
    TBeatClassDisplay empty;
    showSized(empty, 250, 252);
    key(&empty, Qt::Key_Right, Qt::NoModifier);
    press(&empty, {10, 10});
    EXPECT_TRUE(allWhite(empty.graphic));
}

TEST_F(ClassGridTest, MarksWithShiftAndCtrlAndDoubleClick)
{
    press(&grid, cellCentre(2));
    EXPECT_EQ(grid.selectedIndex, 2);
    // fired now holds the attach event (class 2) and the click on cell 2 (class 3); the repeated
    // click adds nothing.
    press(&grid, cellCentre(2)); // the selected cell again: no event
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
    key(&grid, Qt::Key_Down, Qt::NoModifier); // to cell 6? only 5 cells: the last
    EXPECT_EQ(grid.selectedIndex, 4);
    key(&grid, Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(grid.selectedIndex, 0);

    // Shift-clicking from this selection marks every cell from 1 to 4 inclusive.
    press(&grid, cellCentre(1));
    // Cell 4 lies in the second row, visible.
    press(&grid, cellCentre(4), Qt::ShiftModifier);
    EXPECT_EQ(grid.marks, (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(grid.selectedIndex, 4);
    // Ctrl toggles one mark and moves the selection, without touching the other marks.
    press(&grid, cellCentre(2), Qt::ControlModifier);
    EXPECT_EQ(grid.marks, (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_EQ(grid.selectedIndex, 2);
    // Marked class ids are returned in cell order: cells 1, 3 and 4.
    EXPECT_EQ(grid.getMultipleSelectionClasses(), (std::vector<int>{1, 5, 4}));
    // The raised frame of the focused control inside the selected cell.
    ASSERT_TRUE(grid.hasFocus());
    // With focus, the pixel one past the cell's left edge shows the palette's Light colour of the
    // raised frame; without focus it shows the selection brush.
    const std::uint32_t light = tColorFromRgb(grid.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(px(grid.graphic, grid.cellX(2) + 1, grid.cellY(2) + 20), light);
    grid.clearFocus();
    EXPECT_EQ(px(grid.graphic, grid.cellX(2) + 1, grid.cellY(2) + 20), kSelectionBrush);
    // Keys never change the marks.
    key(&grid, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(grid.getMultipleSelectionCount(), 3);

    // A parent that counts the double clicks reaching it.
    struct Owner : QWidget {
        int doubleClicks = 0;
        void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    } owner;
    int signalled = 0;
    QObject::connect(&grid, &TGridControlBase::OnDblClick, [&](QObject*) { ++signalled; });
    grid.setParent(&owner);
    showSized(owner, 250, 252);
    grid.show();
    // A double click clears every mark, emits OnDblClick and reaches the parent.
    mouse(&grid, QEvent::MouseButtonDblClick, cellCentre(0));
    EXPECT_EQ(grid.getMultipleSelectionCount(), 0);
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(owner.doubleClicks, 1);
    // Detached before the test ends: a QWidget deletes its children, so the local owner would
    // otherwise delete the fixture's grid.
    grid.setParent(nullptr);
}

TEST_F(ClassGridTest, CellSizeBoundsAndShrinkingClasses)
{
    // Neither 35 nor 105 is taken, so the size stays at 50. Keypad plus and Shift with the wheel
    // step by 10, with 100 as the top.
    grid.setCellSize(35);
    grid.setCellSize(105);
    EXPECT_EQ(grid.CellSize, 50);
    key(&grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(grid.CellSize, 60);
    grid.setCellSize(100);
    key(&grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(grid.CellSize, 100);
    wheel(&grid, {5, 5}, -120, Qt::ShiftModifier);
    EXPECT_EQ(grid.CellSize, 90);
    // Over the scroll bar the wheel does the same, not the bar's own steps.
    wheel(grid.scrollBar(), {5, 5}, 120, Qt::ShiftModifier);
    EXPECT_EQ(grid.CellSize, 100);
    grid.setCellSize(40); // 5 columns, 3 rows of 80 visible: 30 classes need 6 rows
    // Twenty-five one-beat classes, 6 to 30, so the grid holds 30 cells.
    for (int id = 6; id <= 30; ++id)
        study.addBeat(30.0 + 0.1 * id, 0.05, id);
    // Reattached so the grid counts the new classes and sets its scroll bar.
    grid.setBeatClassification(study.classes.get());
    ASSERT_EQ(grid.scrollBar()->maximum(), 3);
    // One wheel notch down on the bar scrolls one row.
    wheel(grid.scrollBar(), {5, 5}, -120);
    EXPECT_EQ(grid.firstRow, 1);
    for (int id = 6; id <= 30; ++id)
        study.classes->deleteClass(id);
    grid.setBeatClassification(study.classes.get());
    grid.setCellSize(50);

    key(&grid, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(grid.selectedIndex, 4);
    // Marks the last cell, so the marks must shrink along with the classes.
    press(&grid, cellCentre(4), Qt::ControlModifier);
    // Merging 5 into 2 and deleting 4 leaves 3 classes. The selection at 4 is clamped to 2, and
    // everything fits on one row.
    study.classes->mergeClasses(2, 5);
    study.classes->deleteClass(4);
    grid.updateGraphic();
    EXPECT_EQ(grid.classIds, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(grid.marks.size(), 3u);
    EXPECT_EQ(grid.selectedIndex, 2);
    EXPECT_EQ(grid.firstRow, 0);
    EXPECT_EQ(grid.scrollBar()->maximum(), 0);
}

// Beats of class 1 are 0, 2, 4, ... (every other beat), class 2 the odd ones.
struct BeatGridTest : ::testing::Test {
    // Beats 0 to 19 alternate between classes 1 and 2, beat 20 is unclassified and beat 21 is
    // deleted.
    EcgStudy study{2, 250};
    TBeatSelectionDisplay grid;
    std::vector<int> fired;

    void SetUp() override
    {
        testApp();
        // 24 starts 0.8 s apart; only the first 22 get beats.
        std::vector<double> starts;
        for (int i = 0; i < 24; ++i)
            starts.push_back(0.1 + 0.8 * i);
        study.writeSignal(40, starts);
        // Even beats go to class 1 with type code 0, odd beats to class 2 with code 1. Beat 4
        // alone gets RR 0.62 against a mean of 0.8.
        for (int i = 0; i < 20; ++i)
            study.addBeat(starts[static_cast<size_t>(i)], 0.4, i % 2 ? 2 : 1, i == 4 ? 0.62 : 0.8, 0.8,
                          i % 2 ? 1 : 0);
        study.addBeat(starts[20], 0.4, 0);
        // A negative RR makes the fixture store no RR for the deleted beat.
        study.addBeat(starts[21], 0.4, -1, -1.0);
        QObject::connect(&grid, &TBeatSelectionDisplay::OnSelectBeat,
                         [this](QObject*) { fired.push_back(grid.selectedBeatId); });
        showSized(grid, 250, 252);
        // No class is chosen yet, so the grid stays blank.
        grid.setBeatClassification(study.classes.get());
    }
    QPoint cellCentre(int i) const { return {grid.cellX(i) + 25, grid.cellY(i) + 50}; }
};

TEST(BeatGrid, RRText)
{
    // The C locale makes the texts use a decimal point.
    QLocale::setDefault(QLocale::c());
    struct Case {
        double rr, mean;
        const char* text;
        std::uint32_t color;
    } cases[] = {
        {0.62, 0.80, "RR=0.62", tColor(90, 82, 0)},
        {1.00, 0.80, "RR=1.00", tColor(0, 127, 0)},
        {0.20, 0.80, "RR=0.20", tColor(254, 0, 0)},
        {-1.0, 0.80, "RR=---", tColor(254, 0, 0)},
    };
    for (const Case& c : cases) {
        // The colour follows how RR compares with the mean RR. 0.62 against 0.80 gives the
        // in-between (90, 82, 0); a missing RR prints dashes in red.
        TRRText t = rrText(c.rr, c.mean);
        EXPECT_EQ(t.text.toStdString(), c.text);
        EXPECT_EQ(t.color, c.color) << c.rr;
    }
}

TEST_F(BeatGridTest, OrdinaryUnclassifiedDeletedAndNoClass)
{
    EXPECT_TRUE(allWhite(grid.graphic));
    EXPECT_TRUE(fired.empty());
    // Choosing a class selects its first beat, 0, and fires once.
    grid.setSelectedClassId(1);
    EXPECT_EQ(fired, std::vector<int>{0});
    // Class 1's 10 beats make 3 rows of 4, with 2 visible.
    EXPECT_EQ(grid.rowCount, 3);
    EXPECT_EQ(grid.scrollBar()->maximum(), 1);
    // Beat 4 (cell 2) came 0.18 s early: RR text in (90, 82, 0).
    EXPECT_GT(countColor(grid.graphic, tColor(90, 82, 0), QRect(100, 0, 50, 100)), 0);
    EXPECT_GT(countColor(grid.graphic, tColor(0, 127, 0), QRect(0, 0, 50, 100)), 0);

    grid.setColorCode("V", 255);
    grid.setSelectedClassId(2);
    EXPECT_GT(countColor(grid.graphic, 255), 0);
    // The unclassified class shows beat 20 in black, since it has no colour code.
    grid.setSelectedClassId(0);
    EXPECT_EQ(grid.selectedBeatId, 20);
    EXPECT_EQ(countColor(grid.graphic, 255), 0);
    EXPECT_GT(countColor(grid.graphic, 0, QRect(0, 0, 50, 100)), 0);
    // Deleted beats are drawn in the grey trace colour, with no black.
    grid.setSelectedClassId(-1);
    EXPECT_EQ(grid.selectedBeatId, 21);
    EXPECT_GT(countColor(grid.graphic, kTraceGrey, QRect(5, 10, 40, 80)), 0);
    EXPECT_EQ(countColor(grid.graphic, 0, QRect(5, 10, 40, 80)), 0);
    // Neither -999 nor 7 names a class, so the grid blanks, clears its selection and ignores
    // input.
    grid.setSelectedClassId(-999);
    EXPECT_EQ(grid.selectedBeatId, -1);
    EXPECT_TRUE(allWhite(grid.graphic));
    EXPECT_EQ(grid.getMultipleSelectionCount(), 0);
    grid.setSelectedClassId(7); // no such class
    EXPECT_TRUE(allWhite(grid.graphic));
    press(&grid, {10, 10});
    key(&grid, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(grid.selectedBeatId, -1);
}

TEST_F(BeatGridTest, NarrowCellsShowNoRRText)
{
    grid.setSelectedClassId(1);
    grid.setCellSize(40);
    // Measured with the grid's own font, so the width test matches what the control would draw.
    GdiCanvas measure(grid.graphic);
    measure.setFont(grid.font());
    ASSERT_GE(measure.textWidth(QStringLiteral("RR=0.00")), 40);
    // Without the RR text, no green RR colour appears anywhere.
    EXPECT_EQ(countColor(grid.graphic, tColor(0, 127, 0)), 0);
}

TEST_F(BeatGridTest, MarksAreBeatIndicesAndFollowTheClass)
{
    grid.setSelectedClassId(1);
    // Cell 1 of class 1 is beat 2. Marks are reported as beat indices, not cell indices.
    press(&grid, cellCentre(1));
    EXPECT_EQ(grid.selectedBeatId, 2);
    press(&grid, cellCentre(3), Qt::ShiftModifier);
    EXPECT_EQ(grid.getMultipleSelectionBeats(), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(grid.selectedBeatId, 6);

    // A beat outside the shown class is ignored.
    grid.setSelectedBeatId(5); // beat of class 2: nothing
    EXPECT_EQ(grid.selectedBeatId, 6);
    grid.setSelectedBeatId(18);
    EXPECT_EQ(grid.selectedIndex, 9);

    // The class loses beats while shown: marks, selection and rows follow.
    TBeatClass* one = study.classes->getClass(1);
    // Class 1 is left with beats 0, 2 and 4. The marks shrink to 3, and the selection at cell 9 is
    // clamped to the last cell, 2.
    for (int beat : {18, 16, 14, 12, 10, 8, 6})
        one->removeBeat(beat);
    grid.updateGraphic();
    EXPECT_EQ(grid.marks.size(), 3u);
    EXPECT_EQ(grid.selectedIndex, 2);
    EXPECT_EQ(grid.getMultipleSelectionBeats(), (std::vector<int>{2, 4}));
    EXPECT_EQ(grid.scrollBar()->maximum(), 0);
    key(&grid, Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(grid.selectedIndex, 2);
    press(&grid, cellCentre(1));
    EXPECT_EQ(grid.selectedBeatId, 2);
    // A beat before the selected one leaves: the selection stays on its beat.
    one->removeBeat(0);
    grid.updateGraphic();
    EXPECT_EQ(grid.selectedIndex, 0);
    EXPECT_EQ(grid.selectedBeatId, 2);
}

TEST(BeatGrid, PatternNearTheStartReadsZerosBeforeSampleZero)
{
    EcgStudy study{1, 250};
    // The R peak falls 0.1 s after the beat start, at 0.1 s.
    study.writeSignal(20, {0.0});
    TBeat beat(0, study.signal.get());
    beat.setChannelValue(0, TChannelMeasure::Fiducial, 0.02); // window starts 0.08 s before sample 0
    Vector v = TBeatSelectionDisplay::getBeatPattern(&beat, 0);
    // 125 samples, 0.5 s at 250 Hz, normalised to zero mean and unit sum of squares. The 0.08 s
    // before sample 0 cover 20 of those samples.
    ASSERT_EQ(v.size, 125);
    EXPECT_NEAR(v.sumOfSquares(), 1.0, 1e-9);
    EXPECT_NEAR(v.mean(), 0.0, 1e-9);
    // The missing 20 samples are equal (zeros before the mean was removed).
    for (int i = 1; i < 20; ++i)
        EXPECT_DOUBLE_EQ(v.data[i], v.data[0]);
}

} // namespace
