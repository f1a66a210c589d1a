#include "platform/report/ui/reportPrinting.h"

#include "platform/report/Report.h"
#include "platform/report/renderer.h"
#include "platform/report/reportErrors.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

namespace holter::rpt {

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
QPageSize pageSizeOf(const PreparedPage& page)
{
    return QPageSize(QSizeF(page.paperWidth / 10.0, page.paperHeight / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}
} // namespace

void printPreparedReport(const Report& report, QPrinter& printer, const std::vector<int>& pages)
{
    if (pages.empty())
        return;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setDocName(report.title());
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(pageSizeOf(report.preparedPage(pages.front())));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("the printer could not start printing");
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int index : pages) {
            const PreparedPage& page = report.preparedPage(index);
            if (!first) {
                printer.setPageSize(pageSizeOf(page));
                if (!printer.newPage())
                    throw ReportError("the printer could not start a new page");
            }
            first = false;
            const double sx = printer.logicalDpiX() / kUnitDpi;
            const double sy = printer.logicalDpiY() / kUnitDpi;
            renderPreparedPage(page, painter, sx, sy, QPoint(0, 0), true);
        }
    }
    if (!painter.end())
        throw ReportError("the printer could not finish printing");
}

} // namespace holter::rpt
