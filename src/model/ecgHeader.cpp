/*
 * Builds, reads and edits the XML text that fills the fixed 4096-byte header area of an ECG file.
 * build assembles a pugixml document from the study numbers, two property maps and a SignalFormat
 * (formatOf derives one from a TSignal), then serializes it through headerBytes, which enforces
 * the size limit. renumber and withFormat change a few numbers by plain text substitution, so
 * every other byte stays as it was. They then reparse the result and read the values back to
 * confirm that the substitution hit the elements the readers use. readText loads the raw area up
 * to its first NUL, parse turns it into a document, and readStudyFields, readFormatTexts,
 * patientElement and readDeviceProperties pull values out of it.
 */
#include "model/ecgHeader.h"
#include "model/signal.h"
#include "model/studyData.h"

#include "platform/errors.h"
#include "platform/numtext.h"
#include "platform/stdioFile.h"
#include "platform/textcodec.h"
#include "platform/xml.h"

#include <cerrno>

namespace holter::ecgheader {

namespace {

// Pairs a header element name with the property-map key its text comes from; of the three study
// texts, only the institution entry has an element name that differs from its key.
struct Field {
    const char* element;
    const char* key;
};

// Study texts written directly under the root, in this order, between the two ids and the two
// date-time elements.
constexpr Field kStudyTexts[] = {
    {"institution", "institutionName"},
    {"doctorName", "doctorName"},
    {"referringDoctorName", "referringDoctorName"},
};

// Patient texts, each written under "patient" with the same element name and read from the
// property key "patient/" plus that name, e.g. "birthDate" from "patient/birthDate".
constexpr const char* kPatientTexts[] = {
    "name",      "surname",    "gender",         "age",     "weight", "height", "birthDate",
    "personID",  "hospitalID", "socialSecurity", "address", "city",   "state",  "phoneNumber",
};

// Written as the "name" attribute of the "application" element, which precedes the device
// properties.
const char* const kApplicationName = "Mirovanta Holter 3";

// Every property and date text in the header goes through here, so surrounding whitespace is
// dropped as text::trim defines it; the numeric elements are written with addTextElement directly.
void addTrimmed(pugi::xml_node parent, const char* element, std::string_view value)
{
    xml::addTextElement(parent, element, text::trim(value));
}

// Yields a null node for a null parent, so callers can chain lookups such as application then
// device, or ecg then gain, and get a null node when any level is missing.
pugi::xml_node firstChildElement(pugi::xml_node parent, const char* name)
{
    return parent ? parent.child(name) : pugi::xml_node();
}

// The header bytes of a document: unindented, the declaration on a line of
// its own, room left for the terminating NUL.
std::string headerBytes(pugi::xml_document& doc)
{
    std::string bytes = xml::toBytes(doc, false);
    // The newline after "?>" adds one byte to the text; when no declaration is found, nothing is
    // inserted.
    const size_t declarationEnd = bytes.find("?>");
    if (declarationEnd != std::string::npos)
        bytes.insert(declarationEnd + 2, 1, '\n');
    // kHeaderSize - 1 keeps at least one byte of the area for the NUL that readText stops at: a
    // 4095-byte text passes, and a 4096-byte one throws.
    if (bytes.size() > kHeaderSize - 1)
        throw ModelError("TRawFileHolterDatabase::buildEcgHeader : el encabezado excede 4095 bytes");
    return bytes;
}

// Replaces the text of the first "<tag>...</tag>" in the header text; false
// when there is none.
bool replaceElementText(std::string& text, const std::string& tag, const std::string& value)
{
    // Matching is purely textual: only the exact opening tag, without attributes or spaces, is
    // found, and its first occurrence anywhere wins. Callers therefore reparse to confirm that the
    // replaced element is the one the readers see.
    const std::string open = "<" + tag + ">";
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return false;
    const size_t from = start + open.size();
    // The closing tag is searched from the end of the opening one, so for an empty "<x></x>" from
    // equals end and the value is simply inserted.
    const size_t end = text.find("</" + tag + ">", from);
    if (end == std::string::npos)
        return false;
    // The value goes in as given, without XML escaping; both callers pass decimal numbers from
    // formatInt.
    text.replace(from, end - from, value);
    return true;
}

} // namespace

// Thirteen keys, in the order build writes the device elements and in which readDeviceProperties
// reads them back.
const std::vector<const char*> kDeviceKeys = {
    "device_type",   "version",        "sampling_rate", "channel_count",    "bits_per_sample",
    "resolution",    "rf",             "gain",          "serial_number",    "model",
    "battery_factor", "battery_load",  "recording_length",
};

SignalFormat formatOf(const TSignal& signal)
{
    SignalFormat f;
    f.channelCount = signal.channelCount;
    f.samplingRate = signal.samplingRate;
    f.resolutionBits = signal.resolutionBits;
    f.minValue = signal.minValue;
    f.maxValue = signal.maxValue;
    // Names are capped at TSignal::maxChannels even when channelCount is larger; build then writes
    // empty names for the extra channels. A null channel slot adds "" so the indices stay aligned.
    for (int i = 0; i < signal.channelCount && i < TSignal::maxChannels; ++i)
        f.channelNames.emplace_back(signal.channels[i] ? signal.channels[i]->getName() : "");
    return f;
}

// The maps are non-const because operator[] inserts an empty entry for every missing key it asks
// for. The output order follows the appends below: ids, study texts, dates, patient, ecg,
// application.
std::string build(int studyId, int patientId, PropertyMap& properties, PropertyMap& deviceProperties,
                  std::string_view studyDateTime, std::string_view recordingDateTime,
                  const SignalFormat& signal)
{
    pugi::xml_document doc;
    pugi::xml_node root = xml::newDocument(doc, "holterFile");
    root.append_attribute("version") = "1";
    // Always kHeaderSize as text ("4096"), however short the header text itself is.
    root.append_attribute("offsetToData") = numtext::formatInt(kHeaderSize).c_str();

    xml::addTextElement(root, "studyID", numtext::formatInt(studyId));
    xml::addTextElement(root, "patientID", numtext::formatInt(patientId));
    for (const Field& f : kStudyTexts)
        addTrimmed(root, f.element, properties[f.key]);
    addTrimmed(root, "studyDateTime", studyDateTime);
    addTrimmed(root, "recordingDateTime", recordingDateTime);

    pugi::xml_node patient = root.append_child("patient");
    for (const char* name : kPatientTexts)
        addTrimmed(patient, name, properties[std::string("patient/") + name]);

    pugi::xml_node ecg = root.append_child("ecg");
    // Fixed text, whatever signal.resolutionBits says.
    xml::addTextElement(ecg, "sampleFormat", "signed char");
    xml::addTextElement(ecg, "channels", numtext::formatInt(signal.channelCount));
    xml::addTextElement(ecg, "samplingRate", numtext::formatInt(signal.samplingRate));
    xml::addTextElement(ecg, "resolution", numtext::formatInt(signal.resolutionBits));
    pugi::xml_node gain = ecg.append_child("gain");
    // Two decimals, e.g. a minValue of -5 is written as "-5.00".
    gain.append_attribute("min") = numtext::formatFixed(signal.minValue, 2).c_str();
    gain.append_attribute("max") = numtext::formatFixed(signal.maxValue, 2).c_str();
    pugi::xml_node channelList = ecg.append_child("channelList");
    channelList.append_attribute("count") = numtext::formatInt(signal.channelCount).c_str();
    // Ids run from 0 up to channelCount - 1, and a channel without an entry in channelNames gets
    // name="".
    for (int i = 0; i < signal.channelCount; ++i) {
        pugi::xml_node channel = channelList.append_child("channel");
        channel.append_attribute("id") = numtext::formatInt(i).c_str();
        const bool named = static_cast<size_t>(i) < signal.channelNames.size();
        channel.append_attribute("name") = named ? signal.channelNames[static_cast<size_t>(i)].c_str() : "";
    }

    pugi::xml_node application = root.append_child("application");
    application.append_attribute("name") = kApplicationName;
    pugi::xml_node device = application.append_child("device");
    for (const char* key : kDeviceKeys)
        addTrimmed(device, key, deviceProperties[key]);

    return headerBytes(doc);
}

std::string renumber(std::string_view text, int studyId, int patientId)
{
    // Only the two numbers change: the rest of the header stays byte for
    // byte, and the result is read back to prove it says what it should.
    std::string out(text);
    pugi::xml_document doc;
    // The checks short-circuit: a missing studyID tag stops before patientID is touched, and
    // parsing runs only on a fully substituted text. All three failures raise the same error.
    if (!replaceElementText(out, "studyID", numtext::formatInt(studyId))
        || !replaceElementText(out, "patientID", numtext::formatInt(patientId)) || !parse(out, doc))
        throw XmlParseError("XML parse error: no study numbers");
    // Reading back checks that the first textual "<studyID>" and "<patientID>" are the ones the
    // root's child lookup finds. readStudyFields also parses every channel id, so a non-numeric
    // channel id already in the text throws ConversionError here.
    const StudyFields fields = readStudyFields(doc.document_element());
    if (fields.studyId != studyId || fields.patientId != patientId)
        throw XmlParseError("XML parse error: study numbers not where expected");
    // Checked last because a longer number can push a text that fitted over the limit: studyID
    // going from "7" to "70000" adds four bytes.
    if (out.size() > kHeaderSize - 1)
        throw ModelError("TRawFileHolterDatabase::buildEcgHeader : el encabezado excede 4095 bytes");
    return out;
}

std::string withFormat(std::string_view text, int channels, int samplingRate, int resolution)
{
    std::string out(text);
    pugi::xml_document doc;
    if (!replaceElementText(out, "channels", numtext::formatInt(channels))
        || !replaceElementText(out, "samplingRate", numtext::formatInt(samplingRate))
        || !replaceElementText(out, "resolution", numtext::formatInt(resolution)) || !parse(out, doc))
        throw XmlParseError("XML parse error: no recording format");
    // Compared as text with formatInt's output. Since the substituted text is exactly that output,
    // a mismatch means a different element was read, e.g. a "<channels>" that appears earlier in
    // the text outside "ecg".
    const FormatTexts read = readFormatTexts(doc.document_element());
    if (read.channels != numtext::formatInt(channels) || read.samplingRate != numtext::formatInt(samplingRate)
        || read.resolution != numtext::formatInt(resolution))
        throw XmlParseError("XML parse error: recording format not where expected");
    if (out.size() > kHeaderSize - 1)
        throw ModelError("TRawFileHolterDatabase::buildEcgHeader : el encabezado excede 4095 bytes");
    return out;
}

FormatTexts readFormatTexts(pugi::xml_node root)
{
    // Only the root's first "ecg" child is searched; without it, all three texts come back empty.
    const pugi::xml_node ecg = firstChildElement(root, "ecg");
    return {xml::getElementText(ecg, "channels"), xml::getElementText(ecg, "samplingRate"),
            xml::getElementText(ecg, "resolution")};
}

std::string readText(const std::filesystem::path& ecgFile)
{
    StdioFile f;
    if (!f.open(ecgFile.string(), "rb"))
        throw FileError("error opening file", ecgFile.string(), errno);
    std::string bytes(kHeaderSize, '\0');
    size_t total = 0;
    // A read may return fewer bytes than asked, so the loop continues until 4096 bytes are read or
    // a read returns 0. A 1000-byte file therefore yields 1000 bytes.
    while (total < kHeaderSize) {
        const size_t n = f.read(bytes.data() + total, kHeaderSize - total);
        if (n == 0)
            break;
        total += n;
    }
    bytes.resize(total);
    // Everything from the first NUL on is dropped, so padding after the XML text never reaches the
    // parser.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    return bytes;
}

bool parse(std::string_view text, pugi::xml_document& doc)
{
    // Only XmlParseError is turned into false; any other exception propagates. The reset keeps doc
    // from holding a partly built tree.
    try {
        xml::parseText(doc, text);
        return true;
    } catch (const XmlParseError&) {
        doc.reset();
        return false;
    }
}

StudyFields readStudyFields(pugi::xml_node root)
{
    const pugi::xml_node patient = patientElement(root);
    const pugi::xml_node ecg = firstChildElement(root, "ecg");
    const pugi::xml_node gain = firstChildElement(ecg, "gain");

    StudyFields f;
    f.studyId = numtext::parseInt(xml::getElementText(root, "studyID"));
    f.patientId = numtext::parseInt(xml::getElementText(root, "patientID"));
    f.studyDateTime = xml::getElementText(root, "studyDateTime");
    f.recordingDateTime = xml::getElementText(root, "recordingDateTime");
    f.sampleFormat = xml::getElementText(ecg, "sampleFormat");
    // The format texts come through readFormatTexts, so renumber, withFormat and this reader agree
    // on where those values live.
    FormatTexts format = readFormatTexts(root);
    f.samplingRate = std::move(format.samplingRate);
    f.channels = std::move(format.channels);
    f.resolution = std::move(format.resolution);
    if (const pugi::xml_node list = firstChildElement(ecg, "channelList")) {
        // Only element children are taken, in document order and not sorted by id; text or comment
        // nodes between channels are skipped.
        for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            f.channelNames += channelNamePair(numtext::parseInt(c.attribute("id").value()), c.attribute("name").value());
        }
    }
    // gain may be a null node; its attribute values then read as empty text, as pugixml gives for
    // a missing attribute.
    f.gainMin = gain.attribute("min").value();
    f.gainMax = gain.attribute("max").value();
    f.patientAge = xml::getElementText(patient, "age");
    f.patientWeight = xml::getElementText(patient, "weight");
    f.patientHeight = xml::getElementText(patient, "height");
    f.institutionName = xml::getElementText(root, "institution");
    f.doctorName = xml::getElementText(root, "doctorName");
    f.referringDoctorName = xml::getElementText(root, "referringDoctorName");
    return f;
}

pugi::xml_node patientElement(pugi::xml_node root)
{
    return firstChildElement(root, "patient");
}

bool readDeviceProperties(pugi::xml_node root, PropertyMap& deviceProperties)
{
    const pugi::xml_node device = firstChildElement(firstChildElement(root, "application"), "device");
    if (!device)
        return false;
    // All thirteen keys are overwritten, present or not, so values from an earlier header do not
    // survive; keys outside kDeviceKeys stay in the map.
    for (const char* key : kDeviceKeys)
        deviceProperties[key] = xml::getElementText(device, key);
    return true;
}

} // namespace holter::ecgheader
