/*
 * Checks TXmlFileHolterReportData, which keeps userData and option entries (each a string value
 * under a key attribute) in an ISO-8859-1 XML file. Tests write raw XML, or fill a report through
 * setters and save it, and then read it back. They check which elements count as entries and how
 * text moves between Latin-1 and UTF-8. They also check which characters are dropped or escaped,
 * and how getOption falls back on built-in defaults that are never written. Constructed with true,
 * the report creates the file at once; with false it reads an existing file and writes only on
 * save.
 */
#include "model/holterReportData.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

using namespace holter;

namespace {
struct ReportDataTest : ::testing::Test {
    TempDir dir;
    std::string path = (dir.path() / "00000001.report").string();
};
} // namespace

TEST_F(ReportDataTest, ReadsEntriesOfAnyRootAndSkipsTheRest)
{
    // The root is named other, and entries still load. Per the expectations below, only userData
    // and option elements directly under the root that carry a key attribute count, and element
    // names are matched case-sensitively. A value joins nested text and CDATA but not the
    // processing instruction, and a repeated key keeps its last value.
    writeBytes(path,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<other a=\"1\"><!-- note -->\n"
        "  <userData key=\"\">empty key</userData>\n"
        "  <userData key=\"blank\">  kept  </userData>\n"
        "  <userData key=\"nested\">a<b>b<c>c</c></b><![CDATA[<d>]]><?pi x?></userData>\n"
        "  <userdata key=\"case\">x</userdata><Option key=\"case\">x</Option>\n"
        "  <userData>no key</userData><option>no key</option>\n"
        "  <userData key=\"flag\"/>\n"
        "  <option key=\"printSTTable\">true</option>\n"
        "  <option key=\"printSTTable\">false</option>\n"
        "  <option key=\"printBPMGraphic\"/>\n"
        "  <x><option key=\"deep\">no</option></x>\n"
        "  <userData key=\"acute\">Espa\xF1" "a</userData>\n"
        "</other>");
    TXmlFileHolterReportData r(path, false);
    EXPECT_EQ(r.getUserData(""), "empty key");
    EXPECT_EQ(r.getUserData("blank"), "  kept  ");
    EXPECT_EQ(r.getUserData("nested"), "abc<d>");
    EXPECT_FALSE(r.hasUserData("case"));
    EXPECT_TRUE(r.hasUserData("flag"));
    EXPECT_EQ(r.getUserData("flag"), "");
    // The file is ISO-8859-1, so the byte 0xF1 comes back as its two-byte UTF-8 form.
    EXPECT_EQ(r.getUserData("acute"), "Espa\xC3\xB1" "a");
    EXPECT_EQ(r.getOption("printSTTable"), "false");
    EXPECT_EQ(r.getOption("printBPMGraphic"), "");  // stored empty wins over the default
    EXPECT_EQ(r.getOption("case"), "");
    // An option nested inside x is one level too deep and is not read.
    EXPECT_EQ(r.getOption("deep"), "");
}

TEST_F(ReportDataTest, BadFilesRaiseParseErrors)
{
    // An empty file, text that is not XML, and a document with unclosed elements all fail to
    // parse.
    for (const char* bytes : {"", "garbage", "<holterReport><option key=\"a\">"}) {
        writeBytes(path, bytes);
        EXPECT_THROW(TXmlFileHolterReportData(path, false), XmlParseError) << '"' << bytes << '"';
    }
}

TEST_F(ReportDataTest, WritesSortedEntriesByteExact)
{
    {
        TXmlFileHolterReportData r(path, true);
        // Keys are set out of order, and the golden file holds them sorted. The read-back below
        // shows that leading and trailing spaces, the <, & and quote characters, and the UTF-8 key
        // all survive.
        r.setUserData("HEART_RATE/minBPMvalue", " 48 ");
        r.setUserData("HEART_RATE/avgBPMvalue", "72");
        r.setUserData("conclusi\xC3\xB3n", "Ritmo <sinusal> & \"normal\"");
        r.setOption("printSTTable", "false");
        r.setOption("printBPMGraphic", "");
        r.save();
    }
    EXPECT_EQ(readBytes(path), dataFile("report.golden"));

    TXmlFileHolterReportData back(path, false);
    EXPECT_EQ(back.getUserData("HEART_RATE/minBPMvalue"), " 48 ");
    EXPECT_EQ(back.getUserData("conclusi\xC3\xB3n"), "Ritmo <sinusal> & \"normal\"");
    EXPECT_EQ(back.getOption("printBPMGraphic"), "");
    EXPECT_EQ(back.getOption("printSTTable"), "false");
}

TEST_F(ReportDataTest, FileLifecycle)
{
    {
        TXmlFileHolterReportData r(path, false);  // no file: nothing written until save
        r.setUserData("k", "v");
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(r.getUserData("absent"), "");
        // Removing an absent key does nothing, and reading one gives an empty string.
        r.removeUserData("absent");
        r.save();
    }
    {
        TXmlFileHolterReportData r(path, false);
        r.removeUserData("k");
        r.setOption("printSTTable", "false");
    }  // destroyed without save: the file keeps "k"
    // Unlike the event list, this report does not save in its destructor, so the removal of k is
    // lost.
    EXPECT_TRUE(TXmlFileHolterReportData(path, false).hasUserData("k"));

    TXmlFileHolterReportData created(path, true);  // create replaces whatever was there
    // Creating writes a minimal document with an empty holterReport root at once, before any save.
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<holterReport />\n");
    EXPECT_FALSE(TXmlFileHolterReportData(path, false).hasUserData("k"));
}

