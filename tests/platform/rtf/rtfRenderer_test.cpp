#include "platform/cp1252.h"
#include "platform/rtf/TRTFPainterCanvas.h"
#include "platform/rtf/TRTFParser.h"
#include "platform/rtf/TRTFRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

using namespace holter;
using namespace holter::rtf;

namespace {

// Every character is half the font size wide, so breaks are easy to follow.
class RecordingCanvas : public IRTFCanvas {
public:
    std::vector<std::string> ops;

    double textWidth(const TRTFTextAttributes& a, std::u32string_view t) override { return t.size() * a.points() * 0.5; }
    int measureText(const TRTFTextAttributes& a, std::u32string_view t, double width) override
    {
        int n = 0;
        while (n < static_cast<int>(t.size()) && (n + 1) * a.points() * 0.5 <= width)
            ++n;
        return n;
    }
    void setFont(const TRTFTextAttributes& a) override { font_ = std::string(a.faceName()) + " " + std::to_string(a.points()); }
    void beginText(double left, double top) override
    {
        ops.push_back("begin " + std::to_string(static_cast<int>(left)) + " " + std::to_string(static_cast<int>(top)) +
                      " " + font_);
    }
    void showText(std::u32string_view t) override
    {
        if (!t.empty())
            ops.push_back("show " + font_ + " [" + text::unicodeToUtf8(t) + "]");
    }
    void moveToNextLine() override { ops.push_back("next " + font_); }
    void endText() override { ops.push_back("end"); }

private:
    std::string font_;
};

std::vector<std::string> render(const std::string& rtf, double width = 1000)
{
    RecordingCanvas canvas;
    TRTFRenderer(rtf, canvas, 10, 100, width, 50).execute();
    return canvas.ops;
}

// The drawn pieces only: "show" lines without their prefix, "/" for each line end.
std::string drawn(const std::string& rtf, double width = 1000)
{
    std::string out;
    for (const std::string& op : render(rtf, width)) {
        if (op.rfind("show ", 0) == 0)
            out += op.substr(op.find('[') + 1, op.size() - op.find('[') - 2) + "|";
        else if (op.rfind("next", 0) == 0)
            out += "/";
    }
    return out;
}

using Ops = std::vector<std::string>;

} // namespace

TEST(RTFRenderer, DrawsTheSubsetOfFormatting)
{
    EXPECT_EQ(render("{\\rtf1\\ansi Hello\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial 12 [Hello]", "next Arial 12", "end"}));
    // "Hello" is taken for the character-set word.
    EXPECT_EQ(render("{\\rtf1 Hello\\par}"), (Ops{"begin 10 100 Arial 12", "next Arial 12", "end"}));
    EXPECT_EQ(render("{\\rtf1\\ansi a\\b b\\b0 c\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial 12 [a]", "show Arial-Bold 12 [b]", "show Arial 12 [c]",
                   "next Arial 12", "end"}));
    EXPECT_EQ(render("{\\rtf1\\ansi\\fs32 Big\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial 16 [Big]", "next Arial 16", "end"}));

    const struct {
        const char* rtf;
        const char* expected;
    } cases[] = {
        {"{\\rtf1\\ansi \\fs Same\\par}", "Same|/"},
        {"{\\rtf1\\ansi \\b1 x\\i y\\plain z\\par}", "x|y|z|/"},
        {"{\\rtf1\\ansi caf\\'e9\\par}", "caf|\u00e9|/"},
        {"{\\rtf1\\ansi \\'80 \\'e9\\par}", "\u20ac| |\u00e9|/"},
        {"{\\rtf1\\ansi a\\'ez\\par}", "a|z|/"},          // one hex digit: nothing
        {"{\\rtf1\\ansi a\\tab b\\par}", "a|        |b|/"}, // eight spaces
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}x\\par}", "x|/"},
        {"{\\rtf1\\ansi a\\{b\\}c\\\\d\\par}", "a{b}c\\d|/"},
        {"{\\rtf1\\ansi one\\par\\par two\\par}", "one|//two|/"},
        // Text that ends a group, and text after the last \par, are drawn.
        {"{\\rtf1\\ansi x{\\b y}z\\par}", "x|y|z|/"},
        {"{\\rtf1\\ansi first\\par last}", "first|/last|/"},
        // Raw bytes are the stored UTF-8; a byte that is not UTF-8 is its
        // cp1252 character, never a marker.
        {"{\\rtf1\\ansi \xC3\xBC" "ber \xDC\xFB\xFD\\par}", "\u00fcber \u00dc\u00fb\u00fd|/"},
        // Destinations whose text is not the document's.
        {"{\\rtf1\\ansi{\\*\\generator Editor 1.0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}x\\par}", "x|/"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Caf\\'e9;}}\\tab\\par}", "        |/"},
        // Only as a group's first word.
        {"{\\rtf1\\ansi a\\info b{\\b c\\pict d}\\par}", "a|b|c|d|/"},
        // Line ends in the source are not text.
        {"{\\rtf1\\ansi a\r\nb\\par}", "ab|/"},
        // Shift+Enter is a line break within the paragraph.
        {"{\\rtf1\\ansi FA paroxistica\\line TV no sostenida\\par}", "FA paroxistica|/TV no sostenida|/"},
        {"{\\rtf1\\ansi a\\line\\line b\\par}", "a|//b|/"},
        // The word u with a number N prints the character N; the fallback
        // after it does not print.
        {"{\\rtf1\\ansi QTc \\u8805?500 ms\\par}", "QTc |\u2265|500 ms|/"},
        {"{\\rtf1\\ansi a\\u8364?\\u-3?b\\par}", "a|\u20ac|\ufffd|b|/"},
        // The word uc gives the fallback's length, a hexadecimal escape
        // counting as one, and a group's end brings the outer length back.
        {"{\\rtf1\\ansi\\uc2 a\\u8805\\'3e\\'3db\\par}", "a|\u2265|b|/"},
        {"{\\rtf1\\ansi\\uc0 a\\u8805 b\\par}", "a|\u2265|b|/"},
        {"{\\rtf1\\ansi{\\uc0 x}\\u8805??y\\par}", "x|\u2265|?y|/"},
        // A fallback cut short by the paragraph's end takes nothing after it.
        {"{\\rtf1\\ansi\\uc3 a\\u8805\\par b\\par}", "a|\u2265|/b|/"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(drawn(k.rtf), k.expected) << k.rtf;
}

TEST(RTFRenderer, AGroupsEndRestoresItsFormatting)
{
    // The gallery's conclusion: only the group is bold.
    EXPECT_EQ(render("{\\rtf1\\ansi{\\b Ritmo sinusal} con pausas\\par Pausa\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial-Bold 12 [Ritmo sinusal]", "show Arial 12 [ con pausas]",
                   "next Arial 12", "show Arial 12 [Pausa]", "next Arial 12", "end"}));
    // Size and italic too; toggles outside groups run on as before.
    EXPECT_EQ(render("{\\rtf1\\ansi a{\\i\\fs32 b{\\b c}d}e\\b f\\par g\\b0 h\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial 12 [a]", "show Arial-Italic 16 [b]",
                   "show Arial-BoldItalic 16 [c]", "show Arial-Italic 16 [d]", "show Arial 12 [e]",
                   "show Arial-Bold 12 [f]", "next Arial-Bold 12", "show Arial-Bold 12 [g]", "show Arial 12 [h]",
                   "next Arial 12", "end"}));
}

