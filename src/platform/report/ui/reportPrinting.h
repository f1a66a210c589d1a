#pragma once
// Printing of prepared pages: the pages a print dialog's choice means, and
// the printing itself on a given printer (the seam tests use with a PDF
// printer).
#include <vector>

class QPrinter;

namespace holter::rpt {

class Report;

// 0-based pages to print for the printer's range: all, the current page, or
// the page list (1-based in the dialog; numbers past the end are dropped).
std::vector<int> pagesToPrint(const QPrinter& printer, int currentPage, int pageCount);

// Prints `pages` of the prepared report on `printer`, each sheet sized like
// its prepared page, the views told that they print. Copies the printer does
// not make itself are printed one after another. ReportError when the
// printer cannot start.
void printPreparedReport(const Report& report, QPrinter& printer, const std::vector<int>& pages);

} // namespace holter::rpt
