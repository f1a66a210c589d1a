/*
 * Tests the report model below rendering. It covers finding objects by name across pages, add-ins
 * made from registered class names, template loading and its error messages, and memo line layout.
 * It also covers the record reader and writer that views stream through, the scaling of view
 * geometry and picture decoding. Most tests load a template from text with loadTemplateText and
 * then inspect pages, prepared pages or a single view; the record tests use RecordWriter and
 * RecordReader alone.
 */
#include "platform/report/Band.h"
#include "platform/report/LineView.h"
#include "platform/report/PictureView.h"
#include "platform/report/reportErrors.h"
#include "reportFixture.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {
// On each page the band is object 0 and the memos follow it. The names differ only in case across
// pages, so the lookups show both the case rule and the page order.
const char* kTwoPages = "<report title='T'>"
                        "<page><band name='B' kind='masterData' height='10'/>"
                        "<memo name='First' band='B'/><memo name='second' band='B'/></page>"
                        "<page width='2159' height='2794'><band name='B2' kind='masterData' height='10'/>"
                        "<memo name='FIRST' band='B2'/><memo name='third' band='B2'/></page>"
                        "</report>";
}

TEST(ReportModel, FindObjectIgnoresCaseAndTakesTheFirstInPageAndListOrder)
{
    rpt::Report report;
    loadTemplateText(report, kTwoPages);
    EXPECT_EQ(report.title(), "T");
    ASSERT_EQ(report.pageCount(), 2);
    // First on page 0 wins over FIRST on page 1.
    EXPECT_EQ(report.findObject("first"), &report.page(0).object(1));
    EXPECT_EQ(report.findObject("THIRD"), &report.page(1).object(2));
    EXPECT_EQ(report.findObject("missing"), nullptr);

    std::vector<std::string> memos;
    report.forEachMemo([&](rpt::MemoView& m) { memos.push_back(m.name.toStdString()); });
    EXPECT_EQ(memos, (std::vector<std::string>{"First", "second", "FIRST", "third"}));

    // Deleting page 0 moves the custom-size page to index 0, where FIRST is now the only match.
    report.deletePage(0);
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.page(0).paperWidth, 2159);
    EXPECT_EQ(report.findObject("first")->name, "FIRST");
    // With one page left, index 1 is out of range and throws ReportError.
    EXPECT_THROW(report.deletePage(1), rpt::ReportError);
}

