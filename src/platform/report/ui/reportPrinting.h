#pragma once
// Printing of prepared pages: the pages a print dialog's choice means, and
// the printing itself on a given printer (the seam tests use with a PDF
// printer).
#include "platform/report/reportErrors.h"

#include <QString>

#include <vector>

class QPrinter;

namespace holter::rpt {

class Report;

// A printer that failed: at which step, on which printer (or output file),
// and the system's error number when one was given (0 otherwise).
struct PrintError : ReportError {
    enum class Stage { Start, NewPage, Finish };
    PrintError(const std::string& what, Stage stage, QString printer, int code)
        : ReportError(what), stage(stage), printer(std::move(printer)), code(code)
    {
    }
    Stage stage;
    QString printer;
    int code;
};

// 0-based pages to print for the printer's range: all, the current page, or
// the page list (1-based in the dialog; numbers past the end are dropped).
std::vector<int> pagesToPrint(const QPrinter& printer, int currentPage, int pageCount);

// Prints `pages` of the prepared report on `printer`, each sheet sized like
// its prepared page, the views told that they print. Copies the printer does
// not make itself are printed one after another. PrintError when the
// printer cannot start, go on or finish.
void printPreparedReport(const Report& report, QPrinter& printer, const std::vector<int>& pages);

} // namespace holter::rpt
