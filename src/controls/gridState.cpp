#include "controls/gridState.h"

#include <algorithm>

namespace holter {

void TGridState::recalcSize(int width, int height, int cells)
{
    visibleRows = std::max(height / cellHeight(), 1);
    columns = std::max(width / cellWidth(), 1);
    rowCount = (std::max(cells, 0) + columns - 1) / columns;
}

void TGridState::fitCells(int cells)
{
    cells = std::max(cells, 0);
    marks.resize(static_cast<size_t>(cells), 0);
    rowCount = (cells + columns - 1) / columns;
    firstRow = std::clamp(firstRow, 0, scrollMaximum());
    selectedIndex = std::clamp(selectedIndex, 0, std::max(cells - 1, 0));
}

int TGridState::cellAt(int x, int y, int cells) const
{
    if (cells <= 0 || x < 0 || y < 0)
        return -1;
    const int col = x / cellWidth();
    const int row = y / cellHeight();
    if (col >= columns || row >= visibleRows)
        return -1;
    return std::min(col + (row + firstRow) * columns, cells - 1);
}

bool TGridState::moveSelection(TGridKey key, int cells)
{
    const int n = cells;
    int& s = selectedIndex;
    const int before = s;
    auto pastBottom = [&] { return s >= (firstRow + visibleRows) * columns; };
    auto aboveTop = [&] { return s < columns * firstRow; };
    switch (key) {
    case TGridKey::Right:
        if (s + 1 < n) {
            ++s;
            if (pastBottom())
                ++firstRow;
        }
        break;
    case TGridKey::Left:
        if (s >= 1) {
            --s;
            if (aboveTop())
                --firstRow;
        }
        break;
    case TGridKey::Down:
        if (s < n - 1) {
            s = std::min(s + columns, n - 1);
            if (pastBottom())
                ++firstRow;
        }
        break;
    case TGridKey::Up:
        if (s > 0) {
            s = std::max(s - columns, 0);
            if (aboveTop())
                --firstRow;
        }
        break;
    case TGridKey::PageDown:
        if (s < n - 1) {
            s = std::min(s + columns * visibleRows, n - 1);
            if (pastBottom())
                firstRow = s / columns - visibleRows + 1;
        }
        break;
    case TGridKey::PageUp:
        if (s > 0) {
            s = std::max(s - columns * visibleRows, 0);
            if (aboveTop())
                firstRow = s / columns;
        }
        break;
    case TGridKey::Home:
        if (s > 0) {
            s = 0;
            firstRow = 0;
        }
        break;
    case TGridKey::End:
        if (s < n - 1) {
            s = n - 1;
            firstRow = std::max(rowCount - visibleRows, 0);
        }
        break;
    }
    return s != before;
}

bool TGridState::showSelection()
{
    const int row = selectedIndex / columns;
    if (rowVisible(row))
        return false;
    firstRow = std::max(std::min(row, rowCount - visibleRows), 0);
    return true;
}

void TGridState::flipMark(int i)
{
    if (i >= 0 && i < static_cast<int>(marks.size()))
        marks[static_cast<size_t>(i)] = marks[static_cast<size_t>(i)] ? 0 : 1;
}

void TGridState::markRange(int from, int to)
{
    clearMarks();
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(marks.size()) - 1);
    for (int i = from; i <= to; ++i)
        marks[static_cast<size_t>(i)] = 1;
}

void TGridState::clearMarks() { std::fill(marks.begin(), marks.end(), 0); }

int TGridState::markCount() const
{
    return static_cast<int>(std::count_if(marks.begin(), marks.end(), [](int m) { return m != 0; }));
}

std::vector<int> TGridState::markedCells() const
{
    std::vector<int> out;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i])
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace holter
