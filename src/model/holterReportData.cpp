/*
 * Keeps a study's report values and print options as two text maps, backed by an XML file whose
 * root holds "userData" and "option" elements, each with a "key" attribute and the value as its
 * text. Construction fills the built-in defaults first, then either writes a fresh file or loads
 * the existing one. getOption falls back on the defaults, which are never written to the file.
 * save rewrites both maps whole unless refuseSaves has set a refusal.
 */
#include "model/holterReportData.h"

#include "platform/errors.h"
#include "platform/xml.h"

#include <cstring>
#include <filesystem>

namespace {

std::string lookup(const TXmlFileHolterReportData::TextMap& map, const std::string& key)
{
    const auto it = map.find(key);
    // Finds without inserting, so a const map works and a missing key yields "".
    return it == map.end() ? std::string() : it->second;
}

} // namespace

TXmlFileHolterReportData::TXmlFileHolterReportData(const std::string& path_, bool create)
    : path(path_)
{
    // Defaults live in their own map, so a loaded file never overwrites them and an option missing
    // from the file still resolves.
    setDefaultOptions();
    if (create)
        writeFile();
    else
        readFile();
}

bool TXmlFileHolterReportData::hasUserData(const std::string& key) const
{
    return userData.count(key) != 0;
}

std::string TXmlFileHolterReportData::getUserData(const std::string& key) const
{
    return lookup(userData, key);
}

void TXmlFileHolterReportData::setUserData(const std::string& key, const std::string& value)
{
    userData[key] = value;
}

void TXmlFileHolterReportData::removeUserData(const std::string& key)
{
    userData.erase(key);
}

std::string TXmlFileHolterReportData::getDefaultOption(const std::string& key) const
{
    return lookup(defaultOptions, key);
}

std::string TXmlFileHolterReportData::getOption(const std::string& key) const
{
    const auto it = options.find(key);
    // A stored option wins even when its value is empty, so "" can override a default such as
    // "20".
    return it != options.end() ? it->second : getDefaultOption(key);
}

void TXmlFileHolterReportData::setOption(const std::string& key, const std::string& value)
{
    options[key] = value;
}

void TXmlFileHolterReportData::save()
{
    // Checked before writing, so a refused save leaves the file untouched.
    if (!refusal.empty())
        throw holter::ModelError(refusal);
    writeFile();
}

void TXmlFileHolterReportData::setDefaultOptions()
{
    static const char* const kTrue[] = {
        "printSummaryTable", "printBradyTable",     "printBPMGraphic",    "printRRGraphic",
        "printPVCGraphic",   "printPSVCGraphic",    "printSTGraphic",     "printSTTable",
        "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
        "printQTGraphic",    "printPRGraphic",
    };
    for (const char* key : kTrue)
        defaultOptions[key] = "true";
    defaultOptions["printCompleteEvent"] = "false";
    defaultOptions["printFullDisclosure"] = "false";
    defaultOptions["fullDisclosureStartDateTime"] = "";
    defaultOptions["fullDisclosureEndDateTime"] = "";
    defaultOptions["fullDisclosureMinutesPerPage"] = "20";
    defaultOptions["fullDisclosureHeightFactor"] = "2.5";
    // Produces the keys "fullDisclosurePrintChannel(0)" through "fullDisclosurePrintChannel(3)".
    for (int channel = 0; channel < 4; ++channel)
        defaultOptions["fullDisclosurePrintChannel(" + std::to_string(channel) + ")"] = "false";
}

void TXmlFileHolterReportData::readFile()
{
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, leaves both maps empty instead of
    // throwing.
    if (!std::filesystem::exists(path, ec))
        return;
    pugi::xml_document doc;
    holter::xml::parseFile(doc, path);
    for (pugi::xml_node child : doc.document_element().children()) {
        if (child.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute key = child.attribute("key");
        // Elements without a key, or with another name, are skipped; a repeated key keeps the
        // later element's text.
        if (!key)
            continue;
        if (std::strcmp(child.name(), "userData") == 0)
            userData[key.value()] = holter::xml::textContent(child);
        else if (std::strcmp(child.name(), "option") == 0)
            options[key.value()] = holter::xml::textContent(child);
    }
}

void TXmlFileHolterReportData::writeFile() const
{
    pugi::xml_document doc;
    pugi::xml_node root = holter::xml::newDocument(doc, "holterReport");
    // All userData elements come before all option elements, each group in the maps' key order.
    for (const auto& [tag, map] : {std::pair{"userData", &userData}, std::pair{"option", &options}})
        for (const auto& [key, value] : *map)
            holter::xml::addTextElement(root, tag, value).append_attribute("key") = key.c_str();
    // Keys are told apart by every character: a key written as '?' would
    // merge with another on the next load.
    holter::xml::saveFile(doc, path, true, holter::xml::OutsideLatin1::reference);
}
