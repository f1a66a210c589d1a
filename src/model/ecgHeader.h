#pragma once
// The XML header that opens every ECG file of the database: the study and
// patient numbers, the study's texts, the signal's format and channels and
// the recorder's properties. Built from an open study before each header
// write, read back by the patient index rebuild, study opening, scratch files
// and archive loading.
#include <pugixml.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TSignal;

namespace holter::ecgheader {

// Bytes 0 to 4095 of an ECG file; the text ends at the first NUL.
inline constexpr std::size_t kHeaderSize = 4096;

using PropertyMap = std::map<std::string, std::string>;

// The signal as the header describes it.
struct SignalFormat {
    int channelCount = 0;
    int samplingRate = 0;
    int resolutionBits = 0;
    double minValue = 0.0; // mV
    double maxValue = 0.0; // mV
    std::vector<std::string> channelNames; // one per channel, in order
};

// The format, range and channel names of a signal.
SignalFormat formatOf(const TSignal& signal);

// The recorder keys of the header's "device" element, in header order.
extern const std::vector<const char*> kDeviceKeys;

// The header text as ISO-8859-1 bytes, without terminator. Every property
// the header names is fetched with operator[], so afterwards both maps hold
// all of its keys (missing ones empty). Raises ModelError when the text
// would not leave room for its terminating NUL in the header area; nothing
// is written anywhere.
std::string build(int studyId, int patientId, PropertyMap& properties, PropertyMap& deviceProperties,
                  std::string_view studyDateTime, std::string_view recordingDateTime,
                  const SignalFormat& signal);

// The header text with its "studyID" and "patientID" set to new numbers,
// every other byte as it was. XmlParseError when the text is not
// well-formed or the numbers are not where they are read from,
// ConversionError as readStudyFields, ModelError when the result would not
// fit the header area.
std::string renumber(std::string_view text, int studyId, int patientId);

// The header text with the channels, sampling rate and resolution of its
// "ecg" element set to these, every other byte as it was. XmlParseError
// when the text is not well-formed or the three are not where they are read
// from, ModelError when the result would not fit the header area.
std::string withFormat(std::string_view text, int channels, int samplingRate, int resolution);

// The channels, sampling rate and resolution texts of a parsed header's
// "ecg" element, as stored ("" for a missing element).
struct FormatTexts {
    std::string channels;
    std::string samplingRate;
    std::string resolution;
};
FormatTexts readFormatTexts(pugi::xml_node root);

// The first 4096 bytes of the file (fewer when it is shorter) up to the first
// NUL. FileError("error opening file") when the file cannot be opened.
std::string readText(const std::filesystem::path& ecgFile);

// Parses a header text. False, with `doc` empty, when it is not well-formed.
bool parse(std::string_view text, pugi::xml_document& doc);

// What the header holds for the study record, texts as stored (not cut to
// any field width).
struct StudyFields {
    int studyId = 0;
    int patientId = 0;
    std::string studyDateTime;
    std::string recordingDateTime;
    std::string sampleFormat;
    std::string samplingRate;
    std::string channels;
    std::string resolution;
    std::string channelNames; // "i=name;" per entry of the channel list
    std::string gainMin;
    std::string gainMax;
    std::string patientAge;
    std::string patientWeight;
    std::string patientHeight;
    std::string institutionName;
    std::string doctorName;
    std::string referringDoctorName;
};

// Reads the study fields below the root of a parsed header. A missing
// "patient", "ecg", "gain" or "channelList" element or attribute reads as
// empty text. ConversionError when "studyID", "patientID" or a channel "id"
// is not a decimal integer.
StudyFields readStudyFields(pugi::xml_node root);

// The root's first child element "patient" (a null node when there is none).
pugi::xml_node patientElement(pugi::xml_node root);

// Stores the 13 recorder keys found under the root's "application"/"device"
// into `deviceProperties` (an absent key element gives an empty value).
// False, with the map untouched, when either element is missing.
bool readDeviceProperties(pugi::xml_node root, PropertyMap& deviceProperties);

} // namespace holter::ecgheader
