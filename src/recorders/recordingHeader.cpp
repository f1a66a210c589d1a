/*
 * Reads a recording's XML header into patient, study and device records, and summarizes it for the
 * file listing. recordingRoot parses the text and passes on only a document whose root is
 * holterFile and that has no DTD. Tables of text fields then copy element texts, each fitted to
 * its width, into the records. readEcg and readDevice take the signal format and the recorder
 * keys. summarizeRecording uses the same root check but reads only the name, the surname and the
 * recording date, and it turns any exception into nothing.
 */
#include "recorders/recordingHeader.h"

#include "model/ecgHeader.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"
#include "platform/xml.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

namespace {

using holter::text::fitToWidth;

// One copy rule: the element's name, the string member that receives its text, and the width
// fitToWidth cuts it to. storeText applies a whole table of these.
template <typename Record>
struct TextField {
    const char* element;
    std::string Record::*member;
    size_t width;
};

constexpr TextField<PatientData> kPatientFields[] = {
    {"name", &PatientData::name, 50},
    {"surname", &PatientData::surname, 50},
    {"gender", &PatientData::gender, 10},
    {"birthDate", &PatientData::birthDate, 16},
    {"personID", &PatientData::personID, 50},
    {"hospitalID", &PatientData::hospitalID, 50},
    {"socialSecurity", &PatientData::socialSecurity, 50},
    {"address", &PatientData::address, 50},
    {"city", &PatientData::city, 50},
    {"state", &PatientData::state, 50},
    {"phoneNumber", &PatientData::phoneNumber, 50},
};

// Kept inside "patient" in the file, but study values.
constexpr TextField<StudyData> kPatientStudyFields[] = {
    {"age", &StudyData::patientAge, 10},
    {"weight", &StudyData::patientWeight, 10},
    {"height", &StudyData::patientHeight, 10},
};

// Matched only against direct children of holterFile, not inside patient or ecg.
constexpr TextField<StudyData> kRootFields[] = {
    {"studyDateTime", &StudyData::studyDateTime, 16},
    {"recordingDateTime", &StudyData::recordingDateTime, 16},
    {"institution", &StudyData::institutionName, 50},
    {"doctorName", &StudyData::doctorName, 50},
    {"referringDoctorName", &StudyData::referringDoctorName, 50},
    {"treatment", &StudyData::treatment, 100},
    {"indication", &StudyData::indication, 100},
    {"comments", &StudyData::comments, 100},
};

constexpr size_t kShortWidth = 10;
constexpr size_t kSampleFormatWidth = 50;
constexpr size_t kChannelNamesWidth = 100;

// The limits isUsable checks against.
constexpr int kMaxChannels = 4;
constexpr int kMaxSamplingRate = 10000;

// Only element nodes match, and the name comparison is exact and case-sensitive.
bool named(pugi::xml_node node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Returns a null node when nothing matches or when the parent is itself null. Calls like
// firstChild(firstChild(root, "application"), "device") therefore need no checks in between.
pugi::xml_node firstChild(pugi::xml_node parent, const char* name)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (named(n, name))
            return n;
    return {};
}

// Stores the element's text into the first field of its name; false when no
// field has that name.
template <typename Record, size_t N>
bool storeText(pugi::xml_node element, const TextField<Record> (&fields)[N], Record& record)
{
    for (const TextField<Record>& f : fields) {
        if (named(element, f.element)) {
            // Every child is visited, so a later element with the same name overwrites an earlier
            // one.
            record.*f.member = fitToWidth(holter::xml::textContent(element), f.width);
            return true;
        }
    }
    return false;
}

// "%i=%s;" per channel element; a pair that does not fit whole is left out,
// so that no half name reaches the record.
std::string channelNames(pugi::xml_node channelList)
{
    std::string names;
    for (pugi::xml_node c = channelList.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // parseInt throws ConversionError for an id that is not an integer, and that aborts the
        // whole parse.
        const int id = holter::numtext::parseInt(c.attribute("id").value());
        const std::string pair = channelNamePair(id, c.attribute("name").value());
        // The count is in characters, not bytes. A pair that does not fit is skipped, yet a later,
        // shorter pair may still fit. For example, with 95 characters held, a 5-character pair
        // reaches 100 and is dropped, while a 4-character pair reaches 99 and is kept.
        if (holter::text::characterCount(names + pair) <= kChannelNamesWidth - 1)
            names += pair;
    }
    return names;
}

void readEcg(pugi::xml_node ecg, RecordingHeader& h)
{
    StudyData& s = h.study;
    for (pugi::xml_node e = ecg.first_child(); e; e = e.next_sibling()) {
        if (named(e, "sampleFormat")) {
            s.ECGSampleFormat = fitToWidth(holter::xml::textContent(e), kSampleFormatWidth);
        } else if (named(e, "resolution")) {
            s.ECGResolution = fitToWidth(holter::xml::textContent(e), kShortWidth);
        } else if (named(e, "samplingRate")) {
            s.ECGSamplingRate = fitToWidth(holter::xml::textContent(e), kShortWidth);
            // The number is taken from the fitted text, so it counts only digits that survive the
            // cut.
            h.samplingRate = holter::numtext::leadingInt(s.ECGSamplingRate);
        } else if (named(e, "channels")) {
            s.ECGChannels = fitToWidth(holter::xml::textContent(e), kShortWidth);
            h.channelCount = holter::numtext::leadingInt(s.ECGChannels);
        } else if (named(e, "gain")) {
            // Each attribute that is missing gives an empty text.
            s.ECGGainMin = fitToWidth(e.attribute("min").value(), kShortWidth);
            s.ECGGainMax = fitToWidth(e.attribute("max").value(), kShortWidth);
        } else if (named(e, "channelList")) {
            s.ECGChannelNames = channelNames(e);
        }
    }
}

void readDevice(pugi::xml_node root, RecordingHeader& h)
{
    // If "application" or "device" is missing, the node is null and the loop reads nothing.
    const pugi::xml_node device = firstChild(firstChild(root, "application"), "device");
    for (pugi::xml_node e = device.first_child(); e; e = e.next_sibling()) {
        for (const char* key : holter::ecgheader::kDeviceKeys) {
            if (named(e, key)) {
                // Only the keys listed in kDeviceKeys are kept, and a repeated key keeps its last
                // text.
                h.deviceProperties[key] = holter::xml::textContent(e);
                break;
            }
        }
    }
}

// A DTD could declare entities that expand without bound; the system's own
// headers never carry one.
bool hasDoctype(std::string_view text)
{
    pugi::xml_document probe;
    // A separate minimal parse that keeps doctype nodes, so their presence can be seen whatever
    // options parseText uses. A text that fails this parse counts as having no DTD.
    if (!probe.load_buffer(text.data(), text.size(), pugi::parse_minimal | pugi::parse_doctype))
        return false;
    for (pugi::xml_node n = probe.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype)
            return true;
    return false;
}

// Parses the text and answers the root when it is a recording's.
pugi::xml_node recordingRoot(std::string_view text, pugi::xml_document& doc)
{
    holter::xml::parseText(doc, text);
    const pugi::xml_node root = doc.document_element();
    // An empty document has a null element with an empty name, so it is turned away here too.
    if (std::strcmp(root.name(), "holterFile") != 0 || hasDoctype(text))
        return {};
    return root;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Callers must check month is 1 to 12 first. readRecordingDateTime does this through the &&
    // order, so kDays is never indexed out of range. A year divisible by 100 but not by 400 gets
    // 28 days in February.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

std::optional<RecordingDateTime> readRecordingDateTime(std::string_view text)
{
    // sscanf needs a NUL-terminated text, which a string_view does not promise.
    const std::string terminated(text);
    RecordingDateTime t;
    if (std::sscanf(terminated.c_str(), "%4d%2d%2d%2d%2d%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second) != 6)
        return std::nullopt;
    // Any text after the fourteen digits is ignored.
    const bool valid = t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1
                       && t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0
                       && t.minute <= 59 && t.second >= 0 && t.second <= 59;
    if (!valid)
        return std::nullopt;
    return t;
}

bool RecordingHeader::isUsable() const
{
    return isRecording && channelCount >= 1 && channelCount <= kMaxChannels && samplingRate >= 1
           && samplingRate <= kMaxSamplingRate;
}

RecordingHeader parseRecordingHeader(std::string_view text)
{
    pugi::xml_document doc;
    const pugi::xml_node root = recordingRoot(text, doc);
    RecordingHeader h;
    // A default header with isRecording false: nothing else is read.
    if (!root)
        return h;
    h.isRecording = true;

    // For each field the last element of its name counts.
    if (const pugi::xml_node patient = firstChild(root, "patient")) {
        // A patient child that is not a patient field is tried as a study field stored under
        // patient.
        for (pugi::xml_node e = patient.first_child(); e; e = e.next_sibling())
            if (!storeText(e, kPatientFields, h.patient))
                storeText(e, kPatientStudyFields, h.study);
    }
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling())
        storeText(e, kRootFields, h.study);
    // With no ecg element, firstChild gives a null node and readEcg leaves the format at its
    // defaults, so isUsable is false.
    readEcg(firstChild(root, "ecg"), h);
    readDevice(root, h);
    return h;
}

RecordingHeader readRecordingHeader(const std::filesystem::path& path)
{
    // readText throws FileError when the file cannot be opened.
    return parseRecordingHeader(holter::ecgheader::readText(path));
}

std::optional<RecordingSummary> summarizeRecording(const std::filesystem::path& path) noexcept
{
    // The function is noexcept, so a read error, a parse error or a bad date has to end as
    // nothing.
    try {
        const std::string text = holter::ecgheader::readText(path);
        pugi::xml_document doc;
        const pugi::xml_node root = recordingRoot(text, doc);
        if (!root)
            return std::nullopt;
        RecordingSummary s;
        // Unlike the import, the listing takes the first element of a name.
        if (const pugi::xml_node patient = firstChild(root, "patient")) {
            s.patient = holter::xml::textContent(firstChild(patient, "name"));
            if (const pugi::xml_node surname = firstChild(patient, "surname")) {
                // The space is added only when a surname element exists, so a name alone has no
                // trailing space.
                s.patient += ' ';
                s.patient += holter::xml::textContent(surname);
            }
        }
        // A missing or invalid date leaves recorded empty, but the summary is still returned.
        s.recorded = readRecordingDateTime(holter::xml::textContent(firstChild(root, "recordingDateTime")));
        return s;
    } catch (...) {
        return std::nullopt;
    }
}
