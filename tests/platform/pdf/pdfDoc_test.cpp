/*
 * Exercises the PDF writer. TPdfDoc holds pages, named image XObjects and document information;
 * each page is drawn through the TPdfCanvas that addPage returns, and saveToBytes, saveToStream or
 * saveToFile writes the result. The tests read the page operators back from the output and check
 * fonts, metrics, text escaping and image encodings; where qpdf, pdftotext, pdftoppm or pdfimages
 * are installed they also validate, extract or render the file. Further tests cover errors raised
 * as HolterError or FileError, and the palette packing of rasters through TPdfPackedRaster and
 * TPdfRaster::encode.
 */
#include "pdfTestUtil.h"

#include "platform/errors.h"
#include "platform/pdf/TPdfDoc.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <set>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>

using namespace holter;
using namespace holter::pdf;
using pdftest::hasTokens;
namespace fs = std::filesystem;

namespace {

// Dash patterns for setDash. One whose first element is 0 is written as a solid line, "[] 0 d".
constexpr uint8_t kSolid[] = {0};
constexpr uint8_t kDash[] = {16, 8};
constexpr uint8_t kDot[] = {3};
constexpr uint8_t kDashDot[] = {8, 4, 2, 4, 2, 4};

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison rather than an exception.
QByteArray readAll(const fs::path& p)
{
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pixels of every colour in no order: a raster that does not deflate.
QImage noiseImage(int width, int height, std::uint32_t seed)
{
    QImage noise(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel advances the seed by a fixed multiply and add and takes its three colour
            // bytes from the upper bits, so one seed always yields the same image.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 0xFF, int(seed >> 8) & 0xFF));
        }
    return noise;
}

// A page with one of everything the canvas draws, uncompressed so the
// operators can be read.
QByteArray drawingDocument()
{
    // Compression is never switched on here, so the content stream stays readable by the token
    // checks.
    TPdfDoc doc;
    TPdfCanvas& c = doc.addPage();
    c.setPageWidth(595);
    c.setPageHeight(841);
    // The colour is 0x00BBGGRR, so 0x00FF8000 gives red 0, green 0x80 / 255 = 0.50196 and blue 1,
    // written as "0 0.50196 1 rg".
    c.setRGBFillColor(0x00FF8000); // blue 255, green 128, red 0
    c.rectangle(10, 20, 30, 40);
    c.fill();
    c.setLineWidth(0);
    c.setRGBStrokeColor(0x000000FF);
    c.setDash(kDash, 0);
    c.moveTo(100, 200);
    c.lineTo(150, 200);
    c.stroke();
    // Three setDash calls in a row each write their own d operator, checked separately below.
    c.setDash(kSolid, 0);
    c.setDash(kDashDot, 0);
    c.setDash(kDot, 0);
    c.setFont("Arial-Bold", 10);
    c.textOut(28.35, 774.31, U"Plain");
    c.gSave();
    // A 90-degree rotation moved to (38, 784), inside gSave/gRestore so it is undone before the
    // next text object.
    c.concat(0, 1, -1, 0, 38, 784);
    c.beginText();
    c.showText(U"Up");
    c.endText();
    c.gRestore();
    c.beginText();
    c.setFont("Arial", 12);
    c.setLeading(12);
    c.moveTextPoint(50, 700);
    c.showText(U"a");
    c.moveToNextLine();
    c.showText(U"b");
    c.endText();
    return doc.saveToBytes();
}

} // namespace

TEST(PdfCanvas, WritesTheOperatorsOfEachDrawingCall)
{
    // Each case is a run of tokens that must appear in the page's content operators. On failure
    // the whole stream is printed.
    const QString ops = pdftest::contents(drawingDocument());
    const std::pair<const char*, const char*> cases[] = {
        {"fill colour from 0x00BBGGRR", "0 0.50196 1 rg"},
        {"rectangle filled", "10 20 30 40 re f"},
        {"thinnest line", "0 w"},
        {"stroke colour", "1 0 0 RG"},
        {"dash", "[16 8 ] 0 d"},
        {"line", "100 200 m 150 200 l S"},
        {"first element 0 is solid", "[] 0 d"},
        {"six-element dash", "[8 4 2 4 2 4 ] 0 d"},
        {"one-element dash", "[3 ] 0 d"},
        {"rotation", "q 0 1 -1 0 38 784 cm BT"},
        {"rotated text", "(Up) Tj ET Q"},
        {"leading, position, next line", "12 TL 50 700 Td (a) Tj T* (b) Tj ET"},
    };
    for (const auto& [what, expected] : cases)
        EXPECT_TRUE(hasTokens(ops, expected)) << what << ": " << expected << "\n" << ops.toStdString();
    // The stand-alone line of text: its own text object at its baseline.
    EXPECT_TRUE(ops.contains("BT")) << ops.toStdString();
    EXPECT_TRUE(hasTokens(ops, "(Plain) Tj ET")) << ops.toStdString();
    // The pattern allows further decimals after 28.35 and 774.3, since only the Td position itself
    // is being checked.
    EXPECT_TRUE(ops.contains(QRegularExpression("BT\\s+28.35\\d*\\s+774.3\\d*\\s+Td\\s+\\(Plain\\)")))
        << ops.toStdString();
}

TEST(PdfCanvas, FacesAreTheStandardSansWithWinAnsiEncoding)
{
    TPdfDoc doc;
    TPdfCanvas& c = doc.addPage();
    // The four Arial faces become the standard Helvetica faces with WinAnsiEncoding, so no font
    // file is embedded. Any other face, such as "Times", throws.
    for (const char* face : {"Arial", "Arial-Bold", "Arial-Italic", "Arial-BoldItalic"}) {
        c.setFont(face, 9);
        EXPECT_EQ(c.fontSize(), 9);
        c.textOut(10, 10, U"x");
    }
    EXPECT_THROW(c.setFont("Times", 9), HolterError);
    const QByteArray pdf = doc.saveToBytes();
    for (const char* base : {"/Helvetica", "/Helvetica-Bold", "/Helvetica-Oblique", "/Helvetica-BoldOblique"})
        EXPECT_TRUE(pdf.contains(QByteArray("/BaseFont ") + base + "\n") || pdf.contains(QByteArray("/BaseFont ") + base + "\r"))
            << base;
    // Four faces were used, so four encoding entries.
    EXPECT_EQ(pdf.count("/WinAnsiEncoding"), 4);
    EXPECT_FALSE(pdf.contains("/FontFile"));
}

TEST(PdfCanvas, MetricsAreTheStandardFontWidths)
{
    TPdfDoc doc;
    TPdfCanvas& c = doc.addPage();
    // Measuring before any font has been set throws.
    EXPECT_THROW(c.textWidth(U"x"), HolterError);
    // H e l l o: 722 556 222 222 556 regular, 722 556 278 278 611 bold.
    const struct {
        const char* face;
        double width;
    } cases[] = {{"Arial", 27.336}, {"Arial-Italic", 27.336}, {"Arial-Bold", 29.34}, {"Arial-BoldItalic", 29.34}};
    // Widths are font units times size / 1000. Regular "Hello" is 722+556+222+222+556 = 2278
    // units, × 0.012 = 27.336; bold is 2445 units, 29.34. The italic faces share the upright
    // widths.
    for (const auto& k : cases) {
        c.setFont(k.face, 12);
        EXPECT_NEAR(c.textWidth(U"Hello"), k.width, 1e-9) << k.face;
        // A text fits whole in exactly its own width, not in less.
        EXPECT_EQ(c.measureText(U"Hello", c.textWidth(U"Hello")), 5) << k.face;
        EXPECT_EQ(c.measureText(U"Hello", c.textWidth(U"Hello") - 1e-6), 4) << k.face;
        EXPECT_EQ(c.measureText(U"Hello", 0), 0) << k.face;
    }
    c.setFont("Arial", 10);
    // Accented letters are measured as their cp1252 glyphs (á 556, ñ 556).
    EXPECT_NEAR(c.textWidth(U"\u00e1\u00f1"), 11.12, 1e-9);
    // The document can also measure without a canvas, given the face and size.
    EXPECT_NEAR(doc.textWidth("Arial-Bold", 12, U"Hello"), 29.34, 1e-9);
}

TEST(PdfDoc, TwoPagesCompressedWithInformation)
{
    TempDir tmp;
    const fs::path file = tmp.path() / "two.pdf";
    {
        TPdfDoc doc;
        doc.newDoc();
        doc.setTitle(QStringLiteral("Informe Holter"));
        doc.setAuthor(QString());
        doc.setCreator(QStringLiteral("Mirovanta Holter 3"));
        // With compression the page content is deflated, so the raw "re f" appears nowhere in the
        // file, while contents still finds it in the decoded stream. Each page keeps its own
        // MediaBox, and an empty author is still written as "/Author ()".
        doc.setCompression(true);
        TPdfCanvas& a = doc.addPage();
        a.setPageWidth(595);
        a.setPageHeight(841);
        a.setFont("Arial", 12);
        a.textOut(72, 700, U"Primera p\u00e1gina");
        TPdfCanvas& b = doc.addPage();
        b.setPageWidth(612);
        b.setPageHeight(792);
        EXPECT_EQ(b.pageHeight(), 792);
        b.rectangle(0, 0, 10, 10);
        b.fill();
        EXPECT_EQ(doc.pageCount(), 2);
        doc.saveToFile(file);
    }
    const QByteArray pdf = readAll(file);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/MediaBox [ 0 0 595 841 ]")) << pdf.left(2000).toStdString();
    EXPECT_TRUE(pdf.contains("/MediaBox [ 0 0 612 792 ]"));
    EXPECT_TRUE(pdf.contains("/Title (Informe Holter)"));
    EXPECT_TRUE(pdf.contains("/Creator (Mirovanta Holter 3)"));
    EXPECT_TRUE(pdf.contains("/Author ()"));
    EXPECT_TRUE(pdf.contains("/FlateDecode"));
    EXPECT_TRUE(hasTokens(pdftest::contents(pdf), "0 0 10 10 re f"));
    EXPECT_FALSE(pdf.contains("re f")); // only deflated
    // The outside checks run only where the tool is installed.
    if (pdftest::haveTool("qpdf")) {
        QByteArray out;
        EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(file.string())}, &out), 0)
            << out.toStdString();
    }
    if (pdftest::haveTool("pdftotext")) {
        QByteArray out;
        ASSERT_EQ(pdftest::runTool({"pdftotext", QString::fromStdString(file.string()), "-"}, &out), 0);
        EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("Primera p\u00e1gina")));
    }
}

