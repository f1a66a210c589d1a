// The conclusion as the conclusion editor writes it, through the whole
// report: the preview's drawing, the printer (printing to a PDF file) and the
// PDF export show the same lines, formatted as typed, and a conclusion longer
// than its box goes on on the next page in all three.
#include "model/holterReportData.h"
#include "platform/pdf/pdfTestUtil.h"
#include "platform/report/Report.h"
#include "platform/report/renderer.h"
#include "platform/report/ui/reportPrinting.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/fHolterReport.h"
#include "platform/i18n.h"
#include "support/realisticStudy.h"
#include "support/reportReadBack.h"
#include "support/tempDir.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>

using namespace holter::rpt;
namespace fs = std::filesystem;

namespace {

using testsupport::runTool;

// The lines pdftotext reads inside a box of a page, the box in report units.
std::vector<std::string> linesIn(const QString& pdf, int page, const QRect& box)
{
    const auto points = [](int units) { return QString::number(std::lround(units * 72 / kUnitDpi)); };
    const QByteArray out =
        runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-x", points(box.x()), "-y",
                              points(box.y()), "-W", points(box.width()), "-H", points(box.height()), pdf, "-"})
            .out;
    std::vector<std::string> lines;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (const QString t = line.simplified(); !t.isEmpty())
            lines.push_back(t.toStdString());
    return lines;
}

// The conclusion's lines page after page: every rich-text box of the
// prepared pages, read back from the PDF.
std::vector<std::string> conclusionLines(const QString& pdf, const Report& report)
{
    std::vector<std::string> lines;
    for (int p = 0; p < report.preparedPageCount(); ++p)
        for (int i = 0; i < report.preparedPage(p).objectCount(); ++i) {
            const auto v = report.preparedPage(p).createView(i);
            if (v->typeCode() == kTypeRich)
                for (const std::string& l : linesIn(pdf, p + 1, QRect(v->x, v->y, v->dx, v->dy)))
                    lines.push_back(l);
        }
    return lines;
}

RealisticStudy& study()
{
    static RealisticStudy s;
    return s;
}

struct ConclusionOutputs : ::testing::Test {
    TempDir dir;
    RealisticStudy& s = study();
    std::unique_ptr<TFormHolterReport> form;

    void SetUp() override
    {
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        s.db.setConfig("language/report", "es");
    }

    void prepare(const std::string& conclusion)
    {
        // The summary page alone, so that what follows it is the conclusion.
        for (const char* k : {"printSummaryTable", "printBradyTable", "printBPMGraphic", "printRRGraphic",
                              "printPVCGraphic", "printPSVCGraphic", "printSTGraphic", "printSTTable",
                              "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
                              "printQTGraphic", "printPRGraphic"})
            s.study->reportData->setOption(k, "false");
        s.study->properties["conclusion"] = conclusion;
        form = std::make_unique<TFormHolterReport>(&s.db);
        form->prepareReport(s.study);
    }

    QString path(const char* name) const { return QString::fromStdString((dir.path() / name).string()); }

    QString exported()
    {
        const QString pdf = path("export.pdf");
        form->report.exportTo([](QIODevice& o, const Report& r) { return std::make_unique<TfrPDFExportFilter2>(o, r); },
                              pdf);
        return pdf;
    }

    QString printed()
    {
        const QString pdf = path("printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        std::vector<int> pages;
        for (int i = 0; i < form->report.preparedPageCount(); ++i)
            pages.push_back(i);
        printPreparedReport(form->report, printer, pages);
        return pdf;
    }

    // What the preview draws, at a screen's scale of 55 dpi, written as the
    // page's vector drawing so that its text can be read back.
    QString previewed()
    {
        const QString pdf = path("preview.pdf");
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(55);
        QPainter painter(&writer);
        const double scale = 55 / kUnitDpi;
        for (int i = 0; i < form->report.preparedPageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            renderPreparedPage(form->report.preparedPage(i), painter, scale, scale, QPoint(0, 0), false);
        }
        painter.end();
        return pdf;
    }
};

std::string longConclusion(int lines)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\n\\pard \\f0\\fs24 ";
    for (int i = 1; i <= lines; ++i)
        rtf += "L\\'ednea " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " de la conclusi\\'f3n.\\par\n";
    return rtf + "}";
}

} // namespace

