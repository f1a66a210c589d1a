// The PDF export filter on small reports: page sizes, the place of fills,
// frames, text and images in the content streams, the faces, the rasters of
// graphic objects, and a failed export.
#include "platform/errors.h"
#include "platform/pdf/TPdfDoc.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/pdf/pdfTestUtil.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/views/TfrCustomGraphicView.h"
#include "support/tempDir.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace holter::rpt;

namespace {

void loadTemplate(Report& report, const QString& xml)
{
    QBuffer buffer;
    buffer.setData(xml.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    report.loadTemplate(buffer);
}

// A page of one band holding `objects` (template XML, band='B'), on paper
// of the given size without margins, so objects keep their positions. Band
// names are unique in a report: each page call numbers its own.
QString oneBandPage(QString objects, int width = 2100, int height = 2970)
{
    static int pages = 0;
    const QString band = QStringLiteral("B%1").arg(++pages);
    objects.replace(QStringLiteral("band='B'"), QStringLiteral("band='%1'").arg(band));
    return QStringLiteral("<page width='%1' height='%2' margins='0 0 0 0'>"
                          "<band name='%3' kind='masterData' y='0' height='1000'/>%4</page>")
        .arg(width).arg(height).arg(band, objects);
}

QByteArray exportPdf(const QString& pages, const QString& title = QStringLiteral("Informe"))
{
    registerGraphicViews();
    Report report;
    loadTemplate(report, QStringLiteral("<report title='%1'>%2</report>").arg(title, pages));
    report.prepare();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    report.exportTo([](QIODevice& o, const Report& r) { return std::make_unique<TfrPDFExportFilter2>(o, r); }, out);
    return bytes;
}

QString pngBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

std::filesystem::path writeTemp(const TempDir& dir, const char* name, const QByteArray& bytes)
{
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    return path;
}

// The base fonts the document names.
QStringList baseFonts(const QByteArray& pdf)
{
    QStringList fonts;
    auto it = QRegularExpression(QStringLiteral("/BaseFont\\s*/([A-Za-z-]+)")).globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext())
        fonts << it.next().captured(1);
    fonts.sort();
    fonts.removeDuplicates();
    return fonts;
}

} // namespace

TEST(PdfExportFilter, PageSizesInfoAndCompression)
{
    const QByteArray pdf = exportPdf(oneBandPage("<memo band='B' x='36' y='72' dx='100' dy='20'><l>Uno</l></memo>") +
                                         oneBandPage("<memo band='B' x='36' y='72' dx='100' dy='20'><l>Dos</l></memo>", 2159, 2794),
                                     QStringLiteral("Informe Holter de prueba"));
    EXPECT_TRUE(pdf.contains("/MediaBox [ 0 0 595 841 ]") || pdf.contains("/MediaBox [0 0 595 841]")) << pdf.left(2000).constData();
    EXPECT_TRUE(pdf.contains("/MediaBox [ 0 0 612 792 ]") || pdf.contains("/MediaBox [0 0 612 792]"));
    EXPECT_TRUE(pdf.contains("/Title (Informe Holter de prueba)"));
    EXPECT_TRUE(pdf.contains("/Creator (Mirovanta Holter 3)"));
    EXPECT_FALSE(QString::fromLatin1(pdf).contains(QRegularExpression(QStringLiteral("/Author \\([^)]"))));
    EXPECT_TRUE(pdf.contains("/FlateDecode"));
    EXPECT_EQ(TfrPDFExportFilter2::paperPoints(2100), 595);
    EXPECT_EQ(TfrPDFExportFilter2::paperPoints(2970), 841);
    if (pdftest::haveTool("qpdf")) {
        TempDir dir;
        QByteArray out;
        EXPECT_EQ(pdftest::runTool({"qpdf", "--check", QString::fromStdString(writeTemp(dir, "a.pdf", pdf).string())}, &out), 0)
            << out.constData();
    }
}

// Fill, frame and text of one object at (36, 72) on an A4 page: top
// 841 - 56.69 = 784.31, a 10-point baseline at (28.35, 774.31).
TEST(PdfExportFilter, FillFrameAndTextGeometry)
{
    const QString c = pdftest::contents(exportPdf(oneBandPage(
        "<memo band='B' x='36' y='72' dx='100' dy='40' fill='0xFF8000' frame='15' frameWidth='2.7' frameStyle='1' "
        "frameColor='0x0000FF'><font size='10' color='0x008000'/><l>Texto</l></memo>")));
    SCOPED_TRACE(c.toStdString());
    // 0x00BBGGRR: blue 1, green 0.5, red 0.
    EXPECT_TRUE(pdftest::hasTokens(c, "0 0.50196 1 rg 28.34646 752.81104 78.74016 31.49606 re f"));
    EXPECT_TRUE(pdftest::hasTokens(c, "1.5748 w 1 0 0 RG [16 8 ] 0 d"));
    // Right, left, top, bottom.
    EXPECT_TRUE(pdftest::hasTokens(c, "107.08662 784.30707 m 107.08662 752.81104 l S 28.34646 784.30707 m 28.34646 752.81104 l S "
                                      "28.34646 784.30707 m 107.08662 784.30707 l S 28.34646 752.81104 m 107.08662 752.81104 l S"));
    // The engine places the line 2 units inside the box: (38, 74).
    EXPECT_TRUE(pdftest::hasTokens(c, "/F1 10 Tf 0 0.50196 0 rg BT 29.92126 772.7323 Td (Texto) Tj ET"));
}

