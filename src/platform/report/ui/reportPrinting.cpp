/*
 * Prints prepared pages. pagesToPrint turns the printer's range choice into 0-based page indices,
 * and printPreparedReport opens one print job for them. It sizes each sheet from its prepared page
 * and renders it at the printer's resolution. A failure throws a PrintError that records the step,
 * the target and errno.
 */
#include "platform/report/ui/reportPrinting.h"

#include "platform/report/Report.h"
#include "platform/report/renderer.h"
#include "platform/report/reportErrors.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

#include <cerrno>

namespace holter::rpt {

// A current page outside 0 to pageCount-1 gives nothing, and ranges are 1-based: 2-4 with three
// pages gives indices 1 and 2. Every other range choice gives all pages.
std::vector<int> pagesToPrint(const QPrinter& printer, int currentPage, int pageCount)
{
    std::vector<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage >= 0 && currentPage < pageCount)
            pages.push_back(currentPage);
        break;
    case QPrinter::PageRange:
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            for (int p = r.from; p <= r.to && p <= pageCount; ++p)
                if (p >= 1)
                    pages.push_back(p - 1);
        break;
    default:
        for (int p = 0; p < pageCount; ++p)
            pages.push_back(p);
        break;
    }
    return pages;
}

namespace {
[[noreturn]] void fail(const QPrinter& printer, const char* what, PrintError::Stage stage)
{
    // errno is saved before the strings below are built, as building them may change it. The
    // target is the output file when printing to one, else the printer's name.
    const int code = errno;
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    throw PrintError(what, stage, target, code);
}

// Tenths of mm become mm, so 2100 gives 210.0. ExactMatch keeps the size as given rather than a
// nearby standard size.
QPageSize pageSizeOf(const PreparedPage& page)
{
    return QPageSize(QSizeF(page.paperWidth / 10.0, page.paperHeight / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}
} // namespace

void printPreparedReport(const Report& report, QPrinter& printer, const std::vector<int>& pages)
{
    // An empty list starts no print job.
    if (pages.empty())
        return;
    // When the printer makes copies itself the loop runs once. Otherwise the whole list repeats:
    // two copies of pages {0,1} print 0,1,0,1.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setDocName(report.title());
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    // The first sheet's size must be set before begin; later sizes are set before each newPage.
    printer.setPageSize(pageSizeOf(report.preparedPage(pages.front())));
    QPainter painter;
    // Cleared so that a failure without a system error reports code 0.
    errno = 0;
    if (!painter.begin(&printer))
        fail(printer, "the printer could not start printing", PrintError::Stage::Start);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int index : pages) {
            const PreparedPage& page = report.preparedPage(index);
            if (!first) {
                printer.setPageSize(pageSizeOf(page));
                if (!printer.newPage())
                    fail(printer, "the printer could not start a new page", PrintError::Stage::NewPage);
            }
            first = false;
            // Full-page mode puts the origin at the paper's corner; report units are scaled per
            // axis from the printer's resolution.
            const double sx = printer.logicalDpiX() / kUnitDpi;
            const double sy = printer.logicalDpiY() / kUnitDpi;
            renderPreparedPage(page, painter, sx, sy, QPoint(0, 0), true);
        }
    }
    if (!painter.end())
        fail(printer, "the printer could not finish printing", PrintError::Stage::Finish);
}

} // namespace holter::rpt
