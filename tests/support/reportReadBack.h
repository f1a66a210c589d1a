#pragma once
// A report read back as a user gets it: its PDF through the command-line
// tools, its pages in the preview.
#include "platform/report/ui/ReportPreview.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <initializer_list>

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

} // namespace testsupport