TEST(PdfExportFilter, FrameWidthsStylesAndEdges)
{
    struct Case {
        const char* attributes;
        const char* expected; // tokens; empty: no frame drawn
    };
    const Case cases[] = {
        {"frame='15' frameWidth='0.5' frameStyle='0'", "0 w 0 0 0 RG [] 0 d"},
        {"frame='1' frameWidth='1' frameStyle='2'", "0.7874 w 0 0 0 RG [3 ] 0 d"},
        {"frame='2' frameWidth='1' frameStyle='3'", "[8 7 2 7 ] 0 d"},
        {"frame='4' frameWidth='1' frameStyle='4'", "[8 4 2 4 2 4 ] 0 d"},
        {"frame='8' frameWidth='1' frameStyle='6'", "[] 0 d"},
    };
    for (const Case& k : cases) {
        const QString c = pdftest::contents(exportPdf(oneBandPage(
            QStringLiteral("<shape band='B' x='0' y='0' dx='36' dy='36' %1/>").arg(QLatin1String(k.attributes)))));
        EXPECT_TRUE(pdftest::hasTokens(c, k.expected)) << k.attributes << "\n" << c.toStdString();
        EXPECT_EQ(pdftest::tokens(c).count("S"), QString::fromLatin1(k.attributes).startsWith("frame='15'") ? 4 : 1) << k.attributes;
    }

    // Style 5 keeps the pattern set before it on the page; frame 0 and a
    // fill of clNone leave no operator behind.
    const QString c = pdftest::contents(exportPdf(oneBandPage(
        "<shape band='B' x='0' y='0' dx='36' dy='36' frame='15' frameWidth='1' frameStyle='1'/>"
        "<shape band='B' x='0' y='50' dx='36' dy='36' frame='15' frameWidth='2' frameStyle='5'/>"
        "<shape band='B' x='0' y='100' dx='36' dy='36' frame='0' frameWidth='3' frameStyle='2'/>")));
    const QStringList t = pdftest::tokens(c);
    EXPECT_EQ(t.count("d"), 1) << c.toStdString();
    EXPECT_EQ(t.count("w"), 2);
    EXPECT_EQ(t.count("S"), 8);
    EXPECT_EQ(t.count("f"), 0);
    EXPECT_TRUE(pdftest::hasTokens(c, "1.5748 w 0 0 0 RG 28.34646"));
}

TEST(PdfExportFilter, FacesAndRotatedText)
{
    const QByteArray pdf = exportPdf(oneBandPage(
        "<memo band='B' x='36' y='72' dx='100' dy='20'><font family='Courier New' bold='1' italic='1'/><l>Negrita cursiva</l></memo>"
        "<memo band='B' x='36' y='100' dx='100' dy='20'><font underline='1'/><l>Subrayado</l></memo>"
        "<memo band='B' x='200' y='72' dx='24' dy='140' adjust='4'><font size='12'/><l>Vertical</l></memo>"));
    EXPECT_EQ(baseFonts(pdf), QStringList({"Helvetica", "Helvetica-BoldOblique"}));
    const QString c = pdftest::contents(pdf);
    // Rotated: origin one font size right of the line's left edge, at the
    // line's top.
    const QRegularExpression rotated(QStringLiteral(
        "q\\s+0 1 -1 0 ([0-9.]+) ([0-9.]+) cm\\s+BT\\s+(/F\\d+ 12 Tf\\s+)?\\(Vertical\\) Tj\\s+ET\\s+Q"));
    const auto m = rotated.match(c);
    ASSERT_TRUE(m.hasMatch()) << c.toStdString();
    const double left = m.captured(1).toDouble() - 12;
    EXPECT_NEAR(left, (200 + MemoView::kGap) * TfrPDFExportFilter2::kPointsPerUnit, 2.0);
}

namespace {

// Checks the names the filter gave its images before the document is written.
class NamingFilter : public TfrPDFExportFilter2 {
public:
    using TfrPDFExportFilter2::TfrPDFExportFilter2;
    void finish() override
    {
        for (int i = 1; i <= 4; ++i)
            names() += document().hasXObject("imageXObject" + std::to_string(i)) ? 1 : 0;
        TfrPDFExportFilter2::finish();
    }
    static int& names()
    {
        static int n = 0;
        return n;
    }
};

} // namespace

