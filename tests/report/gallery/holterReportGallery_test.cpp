// The whole report of the realistic study, as a user gets it: Spanish,
// a letterhead with a logo, a typed value, a conclusion, two events (one
// longer than a strip) and the first hour of full disclosure; exported as a
// PDF that is checked and rendered, and shown in the preview.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/i18n.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"
#include "support/realisticStudy.h"
#include "support/reportReadBack.h"
#include "support/shots.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace holter::rpt;

namespace {

using testsupport::runTool;

bool haveTools() { return testsupport::haveTools({"qpdf", "pdftoppm", "pdftotext"}); }

RealisticStudy& study()
{
    static RealisticStudy s;
    return s;
}

struct HolterReportGallery : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TFormHolterReport> form;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage("es");
        RealisticStudy& s = study();
        THolterStudy& st = *s.study;
        gallery::dressForReport(s, "Palpitaciones referidas por la paciente");
        st.properties["indication"] = "Palpitaciones y mareos";
        st.properties["conclusion"] =
            "{\\rtf1\\ansi {\\b Ritmo sinusal} con extras\\'edstoles ventriculares aisladas.\\par Pausa de 2,8 s.\\par}";
        s.db.setConfig("language/report", "es");
        s.db.setConfig("institution/department", "Servicio de Cardiología");
        s.db.setConfig("institution/data[0]", "Av. Belgrano 1234 - Córdoba");
        s.db.setConfig("institution/data[1]", "Tel. (0351) 555-0100");
        QImage logo(240, 150, QImage::Format_RGB32);
        logo.fill(Qt::white);
        {
            QPainter p(&logo);
            p.setBrush(QColor(200, 30, 40));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(60, 15, 120, 120));
            p.setBrush(Qt::white);
            p.drawRect(QRect(108, 35, 24, 80));
            p.drawRect(QRect(80, 63, 80, 24));
        }
        const QString logoPath = QString::fromStdString((dir.path() / "logo.png").string());
        logo.save(logoPath);
        s.db.setConfig("institution/logo", logoPath.toStdString());
        THolterReportData& d = *st.reportData;
        for (const char* k : {"printCompleteEvent", "printFullDisclosure", "fullDisclosurePrintChannel(0)",
                              "fullDisclosurePrintChannel(1)"})
            d.setOption(k, "true");
        d.setUserData("demo/patient/weight", "61 kg");
        form = gallery::preparedReport(s);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(HolterReportGallery, ExportsToAPdfThatReadsLikeAHolterReport)
{
    EXPECT_TRUE(form->warnings().isEmpty());
    // Summary, hourly tables, trends, ST, HRV (4), QT, PR, two event strips
    // and a continuation on two pages, three full-disclosure pages.
    EXPECT_EQ(form->report.preparedPageCount(), 15);
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    const QString pdf = QString::fromStdString((dir.path() / "report.pdf").string());
    // As the report view does: the engine runs once more before the export.
    form->report.prepare();
    EXPECT_EQ(form->report.preparedPageCount(), 15);
    form->report.exportTo([](QIODevice& o, const Report& r) { return std::make_unique<TfrPDFExportFilter2>(o, r); },
                          pdf);
    EXPECT_EQ(runTool("qpdf", {"--check", pdf}).exitCode, 0);
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}).out);
    // The two hours analysed label the tables.
    for (const char* expected : {"María José Núñez", "Clínica del Sur", "Frecuencia cardíaca", "Sumario 2 hs.",
                                 "Total de latidos clasificados", "SDNN", "Variabilidad de la frecuencia cardíaca",
                                 "61 kg", "Palpitaciones referidas por la paciente", "full disclosure", "Hoja 15"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    const QString prefix = QString::fromStdString((dir.path() / "page").string());
    ASSERT_EQ(runTool("pdftoppm", {"-r", "80", "-png", pdf, prefix}).exitCode, 0);
    for (int page = 1; page <= form->report.preparedPageCount(); ++page) {
        const QImage image(prefix + QStringLiteral("-%1.png").arg(page, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(image.isNull()) << page;
        testsupport::saveShot(image, QStringLiteral("holterReport-page%1").arg(page, 2, 10, QLatin1Char('0')));
    }
}

// The rasters drawn, palettised and deflated ahead on worker threads give
// the file that one raster at a time gives, byte for byte, however many
// pages are in flight; the full-disclosure pages hold their span of the
// recording, not its samples.
TEST_F(HolterReportGallery, ParallelExportEqualsTheSerialOneByteForByte)
{
    int pagesByReference = 0;
    for (int p = 0; p < form->report.preparedPageCount(); ++p)
        for (int i = 0; i < form->report.preparedPage(p).objectCount(); ++i)
            pagesByReference += form->report.preparedPage(p).createView(i)->refersToSource();
    EXPECT_EQ(pagesByReference, 3);

    auto exported = [&](int pagesInFlight) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        form->report.exportTo(
            [pagesInFlight](QIODevice& o, const Report& r) {
                return std::make_unique<TfrPDFExportFilter2>(o, r, pagesInFlight);
            },
            out);
        return out.data();
    };
    const QByteArray serial = exported(0);
    ASSERT_GT(serial.size(), 100000);
    for (int pagesInFlight : {1, 4, 32}) {
        const QByteArray parallel = exported(pagesInFlight);
        EXPECT_EQ(parallel.size(), serial.size()) << pagesInFlight;
        EXPECT_TRUE(parallel == serial) << pagesInFlight;
    }
}

TEST_F(HolterReportGallery, PreviewShowsTheSummaryPage)
{
    ReportPreview preview;
    testsupport::showFirstPage(preview, &form->report);
    EXPECT_GT(testsupport::darkPixelCount(preview.image()), 2000);
    testsupport::saveShot(preview, QStringLiteral("holterReport-preview"));
}