TEST_F(ConclusionOutputs, TheSameLinesInPreviewPrintAndPdf)
{
    if (!testsupport::haveTools({"pdftotext"}))
        GTEST_SKIP() << "poppler-utils not installed";
    const struct {
        const char* name;
        std::string rtf;
        std::vector<std::string> expected; // as read back
    } cases[] = {
        {"line break", "{\\rtf1\\ansi FA paroxistica\\line TV no sostenida\\par}",
         {"FA paroxistica", "TV no sostenida"}},
        {"outside Windows-1252", "{\\rtf1\\ansi\\uc1 QTc \\u8805?500 ms\\par}", {"QTc \u2265500 ms"}},
        {"bold group, then plain",
         "{\\rtf1\\ansi {\\b Ritmo sinusal} con extras\\'edstoles aisladas.\\par Pausa de 2,8 s.\\par}",
         {"Ritmo sinusal con extras\u00edstoles aisladas.", "Pausa de 2,8 s."}},
    };
    for (const auto& k : cases) {
        prepare(k.rtf);
        ASSERT_EQ(form->report.preparedPageCount(), 1) << k.name;
        const std::vector<std::string> pdf = conclusionLines(exported(), form->report);
        EXPECT_EQ(pdf, k.expected) << k.name;
        EXPECT_EQ(conclusionLines(printed(), form->report), pdf) << k.name;
        EXPECT_EQ(conclusionLines(previewed(), form->report), pdf) << k.name;
    }

    // Only the group is bold: the plain text after it goes back to the
    // regular face in the PDF's own drawing.
    const QString ops = pdftest::contents([&] {
        QFile f(exported());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const qsizetype bold = ops.indexOf(QStringLiteral("(Ritmo sinusal) Tj"));
    const qsizetype plain = ops.indexOf(QStringLiteral("( con extras"));
    ASSERT_GE(bold, 0);
    ASSERT_GT(plain, bold);
    const auto fontBefore = [&](qsizetype at) {
        const qsizetype tf = ops.lastIndexOf(QStringLiteral(" Tf"), at);
        const qsizetype name = ops.lastIndexOf(QLatin1Char('/'), tf);
        return ops.mid(name, tf - name);
    };
    EXPECT_NE(fontBefore(bold), fontBefore(plain));
}

TEST_F(ConclusionOutputs, AConclusionThreeTimesItsBoxGoesOnOnTheNextPage)
{
    if (!testsupport::haveTools({"pdftotext"}))
        GTEST_SKIP() << "poppler-utils not installed";
    // The box holds about 22 lines of 12 points.
    prepare(longConclusion(66));
    ASSERT_EQ(form->report.preparedPageCount(), 2);
    std::vector<std::string> expected;
    for (int i = 1; i <= 66; ++i)
        expected.push_back(QString::fromUtf8("Línea %1 de la conclusión.").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    const std::vector<std::string> pdf = conclusionLines(exported(), form->report);
    EXPECT_EQ(pdf, expected);
    EXPECT_EQ(conclusionLines(printed(), form->report), pdf);
    EXPECT_EQ(conclusionLines(previewed(), form->report), pdf);
    // The summary page's box keeps what fits in it, the next page the rest,
    // above its footer.
    const auto box = [&](int page) {
        for (int i = 0; i < form->report.preparedPage(page).objectCount(); ++i)
            if (auto v = form->report.preparedPage(page).createView(i); v->typeCode() == kTypeRich)
                return QRect(v->x, v->y, v->dx, v->dy);
        return QRect();
    };
    const QRect first = box(0), second = box(1);
    EXPECT_EQ(first.height(), 338);
    EXPECT_LT(second.bottom(), paperUnits(form->report.preparedPage(1).paperHeight) - 36 - 26);
    EXPECT_NEAR(double(linesIn(exported(), 1, first).size()), 21, 1); // 12-point lines in 94 mm
}