TEST(PdfDoc, TextIsWrittenInCp1252WithItsSpecialCharactersEscaped)
{
    TempDir tmp;
    const fs::path file = tmp.path() / "text.pdf";
    TPdfDoc doc;
    TPdfCanvas& c = doc.addPage();
    c.setFont("Arial", 12);
    // cp1252 characters go out as octal escapes of their byte ("\341" for á, "\200" for €), as do
    // parentheses and backslash ("\050", "\051", "\134"). The arrow has no cp1252 byte.
    c.textOut(40, 700, QStringLiteral("An\u00e1lisis \u00f1 \u00fc \u00e9 \u20ac (a) b\\c"));
    c.textOut(40, 680, QStringLiteral("x\u2192y"));
    doc.saveToFile(file);
    const QString ops = pdftest::contents(readAll(file));
    // A character the code page lacks is drawn in the embedded fallback
    // face where one is installed, else as '?'.
    const bool fallback = fs::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") ||
                          fs::exists("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    // When the fallback font exists at either path, the arrow is drawn in the embedded face, so
    // the cp1252 run ends at "x". Otherwise the arrow becomes '?'.
    EXPECT_TRUE(ops.contains(fallback ? "(x) Tj" : "(x?y) Tj")) << ops.toStdString();
    // Parentheses and backslashes, like bytes above 127, go out as octal escapes.
    EXPECT_TRUE(ops.contains("(An\\341lisis \\361 \\374 \\351 \\200 \\050a\\051 b\\134c) Tj")) << ops.toStdString();
    if (!pdftest::haveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext not installed";
    QByteArray out;
    ASSERT_EQ(pdftest::runTool({"pdftotext", QString::fromStdString(file.string()), "-"}, &out), 0);
    const QString text = QString::fromUtf8(out);
    EXPECT_TRUE(text.contains(QStringLiteral("An\u00e1lisis \u00f1 \u00fc \u00e9 \u20ac (a) b\\c"))) << out.toStdString();
    EXPECT_TRUE(text.contains(fallback ? QStringLiteral("x\u2192y") : QStringLiteral("x?y"))) << out.toStdString();
}

TEST(PdfDoc, ImagesKeepTheirPaletteOrPassJpegThrough)
{
    TPdfDoc doc;
    doc.setCompression(true);
    TPdfCanvas& c = doc.addPage();

    QImage indexed(40, 20, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(255, 0, 0)});
    indexed.fill(0);
    // Palettes: the Indexed8 image and this two-colour RGB one both come out as /Indexed, hence
    // the count of 2 below.
    QImage few(30, 30, QImage::Format_RGB32); // two colours: becomes a palette
    few.fill(Qt::white);
    few.setPixel(3, 3, qRgb(0, 0, 255));
    // 289 colours: stays RGB.
    QImage wide(17, 17, QImage::Format_RGB32);
    // The 17 × 17 = 289 distinct colours exceed the 256 a palette holds, which keeps this image in
    // DeviceRGB.
    for (int i = 0; i < 17 * 17; ++i)
        wide.setPixel(i % 17, i / 17, qRgb(i % 256, i / 256, 9));
    QByteArray jpeg;
    {
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(qRgb(10, 200, 30));
        ASSERT_TRUE(photo.save(&buf, "JPEG"));
    }

    doc.addXObject("imageXObject1", TPdfImage::bitmap(indexed));
    doc.addXObject("imageXObject2", TPdfImage::bitmap(few));
    doc.addXObject("imageXObject3", TPdfImage::bitmap(wide));
    doc.addXObject("imageXObject4", TPdfImage::jpeg(jpeg));
    // Each of these throws: reusing a name, adding bytes that are not a JPEG, and drawing a name
    // that was never added.
    EXPECT_THROW(doc.addXObject("imageXObject1", TPdfImage::bitmap(few)), HolterError);
    EXPECT_THROW(doc.addXObject("broken", TPdfImage::jpeg(QByteArray("not a jpeg"))), HolterError);
    c.drawXObject(10, 20, 30, 40, "imageXObject1");
    c.drawXObject(50, 60, 70, 80, "imageXObject4");
    EXPECT_THROW(c.drawXObject(0, 0, 1, 1, "imageXObject9"), HolterError);
    const QByteArray pdf = doc.saveToBytes();

    EXPECT_EQ(pdf.count("/Indexed"), 2);
    EXPECT_TRUE(pdf.contains("/ColorSpace /DeviceRGB"));
    EXPECT_TRUE(pdf.contains("/DCTDecode"));
    EXPECT_TRUE(pdf.contains(jpeg)) << "JPEG bytes passed unchanged";
    const QString ops = pdftest::contents(pdf);
    // drawXObject scales the unit image to the width and height, moves it to (x, y) and wraps it
    // in q/Q: "30 0 0 40 10 20 cm".
    EXPECT_TRUE(ops.contains(QRegularExpression("q\\s+30 0 0 40 10 20 cm\\s+/\\S+ Do\\s+Q"))) << ops.toStdString();
    EXPECT_TRUE(ops.contains(QRegularExpression("q\\s+70 0 0 80 50 60 cm\\s+/\\S+ Do\\s+Q"))) << ops.toStdString();
}

TEST(PdfDoc, LibraryErrorsRaiseAndTheDocumentStaysUsable)
{
    TPdfDoc doc;
    // canvas() throws before any page exists.
    EXPECT_THROW(doc.canvas(), HolterError);
    TPdfCanvas& c = doc.addPage();
    try {
        // The library's refusal becomes a HolterError naming the canvas method and the writer's
        // error code, and the page stays usable: later calls and the save below go through.
        c.setPageWidth(1); // below the smallest page
        FAIL() << "no error";
    } catch (const HolterError& e) {
        EXPECT_NE(std::string(e.what()).find("TPdfCanvas::setPageWidth : PDF writer error 0x"), std::string::npos)
            << e.what();
    }
    // Text operators outside a text object are refused by the library.
    c.setFont("Arial", 10);
    EXPECT_THROW(c.showText(U"x"), HolterError);
    c.setPageWidth(300);
    c.rectangle(1, 1, 2, 2);
    c.fill();
    EXPECT_TRUE(doc.saveToBytes().startsWith("%PDF-"));
}

TEST(PdfDoc, AFailedSaveLeavesNothingUnderTheTargetName)
{
    TempDir tmp;
    TPdfDoc doc;
    doc.addPage();
    const fs::path missing = tmp.path() / "no such folder" / "report.pdf";
    // The folder is missing: the save throws FileError and leaves no file under the name.
    EXPECT_THROW(doc.saveToFile(missing), FileError);
    EXPECT_FALSE(fs::exists(missing));

    // An earlier file under the name survives a failed write untouched.
    const fs::path locked = tmp.path() / "locked";
    fs::create_directories(locked);
    const fs::path target = locked / "report.pdf";
    std::ofstream(target) << "old";
    // The folder becomes read-only. The save must fail, keep "old" in the file and leave no
    // temporary beside it. The check is skipped for root, which ignores the permissions.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_THROW(doc.saveToFile(target), FileError);
        EXPECT_EQ(readAll(target), QByteArray("old"));
        EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
    }
    fs::permissions(locked, fs::perms::owner_all);

    // Never opened, so the stream save throws FileError.
    QBuffer closed; // not open: every write fails
    EXPECT_THROW(doc.saveToStream(closed), FileError);
}

