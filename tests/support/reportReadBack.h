#pragma once
// A report read back as a user gets it: its PDF through the command-line
// tools, its pages in the preview.
#include "platform/errors.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace testsupport {

struct ToolRun {
    int exitCode; // -1 when the tool crashed
    QByteArray out;
};

inline ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

// Whether every tool is on the PATH; the tests that need them skip otherwise.
inline bool haveTools(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// The report's first page shown whole in a 1000 x 1300 preview, rendered.
inline void showFirstPage(holter::rpt::ReportPreview& preview, const holter::rpt::Report* report)
{
    preview.resize(1000, 1300);
    preview.setPreparedReport(report);
    preview.show();
    preview.onePage();
    QApplication::processEvents();
    preview.renderImage();
}

// Dark pixels of every other row and column: ink, whatever the scale.
inline int darkPixelCount(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// Writes each placed memo line, one a line, with a blank line between pages.
class TextExport : public holter::rpt::ExportFilter {
public:
    using ExportFilter::ExportFilter;
    void onEndPage() override { text += "\n"; }
    void onText(int, int, const QString& line, holter::rpt::MemoView&) override { text += line.toUtf8() + "\n"; }
    void finish() override
    {
        if (out().write(text) != text.size())
            throw holter::FileError("error writing file");
    }

private:
    QByteArray text;
};

// The texts of a report's prepared pages, as the text export writes them.
inline QString preparedText(const holter::rpt::Report& report)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    report.exportTo([](QIODevice& o, const holter::rpt::Report& r) { return std::make_unique<TextExport>(o, r); }, out);
    return QString::fromUtf8(out.data());
}

} // namespace testsupport
