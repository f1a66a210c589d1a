#pragma once
// The header of a recording file of the system's own format, as the imports
// read it: the first 4096 bytes up to the first NUL hold an XML document
// whose root is "holterFile"; the samples follow from byte 4096. The header
// fills a new patient record, a new study record and the recorder
// properties; numbers and dates are checked here so that nothing is stored
// for a file that is no usable recording.
#include "model/patientData.h"
#include "model/studyData.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kRecordingHeaderLength = 4096;
// The recording date-time an import stores in place of one that is not valid.
inline constexpr const char* kDefaultRecordingDateTime = "20010101000000";

// A moment as a 14-digit date-time text gives it.
struct RecordingDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The text read with "%4d%2d%2d%2d%2d%2d": a value only when all six numbers
// are read and form a real moment (years 1..9999, Gregorian leap years).
std::optional<RecordingDateTime> readRecordingDateTime(std::string_view text);

struct RecordingHeader {
    // The root is "holterFile" and the document has no DTD; otherwise nothing
    // else was read.
    bool isRecording = false;
    // Text fields fitted to their widths; the study record's number, patient
    // and state are left to the import.
    PatientData patient;
    StudyData study;
    // The leading integers of the "ecg" element's "channels" and
    // "samplingRate" texts, 0 without them.
    int channelCount = 0;
    int samplingRate = 0;
    // The recorder keys present under "application"/"device".
    std::map<std::string, std::string> deviceProperties;

    // A recording whose samples the signal can hold: 1 to 4 channels at
    // 1 to 10000 Hz.
    bool isUsable() const;
};

// Reads a header text. XmlParseError when it is not well-formed XML,
// ConversionError when a channel's "id" is not an integer.
RecordingHeader parseRecordingHeader(std::string_view text);
// The same for the header of a file; FileError when it cannot be opened.
RecordingHeader readRecordingHeader(const std::filesystem::path& path);

// What the file listing shows of a recording: the patient's name and surname
// and the recording moment when valid.
struct RecordingSummary {
    std::string patient;
    std::optional<RecordingDateTime> recorded;
};
// Nothing for a file that cannot be read or is no recording.
std::optional<RecordingSummary> summarizeRecording(const std::filesystem::path& path) noexcept;