TEST(RTFRenderer, ALineWindowDrawsTheLinesThatFit)
{
    // Eight one-word lines of 12 points: lines 2 to 4 fit 40 points (the
    // third line's descenders end at 39), the rest is left for later.
    const std::string rtf = "{\\rtf1\\ansi l0\\par l1\\par l2\\par l3\\par l4\\par l5\\par l6\\line l7\\par}";
    const auto window = [&](int first, double height, int* count, int* drawnLines, double* used) {
        RecordingCanvas canvas;
        TRTFRenderer r(rtf, canvas, 10, 100, 1000, height);
        r.setLineWindow(first);
        r.execute();
        *count = r.lineCount();
        *drawnLines = r.linesDrawn();
        *used = r.usedHeight();
        std::string out;
        for (const std::string& op : canvas.ops)
            if (op.rfind("show ", 0) == 0)
                out += op.substr(op.find('[') + 1, 2) + " ";
        return out;
    };
    int count = 0, lines = 0;
    double used = 0;
    EXPECT_EQ(window(2, 40, &count, &lines, &used), "l2 l3 l4 ");
    EXPECT_EQ(count, 8);
    EXPECT_EQ(lines, 3);
    EXPECT_DOUBLE_EQ(used, 39);
    EXPECT_EQ(window(5, 40, &count, &lines, &used), "l5 l6 l7 ");
    // A box lower than one line still takes one, so a text always goes on.
    EXPECT_EQ(window(0, 5, &count, &lines, &used), "l0 ");
    EXPECT_EQ(window(8, 40, &count, &lines, &used), "");
    EXPECT_EQ(lines, 0);
    // Without a window every line is drawn, whatever the height.
    RecordingCanvas canvas;
    TRTFRenderer all(rtf, canvas, 10, 100, 1000, 1);
    all.execute();
    EXPECT_EQ(all.linesDrawn(), 8);
}

TEST(RTFRenderer, SizeAndLineSpacingFollowTheLastFontOfTheLine)
{
    EXPECT_EQ(render("{\\rtf1\\ansi a\\fs40 b\\par\\fs16 c\\par}"),
              (Ops{"begin 10 100 Arial 12", "show Arial 12 [a]", "show Arial 20 [b]", "next Arial 20",
                   "show Arial 8 [c]", "next Arial 8", "end"}));
    // Sizes a PDF font cannot take are kept within 1 to 300 points.
    EXPECT_EQ(render("{\\rtf1\\ansi\\fs0 a\\fs-8 b\\fs9999 c\\par}")[1], "show Arial 1 [a]");
    EXPECT_EQ(render("{\\rtf1\\ansi\\fs9999 c\\par}")[1], "show Arial 300 [c]");
}

