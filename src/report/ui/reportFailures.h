#pragma once
// The messages of a report that could not be saved or printed, in the
// interface's language: what failed, on which file or printer, and why.
#include <QString>

namespace holter {

// "The report could not be saved in <path>: <reason>".
QString saveFailureText(const QString& path, int code);

// The printer (or its output file) that failed at the start, at a new page
// or at the end, with the reason when the system gave one.
enum class PrintStage { Start, NewPage, Finish };
QString printFailureText(PrintStage stage, const QString& printer, int code);

} // namespace holter