TEST(ReportModel, AddInsAreMadeByRegisteredNameAndPrintInTheirBand)
{
    registerTestAddIn();
    // An unknown class name throws ClassNotFound.
    EXPECT_THROW(rpt::createObject("TNoSuchView"), rpt::ClassNotFound);

    rpt::Report report;
    loadTemplateText(report, kTwoPages);
    rpt::View* placeholder = report.findObject("second");
    auto view = rpt::createObject("TTestAddIn");
    ASSERT_EQ(view->typeCode(), rpt::kTypeAddIn);
    view->name = "graph";
    // The add-in takes the hidden memo's band, so it prints where that memo would.
    view->band = placeholder->band;
    view->setBounds(5, 6, 70, 80);
    const int index = report.page(0).appendObject(std::move(view));
    // Index 3 follows the band and the two memos of page 0.
    EXPECT_EQ(index, 3);
    // The hidden memo is left out of the prepared page, which then holds First and the add-in.
    placeholder->visible = false;
    report.setOnEnterRect([](QStringList&, rpt::View& v) {
        if (v.name == "graph")
            static_cast<TestAddIn&>(v).values = {1.5, -2.0};
    });
    report.prepare();
    const auto& page = report.preparedPage(0);
    ASSERT_EQ(page.objectCount(), 2);
    // createView gives back the prepared object, so equal values and bounds show that the hook's
    // values and the geometry reached the prepared page.
    auto again = page.createView(1);
    auto& addIn = dynamic_cast<TestAddIn&>(*again);
    EXPECT_EQ(addIn.name, "graph");
    EXPECT_EQ(addIn.values, (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(QRect(addIn.x, addIn.y, addIn.dx, addIn.dy), QRect(5, 6, 70, 80));
}

TEST(ReportModel, MalformedTemplatesNameTheElementAndLeaveNoPages)
{
    struct Case {
        const char* xml;
        const char* mentions;
    };
    const Case cases[] = {
        {"<report><page><band name='B' kind='masterData' height='x1'/></page></report>", "<band name=\"B\"> at line 1"},
        {"<report><page><band name='B' kind='sideways' height='1'/></page></report>", "kind"},
        {"<report><page><memo name='m' band='nowhere'/></page></report>", "<memo name=\"m\">"},
        {"<report><page><band name='B' kind='masterData' height='1'/>\n<memo name='m' band='B' frameWidth='-1'/></page></report>",
         "line 2"},
        {"<report><page><band name='B' kind='masterData' height='1'/><blob band='B'/></page></report>", "<blob>"},
        {"<report><page><band name='B' kind='masterData' height='1'/><addin name='a' class='TNope' band='B'/></page></report>",
         "TNope"},
        {"<report><page><band name='B' kind='masterData' height='1'/><picture name='p' band='B'>AAAA</picture></page></report>",
         "<picture name=\"p\">"},
        {"<report><page>", "not well-formed"},
        {"<other/>", "<other>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        rpt::Report report;
        // A valid template goes in first, so a pageCount of 0 afterwards shows that a failed load
        // drops the earlier pages too.
        loadTemplateText(report, kTwoPages);
        try {
            loadTemplateText(report, c.xml);
            ADD_FAILURE() << "no error";
        } catch (const rpt::ReportError& e) {
            // Each message must contain the text that names the offending element, attribute or
            // line.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        EXPECT_EQ(report.pageCount(), 0);
    }
}

TEST(ReportModel, TemplateKeepsBlanksOfMemoLinesAndReadsEveryAttribute)
{
    rpt::Report report;
    loadTemplateText(report,
                     "<report><page margins='1 2 3 4'><band name='B' kind='masterData' height='10'/>"
                     "<memo name='m' band='B' x='1' y='2' dx='3' dy='4' frame='31' frameWidth='2.5' frameColor='0xFF'"
                     " frameStyle='3' fill='0x00FF00' adjust='6' wordWrap='0'>"
                     "<font family='Courier' size='12' bold='1' italic='1' underline='1' color='0x0000FF'/>"
                     "<l>Intervalo NN </l><l>  two  blanks</l><l></l><l> </l></memo>"
                     "<line name='v' band='B' x='0' y='0' dx='0' dy='50'/>"
                     "<line name='h' band='B' x='0' y='0' dx='50' dy='0'/>"
                     "</page></report>");
    const rpt::Page& page = report.page(0);
    // Margins are read as left, top, right, bottom: 1 + 2 * 10 + 3 * 100 + 4 * 1000 = 4321.
    EXPECT_EQ(page.marginLeft + page.marginTop * 10 + page.marginRight * 100 + page.marginBottom * 1000, 4321);
    auto& m = static_cast<rpt::MemoView&>(*report.findObject("m"));
    // Leading and trailing blanks, an empty line and a line of one space all survive.
    EXPECT_EQ(m.lines, (QStringList{"Intervalo NN ", "  two  blanks", "", " "}));
    EXPECT_EQ(QRect(m.x, m.y, m.dx, m.dy), QRect(1, 2, 3, 4));
    // frame='31' reads back as 15, so values above 15 don't survive as given.
    EXPECT_EQ(m.frameTyp, 15);
    EXPECT_FLOAT_EQ(m.frameWidth, 2.5f);
    EXPECT_EQ(m.frameColor, 0xFFu);
    EXPECT_EQ(m.frameStyle, 3);
    EXPECT_EQ(m.fillColor, 0x00FF00u);
    EXPECT_EQ(m.adjust, 6);
    EXPECT_FALSE(m.wordWrap);
    EXPECT_EQ(m.font.family, "Courier");
    EXPECT_EQ(m.font.size, 12);
    EXPECT_TRUE(m.font.bold && m.font.italic && m.font.underline);
    EXPECT_EQ(m.font.color, 0x0000FFu);
    // Lines get a frame type from their direction: 4 for the vertical one with dx 0, 8 for the
    // horizontal one with dy 0.
    EXPECT_EQ(report.findObject("v")->frameTyp, 4);
    EXPECT_EQ(report.findObject("h")->frameTyp, 8);
}

TEST(ReportModel, MemoLinesWrapAlignAndRotate)
{
    rpt::MemoView memo;
    memo.setBounds(100, 200, 80, 300);
    memo.layOut({"a long line that cannot fit in eighty units", "", "x"});
    // The long line wraps into at least two lines, followed by the empty line and x.
    ASSERT_GE(memo.placed.size(), 4u);
    const int lh = memo.lineHeight();
    // Every line starts kGap inside the left edge and one lineHeight below the line before it.
    for (std::size_t i = 0; i < memo.placed.size(); ++i) {
        EXPECT_EQ(memo.placed[i].x, 100 + rpt::MemoView::kGap);
        EXPECT_EQ(memo.placed[i].y, 200 + rpt::MemoView::kGap + int(i) * lh);
    }
    QString joined;
    for (std::size_t i = 0; i + 2 < memo.placed.size(); ++i)
        joined += (i ? " " : "") + memo.placed[i].text;
    // Joining all lines but the last two with spaces gives the original text back, so wrapping
    // breaks only at blanks and loses no word.
    EXPECT_EQ(joined, "a long line that cannot fit in eighty units");
    EXPECT_EQ(memo.placed.back().text, "x");

    memo.adjust = rpt::MemoView::kAlignRight;
    memo.layOut({"x"});
    const int w = memo.placed[0].x;
    // Right-aligned x lies between the box's middle at 140 and its right edge at 180 less kGap.
    EXPECT_GT(w, 100 + 80 / 2);
    EXPECT_LT(w, 100 + 80 - rpt::MemoView::kGap);

    memo.adjust = rpt::MemoView::kRotated;
    memo.layOut({"up", "next"});
    ASSERT_EQ(memo.placed.size(), 2u);
    // Rotated text starts kGap above the bottom edge, and each next line sits one lineHeight to
    // the right.
    EXPECT_EQ(memo.placed[0].y, 200 + 300 - rpt::MemoView::kGap);
    EXPECT_EQ(memo.placed[1].x - memo.placed[0].x, lh);

    // Lines that would start below the object are dropped.
    memo.adjust = 0;
    memo.setBounds(0, 0, 500, rpt::MemoView::kGap + lh + 1);
    memo.layOut({"1", "2", "3"});
    EXPECT_EQ(memo.placed.size(), 2u);
}

TEST(ReportModel, ArialIsLiberationSans)
{
    // A default MemoFont at size 10 resolves to the Liberation Sans family.
    EXPECT_EQ(QFontInfo(rpt::qtFont(rpt::MemoFont{}, 10)).family(), "Liberation Sans");
}

TEST(ViewRecord, CountsBeyondTheRecordAreRejected)
{
    const auto record = [](std::int32_t count, int doubles) {
        rpt::RecordWriter w;
        w.putI32(count);
        for (int i = 0; i < doubles; ++i)
            w.putF64(i);
        return w.bytes();
    };
    struct Case {
        std::int32_t count;
        int present;
        bool ok;
    };
    // getCount(8) accepts a count only if that many 8-byte values remain: 3 against 2 fails, -1
    // fails, and 0x7FFFFFFF, whose byte size exceeds the 32-bit range, fails too.
    for (const Case c : {Case{2, 2, true}, Case{0, 0, true}, Case{3, 2, false}, Case{-1, 0, false},
                         Case{0x7FFFFFFF, 1, false}}) {
        SCOPED_TRACE(c.count);
        rpt::RecordReader in(record(c.count, c.present));
        if (c.ok)
            EXPECT_EQ(in.getCount(8), c.count);
        else
            EXPECT_THROW(in.getCount(8), rpt::ReportError);
    }
    // A string length of 100 with no bytes behind it throws instead of reading past the end.
    rpt::RecordReader shortString(record(100, 0));
    EXPECT_THROW(shortString.getString(), rpt::ReportError);
    rpt::RecordReader empty(QByteArray{});
    EXPECT_THROW(empty.getF64(), rpt::ReportError);

    rpt::RecordWriter w;
    w.putFixedText("abcdefghijklmn", 10);
    w.putFixedText("ñ€", 10);
    // Each fixed field takes exactly 10 bytes, however long its text.
    ASSERT_EQ(w.bytes().size(), 20);
    rpt::RecordReader in(w.bytes());
    // Longer text is cut, and a 10-byte field gives back nine characters here.
    EXPECT_EQ(in.getFixedText(10), "abcdefghi");
    // ñ comes back intact, while € cannot be held by the field and comes back as ?.
    EXPECT_EQ(in.getFixedText(10), "ñ?");
    EXPECT_TRUE(in.atEnd());
}

TEST(ViewRecord, DamagedAddInRecordIsRejectedBeforeAllocating)
{
    registerTestAddIn();
    TestAddIn source;
    source.values = {1, 2, 3};
    rpt::RecordWriter w;
    source.saveToStream(w);
    QByteArray bytes = w.bytes();
    // The count sits right after the engine's record; claim a huge one.
    rpt::RecordWriter base;
    // The engine's part is written alone to learn its length, which is the offset of the add-in's
    // count.
    static_cast<const rpt::View&>(source).View::saveToStream(base);
    const qsizetype at = base.bytes().size();
    // A fourth count byte of 0x40 claims far more doubles than the record holds, so loading must
    // throw before values is sized.
    bytes[at + 3] = char(0x40);
    TestAddIn target;
    rpt::RecordReader in(bytes);
    EXPECT_THROW(target.loadFromStream(in), rpt::ReportError);
}

TEST(ViewGeometry, CalcGapsConvertsAndRestoreCoordPutsUnitsBack)
{
    rpt::MemoView v;
    v.setBounds(10, 20, 30, 40);
    v.scaleX = 1.5;
    v.scaleY = 2.25;
    v.offsX = 7;
    v.offsY = -3;
    v.calcGaps();
    // Each coordinate becomes offset plus units times scale: x is 7 + 10 * 1.5 = 22, y is -3 + 20
    // * 2.25 = 42, dx is 30 * 1.5 = 45 and dy is 40 * 2.25 = 90.
    EXPECT_EQ(QRect(v.x, v.y, v.dx, v.dy), QRect(7 + 15, -3 + 45, 45, 90));
    v.restoreCoord();
    // restoreCoord gives back exactly the unit bounds set before calcGaps.
    EXPECT_EQ(QRect(v.x, v.y, v.dx, v.dy), QRect(10, 20, 30, 40));
}

TEST(PictureView, KindFollowsTheDecodedFormat)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // JPEG data is its own kind, while PNG and BMP both count as Bitmap.
    for (const auto& [format, kind] : {std::pair{"JPG", rpt::PictureView::Kind::Jpeg},
                                       std::pair{"PNG", rpt::PictureView::Kind::Bitmap},
                                       std::pair{"BMP", rpt::PictureView::Kind::Bitmap}}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        rpt::PictureView p;
        ASSERT_TRUE(p.loadFromData(bytes));
        EXPECT_EQ(p.kind(), kind);
        // The view keeps the bytes as given next to the decoded image.
        EXPECT_EQ(p.bytes(), bytes);
        EXPECT_EQ(p.image().size(), QSize(20, 10));
    }
    rpt::PictureView p;
    EXPECT_FALSE(p.loadFromFile("/nonexistent/logo.bmp"));
    EXPECT_FALSE(p.loadFromData("not an image"));
    // A view whose loads all failed reports kind None.
    EXPECT_EQ(p.kind(), rpt::PictureView::Kind::None);
}
