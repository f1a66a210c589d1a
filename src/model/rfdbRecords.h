#pragma once
// Reading and writing the fixed-width records of the study and patient
// tables (internal to the database units).
#include "model/studyData.h"

#include "platform/numtext.h"
#include "platform/textcodec.h"
#include "platform/errors.h"
#include "platform/xml.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace holter::rfdb {

template <typename Record, size_t N>
void readTextFields(pugi::xml_node element, Record& data, const std::array<RecordTextField<Record>, N>& fields)
{
    for (const auto& f : fields)
        data.*f.member = holter::text::fitToWidth(holter::xml::getElementText(element, f.tag), f.width);
}

template <typename Record, size_t N>
void writeTextFields(pugi::xml_node element, const Record& data, const std::array<RecordTextField<Record>, N>& fields)
{
    for (const auto& f : fields) {
        const std::string text = holter::text::fitToWidth(data.*f.member, f.width);
        holter::xml::addTextElement(element, f.tag, f.trimmed ? holter::text::trim(text) : text);
    }
}

// "id" attribute: 0 when absent, ConversionError when not an integer.
inline int readIdAttribute(pugi::xml_node element)
{
    const pugi::xml_attribute id = element.attribute("id");
    return id ? holter::numtext::parseInt(id.value()) : 0;
}

// Replaces `list` with the records of the `tag` children of the file's root.
// A record whose number is not an integer is left out: one damaged record
// must not keep the program from starting. True when one was left out (the
// file is kept aside before the table is next written). XmlParseError leaves
// `list` as it was.
template <typename Record, typename Reader>
bool loadRecordTable(const std::filesystem::path& path, const char* tag, std::vector<Record>& list, Reader read)
{
    pugi::xml_document doc;
    holter::xml::parseFile(doc, path);
    list.clear();
    bool leftOut = false;
    for (pugi::xml_node child : doc.document_element().children(tag)) {
        Record record;
        try {
            read(child, record);
        } catch (const holter::ConversionError&) {
            leftOut = true;
            continue;
        }
        list.push_back(std::move(record));
    }
    return leftOut;
}

// Cursor steps over a table: first restarts at 0, next moves on (and stays
// past the end); both copy the record reached, false when there is none.
template <typename Record>
bool cursorFirst(const std::vector<Record>& list, int& cursor, Record& out)
{
    cursor = 0;
    if (list.empty())
        return false;
    out = list[0];
    return true;
}

template <typename Record>
bool cursorNext(const std::vector<Record>& list, int& cursor, Record& out)
{
    cursor = std::min(cursor + 1, static_cast<int>(list.size()));
    if (cursor >= static_cast<int>(list.size()))
        return false;
    out = list[cursor];
    return true;
}

} // namespace holter::rfdb