// The file is written as it is made, in pieces: every way of saving gives
// the same bytes, and a write that fails midway (the disk full) leaves
// neither the file nor its temporary behind, and says why.
TEST(PdfDoc, ALongDocumentIsWrittenInPiecesAndAFailedWriteLeavesNothing)
{
    TempDir tmp;
    TPdfDoc doc; // uncompressed: over 3 MB
    // Two 1100 × 1000 noise images that hardly deflate, uncompressed, take well over 3 << 20 =
    // 3,145,728 bytes.
    const QImage noise = noiseImage(1100, 1000, 7);
    for (int page = 0; page < 2; ++page) {
        TPdfCanvas& c = doc.addPage();
        const std::string name = "imageXObject" + std::to_string(page + 1);
        doc.addXObject(name, TPdfImage::bitmap(noise));
        c.drawXObject(10, 10, 500, 500, name);
    }
    const QByteArray bytes = doc.saveToBytes();
    ASSERT_GT(bytes.size(), 3 << 20);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.saveToStream(buffer);
    // All three ways of saving must give identical bytes.
    EXPECT_TRUE(buffer.data() == bytes);
    const fs::path file = tmp.path() / "long.pdf";
    doc.saveToFile(file);
    EXPECT_TRUE(readAll(file) == bytes);

    const fs::path full = tmp.path() / "full" / "long.pdf";
    fs::create_directories(full.parent_path());
    try {
        // While limit is alive, files may not grow past 1 << 20 bytes, so the save fails partway.
        // The FileError carries EFBIG, and the folder must end up empty, with neither the target
        // nor a temporary.
        FileSizeLimit limit(1 << 20);
        doc.saveToFile(full);
        FAIL() << "the save did not fail";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errorNumber, EFBIG);
    }
    EXPECT_TRUE(fs::is_empty(full.parent_path()));
    // The document can still be saved once there is room.
    doc.saveToFile(full);
    EXPECT_TRUE(readAll(full) == bytes);
}

