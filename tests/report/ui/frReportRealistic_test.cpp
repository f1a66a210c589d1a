// The report view over the realistic study, as a technician uses it: the
// report generates, pages and zooms, takes another letterhead, a typed value
// and fewer pages, and is saved and printed as PDF files that show what the
// preview shows.
#include "report/ui/frReport.h"

#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "platform/i18n.h"
#include "platform/report/PreparedPage.h"
#include "platform/report/Report.h"
#include "platform/report/renderer.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/reportPrinting.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "report/ui/frameFixture.h"
#include "support/realisticStudy.h"
#include "support/reportReadBack.h"
#include "support/shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::runTool;

bool haveTools() { return testsupport::haveTools({"qpdf", "pdftoppm", "pdftotext", "pdfinfo"}); }

int pdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).out);
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// A page at 72 dpi (one pixel a point), grey, shrunk to a coarse grid so
// that glyph shapes and anti-aliasing do not count, only where ink lies.
QImage coarse(const QImage& page)
{
    return page.convertToFormat(QImage::Format_Grayscale8)
        .scaled(60, 85, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage previewPage(const holter::rpt::Report& report, int page, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double scale = 72.0 / 25.4 / 3.6;
    holter::rpt::renderPreparedPage(report.preparedPage(page), painter, scale, scale, QPoint(0, 0), false);
    painter.end();
    return image;
}

// Mean difference of grey levels, 0..255.
double difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

RealisticStudy& realistic()
{
    static RealisticStudy s;
    return s;
}

struct RealisticFrame : ::testing::Test {
    RealisticStudy& s = realistic();
    TempDir dir;
    FrameMessages messages;
    QWidget host;
    TFrameReport* frame = nullptr;
    QString printedPdf;

    void SetUp() override
    {
        testApp();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage("es");
        THolterStudy& st = *s.study;
        st.properties["patient/name"] = "María José";
        st.properties["patient/surname"] = "Núñez";
        st.properties["patient/age"] = "63";
        st.properties["doctorName"] = "Dra. Peña";
        s.db.setConfig("language/report", "es");
        s.db.headings = {
            {"Clínica del Sur", "Servicio de Cardiología", "", "Av. Belgrano 1234 - Córdoba", "Tel. (0351) 555-0100",
             "true"},
            {"Hospital Norte", "Unidad Holter", "", "Ruta 9 km 12", "", "false"},
        };
        s.db.setConfig("institution/name", "CLÍNICA DEL SUR");
        st.reportData->removeUserData("HEART_RATE/avgBPMvalue");
        for (const char* key : kPrintOptionKeys)
            st.reportData->setOption(key, st.reportData->getDefaultOption(key));

        TFrameReport::Services services;
        services.print = [this](const holter::rpt::Report& report, int) {
            printedPdf = QString::fromStdString((dir.path() / "printed.pdf").string());
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedPdf);
            std::vector<int> pages;
            for (int i = 0; i < report.preparedPageCount(); ++i)
                pages.push_back(i);
            holter::rpt::printPreparedReport(report, printer, pages);
        };
        frame = new TFrameReport(&host, s.db, services);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        host.resize(1100, 900);
        frame->setStudy(s.study);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // What the study window does each time it shows the report.
        frame->updateHeadings();
        frame->generateReport();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    const holter::rpt::Report& shown() const { return frame->currentGenerator()->report(); }
};

} // namespace

TEST_F(RealisticFrame, ShowsTheSummaryPage)
{
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
    EXPECT_EQ(frame->cbHeadings->currentIndex(), 0);
    ASSERT_NE(frame->currentGenerator(), nullptr);
    EXPECT_GT(frame->frPreview->pageCount(), 8);
    frame->ActionOnePage->trigger();
    QApplication::processEvents();
    frame->frPreview->renderImage();
    testsupport::saveShot(host, "FrameReport");
}

TEST_F(RealisticFrame, WhatTheUserChangesReachesThePreviewTheFileAndThePrinter)
{
    const int pages = frame->frPreview->pageCount();
    ASSERT_GT(pages, 8);
    holter::rpt::ReportPreview& preview = *frame->frPreview;
    frame->ActionNext->trigger();
    EXPECT_EQ(preview.currentPage(), 1);
    frame->ActionLast->trigger();
    EXPECT_EQ(preview.currentPage(), pages - 1);
    frame->ActionFirst->trigger();
    EXPECT_EQ(preview.currentPage(), 0);
    frame->ActionZoomOriginal->trigger();
    for (double expected : {150, 200, 200}) {
        frame->ActionZoomIn->trigger();
        EXPECT_EQ(preview.zoom(), expected);
    }

    // Another letterhead: five keys, a new report under it.
    const IReportGenerator* before = frame->currentGenerator();
    frame->cbHeadings->setCurrentIndex(1);
    emit frame->cbHeadings->activated(1);
    EXPECT_EQ(s.db.getConfig("institution/name"), "Hospital Norte");
    EXPECT_EQ(s.db.getConfig("institution/department"), "Unidad Holter");
    EXPECT_EQ(s.db.getConfig("institution/data[0]"), "Ruta 9 km 12");
    EXPECT_EQ(s.db.getConfig("institution/data[1]"), "");
    EXPECT_EQ(s.db.getConfig("institution/logo"), "");
    EXPECT_NE(frame->currentGenerator(), before);
    EXPECT_TRUE(preparedText(shown()).contains("Hospital Norte"));

    // A typed value is printed after OK.
    QTimer::singleShot(0, [&] {
        dataEditor()->dataGrid->item(0, 1)->setText("987 lpm");
        dataEditor()->btOK->click();
    });
    frame->ActionEditExecute();
    EXPECT_TRUE(preparedText(shown()).contains("987 lpm"));

    // Graphics switched off: their pages go.
    QTimer::singleShot(0, [&] {
        TFormReportOptions& d = *options();
        for (const char* key : {"printBPMGraphic", "printRRGraphic", "printSTGraphic", "printHRVTimeGraphic",
                                "printHRVFreqGraphic", "printQTGraphic", "printPRGraphic"})
            d.sectionBox(key)->setChecked(false);
        d.btOK->click();
    });
    frame->ActionOptionsExecute();
    const int fewer = frame->frPreview->pageCount();
    EXPECT_LT(fewer, pages);
    EXPECT_EQ(fewer, shown().preparedPageCount());
    EXPECT_TRUE(messages.texts.empty());

    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    const QString saved = QString::fromStdString((dir.path() / "informe.pdf").string());
    messages.paths.push_back(saved);
    frame->ActionSave->trigger();
    EXPECT_EQ(messages.saveQuestion.fileName.toStdString(), "Núñez María José - Informe Holter");
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(runTool("qpdf", {"--check", saved}).exitCode, 0);
    EXPECT_EQ(pdfPages(saved), fewer);
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", saved, "-"}).out);
    EXPECT_TRUE(text.contains("987 lpm"));
    EXPECT_TRUE(text.contains("Hospital Norte"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Núñez")));

    // Each saved page looks like the page the preview draws.
    const QString prefix = QString::fromStdString((dir.path() / "saved").string());
    ASSERT_EQ(runTool("pdftoppm", {"-r", "72", "-png", saved, prefix}).exitCode, 0);
    for (int page = 0; page < fewer; ++page) {
        const QImage rendered(prefix + QStringLiteral("-%1.png").arg(page + 1, fewer >= 10 ? 2 : 1, 10, QLatin1Char('0')));
        ASSERT_FALSE(rendered.isNull()) << page;
        const QImage drawn = previewPage(shown(), page, rendered.size());
        QImage blank(rendered.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        const double apart = difference(coarse(rendered), coarse(drawn));
        // A page with the same ink in the same places is far nearer than a
        // blank sheet is (the preview's grid is darker than the file's, which
        // weighs most on a page of sparse charts).
        EXPECT_LT(apart, 6.0) << "page " << page + 1;
        EXPECT_LT(apart * 2.5, difference(coarse(rendered), coarse(blank))) << "page " << page + 1;
    }

    // Printing gives the same pages and texts.
    frame->ActionPrint->trigger();
    ASSERT_FALSE(printedPdf.isEmpty());
    EXPECT_EQ(runTool("qpdf", {"--check", printedPdf}).exitCode, 0);
    EXPECT_EQ(pdfPages(printedPdf), fewer);
    const QString printedText = QString::fromUtf8(runTool("pdftotext", {"-layout", printedPdf, "-"}).out);
    EXPECT_TRUE(printedText.contains("987 lpm"));
    EXPECT_TRUE(printedText.contains("Hospital Norte"));
}

// The report's counts in the form their number takes in the report's
// language: counts typed in the data editor, 1, 0 (the plural, as a zero
// count reads beside the others) and 2.
TEST_F(RealisticFrame, CountsReadInTheFormOfTheirNumberInTheReportsLanguage)
{
    const struct {
        const char* language;
        const char* one;
        const char* zero;
        const char* two;
    } cases[] = {
        {"es", "Total: 1 latido\n", "Total: 0 latidos\n", "Pares: 2 eventos\n"},
        {"it", "Totale: 1 battito\n", "Totale: 0 battiti\n", "Coppie: 2 eventi\n"},
        {"pt", "Total: 1 batimento\n", "Total: 0 batimentos\n", "Pares: 2 eventos\n"},
        {"en", "Total: 1 beat\n", "Total: 0 beats\n", "Couplets: 2 events\n"},
    };
    const std::pair<const char*, const char*> typed[] = {{"Cantidad total de latidos ventriculares", "1"},
                                                         {"Cantidad total de latidos supraventriculares", "0"},
                                                         {"Cantidad total de pares ventriculares", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        s.db.setConfig("language/report", c.language);
        QTimer::singleShot(0, [&] {
            for (int row = 0; row < dataEditor()->dataGrid->rowCount(); ++row)
                for (const auto& [label, value] : typed)
                    if (dataEditor()->dataGrid->item(row, 0)->text() == QString::fromUtf8(label))
                        dataEditor()->dataGrid->item(row, 1)->setText(QString::fromLatin1(value));
            dataEditor()->btOK->click();
        });
        frame->ActionEditExecute();
        const QString text = preparedText(shown());
        for (const char* line : {c.one, c.zero, c.two})
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    }
    s.db.setConfig("language/report", "es");
    for (const char* key : {"PVC/TotalCount", "PSVC/TotalCount", "PVC/PairCount"})
        s.study->reportData->removeUserData(key);
}
