#include "platform/cp1252.h"
#include "platform/rtf/TRTFRenderer.h"
#include "platform/rtf/rtfDocument.h"
#include "platform/rtf/rtfTextDocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextDocument>

#include <algorithm>
#include <random>
#include <string>

using namespace holter;
using namespace holter::rtf;

namespace {

RtfCharFormat fmt(int halfPoints = 24, bool bold = false, bool italic = false, bool underline = false,
                  QString font = {}, std::optional<uint32_t> color = {})
{
    return {std::move(font), halfPoints, bold, italic, underline, color};
}

RtfParagraph para(std::vector<RtfRun> runs) { return {std::move(runs)}; }

std::string describe(const RtfDocument& d)
{
    std::string s;
    for (const RtfParagraph& p : d.paragraphs) {
        s += "[";
        for (const RtfRun& r : p.runs) {
            const RtfCharFormat& f = r.format;
            s += "(" + r.text.toStdString() + "|" + f.fontName.toStdString() + "," + std::to_string(f.halfPoints) +
                 (f.bold ? ",b" : "") + (f.italic ? ",i" : "") + (f.underline ? ",u" : "") +
                 (f.color ? ",c" + std::to_string(*f.color) : "") + ")";
        }
        s += "]";
    }
    return s;
}

// A conclusion with every kind of formatting the editor keeps.
RtfDocument sampleDocument()
{
    RtfDocument d;
    d.paragraphs.push_back(para({{"Ritmo sinusal, ", fmt(24, false, false, false, "Arial")},
                                 {"frecuencia media", fmt(24, true, false, false, "Arial")},
                                 {" 72 lpm.", fmt(24, false, false, false, "Arial")}}));
    d.paragraphs.push_back(para({{"Extras\u00edstoles\taisladas", fmt(20, false, true, false, "Arial")},
                                 {" {sin} pausas \\ ", fmt(20, false, false, true, "Times New Roman")},
                                 {"ST \u2191 1 mm \u20ac", fmt(28, true, true, false, "Arial", 0x000000FFu)}}));
    d.paragraphs.push_back(para({}));
    d.paragraphs.push_back(
        para({{QString::fromUtf8("Se\u00f1al\u2028\u00fanica \U0001F600"), fmt(24, false, false, false, "Arial", 0x00804020u)}}));
    return d;
}

} // namespace

TEST(RtfDocument, WriterOutputReadsBackToTheSameDocument)
{
    std::vector<std::pair<const char*, RtfDocument>> cases;
    cases.push_back({"empty", RtfDocument()});
    cases.push_back({"plain", plainDocument("uno\ndos")});
    cases.push_back({"empty paragraphs", plainDocument("\n\nx\n")});
    cases.push_back({"sample", sampleDocument()});
    RtfDocument sizes;
    sizes.paragraphs.push_back(para({{"a", fmt(16)}, {"b", fmt(17)}, {"c", fmt(24)}}));
    cases.push_back({"sizes", sizes});
    RtfDocument fonts;
    fonts.paragraphs.push_back(para({{"a", fmt()}, {"b", fmt(24, false, false, false, "Arial")}, {"c", fmt()}}));
    cases.push_back({"with and without a font", fonts});
    for (const auto& [what, doc] : cases) {
        const std::string rtf = writeRtf(doc);
        EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u) << what;
        for (unsigned char c : rtf)
            EXPECT_LT(c, 0x80) << what << ": RTF stays 7-bit";
        EXPECT_EQ(describe(readRtf(rtf)), describe(doc)) << what << "\n" << rtf;
        EXPECT_EQ(readRtf(rtf), doc) << what;
    }
}