TEST_F(ReportDataTest, PrintOptionDefaults)
{
    TXmlFileHolterReportData r(path, false);
    struct Case { const char* key; const char* value; };
    // Nothing is stored, so getOption equals getDefaultOption for every key. Keys with no default,
    // including ones that differ only in case, give an empty string.
    for (const Case& c : {Case{"printSummaryTable", "true"}, Case{"printSTTable", "true"},
                          Case{"printPRGraphic", "true"}, Case{"printCompleteEvent", "false"},
                          Case{"printFullDisclosure", "false"}, Case{"fullDisclosureMinutesPerPage", "20"},
                          Case{"fullDisclosureHeightFactor", "2.5"}, Case{"fullDisclosurePrintChannel(0)", "false"},
                          Case{"fullDisclosurePrintChannel(3)", "false"},
                          Case{"fullDisclosureStartDateTime", ""}, Case{"fullDisclosurePrintChannel(4)", ""},
                          Case{"fullDisclosureStartTime", ""}, Case{"fullDisclosureEndTime", ""},
                          Case{"printsttable", ""}, Case{"PrintSTTable", ""}}) {
        EXPECT_EQ(r.getOption(c.key), c.value) << c.key;
        EXPECT_EQ(r.getDefaultOption(c.key), c.value) << c.key;
    }
    // Setting a value changes getOption but not getDefaultOption, and an empty string still counts
    // as a set value.
    r.setOption("printBPMGraphic", "");
    r.setOption("fullDisclosureMinutesPerPage", "30");
    r.setOption("anything", "x");
    EXPECT_EQ(r.getOption("printBPMGraphic"), "");
    EXPECT_EQ(r.getDefaultOption("printBPMGraphic"), "true");
    EXPECT_EQ(r.getOption("fullDisclosureMinutesPerPage"), "30");
    EXPECT_EQ(r.getDefaultOption("fullDisclosureMinutesPerPage"), "20");
    EXPECT_EQ(r.getOption("anything"), "x");
    r.save();
    // Defaults never reach the file.
    const std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.find("printSTTable"), std::string::npos);
    size_t count = 0;
    for (size_t at = bytes.find("<option"); at != std::string::npos; at = bytes.find("<option", at + 1))
        ++count;
    // Three options were set, so exactly three option elements are written; printSTTable only had
    // its default and does not appear.
    EXPECT_EQ(count, 3u);
}

// Found by fuzzing: control characters a save drops made two keys one, so
// a saved file did not read back the same. They are dropped on reading too.
TEST_F(ReportDataTest, ControlCharactersDoNotSurviveReadingEither)
{
    // Reading drops the &#1; in the first key, making it AB and colliding with the next entry; the
    // test expects the later value, two, to win. The raw 0x01 bytes in the option's key and value
    // are dropped the same way.
    writeBytes(path, "<holterReport><userData key=\"A&#1;B\">one&#2;</userData><userData key=\"AB\">two</userData>"
                     "<option key=\"x\x01y\">t\x01u</option></holterReport>");
    std::string saved;
    {
        TXmlFileHolterReportData report(path, false);
        EXPECT_EQ(report.getUserData("AB"), "two");
        EXPECT_FALSE(report.hasUserData("A\x01" "B"));
        EXPECT_EQ(report.getOption("xy"), "tu");
        report.save();
        saved = readBytes(path);
    }
    TXmlFileHolterReportData again(path, false);
    again.save();
    // A second load and save reproduces the first saved bytes, so reading and writing agree on
    // which characters survive.
    EXPECT_EQ(readBytes(path), saved);
}

// Keys that differ only in characters beyond Latin-1 stay apart through a
// save and a load; Latin-1 is still written one byte per character.
TEST_F(ReportDataTest, KeysBeyondLatin1ReadBackAsTheyWere)
{
    const std::string zhe = "nota \xD0\x96", ze = "nota \xD0\x97";  // U+0416, U+0417
    const std::string euro = "\xE2\x82\xAC", emoji = "\xF0\x9F\x98\x80";  // U+20AC, U+1F600
    {
        TXmlFileHolterReportData r(path, true);
        r.setUserData(zhe, "uno");
        r.setUserData(ze, "dos " + emoji);
        r.setOption("a" + euro, "x");
        // a? stays a key separate from a€, because the euro sign is not replaced by '?' when
        // written.
        r.setOption("a?", "y");
        r.setUserData("espa\xC3\xB1" "a", "s\xC3\xAD");
        r.save();
    }
    const std::string bytes = readBytes(path);
    // Characters beyond Latin-1 are written as hex character references, and Latin-1 characters as
    // single bytes.
    EXPECT_NE(bytes.find("key=\"nota &#x416;\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("dos &#x1F600;<"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("key=\"espa\xF1" "a\">s\xED<"), std::string::npos) << bytes;

    TXmlFileHolterReportData back(path, false);
    EXPECT_EQ(back.getUserData(zhe), "uno");
    EXPECT_EQ(back.getUserData(ze), "dos " + emoji);
    EXPECT_EQ(back.getOption("a" + euro), "x");
    EXPECT_EQ(back.getOption("a?"), "y");
    EXPECT_EQ(back.getUserData("espa\xC3\xB1" "a"), "s\xC3\xAD");
    back.save();
    // Saving the loaded report reproduces the file byte for byte.
    EXPECT_EQ(readBytes(path), bytes);
}