TEST(PdfDoc, RendersFillsAndImagesWhereTheyWereDrawn)
{
    if (!pdftest::haveTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm not installed";
    TempDir tmp;
    const fs::path file = tmp.path() / "render.pdf";
    {
        TPdfDoc doc;
        doc.setCompression(true);
        TPdfCanvas& c = doc.addPage();
        c.setPageWidth(200);
        c.setPageHeight(100);
        c.setRGBFillColor(0x000000FF); // red
        // PDF y counts up from the bottom of the page.
        c.rectangle(10, 10, 40, 30);   // x 10..50, y 10..40 from the bottom
        c.fill();
        QImage raster(2, 1, QImage::Format_RGB32);
        raster.setPixel(0, 0, qRgb(0, 0, 255));
        raster.setPixel(1, 0, qRgb(0, 160, 0));
        doc.addXObject("imageXObject1", TPdfImage::bitmap(raster));
        c.drawXObject(100, 50, 80, 40, "imageXObject1"); // x 100..180, y 50..90
        doc.saveToFile(file);
    }
    if (pdftest::haveTool("qpdf")) {
        QByteArray out;
        EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(file.string())}, &out), 0)
            << out.toStdString();
    }
    const QImage page = pdftest::renderPage(file, 1, 72);
    ASSERT_EQ(page.size(), QSize(200, 100));
    // Image rows run top-down; at 72 dpi one pixel is one point, so a point y above the bottom is
    // row 99 - y of the 100-row page.
    const auto at = [&](int x, int yFromBottom) { return QColor(page.pixel(x, 99 - yFromBottom)); };
    EXPECT_EQ(at(30, 25), QColor(255, 0, 0));
    EXPECT_EQ(at(60, 25), QColor(255, 255, 255));
    // The 2 × 1 raster is stretched over 80 × 40: the left half is blue, the right half green, and
    // past x 180 the page is white again.
    EXPECT_EQ(at(120, 70), QColor(0, 0, 255));
    EXPECT_EQ(at(160, 70), QColor(0, 160, 0));
    EXPECT_EQ(at(190, 70), QColor(255, 255, 255));
}

