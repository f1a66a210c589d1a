/*
 * Scroll area that shows the pages of a prepared report, with their positions and zoom kept in a
 * PreviewLayout. setPreparedReport copies page sizes into the layout; zoom and fit calls change
 * the layout, then relayout resets the scroll ranges and showPage scrolls to a page. Scrolling by
 * hand updates the current page through followScroll. Each paint redraws the visible part into
 * image_ and copies it to the viewport, and print hands the dialog's page choice to
 * printPreparedReport.
 */
#include "platform/report/ui/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/report/renderer.h"
#include "platform/report/ui/reportPrinting.h"
#include "platform/ui/handlerGuard.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace holter::rpt {

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Pixels per report unit at 100 % come from the screen's logical resolution over kUnitDpi; the
    // preview starts in page-width fit.
    layout_.setBaseScale(logicalDpiX() / kUnitDpi);
    layout_.setFit(PreviewLayout::Fit::PageWidth, 0);
}

// The report is not owned; null shows no pages. current_ is reset before showPage(0), so opening a
// report on page 0 emits no pageChanged.
void ReportPreview::setPreparedReport(const Report* report)
{
    report_ = report;
    std::vector<QSize> sizes;
    if (report_)
        for (int i = 0; i < report_->preparedPageCount(); ++i) {
            const PreparedPage& p = report_->preparedPage(i);
            sizes.emplace_back(paperUnits(p.paperWidth), paperUnits(p.paperHeight));
        }
    layout_.setPages(std::move(sizes));
    current_ = 0;
    relayout();
    showPage(0);
}

// A fixed zoom ends any fit mode; the current page is scrolled back to the top afterwards.
void ReportPreview::setZoom(double percent)
{
    layout_.setZoom(percent);
    relayout();
    showPage(current_);
}

void ReportPreview::onePage()
{
    layout_.setFit(PreviewLayout::Fit::OnePage, current_);
    relayout();
    showPage(current_);
}

void ReportPreview::pageWidth()
{
    layout_.setFit(PreviewLayout::Fit::PageWidth, current_);
    relayout();
    showPage(current_);
}

void ReportPreview::twoPages()
{
    layout_.setFit(PreviewLayout::Fit::TwoPages, current_);
    relayout();
    showPage(current_);
}

void ReportPreview::first() { showPage(0); }
// Steps move by a whole row, two pages in two-page mode.
void ReportPreview::prev() { showPage(current_ - layout_.columns()); }
void ReportPreview::next() { showPage(current_ + layout_.columns()); }
void ReportPreview::last() { showPage(pageCount() - 1); }

// An empty preview just resets to 0 and repaints. Otherwise the page is clamped and rounded down
// to the first page of its row, so page 5 in two-page mode gives 4. Its top is placed one gap
// below the viewport's top, and pageChanged fires only on a change.
void ReportPreview::showPage(int page)
{
    if (pageCount() == 0) {
        current_ = 0;
        viewport()->update();
        return;
    }
    page = std::clamp(page, 0, pageCount() - 1);
    page -= page % layout_.columns();
    const QRect r = layout_.pageRect(page);
    verticalScrollBar()->setValue(r.top() - PreviewLayout::kGap);
    if (page != current_) {
        current_ = page;
        emit pageChanged(current_);
    }
    viewport()->update();
}

// Must run after the layout or the viewport size changes. Each scroll range is the content size
// minus the view, never below 0.
void ReportPreview::relayout()
{
    layout_.setViewport(viewport()->size());
    const QSize content = layout_.contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    viewport()->update();
}

// The current page is the row under the point a third of the way down the viewport: at scroll 1000
// with a 600-pixel viewport, ordinate 1200.
void ReportPreview::followScroll()
{
    const int page = layout_.pageAt(verticalScrollBar()->value() + viewport()->height() / 3);
    if (pageCount() > 0 && page != current_) {
        current_ = page;
        emit pageChanged(current_);
    }
}

// The image is the viewport's size, at least 1 x 1, on a grey desk. Each page whose rectangle plus
// a 3-pixel shadow meets the visible area gets a dark shadow offset by 3,3, a white sheet, then
// its content at the layout's scale on both axes.
void ReportPreview::renderImage()
{
    image_ = QImage(viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(QColor(128, 128, 128));
    if (!report_)
        return;
    QPainter painter(&image_);
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible(scroll, viewport()->size());
    const double s = layout_.scale();
    // The report may have been prepared again since it was set; pages it no
    // longer has are not drawn.
    const int pages = std::min(pageCount(), report_->preparedPageCount());
    for (int i = 0; i < pages; ++i) {
        const QRect r = layout_.pageRect(i);
        if (!r.adjusted(0, 0, 3, 3).intersects(visible))
            continue;
        const QRect onScreen = r.translated(-scroll);
        painter.fillRect(onScreen.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(onScreen, Qt::white);
        renderPreparedPage(report_->preparedPage(i), painter, s, s, onScreen.topLeft(), false);
    }
}

// Whatever renderImage managed before a failure is still copied to the screen.
void ReportPreview::paintEvent(QPaintEvent*)
{
    // A page that cannot be drawn (an add-in whose class is gone, a damaged
    // record) leaves the image as far as it got.
    guarded(HandlerGuard::logging("ReportPreview::paint"), [&] { renderImage(); });
    QPainter painter(viewport());
    painter.drawImage(0, 0, image_);
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    guarded(HandlerGuard::logging("ReportPreview::resize"), [&] { relayout(); });
}

// dx and dy are unused because rendering reads the scroll bar values directly; only the current
// page and a repaint need updating.
void ReportPreview::scrollContentsBy(int, int)
{
    guarded(HandlerGuard::logging("ReportPreview::scroll"), [&] { followScroll(); });
    viewport()->update();
}

// Without a menu a right click does nothing.
void ReportPreview::contextMenuEvent(QContextMenuEvent* event)
{
    if (menu_)
        menu_->exec(event->globalPos());
}

// Does nothing when there are no prepared pages. The dialog allows a page range or the current
// page but not a selection, limited to pages 1 to the page count; the current page passed on is
// current_.
void ReportPreview::print(QWidget* parent)
{
    if (!report_ || report_->preparedPageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, report_->preparedPageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    printPreparedReport(*report_, printer, pagesToPrint(printer, current_, report_->preparedPageCount()));
}

} // namespace holter::rpt
