#pragma once
// Reading back what the PDF writer wrote: content streams (inflated when
// deflated), tokens, and the Debian PDF tools where they are installed.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace pdftest {

// Every stream's data in file order, inflated when it is deflated.
std::vector<QByteArray> streams(const QByteArray& pdf);
// The page content streams (those holding text or path operators).
QString contents(const QByteArray& pdf);
// Whitespace-separated tokens.
QStringList tokens(const QString& text);
// True when `needle` occurs as a run of whole tokens in `haystack`.
bool hasTokens(const QString& haystack, const QString& needle);

bool haveTool(const char* name);
// Output of a tool, with its exit status.
int runTool(const QStringList& arguments, QByteArray* output = nullptr);
// Page `page` (from 1) rendered at `dpi`.
QImage renderPage(const std::filesystem::path& pdf, int page, int dpi);

} // namespace pdftest