// Rasters are deflated by the writer itself: every pixel must come back, with
// and without compression, for a palette raster, an RGB one and one whose
// deflated bytes span many output buffers.
TEST(PdfDoc, RastersComeBackPixelForPixel)
{
    if (!pdftest::haveTool("pdfimages"))
        GTEST_SKIP() << "pdfimages not installed";
    // Three colours (white, black, red) on a 301-wide image, so it is palette encoded.
    QImage palette(301, 97, QImage::Format_RGB32); // odd width: rows carry no padding
    palette.fill(Qt::white);
    for (int x = 0; x < palette.width(); ++x)
        palette.setPixel(x, (x * 7) % palette.height(), x % 3 ? qRgb(0, 0, 0) : qRgb(200, 30, 30));
    QImage rgb(17, 17, QImage::Format_RGB32);
    for (int i = 0; i < 17 * 17; ++i)
        rgb.setPixel(i % 17, i / 17, qRgb(i % 256, i / 256, 9));
    const QImage noise = noiseImage(700, 500, 12345);
    const std::array<const QImage*, 3> sources{&palette, &rgb, &noise};

    // Every source is written both compressed and uncompressed and must come back from the PDF
    // pixel for pixel.
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        TempDir tmp;
        const fs::path file = tmp.path() / "rasters.pdf";
        {
            TPdfDoc doc;
            doc.setCompression(compressed);
            TPdfCanvas& c = doc.addPage();
            for (std::size_t i = 0; i < sources.size(); ++i) {
                const std::string name = "imageXObject" + std::to_string(i + 1);
                doc.addXObject(name, TPdfImage::bitmap(*sources[i]));
                c.drawXObject(10, 10 + 100.0 * double(i), 90, 90, name);
            }
            doc.saveToFile(file);
        }
        const QByteArray pdf = readAll(file);
        // When compressed, each of the three rasters and the page content carries one FlateDecode.
        EXPECT_EQ(pdf.count("/FlateDecode"), compressed ? 4 : 0); // three rasters and the page
        if (pdftest::haveTool("qpdf")) {
            QByteArray out;
            EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(file.string())}, &out), 0)
                << out.toStdString();
        }
        const fs::path prefix = tmp.path() / "img";
        ASSERT_EQ(pdftest::runTool({"pdfimages", "-png", QString::fromStdString(file.string()),
                                    QString::fromStdString(prefix.string())}),
                  0);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(i);
            // pdfimages names the images prefix-000.png, prefix-001.png and so on; the loop
            // expects them in the order they were added.
            const QImage back(QString::fromStdString(prefix.string()) + QString::asprintf("-%03d.png", int(i)));
            ASSERT_EQ(back.size(), sources[i]->size());
            const QImage a = back.convertToFormat(QImage::Format_RGB32);
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differing += (a.pixel(x, y) | 0xFF000000u) != (sources[i]->pixel(x, y) | 0xFF000000u);
            EXPECT_EQ(differing, 0);
        }
    }
}

