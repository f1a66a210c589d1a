#include "platform/report/demoReport.h"
#include "platform/report/ui/reportPrinting.h"
#include "support/reportReadBack.h"
#include "support/shots.h"
#include "support/tempDir.h"

#include <QImage>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>


namespace {

testsupport::ToolRun run(const QString& program, const QStringList& args)
{
    return testsupport::runTool(program, args, 60000);
}

bool haveTools() { return testsupport::haveTools({"qpdf", "pdftotext", "pdftoppm", "pdfinfo"}); }

QString printToPdf(const rpt::Report& report, const std::filesystem::path& folder, const std::vector<int>& pages,
                   int copies = 1)
{
    const QString path = QString::fromStdString((folder / "report.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCopyCount(copies);
    rpt::printPreparedReport(report, printer, pages);
    return path;
}

} // namespace

TEST(ReportPrinting, DemoReportPrintsToAValidPdfWithItsTextsAndPictures)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    DemoReport demo;
    demo.report.prepare();
    TempDir dir;
    TestAddIn::lastDrawPrinting() = false;
    const QString pdf = printToPdf(demo.report, dir.path(), {0, 1, 2});
    EXPECT_TRUE(TestAddIn::lastDrawPrinting()); // views know they print

    EXPECT_EQ(run("qpdf", {"--check", pdf}).exitCode, 0);
    const QByteArray info = run("pdfinfo", {"-f", "1", "-l", "3", pdf}).out;
    EXPECT_TRUE(info.contains("Title:           Informe de demostración")) << info.constData();
    EXPECT_TRUE(info.contains("Pages:           3")) << info.constData();
    EXPECT_TRUE(info.contains("Page    1 size:  595 x 842 pts (A4)")) << info.constData();
    EXPECT_TRUE(info.contains("Page    3 size:  612 x 792 pts (letter)")) << info.constData();

    const QString text = QString::fromUtf8(run("pdftotext", {"-layout", pdf, "-"}).out);
    for (const char* expected : {"Informe de prueba", "Hospital de demostración", "Servicio de Cardiología",
                                 "Estilo 6", "Grupo 2 (0 elementos)", "Elemento 3.14", "Hoja 1", "Hoja 2", "Hoja 3",
                                 "Impreso: 12/12/2026", "segunda línea", "Derecha", "Vertical"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // Page 1 at 36 dpi: one report unit is 36 / 91.44 pixels.
    ASSERT_EQ(run("pdftoppm", {"-r", "36", "-f", "1", "-l", "2", "-png", pdf,
                               QString::fromStdString((dir.path() / "page").string())}).exitCode, 0);
    const QImage first(QString::fromStdString((dir.path() / "page-1.png").string()));
    const QImage second(QString::fromStdString((dir.path() / "page-2.png").string()));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    testsupport::saveShot(first, "ReportPrintedPage1");
    const auto at = [](double ux, double uy) { return QPoint(int(ux * 36 / 91.44), int(uy * 36 / 91.44)); };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 && std::abs(qBlue(a) - qBlue(b)) < 12;
    };
    // Institution box fill, the bitmap's top-left, white below it in its box,
    // the shaded group band, the add-in's light fill and the ellipse's green.
    EXPECT_TRUE(near(first.pixel(at(690, 130)), qRgb(0xD0, 0xE0, 0xF0)));
    EXPECT_FALSE(near(first.pixel(at(60, 42)), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(first.pixel(at(110, 122)), qRgb(255, 255, 255)));
    EXPECT_TRUE(near(first.pixel(at(650, 270)), qRgb(0xE8, 0xE8, 0xE8)));
    EXPECT_TRUE(near(second.pixel(at(150, 100)), qRgb(230, 230, 255)));
    EXPECT_TRUE(near(second.pixel(at(530, 120)), qRgb(0xC0, 0xFF, 0xC0)));
    // The footer rule lies near the bottom of the sheet.
    EXPECT_FALSE(near(second.pixel(at(300, 1005)), qRgb(255, 255, 255)));
}

TEST(ReportPrinting, PageChoiceAndCopies)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    DemoReport demo;
    demo.report.prepare();
    TempDir dir;
    const QString pdf = printToPdf(demo.report, dir.path(), {2}, 2);
    EXPECT_EQ(run("qpdf", {"--check", pdf}).exitCode, 0);
    const QString text = QString::fromUtf8(run("pdftotext", {pdf, "-"}).out);
    EXPECT_EQ(text.count("Hoja 3"), 4); // header and footer, twice
    EXPECT_FALSE(text.contains("Hoja 1"));
}

TEST(ReportPrinting, PagesFollowThePrintRange)
{
    QPrinter printer;
    struct Case {
        QPrinter::PrintRange range;
        QString list;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {QPrinter::AllPages, "", {0, 1, 2, 3}},
        {QPrinter::CurrentPage, "", {2}},
        {QPrinter::PageRange, "1,3-9", {0, 2, 3}},
        {QPrinter::PageRange, "7", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        printer.setPrintRange(c.range);
        printer.setPageRanges(QPageRanges());
        const QStringList parts = c.list.split(',', Qt::SkipEmptyParts);
        QPageRanges ranges;
        for (const QString& part : parts) {
            const QStringList ends = part.split('-');
            ranges.addRange(ends.front().toInt(), ends.back().toInt());
        }
        if (c.range == QPrinter::PageRange)
            printer.setPageRanges(ranges);
        EXPECT_EQ(rpt::pagesToPrint(printer, 2, 4), c.pages);
    }
}

TEST(ReportPrinting, APrinterThatCannotStartSaysWhichAndWhy)
{
    DemoReport demo;
    demo.report.prepare();
    TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "missing" / "report.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    try {
        rpt::printPreparedReport(demo.report, printer, {0});
        FAIL() << "printing into a missing folder went through";
    } catch (const rpt::PrintError& e) {
        EXPECT_EQ(e.stage, rpt::PrintError::Stage::Start);
        EXPECT_EQ(e.printer, path);
    }
}
