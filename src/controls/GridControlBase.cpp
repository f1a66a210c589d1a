/*
 * Implements the window side of the cell grids on top of TGridState. It owns the off-screen image,
 * keeps the vertical scroll bar in step with firstRow, and turns mouse, key, wheel and
 * context-menu input into selection, marks and cell-size changes. Most paths end in changed(),
 * which lets the subclass refresh its cells, fits marks, rows and selection to them, mirrors the
 * row position into the bar and redraws. draw() paints in a fixed order: white ground, mark fills,
 * selection box, grid lines, then each visible cell. What a cell holds comes from the subclass
 * through the pure virtual hooks.
 */
#include "controls/GridControlBase.h"

#include "controls/chartFrame.h"
#include "controls/controlInput.h"
#include "controls/selectionBox.h"
#include "model/vector.h"
#include "platform/draw/tColor.h"
#include "platform/ui/handlerGuard.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

using namespace holter;

namespace {
// Width in pixels of the bar docked at the right; resizeEvent narrows the image by the same
// amount.
constexpr int kScrollWidth = 20;
}

TGridControlBase::TGridControlBase(QWidget* parent) : TScrollingControl(Qt::Vertical, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(chartFont());
    scroll_->setRange(0, 0);
    // A small placeholder so draw and paintEvent have an image before the first resize.
    graphic = QImage(80, 100, QImage::Format_RGB32);
    graphic.fill(Qt::white);
    resize(100, 100);
}

// An accepted size recomputes columns and rows before changed() redraws, so the new size takes
// effect at once.
void TGridControlBase::setCellSize(int n)
{
    if (n < minCellSize || n > maxCellSize || n == CellSize)
        return;
    CellSize = n;
    recalcSize();
    changed();
}

void TGridControlBase::setColorCode(const std::string& label, int c)
{
    holter::setColorCode(colorCodes, label, c);
    changed();
}

void TGridControlBase::clearMultipleSelection()
{
    clearMarks();
    changed();
}

void TGridControlBase::showSelection()
{
    if (TGridState::showSelection())
        changed();
}

// Passes the image size, which leaves out the bar strip, and the current cell count to the grid
// state, then returns to the top row.
void TGridControlBase::recalcSize()
{
    TGridState::recalcSize(graphic.width(), graphic.height(), visibleCellCount());
    updateScroll();
}

// With no cells the bar and firstRow are left as they were.
void TGridControlBase::updateScroll()
{
    if (!hasCells())
        return;
    firstRow = 0;
    syncScroll();
}

// Writes page step, maximum and value with the bar's signals blocked, so a value set here never
// comes back through scrollOnChange as a user scroll.
void TGridControlBase::syncScroll()
{
    // firstRow is kept inside the range, so the bar only mirrors it.
    const QSignalBlocker block(scroll_);
    scroll_->setPageStep(visibleRows);
    scroll_->setMaximum(scrollMaximum());
    scroll_->setValue(firstRow);
}

// Order matters: refreshCells first so the count is current, fitCells so marks, firstRow and
// selection fit that count, then the bar, then the drawing.
void TGridControlBase::changed()
{
    refreshCells();
    fitCells();
    syncScroll();
    updateGraphic();
}

void TGridControlBase::fitCells()
{
    TGridState::fitCells(visibleCellCount());
}

void TGridControlBase::scrollOnChange(int position)
{
    if (position != firstRow) {
        firstRow = position;
        changed();
    }
}

// The bar is synced after drawing because draw() runs fitCells, which can move firstRow; the
// repaint is skipped while hidden.
void TGridControlBase::updateGraphic()
{
    draw();
    syncScroll();
    if (isVisible())
        repaint();
}

void TGridControlBase::draw()
{
    GdiCanvas c(graphic);
    c.fillRect(0, 0, graphic.width(), graphic.height(), 0xFFFFFF);
    // Also when the shown cells have gone: a selection among them goes too.
    refreshCells();
    if (!hasCells())
        return;
    fitCells();
    // Only the visible rows are walked: with 5 columns, firstRow 2, visibleRows 3 and 12 cells, i
    // runs from 10 up to min(12, 25) = 12, so cells 10 and 11.
    const int n = cellCount();
    const int cw = cellWidth(), ch = cellHeight();
    const int first = firstRow * columns;
    const int end = std::min(n, (firstRow + visibleRows) * columns);
    for (int i = first; i < end; ++i)
        if (marks[static_cast<size_t>(i)])
            c.fillRect(cellX(i) + 1, cellY(i) + 1, cellX(i) + cw, cellY(i) + ch, kMarkFill);
    // The box extends one pixel past the cell on the right and bottom.
    if (n > 0 && rowVisible(selectedIndex / columns)) {
        const int x = cellX(selectedIndex), y = cellY(selectedIndex);
        drawSelectionBox(c, x, y, x + cw + 1, y + ch + 1, true, hasFocus(), frameColors(*this));
    }
    // Grid lines cover only the columns and visible rows in use, not the whole image.
    c.setPen(kTraceGrey);
    for (int k = 1; k <= visibleRows; ++k)
        c.line(0, k * ch, columns * cw, k * ch);
    for (int k = 1; k <= columns; ++k)
        c.line(k * cw, 0, k * cw, visibleRows * ch);
    c.setFont(font());
    for (int i = first; i < end; ++i)
        drawCell(c, i, cellX(i), cellY(i));
}

