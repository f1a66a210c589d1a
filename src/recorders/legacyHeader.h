#pragma once
// Recordings of the previous product generation: a 235-byte header of twelve
// fixed text fields (Windows-1252), then three channels of signed 8-bit
// samples at 100 Hz from byte 2700. The file carries no signature: any file
// can be read as one.
#include "model/patientData.h"
#include "model/studyData.h"

#include <string>

inline constexpr int kLegacyDataOffset = 2700;
inline constexpr int kLegacyChannels = 3;
inline constexpr int kLegacySamplingRate = 100;

// The first 235 bytes of the file, field after field; each field ends with a
// NUL once read.
struct LegacyHeader {
    char recordingDate[11]; // dd-mm-yyyy
    char recordingTime[6];  // hh:mm
    char patientName[33];
    char address[33];
    char city[33];
    char phoneNumber[17];
    char institution[25];
    char hospitalID[11];
    char gender[11];
    char age[11];
    char weight[11];
    char doctorName[33];
};
static_assert(sizeof(LegacyHeader) == 235, "the header is read as one block of bytes");

// Fills the header from the file; bytes the file lacks stay zero. False only
// when the file cannot be opened (the header then is all zero).
bool readLegacyHeader(const std::string& path, LegacyHeader& header);

// Whether the fields can be typed text: none holds a control character
// before its NUL. Arbitrary bytes read as a header fail this on nearly every
// file, where a header the old program wrote passes.
bool isTextHeader(const LegacyHeader& header);

// The 14-character recording date-time built from the date and time fields
// as the old program did ("05-03-2001" and "14:30" give "20010305143000");
// empty when a part cannot be read. Not checked: that is the import's rule.
std::string legacyRecordingDateTime(const LegacyHeader& header);

// The patient and study fields the header gives, and the fixed format of the
// samples; the dates, numbers and state are left to the import.
void fillLegacyRecords(const LegacyHeader& header, PatientData& patient, StudyData& study);

// The listing's patient column (the name without surrounding blanks and
// control characters) and date column (date, a blank, time, as stored).
std::string legacyPatientText(const LegacyHeader& header);
std::string legacyDateText(const LegacyHeader& header);
