// The six graphic views in a report of their own, fed from a processed
// two-hour study: prepared by the engine, printed through its printer seam
// to a PDF and shown in the preview.
#include "graphicGallery.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/reportPrinting.h"
#include "support/reportReadBack.h"
#include "support/shots.h"
#include "support/tempDir.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace holter::rpt;
using gallery::Gallery;
using gallery::firstVentricularBeat;
using gallery::study;

namespace {

using testsupport::runTool;

bool haveTools() { return testsupport::haveTools({"qpdf", "pdftoppm", "pdfinfo"}); }

struct GraphicGallery : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(GraphicGallery, TheStudyHasWhatTheChartsShow)
{
    RealisticStudy& s = study();
    const int beats = s.study->beats->getCount();
    EXPECT_GT(beats, 8000);
    EXPECT_GT(firstVentricularBeat(*s.study), 0);
    const TTrend* bpm = s.result<TTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::BPM_TREND);
    ASSERT_NE(bpm, nullptr);
    EXPECT_GT(bpm->count(), 100);
    ASSERT_NE((s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR)), nullptr);
}

TEST_F(GraphicGallery, PrintsToAValidPdfThatLooksLikeAHolterReport)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    Gallery gallery;
    gallery.report.prepare();
    ASSERT_EQ(gallery.report.preparedPageCount(), 2);

    TempDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "gallery.pdf").string());
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printPreparedReport(gallery.report, printer, {0, 1});
    }
    EXPECT_EQ(runTool("qpdf", {"--check", pdf}).exitCode, 0);
    const QByteArray info = runTool("pdfinfo", {pdf}).out;
    EXPECT_TRUE(info.contains("Pages:           2")) << info.constData();

    const QString prefix = QString::fromStdString((dir.path() / "page").string());
    ASSERT_EQ(runTool("pdftoppm", {"-r", "100", "-png", pdf, prefix}).exitCode, 0);
    for (int page : {1, 2}) {
        const QImage image(prefix + QStringLiteral("-%1.png").arg(page));
        ASSERT_FALSE(image.isNull()) << page;
        testsupport::saveShot(image, QStringLiteral("reportGallery-page%1").arg(page));
        // Ink in every view's box: an A4 page at 100 dpi is 827 x 1169 pixels,
        // one report unit 100 / 91.44 pixels.
        const double u = 100.0 / kUnitDpi;
        auto inked = [&](int x, int y, int dx, int dy) {
            int n = 0;
            for (int py = int(y * u) + 3; py < int((y + dy) * u) - 3; ++py)
                for (int px = int(x * u) + 3; px < int((x + dx) * u) - 3; ++px)
                    n += qGray(image.pixel(px, py)) < 128;
            return n;
        };
        if (page == 1) {
            for (auto [x, y, dx, dy] : {std::array<int, 4>{36, 78, 684, 180}, {36, 282, 336, 216}, {384, 282, 336, 216},
                                        {36, 522, 684, 230}, {36, 776, 684, 120}, {36, 916, 684, 120}})
                EXPECT_GT(inked(x, y, dx, dy), 300) << x << "," << y;
        } else {
            EXPECT_GT(inked(36, 64, 684, 960), 5000);
        }
    }
}

TEST_F(GraphicGallery, PreviewShowsTheGallery)
{
    Gallery gallery;
    gallery.report.prepare();
    ReportPreview preview;
    testsupport::showFirstPage(preview, &gallery.report);
    EXPECT_GT(testsupport::darkPixelCount(preview.image()), 2000);
    testsupport::saveShot(preview, QStringLiteral("reportGallery-preview"));
    preview.next();
    QApplication::processEvents();
    testsupport::saveShot(preview, QStringLiteral("reportGallery-preview-page2"));
}