// An image of the packing tests: its pixel (an index or a colour) at (x, y).
template <class Pixel>
struct PackingCase {
    const char* name;
    int width;
    int height;
    Pixel (*pixel)(int x, int y);
};

TEST(PdfDoc, APackedRasterEncodesAsItsImage)
{
    using Case = PackingCase<int>;
    // Cases at the edges of run encoding: one long run, runs of exactly 256 and 257, no runs at
    // all, a one-pixel width, and short runs followed by a long one.
    const Case cases[] = {
        {"one colour, runs longer than a count holds", 700, 3, [](int, int) { return 0; }},
        {"runs of exactly 256 and 257", 513, 2, [](int x, int) { return x < 256 ? 1 : 2; }},
        {"every pixel differs from the next: rows kept as they are", 301, 4, [](int x, int y) { return (x + y) % 2; }},
        {"one pixel wide", 1, 5, [](int, int y) { return y % 3; }},
        {"short runs then a long one", 90, 6, [](int x, int y) { return x < 20 ? (x / 3 + y) % 4 : 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.width, c.height, QImage::Format_Indexed8);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 30, 30), qRgb(0, 0, 255)});
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                image.setPixel(x, y, uint(c.pixel(x, y)));
        // The packed raster must encode to the same width, height, palette and pixel bytes as the
        // image itself, deflated or not.
        const TPdfPackedRaster packed(image);
        for (bool deflated : {true, false}) {
            const TPdfRaster expected = TPdfRaster::encode(image, deflated);
            const TPdfRaster actual = TPdfRaster::encode(packed, deflated);
            EXPECT_EQ(actual.width, expected.width);
            EXPECT_EQ(actual.height, expected.height);
            EXPECT_EQ(actual.palette, expected.palette);
            EXPECT_EQ(actual.pixels, expected.pixels) << (deflated ? "deflated" : "plain");
        }
    }
    // An image with an alpha channel is refused.
    EXPECT_THROW(TPdfPackedRaster(QImage(4, 4, QImage::Format_ARGB32)), HolterError);
}

