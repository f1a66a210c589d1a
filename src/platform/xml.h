#pragma once
// XML documents of the database: parsed with the well-formedness rule of the
// program (one root element, pugixml status ok), written as ISO-8859-1 with
// the declaration, whole files replaced atomically.
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace holter::xml {

// Parses a whole file / a text into `doc`, entity references expanded and
// white-space text kept. Raises XmlParseError when the input is not
// well-formed (an empty input included) and FileError when the file cannot
// be read. Every text of the document is valid UTF-8 afterwards (see
// text::validUtf8), without the C0 controls that toBytes drops.
void parseFile(pugi::xml_document& doc, const std::filesystem::path& path);
void parseText(pugi::xml_document& doc, std::string_view bytes);

// Clears `doc`, adds the declaration (version 1.0, ISO-8859-1) and a root
// element named `rootName`; returns the root.
pugi::xml_node newDocument(pugi::xml_document& doc, const char* rootName);

// Appends a child element `tag` holding `text` (a text node is added even for
// an empty text) and returns it.
pugi::xml_node addTextElement(pugi::xml_node parent, const char* tag, std::string_view text);

// Text content of the first element named `tag` among all descendants of
// `element` in document order; "" when there is none.
std::string getElementText(pugi::xml_node element, const char* tag);

// All character data (text and CDATA) below `node` at any depth, in document
// order, unchanged.
std::string textContent(pugi::xml_node node);

// What a character outside Latin-1 becomes in the written file: '?', or, in
// texts and attribute values, a character reference that reads back as the
// character (names, comments, CDATA and processing instructions cannot hold
// one and still get '?'). Either way Latin-1 text is written byte for byte
// the same.
enum class OutsideLatin1 { question, reference };

// The document as ISO-8859-1 bytes; characters outside Latin-1 as `outside`
// says. Broken UTF-8 is taken as Latin-1 bytes and C0 control characters other
// than tab, LF and CR are dropped from texts and attribute values first
// (XML 1.0 cannot hold them), so what is written always parses again.
std::string toBytes(pugi::xml_document& doc, bool indent = true,
                    OutsideLatin1 outside = OutsideLatin1::question);

// Writes the document over `path` through a temporary file and a rename;
// FileError on failure, the old file untouched.
void saveFile(pugi::xml_document& doc, const std::filesystem::path& path, bool indent = true,
              OutsideLatin1 outside = OutsideLatin1::question);

} // namespace holter::xml
