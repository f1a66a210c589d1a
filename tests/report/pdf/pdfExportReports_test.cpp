// Whole reports exported to PDF: the engine's demo report (every built-in
// object kind) and the graphic views' gallery fed from a processed study.
// Each file passes qpdf, its text (pdftotext) matches a golden file byte for
// byte, and its pages, rendered, show fills, frames, pictures and view
// rasters where the report puts them.
#include "platform/pdf/pdfTestUtil.h"
#include "platform/report/demoReport.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/views/gallery/graphicGallery.h"
#include "support/shots.h"
#include "support/tempDir.h"

#include <QImage>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

bool haveTools()
{
    for (const char* tool : {"qpdf", "pdftotext", "pdftoppm", "pdfimages"})
        if (!pdftest::haveTool(tool))
            return false;
    return true;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void exportPdf(const rpt::Report& report, const fs::path& target)
{
    report.exportTo([](QIODevice& out, const rpt::Report& r) { return std::make_unique<rpt::TfrPDFExportFilter2>(out, r); },
                    QString::fromStdString(target.string()));
}

// qpdf's verdict and the text against tests/data/report/<golden>.
void expectValidWithGoldenText(const fs::path& pdf, const char* golden)
{
    QByteArray out;
    EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(pdf.string())}, &out), 0) << out.constData();
    QByteArray text;
    ASSERT_EQ(pdftest::runTool({"pdftotext", "-enc", "UTF-8", QString::fromStdString(pdf.string()), "-"}, &text), 0);
    const fs::path expectedPath = fs::path(HOLTER_TEST_DATA_DIR) / "report" / golden;
    if (text.toStdString() != readFile(expectedPath)) {
        const fs::path actual = fs::temp_directory_path() / (std::string(golden) + ".actual");
        std::ofstream(actual, std::ios::binary) << text.toStdString();
        ADD_FAILURE() << "text differs from " << expectedPath << "; actual in " << actual;
    }
}

// Rendered at 100 dpi: one report unit is 100 / 91.44 pixels.
constexpr double kPixelsPerUnit = 100.0 / rpt::kUnitDpi;

QRgb pixelAt(const QImage& image, double x, double y)
{
    return image.pixel(int(x * kPixelsPerUnit), int(y * kPixelsPerUnit));
}

// Dark pixels inside a box of report units, its frame left out.
int inked(const QImage& image, int x, int y, int dx, int dy)
{
    int n = 0;
    for (int py = int(y * kPixelsPerUnit) + 3; py < int((y + dy) * kPixelsPerUnit) - 3; ++py)
        for (int px = int(x * kPixelsPerUnit) + 3; px < int((x + dx) * kPixelsPerUnit) - 3; ++px)
            n += qGray(image.pixel(px, py)) < 128;
    return n;
}

// A dark pixel on the vertical line at x (report units) from y0 to y1, within
// a pixel either side.
bool verticalLine(const QImage& image, double x, double y0, double y1)
{
    const int px = int(x * kPixelsPerUnit);
    for (int py = int(y0 * kPixelsPerUnit) + 2; py < int(y1 * kPixelsPerUnit) - 2; ++py) {
        bool dark = false;
        for (int dx = -1; dx <= 1; ++dx)
            dark = dark || qGray(image.pixel(px + dx, py)) < 160;
        if (!dark)
            return false;
    }
    return true;
}

} // namespace

TEST(PdfExportReports, DemoReport)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    DemoReport demo;
    demo.report.prepare();
    ASSERT_EQ(demo.report.preparedPageCount(), 3);
    TempDir dir;
    const fs::path pdf = dir.path() / "demo.pdf";
    exportPdf(demo.report, pdf);
    expectValidWithGoldenText(pdf, "demoReport.pdf.txt.golden");

    std::vector<QImage> pages;
    for (int page = 1; page <= 3; ++page) {
        pages.push_back(pdftest::renderPage(pdf, page, 100));
        ASSERT_FALSE(pages.back().isNull()) << page;
        testsupport::saveShot(pages.back(), QStringLiteral("pdfExport-demoReport-page%1").arg(page));
    }
    const QImage& first = pages[0];
    EXPECT_EQ(first.size(), QSize(827, 1169)); // 595 x 841 points
    EXPECT_EQ(pages[2].size(), QSize(850, 1100)); // 612 x 792 points
    // The institution's fill 0xF0E0D0 (0x00BBGGRR), right of its text.
    EXPECT_EQ(pixelAt(first, 690, 130) & 0xFFFFFF, qRgb(0xD0, 0xE0, 0xF0) & 0xFFFFFF);
    // The bitmap stretched with its aspect kept from the top-left corner of
    // its box, the JPEG at natural size; both framed.
    EXPECT_NE(pixelAt(first, 60, 42) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(pixelAt(first, 200, 42) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(verticalLine(first, 54, 36, 126));
    EXPECT_TRUE(verticalLine(first, 290, 36, 126));
    // The framed styles: solid frames are whole lines, dashed ones are not.
    EXPECT_TRUE(verticalLine(first, 54, 196, 240));
    EXPECT_FALSE(verticalLine(first, 147, 196, 240));
    EXPECT_TRUE(verticalLine(first, 612, 196, 240));
}

TEST(PdfExportReports, GraphicViewsGallery)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    gallery::Gallery report;
    report.report.prepare();
    ASSERT_EQ(report.report.preparedPageCount(), 2);
    TempDir dir;
    const fs::path pdf = dir.path() / "gallery.pdf";
    exportPdf(report.report, pdf);
    QLocale::setDefault(QLocale::c());
    expectValidWithGoldenText(pdf, "graphicGallery.pdf.txt.golden");

    // Seven rasters at 300 dpi, 8 bits with a palette, in the views' order.
    QByteArray list;
    ASSERT_EQ(pdftest::runTool({"pdfimages", "-list", QString::fromStdString(pdf.string())}, &list), 0);
    const QList<QSize> sizes{{684, 180}, {336, 216}, {336, 216}, {684, 230}, {684, 120}, {684, 120}, {684, 960}};
    QStringList rows = QString::fromLatin1(list).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), sizes.size()) << list.constData();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSize raster = rpt::TfrPDFExportFilter2::rasterSize(sizes[i].width(), sizes[i].height());
        const QStringList f = rows[i].split(' ', Qt::SkipEmptyParts);
        EXPECT_EQ(f.mid(3, 6).join(' '), QStringLiteral("%1 %2 index 1 8 image").arg(raster.width()).arg(raster.height()))
            << rows[i].toStdString();
    }

    for (int page : {1, 2}) {
        const QImage image = pdftest::renderPage(pdf, page, 100);
        ASSERT_FALSE(image.isNull()) << page;
        testsupport::saveShot(image, QStringLiteral("pdfExport-graphicGallery-page%1").arg(page));
        if (page == 1) {
            for (auto [x, y, dx, dy] : {std::array<int, 4>{36, 78, 684, 180}, {36, 282, 336, 216}, {384, 282, 336, 216},
                                        {36, 522, 684, 230}, {36, 776, 684, 120}, {36, 916, 684, 120}}) {
                EXPECT_GT(inked(image, x, y, dx, dy), 300) << x << "," << y;
                EXPECT_TRUE(verticalLine(image, x, y, y + dy)) << x << "," << y;
            }
            // Nothing between the two strips' boxes but their caption.
            EXPECT_EQ(inked(image, 36, 896, 684, 4), 0);
        } else {
            EXPECT_GT(inked(image, 36, 64, 684, 960), 5000);
        }
    }
}