void TGridControlBase::drawTraces(GdiCanvas& c, int x, int y, const std::vector<Vector>& shapes,
                                  std::uint32_t color)
{
    const int channels = static_cast<int>(shapes.size());
    if (channels < 1)
        return;
    const int iw = cellWidth() - 10, ih = cellHeight() - 10;
    const int d = ih / channels;
    c.setPen(color);
    std::vector<QPoint> points;
    for (int m = 0; m < channels; ++m) {
        const Vector& v = shapes[static_cast<size_t>(m)];
        points.clear();
        for (int i = 0; i < v.size; ++i) {
            // The last sample sits at iw * (size - 1) / size, one step short of the right margin.
            const int px = (i == 0 ? 0 : (i * iw) / v.size) + x + 5;
            const int py = chartTrunc((1 - 2 * v.data[i]) * (d / 2) + d * m + y + 5);
            points.emplace_back(px, py);
        }
        c.polyline(points);
    }
}

// Right-aligned two pixels in from the cell's top right corner.
void TGridControlBase::drawCornerText(GdiCanvas& c, int x, int y, const QString& text,
                                      std::uint32_t color)
{
    c.setTextColor(color);
    c.textOut(x + cellWidth() - c.textWidth(text) - 2, y + 2, text);
}

void TGridControlBase::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(width() - kScrollWidth, 0, kScrollWidth, height());
    // At least 40 by 40 less the bar width, so a very small widget still gets a usable image; the
    // paint Qt sends after a resize shows it.
    graphic = QImage(std::max(width(), 40) - kScrollWidth, std::max(height(), 40), QImage::Format_RGB32);
    recalcSize();
    fitCells();
    syncScroll();
    draw();
}

bool TGridControlBase::event(QEvent* event)
{
    return holter::guarded(holter::HandlerGuard::logging("TGridControlBase::event"), [&] {
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && visibleCellCount() > 0) {
            // From the keyboard the menu opens on the selected cell, brought
            // into view, as a right click opens it on the cell clicked.
            fitCells();
            showSelection();
            // The centre of the selected cell in widget coordinates; mapToGlobal gives the screen
            // point the menu needs.
            const QPoint at(cellX(selectedIndex) + cellWidth() / 2, cellY(selectedIndex) + cellHeight() / 2);
            const auto& asked = static_cast<QContextMenuEvent&>(*event);
            QContextMenuEvent onCell(QContextMenuEvent::Keyboard, at, mapToGlobal(at), asked.modifiers());
            // The new event goes through QWidget::event so the context-menu handling sees the cell
            // position; its acceptance is copied back so the parent does not also handle the
            // original.
            const bool handled = QWidget::event(&onCell);
            event->setAccepted(onCell.isAccepted());
            return handled;
        }
        return QWidget::event(event);
    }, true);
}

void TGridControlBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, graphic);
}

// Ctrl+left flips one mark and Shift+left marks from the selection to the clicked cell; after that
// any button moves the selection there if canSelectCell allows, so Ctrl and Shift clicks move it
// too.
void TGridControlBase::handlePress(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!hasCells())
        return;
    // The cells may have changed since the last drawing.
    fitCells();
    const int n = cellCount();
    const QPoint pos = event->position().toPoint();
    // Negative when the point is outside every cell, and the click then does nothing more.
    const int i = cellAt(pos.x(), pos.y(), n);
    if (i < 0)
        return;
    bool didChange = false;
    const bool left = event->button() == Qt::LeftButton;
    if (left && (event->modifiers() & Qt::ControlModifier)) {
        flipMark(i);
        didChange = true;
    } else if (left && (event->modifiers() & Qt::ShiftModifier) && selectedIndex >= 0) {
        markRange(selectedIndex, i);
        didChange = true;
    }
    if (canSelectCell(i)) {
        selectedIndex = i;
        selectionChanged();
        didChange = true;
    }
    if (didChange)
        changed();
}

void TGridControlBase::mousePressEvent(QMouseEvent* event)
{
    handlePress(event);
    event->accept();
}

void TGridControlBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Marks are cleared before the signal, so the owner sees only the single selection.
    clearMultipleSelection();
    emit OnDblClick(this);
    // Left for the owner as well.
    event->ignore();
}

void TGridControlBase::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted, unmapped ones too, so none reaches the parent.
    event->accept();
    if (!hasCells())
        return;
    if (event->modifiers() & Qt::KeypadModifier) {
        // Keypad plus and minus change the size by 10, 50 to 60 say, and are refused past the
        // bounds by setCellSize.
        if (event->key() == Qt::Key_Plus) {
            setCellSize(CellSize + 10);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            setCellSize(CellSize - 10);
            return;
        }
    }
    TGridKey key;
    switch (event->key()) {
    case Qt::Key_Right: key = TGridKey::Right; break;
    case Qt::Key_Left: key = TGridKey::Left; break;
    case Qt::Key_Down: key = TGridKey::Down; break;
    case Qt::Key_Up: key = TGridKey::Up; break;
    case Qt::Key_PageDown: key = TGridKey::PageDown; break;
    case Qt::Key_PageUp: key = TGridKey::PageUp; break;
    case Qt::Key_Home: key = TGridKey::Home; break;
    case Qt::Key_End: key = TGridKey::End; break;
    default: return;
    }
    fitCells();
    // True only when the selection moved.
    if (moveSelection(key, cellCount())) {
        selectionChanged();
        changed();
    }
}

void TGridControlBase::wheelStep(bool forward, bool shift)
{
    if (shift)
        setCellSize(CellSize + (forward ? 10 : -10));
    else
        scroll_->setValue(scroll_->value() + (forward ? -1 : 1));
}
