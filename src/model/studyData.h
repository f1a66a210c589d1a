#pragma once
// The fixed-size record of one study as the study table and the study file
// hold it. Texts are UTF-8; the width of a field (in characters, the last
// one reserved for the terminator of the stored form) is applied whenever a
// record is read from or written to a file.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class TSignal;

enum StudyStatus : int {
    INVALID_STUDY_STATUS = -1,  // unknown or missing status word
    NEW_STUDY = 0,
    ACQUIRED_STUDY = 1,
    PROCESSED_STUDY = 2,
};

struct StudyData {
    int id = 0;
    int patientId = 0;
    int status = NEW_STUDY;
    std::string studyDateTime;      // 16
    std::string recordingDateTime;  // 16
    std::string ECGSampleFormat;    // 50
    std::string ECGSamplingRate;    // 10
    std::string ECGChannels;        // 10
    std::string ECGChannelNames;    // 100
    std::string ECGResolution;      // 10
    std::string ECGGainMin;         // 10
    std::string ECGGainMax;         // 10
    std::string patientAge;         // 10
    std::string patientWeight;      // 10
    std::string patientHeight;      // 10
    std::string institutionName;    // 50
    std::string doctorName;         // 50
    std::string referringDoctorName; // 50
    std::string treatment;          // 100
    std::string indication;         // 100
    std::string comments;           // 100
    std::string conclusion;         // kept whole (RTF; a cut would break it)

    bool operator==(const StudyData&) const = default;
};

// One text field of a record: its element name, member, width and whether
// it is trimmed when written.
// The width of a field kept whole.
constexpr size_t kWholeField = static_cast<size_t>(-1);

template <typename Record>
struct RecordTextField {
    const char* tag;
    std::string Record::*member;
    size_t width;
    bool trimmed;
};

// The nineteen text fields in file order.
extern const std::array<RecordTextField<StudyData>, 19> kStudyTextFields;

// "NEW_STUDY", "ACQUIRED_STUDY", "PROCESSED_STUDY"; null for any other status.
const char* studyStatusWord(int status);
// The status of a word (exact comparison); INVALID_STUDY_STATUS for any other.
int studyStatusFromWord(const std::string& word);

// Gives the signal's channels the names of the record's "i=name;" pairs.
void applyChannelNames(const StudyData& record, TSignal& signal);
// One "i=name;" pair. A ";" would end the name early and let the rest rename
// another channel, so it is left out of the name.
std::string channelNamePair(int index, std::string_view name);