TEST(RtfDocument, WriterMatchesTheGoldenFile)
{
    QFile golden(QStringLiteral(HOLTER_TEST_DATA_DIR "/conclusion.rtf.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(writeRtf(sampleDocument()), golden.readAll().toStdString());
}

TEST(RtfDocument, ReadsWhatADesktopEditorWrites)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang3082{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fnil\\fcharset0 Caf\\'e9 Sans;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\r\n"
        "{\\*\\generator Editor 1.0}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang10 Frecuencia \\b m\\'e1xima\\b0 : 142 lpm\\par\r\n"
        "\\cf1\\i\\f1 Pausa\\cf0\\i0\\f0  \\ul 2,1 s\\ulnone\\tab\\u8364?\\u8594?\\uc2\\u8593 xy z\\par\r\n"
        "{\\pict\\wmetafile8\\picw10\\pich10 0100090000}\\cf2 fin\\par\r\n}\r\n";
    const RtfDocument d = readRtf(rtf);
    EXPECT_EQ(describe(d),
              "[(Frecuencia |Arial,22)(m\u00e1xima|Arial,22,b)(: 142 lpm|Arial,22)]"
              "[(Pausa|Caf\u00e9 Sans,22,i,c255)( |Arial,22)(2,1 s|Arial,22,u)(\t\u20ac\u2192\u2191 z|Arial,22)]"
              "[(fin|Arial,22,c16744448)]");
    // Through the writer and back, nothing changes.
    EXPECT_EQ(readRtf(writeRtf(d)), d);
}

TEST(RtfDocument, TextThatIsNotRtfIsPlainText)
{
    EXPECT_EQ(describe(readRtf("Sin hallazgos.\r\nControl en 6 meses")),
              "[(Sin hallazgos.|,24)][(Control en 6 meses|,24)]");
    EXPECT_EQ(describe(readRtf("")), "");
    EXPECT_EQ(readRtf("{\\rtf1\\ansi uno\\par dos").plainText(), "uno\ndos");
}

TEST(RtfDocument, TheReportReadsTheWriterOutputAlike)
{
    // What the report draws: text, bold, italic and size per piece.
    struct Canvas : IRTFCanvas {
        std::string out;
        TRTFTextAttributes a;
        double textWidth(const TRTFTextAttributes&, std::u32string_view) override { return 0; }
        int measureText(const TRTFTextAttributes&, std::u32string_view t, double) override
        {
            return static_cast<int>(t.size());
        }
        void setFont(const TRTFTextAttributes& x) override { a = x; }
        void beginText(double, double) override {}
        void showText(std::u32string_view t) override
        {
            if (!t.empty())
                out += "(" + text::unicodeToUtf8(t) + "|" + std::to_string(a.fontSize) + (a.bold ? ",b" : "") +
                       (a.italic ? ",i" : "") + ")";
        }
        void moveToNextLine() override { out += "/"; }
        void endText() override {}
    } canvas;
    TRTFRenderer(writeRtf(sampleDocument()), canvas, 0, 0, 1e6, 0).execute();
    EXPECT_EQ(canvas.out, "(Ritmo sinusal, |24)(frecuencia media|24,b)( 72 lpm.|24)/"
                          "(Extras|20,i)(\u00ed|20,i)(stoles|20,i)(        |20,i)(aisladas|20,i)( {sin} pausas \\ |20)"
                          "(ST |28,b,i)(\u2191|28,b,i)( 1 mm |28,b,i)(\u20ac|28,b,i)/"
                          "/"
                          "(Se|24)(\u00f1|24)(al|24)/(\u00fa|24)(nica |24)(\U0001F600|24)/");
}

TEST(RtfTextDocument, EditorDocumentRoundTrip)
{
    const RtfDocument sample = sampleDocument();
    QTextDocument editor;
    toTextDocument(sample, editor);
    EXPECT_EQ(editor.blockCount(), 4);
    EXPECT_EQ(describe(fromTextDocument(editor)), describe(sample));

    QTextDocument empty;
    EXPECT_TRUE(fromTextDocument(empty).paragraphs.empty());
    toTextDocument(RtfDocument(), empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(RtfDocument, ArbitraryInputReadsAndRoundTrips)
{
    // Pieces of RTF thrown together: nothing may read out of bounds, and
    // whatever the reader makes of it, the writer writes back the same.
    const char* const pieces[] = {"{",      "}",      "\\",    "'",      "a",     "1",       "-",    " ",
                                  "\xDC",   "\xC3\xA9", "\\par ", "\\'e",  "\\'e9", "\\u-5?", "\\uc0", "\\b",
                                  "\\i0 ",  "\\fs",   "\\fs7", "\\ul",   "\\cf1", "\\f1",   "*",     "\\*",
                                  "\\tab",  ";",      "\\red9", "{\\fonttbl{\\f1 X;}}", "{\\colortbl;\\red1;}"};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string rtf = round % 2 ? "{\\rtf1\\ansi " : "";
        const int count = static_cast<int>(random() % 40);
        for (int k = 0; k < count; ++k)
            rtf += pieces[random() % std::size(pieces)];
        const RtfDocument d = readRtf(rtf);
        EXPECT_EQ(describe(readRtf(writeRtf(d))), describe(d)) << rtf;
        struct Null : IRTFCanvas {
            double textWidth(const TRTFTextAttributes&, std::u32string_view t) override { return t.size() * 3.0; }
            int measureText(const TRTFTextAttributes&, std::u32string_view t, double w) override
            {
                return static_cast<int>(std::min<double>(t.size(), std::max(0.0, w / 3.0)));
            }
            void setFont(const TRTFTextAttributes&) override {}
            void beginText(double, double) override {}
            void showText(std::u32string_view) override {}
            void moveToNextLine() override {}
            void endText() override {}
        } canvas;
        TRTFRenderer(rtf, canvas, 0, 0, 10, 0).execute();
    }
}