// Packed straight from a drawing: the palette and indices are Qt's
// conversion to 8 bits, whatever the colours and their order.
TEST(PdfDoc, APackedDrawingIsPalettisedAsQtPalettisesIt)
{
    using Case = PackingCase<QRgb>;
    const Case cases[] = {
        {"few colours, first seen late and in no order", 600, 7,
         [](int x, int y) { return x < 100 * y ? qRgb(255, 255, 255) : qRgb(40 * y, 0, (x / 300) * 200); }},
        {"runs longer than a count holds, then single pixels", 1030, 3,
         [](int x, int y) { return x < 1000 ? qRgb(0, 0, 0) : qRgb(x % 2 * 255, y * 100, 7); }},
        {"colours differing only in the alpha byte", 300, 4,
         [](int x, int y) { return (x + y) % 3 ? 0x00808080u : 0xFF808080u; }},
        {"every pixel differs from the next", 257, 3, [](int x, int y) { return qRgb(x % 2 * 255, y, 0); }},
        {"exactly 256 colours", 256, 2, [](int x, int) { return qRgb(x, 255 - x, 0); }},
        {"more colours than a palette holds", 300, 3, [](int x, int y) { return qRgb(x % 256, x / 256, y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < c.width; ++x)
                row[x] = c.pixel(x, y);
        }
        // The reference is Qt's own undithered conversion to 8-bit indices.
        const QImage byQt = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        const TPdfRaster expected = TPdfRaster::encode(byQt, true);
        const TPdfRaster actual = TPdfRaster::encode(TPdfPackedRaster(image), true);
        EXPECT_EQ(actual.palette, expected.palette);
        EXPECT_EQ(actual.pixels, expected.pixels);

        // Given a band of rows at a time: the same raster, or a refusal
        // once the colours pass a palette's.
        std::set<QRgb> colours;
        // Distinct colours are counted without the alpha byte, so 0x00808080 and 0xFF808080 count
        // as one.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                colours.insert(c.pixel(x, y) & 0xFFFFFFu);
        // Bands of 1, 2 or all rows. appendRows returns false once more than 256 colours have been
        // seen, and complete() is true only if every row was taken. Example: "more colours" has
        // 300 × 3 = 900 colours, while "exactly 256" still fits.
        for (int rows : {1, 2, c.height}) {
            SCOPED_TRACE(rows);
            TPdfPackedRaster banded(c.width, c.height);
            bool fits = true;
            for (int top = 0; top < c.height && fits; top += rows)
                fits = banded.appendRows(image.copy(0, top, c.width, std::min(rows, c.height - top)));
            EXPECT_EQ(fits, colours.size() <= 256);
            EXPECT_EQ(banded.complete(), fits);
            if (!fits)
                continue;
            const TPdfRaster fromBands = TPdfRaster::encode(banded, true);
            EXPECT_EQ(fromBands.palette, expected.palette);
            EXPECT_EQ(fromBands.pixels, expected.pixels);
            // A raster already holding all its rows refuses another.
            EXPECT_FALSE(banded.appendRows(image.copy(0, 0, c.width, 1))); // past its height
        }
    }
}
