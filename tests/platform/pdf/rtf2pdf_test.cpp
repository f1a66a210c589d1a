/*
 * Tests the RTF-to-PDF converter in three ways. It reads back the content operators the converter
 * writes. It checks with external tools that a full conclusion gives a valid file whose text
 * extracts with its accents. It also checks that the on-screen painter measures text with the same
 * widths as the PDF, so both break lines in the same places. The tool checks run only when qpdf,
 * pdftotext or pdftoppm are installed, and HOLTER_SHOTS names a folder to save rendered images
 * into.
 */
#include "pdfTestUtil.h"

#include "platform/pdf/TPdfDoc.h"
#include "platform/pdf/TRTF2PDF.h"
#include "platform/rtf/TRTFRenderer.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cstdlib>

using namespace holter::pdf;
using pdftest::hasTokens;
namespace fs = std::filesystem;

namespace {

// Converts into a one-page document with the box's top-left corner at left, top, the given width
// and a height of 100, then returns only the page content streams.
QString drawnOps(const std::string& rtf, double left, double top, double width)
{
    TPdfDoc doc;
    doc.addPage();
    TRTF2PDF(rtf, doc, left, top, width, 100).execute();
    return pdftest::contents(doc.saveToBytes());
}

// A conclusion as the editor stores it.
const std::string kConclusion =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}"
    "{\\*\\generator Editor 1.0;}\\viewkind4\\uc1\\pard\\f0\\fs20 "
    "Ritmo sinusal con frecuencia card\\'edaca media de 72 lpm.\\par "
    "\\b Extras\\'edstoles\\b0 : \\i aisladas\\i0 ,\\tab sin pausas. Se\\'f1al \\'fanica, ping\\'fcino.\\par "
    "\\fs28 Conclusi\\'f3n{\\b  final}\\fs20  sin cambios del ST y una l\\'ednea larga que debe partirse en "
    "varias l\\'edneas dentro del recuadro}";

} // namespace

TEST(RTF2PDF, FirstBaselineOneSizeBelowTheTop)
{
    // The top 784.31 minus the default 12-point size gives the first baseline 772.31 that Td moves
    // to.
    const QString ops = drawnOps("{\\rtf1\\ansi Hello\\par}", 28.35, 784.31, 200);
    EXPECT_TRUE(hasTokens(ops, "/F1 12 Tf 0 0 0 rg 12 TL BT")) << ops.toStdString();
    EXPECT_TRUE(ops.contains(QRegularExpression("BT\\s+28.35\\d*\\s+772.31\\d*\\s+Td"))) << ops.toStdString();
    EXPECT_TRUE(hasTokens(ops, "(Hello) Tj")) << ops.toStdString();
    EXPECT_TRUE(hasTokens(ops, "T* ET")) << ops.toStdString();

    // A font change inside the line, and the spacing of a 16-point line.
    const QString mixed = drawnOps("{\\rtf1\\ansi a\\b b\\b0\\fs32 c\\par}", 0, 800, 200);
    EXPECT_TRUE(hasTokens(mixed, "(a) Tj")) << mixed.toStdString();
    EXPECT_TRUE(hasTokens(mixed, "/F2 12 Tf 0 0 0 rg 12 TL (b) Tj /F1 16 Tf 0 0 0 rg 16 TL (c) Tj T*"))
        << mixed.toStdString();
}

TEST(RTF2PDF, AConclusionComesOutWholeWithItsAccents)
{
    TempDir tmp;
    const fs::path file = tmp.path() / "conclusion.pdf";
    {
        TPdfDoc doc;
        // Compression deflates the content streams, so the external tools below read FlateDecode
        // data.
        doc.setCompression(true);
        TPdfCanvas& c = doc.addPage();
        c.setPageWidth(595);
        c.setPageHeight(841);
        c.setLineWidth(0.5);
        // The frame's bottom 541 is the box top 791 minus its height 250, the same box the text is
        // given.
        c.rectangle(56.69, 541, 283.46, 250);
        c.stroke();
        TRTF2PDF(kConclusion, doc, 56.69, 791, 283.46, 250).execute();
        doc.saveToFile(file);
    }
    if (const char* shots = std::getenv("HOLTER_SHOTS"); shots && pdftest::haveTool("pdftoppm"))
        pdftest::renderPage(file, 1, 100).save(QString::fromLocal8Bit(shots) + "/rtf2pdf-conclusion.png");
    if (pdftest::haveTool("qpdf")) {
        QByteArray out;
        EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(file.string())}, &out), 0)
            << out.toStdString();
    }
    if (!pdftest::haveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext not installed";
    QByteArray out;
    ASSERT_EQ(pdftest::runTool({"pdftotext", "-raw", QString::fromStdString(file.string()), "-"}, &out), 0);
    // simplified() folds line breaks and the tab into single spaces, so a wrapped sentence still
    // matches as one phrase.
    const QString text = QString::fromUtf8(out).simplified();
    for (const char* expected :
         {"Ritmo sinusal con frecuencia card\u00edaca media de 72 lpm.",
          "Extras\u00edstoles: aisladas, sin pausas. Se\u00f1al \u00fanica, ping\u00fcino.", "Conclusi\u00f3n final",
          "dentro del recuadro"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Neither the font table nor the starred generator group may leak into the printed text.
    EXPECT_FALSE(text.contains("Editor 1.0"));
    EXPECT_FALSE(text.contains("Arial"));
    EXPECT_FALSE(text.contains("*"));
}

TEST(RTF2PDF, ThePreviewBreaksLinesWhereThePdfDoes)
{
    const auto metrics = pdfTextMetrics();
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    holter::rtf::TRTFPainterCanvas canvas(painter, 1.5);
    canvas.setMetrics(metrics);
    // 27.336 at 12 points is 2278 thousandths of the size; the canvas multiplies every width by
    // its factor 1.5.
    EXPECT_NEAR(canvas.textWidth(holter::rtf::TRTFTextAttributes(), U"Hello"), 27.336 * 1.5, 1e-9);
    holter::rtf::TRTFTextAttributes bold;
    bold.bold = true;
    EXPECT_NEAR(canvas.textWidth(bold, U"Hello"), 29.34 * 1.5, 1e-9);
    // measureText counts the characters that fit: at exactly the bold width all five fit, and 0.01
    // less leaves four.
    EXPECT_EQ(canvas.measureText(bold, U"Hello", 29.34 * 1.5), 5);
    EXPECT_EQ(canvas.measureText(bold, U"Hello", 29.34 * 1.5 - 0.01), 4);
    // The box width is the PDF box width scaled by 1.5; the resulting image is only saved, never
    // checked.
    holter::rtf::TRTFRenderer(kConclusion, canvas, 10, 10, 283.46 * 1.5, 250).execute();
    painter.end();
    if (const char* shots = std::getenv("HOLTER_SHOTS"))
        image.save(QString::fromLocal8Bit(shots) + "/rtf-preview-conclusion.png");
}
