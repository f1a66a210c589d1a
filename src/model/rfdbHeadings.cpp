// Report letterheads, kept in "HEADINGS".
#include "model/rawFileHolterDatabase.h"

#include "platform/errors.h"
#include "platform/stdioFile.h"
#include "platform/xml.h"

#include <cstring>

namespace fs = std::filesystem;

namespace {

// Pairs an XML tag with the HeadingData string it fills, so that reading and writing a heading
// both walk one table.
struct HeadingField {
    const char* tag;
    std::string HeadingData::*member;
};

// readHeadingElement and writeHeadingElement both walk this table in order, so a field added here
// is read and written alike, and headings are written with their tags in this order.
constexpr HeadingField kHeadingFields[] = {
    {"name", &HeadingData::name},   {"department", &HeadingData::department},
    {"logo", &HeadingData::logo},   {"data0", &HeadingData::data0},
    {"data1", &HeadingData::data1}, {"selected", &HeadingData::selected},
};

} // namespace

// Leaves an empty HEADINGS file, truncating any that exists; a failed open or close throws
// FileError.
void TRawFileHolterDatabase::createHeadingsFile()
{
    const fs::path path = folder / "HEADINGS";
    holter::StdioFile f;
    if (!f.open(path.string(), "wb"))
        throw holter::FileError("error creating file");
    if (!f.close())
        throw holter::FileError("error writing file");
}

void TRawFileHolterDatabase::loadHeadings()
{
    const fs::path path = folder / "HEADINGS";
    std::error_code ec;
    if (!fs::exists(path, ec))
        createHeadingsFile();
    // Cleared before parsing, so a reload replaces the list instead of appending to it; if parsing
    // throws, the list stays empty.
    headings.clear();
    pugi::xml_document doc;
    holter::xml::parseFile(doc, path);
    readHeadingElement(doc.document_element());
}

void TRawFileHolterDatabase::readHeadingElement(pugi::xml_node root)
{
    // Only child elements named "heading" are read; the root's name and its version attribute are
    // not checked.
    for (pugi::xml_node child : root.children("heading")) {
        HeadingData heading;
        for (const HeadingField& f : kHeadingFields)
            heading.*f.member = holter::xml::getElementText(child, f.tag);
        headings.push_back(std::move(heading));
    }
}

void TRawFileHolterDatabase::writeHeadingElement(pugi::xml_node element, const HeadingData& data)
{
    for (const HeadingField& f : kHeadingFields)
        holter::xml::addTextElement(element, f.tag, data.*f.member);
}

void TRawFileHolterDatabase::saveHeadings()
{
    pugi::xml_document doc;
    pugi::xml_node root = holter::xml::newDocument(doc, "headingTable");
    root.append_attribute("version") = "1";
    for (const HeadingData& heading : headings)
        writeHeadingElement(root.append_child("heading"), heading);
    // The old file is set aside only once before being overwritten; clearing the flag keeps later
    // saves from setting it aside again.
    if (headingsDamaged) {
        setAside(folder / "HEADINGS");
        headingsDamaged = false;
    }
    holter::xml::saveFile(doc, folder / "HEADINGS");
}
