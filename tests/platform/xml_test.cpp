#include "platform/errors.h"
#include "platform/textcodec.h"
#include "platform/xml.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace holter;

namespace {
std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Xml, WellFormednessRule)
{
    pugi::xml_document doc;
    for (const char* bad : {"", "   ", "garbage", "<a>", "<a/><b/>", "<a></b>"})
        EXPECT_THROW(xml::parseText(doc, bad), XmlParseError) << '"' << bad << '"';
    EXPECT_NO_THROW(xml::parseText(doc, "<?xml version=\"1.0\"?>\n<!-- c --><a/>\n"));
    EXPECT_STREQ(doc.document_element().name(), "a");
}

TEST(Xml, ReadsLatin1AndExpandsEntities)
{
    pugi::xml_document doc;
    xml::parseText(doc, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><n>Pe\xF1" "a &amp; &#65;&lt;</n></r>");
    EXPECT_EQ(xml::getElementText(doc.document_element(), "n"), "Pe\xC3\xB1" "a & A<");
}

TEST(Xml, ElementTextAndTextContent)
{
    pugi::xml_document doc;
    xml::parseText(doc, "<r><x><deep><c> a <b>b</b><![CDATA[<c>]]><!-- no --> </c></deep></x>"
                        "<c>second</c><e></e><w>  </w></r>");
    const pugi::xml_node r = doc.document_element();
    EXPECT_EQ(xml::getElementText(r, "c"), " a b<c> ");  // first in document order, any depth
    EXPECT_EQ(xml::getElementText(r, "e"), "");
    EXPECT_EQ(xml::getElementText(r, "w"), "  ");         // white space kept
    EXPECT_EQ(xml::getElementText(r, "missing"), "");
    EXPECT_EQ(xml::getElementText(r, "C"), "");           // tag names are case-sensitive
}

TEST(Xml, WritesLatin1WithDeclarationByteExact)
{
    TempDir dir;
    pugi::xml_document doc;
    pugi::xml_node root = xml::newDocument(doc, "table");
    root.append_attribute("version") = "1";
    pugi::xml_node item = root.append_child("item");
    item.append_attribute("key") = "a<&\"b";
    xml::addTextElement(item, "name", "Nu\xC3\xB1" "ez \xE2\x82\xAC <&> x\x01y\tz");
    xml::addTextElement(item, "empty", "");
    const auto path = dir.path() / "out.xml";
    xml::saveFile(doc, path);

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<table version=\"1\">\n"
        "  <item key=\"a&lt;&amp;&quot;b\">\n"
        "    <name>Nu\xF1" "ez ? &lt;&amp;&gt; xy\tz</name>\n"
        "    <empty></empty>\n"
        "  </item>\n"
        "</table>\n";
    EXPECT_EQ(readAll(path), expected);

    pugi::xml_document back;
    xml::parseFile(back, path);
    const pugi::xml_node backItem = back.document_element().child("item");
    EXPECT_STREQ(backItem.attribute("key").value(), "a<&\"b");
    EXPECT_EQ(xml::getElementText(backItem, "name"), "Nu\xC3\xB1" "ez ? <&> xy\tz");
    // Nothing is left behind but the file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Character references for what Latin-1 cannot hold, only where XML reads
// them: texts and attribute values. Names, comments, CDATA and processing
// instructions get '_' in names and '?' elsewhere, so the file still parses;
// Latin-1 is unchanged.
TEST(Xml, ReferencesBeyondLatin1OnlyWhereTheyReadBack)
{
    const std::string zhe = "\xD0\x96", emoji = "\xF0\x9F\x98\x80";
    pugi::xml_document doc;
    pugi::xml_node root = xml::newDocument(doc, "r");
    root.append_attribute("k") = ("a" + zhe + "\xC3\xB1\"<").c_str();
    xml::addTextElement(root, "n", zhe + " & " + emoji + " \xE2\x82\xAC");
    root.append_child(("x" + zhe).c_str()).append_attribute(("y" + zhe).c_str()) = zhe.c_str();
    root.append_child(pugi::node_comment).set_value(zhe.c_str());
    root.append_child(pugi::node_cdata).set_value(zhe.c_str());
    pugi::xml_node pi = root.append_child(pugi::node_pi);
    pi.set_name(("p" + zhe).c_str());
    pi.set_value(zhe.c_str());

    const std::string bytes = xml::toBytes(doc, false, xml::OutsideLatin1::reference);
    EXPECT_EQ(bytes,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
              "<r k=\"a&#x416;\xF1&quot;&lt;\"><n>&#x416; &amp; &#x1F600; &#x20AC;</n>"
              "<x_ y_=\"&#x416;\"/><!--?--><![CDATA[?]]><?p_ ?" "?></r>");
    pugi::xml_document back;
    xml::parseText(back, bytes);
    EXPECT_EQ(std::string(back.document_element().attribute("k").value()), "a" + zhe + "\xC3\xB1\"<");
    EXPECT_EQ(xml::getElementText(back.document_element(), "n"), zhe + " & " + emoji + " \xE2\x82\xAC");

    // Within Latin-1 both ways write the same bytes.
    pugi::xml_document latin;
    xml::addTextElement(xml::newDocument(latin, "r"), "n", "Nu\xC3\xB1" "ez <&> x\ty\xC3\xBF");
    EXPECT_EQ(xml::toBytes(latin, true, xml::OutsideLatin1::reference), xml::toBytes(latin));
}

TEST(Xml, MissingFileIsAFileError)
{
    TempDir dir;
    pugi::xml_document doc;
    EXPECT_THROW(xml::parseFile(doc, dir.path() / "none"), FileError);
}

// Files from a study archive are outside input: a few megabytes of nested
// tags must not exhaust the stack of any reader or writer.
TEST(Xml, DeeplyNestedInputIsWalkedWithoutRecursion)
{
    constexpr int depth = 1000000;
    std::string text = "<r><patientId>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "7";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    text += "</patientId><c>\x01x</c></r>";

    pugi::xml_document doc;
    xml::parseText(doc, text);
    const pugi::xml_node r = doc.document_element();
    EXPECT_EQ(xml::getElementText(r, "patientId"), "7");
    EXPECT_EQ(xml::textContent(r), "7x");  // the control character dropped on reading
    const std::string bytes = xml::toBytes(doc, false);
    EXPECT_EQ(bytes.size(), text.size() - 1);
}

// Without a declaration the parser takes bytes as UTF-8 unchecked. Broken
// and overlong sequences are taken byte by byte as Latin-1, so the overlong
// '<' (C0 BC) stays text and whatever is written parses again.
TEST(Xml, BrokenUtf8IsTakenAsLatin1AndWrittenParseable)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"a\xC0\xBC" "b", "a\xC3\x80\xC2\xBC" "b"},            // overlong '<'
        {"\xE0\x80\xBC!--", "\xC3\xA0\xC2\x80\xC2\xBC!--"},     // overlong three-byte '<'
        {"x\xC3", "x\xC3\x83"},                                // cut sequence
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},          // surrogate
        {"\xF8\x88\x80\x80\x80", "\xC3\xB8\xC2\x88\xC2\x80\xC2\x80\xC2\x80"},
        {"\xC3\xB1 ok", "\xC3\xB1 ok"},                        // valid text unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        pugi::xml_document doc;
        xml::parseText(doc, std::string("<r a=\"") + c.bytes + "\"><n>" + c.bytes + "</n></r>");
        EXPECT_EQ(xml::getElementText(doc.document_element(), "n"), c.text);
        EXPECT_EQ(std::string(doc.document_element().attribute("a").value()), c.text);
        pugi::xml_document again;
        xml::parseText(again, xml::toBytes(doc));
        EXPECT_EQ(xml::getElementText(again.document_element(), "n"), c.text);
    }
    // Broken text set by the program itself is written parseable too.
    pugi::xml_document doc;
    pugi::xml_node root = xml::newDocument(doc, "r");
    xml::addTextElement(root, "n", "a\xC0\xBC/n>\xC0\xBC" "b");
    root.append_attribute("k") = "\xC0\xA2 x";
    pugi::xml_document again;
    ASSERT_NO_THROW(xml::parseText(again, xml::toBytes(doc)));
    EXPECT_EQ(xml::getElementText(again.document_element(), "n"), "a\xC3\x80\xC2\xBC/n>\xC3\x80\xC2\xBC" "b");
    EXPECT_EQ(std::string(again.document_element().attribute("k").value()), "\xC3\x80\xC2\xA2 x");
}

TEST(TextCodec, ValidUtf8LeavesValidTextAlone)
{
    EXPECT_EQ(text::validUtf8(""), "");
    EXPECT_EQ(text::validUtf8("Pe\xC3\xB1" "a \xF0\x9F\x98\x80"), "Pe\xC3\xB1" "a \xF0\x9F\x98\x80");
    EXPECT_EQ(text::validUtf8("\xC0\x80"), "\xC3\x80\xC2\x80");
}
