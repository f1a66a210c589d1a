#include "platform/xml.h"

#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/stdioFile.h"
#include "platform/textcodec.h"

#include <cerrno>
#include <cstring>

namespace holter::xml {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

void checkParsed(const pugi::xml_document& doc, const pugi::xml_parse_result& result)
{
    if (!result)
        throw XmlParseError(std::string("XML parse error: ") + result.description() + " at offset "
                            + std::to_string(result.offset));
    int elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            ++elements;
    if (elements != 1)
        throw XmlParseError(elements == 0 ? "XML parse error: no root element"
                                          : "XML parse error: more than one root element");
}

// Visits every node below `top` in document order without recursion: the
// nesting depth of a file from outside is not ours to choose.
template <typename Visit>
void walkBelow(pugi::xml_node top, Visit visit)
{
    pugi::xml_node node = top.first_child();
    while (node) {
        visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling())
            node = node.parent();
        if (!node || node == top)
            break;
        node = node.next_sibling();
    }
}

void appendText(pugi::xml_node node, std::string& out)
{
    walkBelow(node, [&](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
    });
}

// Only strings that change are set again: most texts are already clean.
template <typename Node, typename Clean>
void cleanName(Node node, Clean clean)
{
    const std::string text = clean(node.name());
    if (text != node.name())
        node.set_name(text.c_str());
}

template <typename Node, typename Clean>
void cleanValue(Node node, Clean clean)
{
    const std::string text = clean(node.value());
    if (text != node.value())
        node.set_value(text.c_str());
}

// Applies `clean` to every name, attribute and character data below `top`.
// pugixml takes a file without a declaration as UTF-8 unchecked, and its
// Latin-1 writer decodes broken sequences loosely (the overlong C0 BC comes
// out as a raw '<'): every text is made valid UTF-8 on the way in and out.
template <typename Clean>
void cleanBelow(pugi::xml_node top, Clean clean)
{
    auto cleanElement = [&](pugi::xml_node element) {
        cleanName(element, text::validUtf8);
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            cleanName(a, text::validUtf8);
            cleanValue(a, clean);
        }
    };
    if (top.type() == pugi::node_element || top.type() == pugi::node_declaration)
        cleanElement(top);
    walkBelow(top, [&](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            cleanValue(c, clean);
        else if (c.type() == pugi::node_element || c.type() == pugi::node_declaration)
            cleanElement(c);
        else
            cleanValue(c, text::validUtf8);
    });
}

std::string writableText(const char* value)
{
    return text::stripControls(text::validUtf8(value));
}

// Characters outside Latin-1 as `substitute`: for the places a character
// reference cannot stand.
std::string limitToLatin1(const char* utf8, char substitute)
{
    const std::string_view in(utf8);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0, len = 1; i < in.size(); i += len) {
        const char32_t c = text::decodeUtf8(in, i, len);
        if (c != text::kBrokenUtf8 && c <= 0xFF)
            out.append(in.substr(i, len));
        else
            out += substitute;
    }
    return out;
}

// Every name, comment, CDATA section and processing instruction limited to
// Latin-1, so what is left beyond it stands in a text or an attribute value.
// Names get '_', which a name may hold ('?' would not parse).
void limitMarkupToLatin1(pugi::xml_node top)
{
    const auto name = [](const char* s) { return limitToLatin1(s, '_'); };
    const auto other = [](const char* s) { return limitToLatin1(s, '?'); };
    walkBelow(top, [&](pugi::xml_node c) {
        switch (c.type()) {
        case pugi::node_element:
        case pugi::node_declaration:
            cleanName(c, name);
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
                cleanName(a, name);
            break;
        case pugi::node_pi:
            cleanName(c, name);
            cleanValue(c, other);
            break;
        case pugi::node_pcdata:
            break;
        default:
            cleanValue(c, other);
        }
    });
}

// UTF-8 markup to ISO-8859-1 bytes, each character beyond Latin-1 as a
// character reference.
std::string latin1WithReferences(std::string_view utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0, len = 1; i < utf8.size(); i += len) {
        const char32_t c = text::decodeUtf8(utf8, i, len);
        if (c == text::kBrokenUtf8) {
            out += '?';
        } else if (c <= 0xFF) {
            out += static_cast<char>(c);
        } else {
            out += "&#x";
            int shift = 20;
            while (shift > 0 && (c >> shift) == 0)
                shift -= 4;
            for (; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
            out += ';';
        }
    }
    return out;
}

struct StringWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), size);
    }
};

} // namespace

void parseText(pugi::xml_document& doc, std::string_view bytes)
{
    doc.reset();
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    checkParsed(doc, result);
    // The texts are what a save writes back: a text that lost characters
    // on saving would not read back the same (two keys could become one).
    cleanBelow(doc, writableText);
}

void parseFile(pugi::xml_document& doc, const std::filesystem::path& path)
{
    StdioFile f;
    if (!f.open(path.string(), "rb"))
        throw FileError("error opening file", path.string(), errno);
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = f.read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(f.handle()))
        throw FileError("error reading file", path.string(), errno);
    parseText(doc, bytes);
}

pugi::xml_node newDocument(pugi::xml_document& doc, const char* rootName)
{
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "ISO-8859-1";
    return doc.append_child(rootName);
}

pugi::xml_node addTextElement(pugi::xml_node parent, const char* tag, std::string_view text)
{
    pugi::xml_node element = parent.append_child(tag);
    element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return element;
}

std::string getElementText(pugi::xml_node element, const char* tag)
{
    struct Finder : pugi::xml_tree_walker {
        const char* tag;
        pugi::xml_node found;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_element && std::strcmp(node.name(), tag) == 0) {
                found = node;
                return false;
            }
            return true;
        }
    } finder;
    finder.tag = tag;
    element.traverse(finder);
    return finder.found ? textContent(finder.found) : std::string();
}

std::string textContent(pugi::xml_node node)
{
    std::string out;
    appendText(node, out);
    return out;
}

std::string toBytes(pugi::xml_document& doc, bool indent, OutsideLatin1 outside)
{
    cleanBelow(doc, writableText);
    StringWriter writer;
    const unsigned flags = (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
    // The declaration node of newDocument is written as a node; format_no_declaration
    // only stops pugixml from adding a second, default one.
    if (outside == OutsideLatin1::question) {
        doc.save(writer, "  ", flags, pugi::encoding_latin1);
        return std::move(writer.bytes);
    }
    limitMarkupToLatin1(doc);
    doc.save(writer, "  ", flags, pugi::encoding_utf8);
    return latin1WithReferences(writer.bytes);
}

void saveFile(pugi::xml_document& doc, const std::filesystem::path& path, bool indent, OutsideLatin1 outside)
{
    fsutil::atomicReplace(path, toBytes(doc, indent, outside));
}

} // namespace holter::xml