// A 200 x 100-pixel picture: stretched with its aspect kept in 360 x 360
// units 283 x 141 points at the top-left corner, not stretched 157.48 x
// 78.74; an empty picture takes no image number; a 360 x 180-unit graphic
// becomes a 1181 x 590 palette raster filling its box.
TEST(PdfExportFilter, PicturesAndRastersArePlacedAndNamed)
{
    const QString png = pngBase64(200, 100);
    registerGraphicViews();
    Report report;
    loadTemplate(report, QStringLiteral("<report title='x'>%1%2</report>")
                             .arg(oneBandPage(QStringLiteral("<picture band='B' x='0' y='0' dx='360' dy='360' flags='5'>%1</picture>"
                                                             "<picture band='B' x='0' y='400' dx='36' dy='36' flags='0'>%1</picture>"
                                                             "<picture band='B' x='100' y='400' dx='36' dy='36' flags='1'/>")
                                                  .arg(png)),
                                  oneBandPage("<addin band='B' class='TfrTrendView' x='36' y='36' dx='360' dy='180'/>")));
    report.prepare();
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    NamingFilter::names() = 0;
    report.exportTo([](QIODevice& o, const Report& r) { return std::make_unique<NamingFilter>(o, r); }, out);
    EXPECT_EQ(NamingFilter::names(), 3);

    const QString c = pdftest::contents(pdf);
    SCOPED_TRACE(c.toStdString());
    EXPECT_TRUE(pdftest::hasTokens(c, "283 0 0 141 0 700 cm"));
    EXPECT_TRUE(pdftest::hasTokens(c, "157.48032 0 0 78.74016 0 447.29922 cm"));
    EXPECT_TRUE(pdftest::hasTokens(c, "283.46457 0 0 141.73228 28.34646 670.92126 cm"));
    EXPECT_EQ(pdftest::tokens(c).count("Do"), 3);
    EXPECT_EQ(TfrPDFExportFilter2::rasterSize(360, 180), QSize(1181, 590));
    EXPECT_EQ(TfrPDFExportFilter2::rasterSize(648, 360), QSize(2125, 1181));

    if (pdftest::haveTool("pdfimages")) {
        TempDir dir;
        QByteArray list;
        ASSERT_EQ(pdftest::runTool({"pdfimages", "-list", QString::fromStdString(writeTemp(dir, "p.pdf", pdf).string())}, &list), 0);
        EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression("1181\\s+590\\s+index\\s+1\\s+8"))) << list.constData();
        EXPECT_TRUE(QString::fromLatin1(list).contains(QRegularExpression("200\\s+100\\s+index\\s+1\\s+8"))) << list.constData();
    }
}

// Rich text drawn from the object's top-left corner, in the faces of its
// runs, with its accents, its tabs and the text after its last paragraph.
TEST(PdfExportFilter, RichTextReachesThePdf)
{
    const QByteArray pdf = exportPdf(oneBandPage(
        "<rich band='B' x='36' y='36' dx='500' dy='200' frame='15'><![CDATA[{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
        "\\b Conclusi\\'f3n:\\b0\\tab ritmo \\i sinusal\\i0  con extras\\'edstoles.\\par\\fs32 Se\\'f1al\\fs24  ping\\'fcino "
        "\xC3\xA1rbol\\par sin pausas}]]></rich>"));
    if (!pdftest::haveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const auto path = writeTemp(dir, "r.pdf", pdf);
    QByteArray text;
    ASSERT_EQ(pdftest::runTool({"pdftotext", QString::fromStdString(path.string()), "-"}, &text), 0);
    const QString s = QString::fromUtf8(text);
    EXPECT_TRUE(s.contains(QStringLiteral("Conclusión:")) && s.contains(QStringLiteral("extrasístoles."))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Señal pingüino árbol"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("sin pausas"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("Arial;")));
    EXPECT_EQ(baseFonts(pdf), QStringList({"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"})) << pdftest::contents(pdf).toStdString();
}

TEST(PdfExportFilter, RegisteredUnderItsDescriptionAndMask)
{
    registerPdfExportFilter();
    registerPdfExportFilter();
    int found = 0;
    for (const ExportFilterInfo& f : exportFilters())
        if (f.description == QStringLiteral("Adobe PDF (*.pdf)") && f.mask == QStringLiteral("*.pdf"))
            ++found;
    EXPECT_EQ(found, 1);
}

// An export that cannot be written raises and leaves nothing under the
// target name; a device that refuses the bytes fails finish().
TEST(PdfExportFilter, FailedExportRaisesAndLeavesNoFile)
{
    registerGraphicViews();
    Report report;
    loadTemplate(report, "<report title='x'>" + oneBandPage("<memo band='B' x='0' y='0' dx='50' dy='20'><l>a</l></memo>") + "</report>");
    report.prepare();
    const ExportFilterFactory pdf = [](QIODevice& o, const Report& r) { return std::make_unique<TfrPDFExportFilter2>(o, r); };
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    for (const auto& target : {dir.path() / "missing" / "out.pdf", dir.path() / "file" / "out.pdf"}) {
        EXPECT_ANY_THROW(report.exportTo(pdf, QString::fromStdString(target.string()))) << target;
        EXPECT_FALSE(std::filesystem::exists(target)) << target;
    }
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(report.exportTo(pdf, readOnly), holter::FileError);
    // and a good target works
    const auto good = dir.path() / "out.pdf";
    report.exportTo(pdf, QString::fromStdString(good.string()));
    EXPECT_GT(std::filesystem::file_size(good), 500u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2); // "file" and out.pdf, no temporary left
}
