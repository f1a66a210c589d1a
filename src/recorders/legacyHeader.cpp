#include "recorders/legacyHeader.h"

#include "platform/stdioFile.h"
#include "platform/textcodec.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

struct FieldRef {
    char* bytes;
    size_t size;
};

template <size_t N>
FieldRef ref(char (&field)[N])
{
    return {field, N};
}

// The text of a field: up to its NUL, Windows-1252 to UTF-8.
template <size_t N>
std::string textOf(const char (&field)[N])
{
    return holter::text::latin1ToUtf8(std::string_view(field, strnlen(field, N)));
}

// The samples' format, the same for every legacy recording.
struct FixedField {
    std::string StudyData::*member;
    const char* value;
};
const FixedField kFixedFormat[] = {
    {&StudyData::ECGSampleFormat, "signed char"},
    {&StudyData::ECGChannels, "3"},
    {&StudyData::ECGSamplingRate, "100"},
    {&StudyData::ECGResolution, "8"},
    {&StudyData::ECGGainMin, "-4"},
    {&StudyData::ECGGainMax, "+4"},
};

} // namespace

bool readLegacyHeader(const std::string& path, LegacyHeader& header)
{
    std::memset(&header, 0, sizeof header);
    holter::StdioFile file;
    if (!file.open(path, "rb"))
        return false;
    const FieldRef fields[] = {
        ref(header.recordingDate), ref(header.recordingTime), ref(header.patientName), ref(header.address),
        ref(header.city),          ref(header.phoneNumber),   ref(header.institution), ref(header.hospitalID),
        ref(header.gender),        ref(header.age),           ref(header.weight),      ref(header.doctorName),
    };
    for (const FieldRef& f : fields) {
        file.read(f.bytes, f.size);
        f.bytes[f.size - 1] = '\0';
    }
    return true;
}

bool isTextHeader(const LegacyHeader& header)
{
    const std::string_view fields[] = {
        header.recordingDate, header.recordingTime, header.patientName, header.address,
        header.city,          header.phoneNumber,   header.institution, header.hospitalID,
        header.gender,        header.age,           header.weight,      header.doctorName,
    };
    for (const std::string_view field : fields)
        for (const char c : field)
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
    return true;
}

std::string legacyRecordingDateTime(const LegacyHeader& header)
{
    // The old program's own patterns, quirks included: "%2s" stops at two
    // characters, so "5-3-2001" reads "5-" as the day and fails.
    char day[3] = {}, month[3] = {}, year[5] = {}, hour[3] = {}, minute[3] = {};
    if (std::sscanf(header.recordingDate, "%2s-%2s-%4s&", day, month, year) != 3)
        return {};
    if (std::sscanf(header.recordingTime, "%2s:%2s&", hour, minute) != 2)
        return {};
    char text[15] = {};
    std::snprintf(text, sizeof text, "%4.4s%2.2s%2.2s%2.2s%2.2s%2.2s", year, month, day, hour, minute, "00");
    return text;
}

void fillLegacyRecords(const LegacyHeader& h, PatientData& patient, StudyData& study)
{
    using holter::text::fitToWidth;
    patient.name = fitToWidth(textOf(h.patientName), 50);
    patient.address = fitToWidth(textOf(h.address), 50);
    patient.city = fitToWidth(textOf(h.city), 50);
    patient.phoneNumber = fitToWidth(textOf(h.phoneNumber), 50);
    patient.hospitalID = fitToWidth(textOf(h.hospitalID), 50);
    patient.gender = fitToWidth(textOf(h.gender), 10);
    study.patientAge = fitToWidth(textOf(h.age), 10);
    study.patientWeight = fitToWidth(textOf(h.weight), 10);
    study.institutionName = fitToWidth(textOf(h.institution), 50);
    study.doctorName = fitToWidth(textOf(h.doctorName), 50);
    for (const FixedField& f : kFixedFormat)
        study.*f.member = f.value;
}

std::string legacyPatientText(const LegacyHeader& header)
{
    const std::string_view name(header.patientName, strnlen(header.patientName, sizeof header.patientName));
    return holter::text::latin1ToUtf8(holter::text::trim(name));
}

std::string legacyDateText(const LegacyHeader& header)
{
    std::string text = textOf(header.recordingDate);
    text += ' ';
    text += textOf(header.recordingTime);
    return text;
}
