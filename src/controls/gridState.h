#pragma once
// The cell grid the beat-class grid and the beat grid share: geometry,
// scrolling by rows, the selected cell, marks and keyboard moves. Plain
// state, so the rules are testable without a window.
#include <vector>

namespace holter {

enum class TGridKey { Right, Left, Down, Up, PageDown, PageUp, Home, End };

struct TGridState {
    static constexpr int minCellSize = 40;
    static constexpr int maxCellSize = 100;

    int visibleRows = 1;
    int columns = 1;
    int rowCount = 0;
    int firstRow = 0;
    int selectedIndex = 0;
    std::vector<int> marks; // one flag per cell: 1 marked
    int CellSize = 50;      // cell width; the height is twice as much

    int cellWidth() const { return CellSize; }
    int cellHeight() const { return 2 * CellSize; }

    // Rows and columns that fit in an image of width x height (at least 1
    // each) and the rows the cells need.
    void recalcSize(int width, int height, int cells);
    int scrollMaximum() const { return rowCount > visibleRows ? rowCount - visibleRows : 0; }

    // Follows a new cell count: one flag per cell (kept by position, new
    // ones unmarked), the rows, the first row and the selected cell inside
    // the grid. With no cell the selection stays 0 and names nothing.
    void fitCells(int cells);

    // The cell under (x, y) in image pixels, lowered to the last cell; -1
    // outside the columns and visible rows or with no cell.
    int cellAt(int x, int y, int cells) const;

    // Moves the selection; true when it changed. Marks are left alone.
    bool moveSelection(TGridKey key, int cells);
    // Scrolls so the selected cell's row is visible; true when it scrolled.
    bool showSelection();
    bool rowVisible(int row) const { return row >= firstRow && row < firstRow + visibleRows; }

    // Top-left pixel of a cell that lies in a visible row.
    int cellX(int i) const { return (i % columns) * cellWidth(); }
    int cellY(int i) const { return (i / columns - firstRow) * cellHeight(); }

    void flipMark(int i);
    // Clears every mark, then marks from..to (either order, both included).
    void markRange(int from, int to);
    void clearMarks();
    int markCount() const;
    // Cell positions of the marked cells, ascending.
    std::vector<int> markedCells() const;
};

} // namespace holter
