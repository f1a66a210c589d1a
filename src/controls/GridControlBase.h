#pragma once
// The window side of the cell grids: off-screen image, vertical scroll bar
// by rows, mouse selection and marks, keyboard, wheel, double click and the
// drawing of marks, selection, grid lines and cells. The beat-class grid and
// the beat grid say what the cells are.
#include "controls/gridState.h"
#include "controls/scrollingControl.h"
#include "platform/draw/beatColors.h"
#include "platform/draw/gdiCanvas.h"

#include <QImage>

#include <string>
#include <vector>

class Vector;

class TGridControlBase : public holter::TScrollingControl, public holter::TGridState {
    Q_OBJECT
public:
    explicit TGridControlBase(QWidget* parent = nullptr);

    // Ignored outside 40..100 or when equal to the current size.
    void setCellSize(int n);
    int getCellWidth() const { return CellSize; }
    int getCellHeight() const { return 2 * CellSize; }
    void setColorCode(const std::string& label, int c);
    void clearMultipleSelection();
    void showSelection();
    void updateGraphic();

    QImage graphic;
    holter::ColorCodeMap colorCodes;

signals:
    void OnDblClick(QObject* sender);

protected:
    bool event(QEvent* event) override;
    // Whether there is anything to show (a classification, and for the
    // beat grid a shown class).
    virtual bool hasCells() const = 0;
    virtual int cellCount() const = 0;
    // Runs at the start of every drawing, before the cells are counted.
    virtual void refreshCells() {}
    // Whether cell i holds something other than the current selection and
    // can be selected (mouse step 3).
    virtual bool canSelectCell(int i) = 0;
    virtual void selectionChanged() = 0;
    virtual void drawCell(holter::GdiCanvas& canvas, int i, int x, int y) = 0;

    void recalcSize();
    void updateScroll();
    void changed() override;
    void draw();
    // Brings marks, rows and selection in line with the cells now present.
    void fitCells();
    int visibleCellCount() const { return hasCells() ? cellCount() : 0; }

    // A shape of unit norm per channel, stacked in the cell.
    void drawTraces(holter::GdiCanvas& canvas, int x, int y, const std::vector<Vector>& shapes,
                    std::uint32_t color);
    void drawCornerText(holter::GdiCanvas& canvas, int x, int y, const QString& text,
                        std::uint32_t color);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollOnChange(int position) override;
    void wheelStep(bool forward, bool shift) override;

private:
    void syncScroll();
    void handlePress(QMouseEvent* event);
};