TEST(RTFRenderer, BreaksLinesAfterSpacesAndCutsLongWords)
{
    // 6 points a character at 12 points.
    const struct {
        const char* rtf;
        double width;
        const char* expected;
    } cases[] = {
        // "aaa b" (30) fits; "aaa bbb c" (54) does not: break after "aaa ".
        {"{\\rtf1\\ansi aaa bbb ccc\\par}", 50, "aaa |/bbb ccc|/"},
        // The line through the next character must be narrower than the box.
        // ... so at exactly that width the word is cut instead.
        {"{\\rtf1\\ansi aaa bbb\\par}", 30, "aaa b|/bb|/"},
        {"{\\rtf1\\ansi aaa bbb\\par}", 30.5, "aaa |/bbb|/"},
        {"{\\rtf1\\ansi aaa bbb\\par}", 42.5, "aaa bbb|/"},
        {"{\\rtf1\\ansi abcdefghij\\par}", 25, "abcd|/efgh|/ij|/"},
        // Runs of spaces stay at the end of the line.
        {"{\\rtf1\\ansi ab    cd\\par}", 40, "ab    |/cd|/"},
        // Breaks across runs of other faces.
        {"{\\rtf1\\ansi aa \\b bb\\b0  cc\\par}", 40, "aa |/bb| cc|/"},
        // Narrower than one character: one character a line, and it ends.
        {"{\\rtf1\\ansi abc\\par}", 3, "a|/b|/c|/"},
        {"{\\rtf1\\ansi ab\\par}", 0, "a|/b|/"},
        {"{\\rtf1\\ansi ab\\par}", -5, "a|/b|/"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(drawn(k.rtf, k.width), k.expected) << k.rtf << " in " << k.width;
}

TEST(RTFRenderer, MalformedTextEndsSafely)
{
    EXPECT_EQ(drawn("{\\rtf1\\ansi {\\b abc"), "abc|/");
    EXPECT_EQ(drawn("{\\rtf1\\ansi abc\\"), "abc|/");
    EXPECT_EQ(drawn("{\\rtf1\\ansi abc\\'"), "abc|/");
    EXPECT_EQ(drawn("not rtf at all"), "");
    EXPECT_EQ(drawn(""), "");
    // Groups nested deeper than the stack are skipped, shallower ones drawn.
    const auto nested = [](int depth, const std::string& inner) {
        return "{\\rtf1\\ansi " + std::string(static_cast<size_t>(depth), '{') + inner +
               std::string(static_cast<size_t>(depth), '}') + "after\\par}";
    };
    EXPECT_EQ(drawn(nested(100, "deep")), "deep|after|/");
    EXPECT_EQ(drawn(nested(101, "deep")), "after|/");
    EXPECT_EQ(drawn(nested(200, "deep")), "after|/");
    // Far deeper than any call stack would take, and left open.
    EXPECT_EQ(drawn("{\\rtf1\\ansi x" + std::string(1000000, '{')), "x|/");
}

TEST(RTFParser, ReportsControlWordsAsTheyStand)
{
    TRTFParser parser("{\\rtf1\\ansi\\fs-12\\b0\\x32768 \\- \\* \\'4a\\'4 t\\fooBar-}");
    std::vector<std::string> events;
    parser.OnControlWord = [&](const std::string& w, bool has, int p) {
        events.push_back(w + (has ? "=" + std::to_string(p) : ""));
    };
    parser.OnContent = [&](const std::string& c) { events.push_back("'" + c + "'"); };
    parser.OnBeginGroup = [&] { events.push_back("{"); };
    parser.OnEndGroup = [&] { events.push_back("}"); };
    ASSERT_TRUE(parser.parse());
    EXPECT_EQ(parser.version(), 1);
    EXPECT_EQ(parser.charset(), "ansi");
    EXPECT_EQ(events, (std::vector<std::string>{"fs=-12", "b=0", "x=32767", "\\-", "' '", "\\*", "' '", "\\'=74",
                                                "\\'", "' t'", "fooBar", "}"}));
}

TEST(RTFPainterCanvas, DrawsLinesDownwardsFromTheTop)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TRTFPainterCanvas canvas(painter, 2.0); // two pixels a point
        TRTFRenderer("{\\rtf1\\ansi WWWW WWWW\\par}", canvas, 20, 10, 120, 100).execute();
    }
    // 12-point lines of 24 pixels: the first from y 10, the second below it.
    const auto inkIn = [&](int top, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_GT(inkIn(10, 34), 50);
    EXPECT_GT(inkIn(34, 58), 50);
    EXPECT_EQ(inkIn(0, 8), 0);
    EXPECT_EQ(inkIn(60, 200), 0);
    for (int y = 0; y < image.height(); ++y)
        EXPECT_EQ(qGray(image.pixel(18, y)), 255) << "nothing left of the box, row " << y;
}
