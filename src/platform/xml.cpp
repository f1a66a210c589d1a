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

void stripAttributes(pugi::xml_node node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        a.set_value(text::stripControls(a.value()).c_str());
}

void stripControlsBelow(pugi::xml_node node)
{
    stripAttributes(node);
    walkBelow(node, [](pugi::xml_node c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            c.set_value(text::stripControls(c.value()).c_str());
        else if (c.type() == pugi::node_element)
            stripAttributes(c);
    });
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
}

void parseFile(pugi::xml_document& doc, const std::filesystem::path& path)
{
    StdioFile f;
    if (!f.open(path.string(), "rb"))
        throw FileError("error opening file");
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = f.read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(f.handle()))
        throw FileError("Cannot read file \"" + path.string() + "\": " + std::strerror(errno));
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

std::string toBytes(pugi::xml_document& doc, bool indent)
{
    stripControlsBelow(doc);
    StringWriter writer;
    const unsigned flags = (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration;
    // The declaration node of newDocument is written as a node; format_no_declaration
    // only stops pugixml from adding a second, default one.
    doc.save(writer, "  ", flags, pugi::encoding_latin1);
    return std::move(writer.bytes);
}

void saveFile(pugi::xml_document& doc, const std::filesystem::path& path, bool indent)
{
    fsutil::atomicReplace(path, toBytes(doc, indent));
}

} // namespace holter::xml
