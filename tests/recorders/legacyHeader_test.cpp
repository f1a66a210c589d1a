#include "recorders/legacyHeader.h"

#include "recorders/importFixtures.h"
#include "recorders/recordingHeader.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace {

LegacyHeader headerOf(const LegacyFields& f)
{
    const std::string bytes = legacyHeaderBytes(f);
    LegacyHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // As the reader leaves it.
    TempDir dir;
    writeBytes(dir.path() / "f", bytes);
    EXPECT_TRUE(readLegacyHeader((dir.path() / "f").string(), h));
    return h;
}

TEST(LegacyHeader, RecipeFillsTheRecordsWithTheFixedFormat)
{
    TempDir dir;
    const auto file = dir.path() / "PAC001.DAT";
    LegacyFields f;
    f.patientName = "Jos\xe9 N\xfa\xf1" "ez \x80"; // Windows-1252: é, ú, ñ and the euro sign
    writeLegacyFile(file, f, countingSamples(300, 3), 'x');
    LegacyHeader h;
    ASSERT_TRUE(readLegacyHeader(file.string(), h));
    PatientData patient;
    StudyData study;
    fillLegacyRecords(h, patient, study);
    EXPECT_EQ(patient.name, "José Núñez €");
    EXPECT_EQ(patient.address, "Calle 1");
    EXPECT_EQ(patient.city, "Rosario");
    EXPECT_EQ(patient.phoneNumber, "555-1234");
    EXPECT_EQ(patient.hospitalID, "H-77");
    EXPECT_EQ(patient.gender, "M");
    EXPECT_EQ(patient.surname, "");
    EXPECT_EQ(study.patientAge, "61");
    EXPECT_EQ(study.patientWeight, "80");
    EXPECT_EQ(study.patientHeight, "");
    EXPECT_EQ(study.institutionName, "Clinica");
    EXPECT_EQ(study.doctorName, "Dr. Gomez");
    EXPECT_EQ(study.ECGSampleFormat, "signed char");
    EXPECT_EQ(study.ECGChannels, "3");
    EXPECT_EQ(study.ECGSamplingRate, "100");
    EXPECT_EQ(study.ECGResolution, "8");
    EXPECT_EQ(study.ECGGainMin, "-4");
    EXPECT_EQ(study.ECGGainMax, "+4");
    EXPECT_EQ(study.ECGChannelNames, "");
    EXPECT_EQ(legacyRecordingDateTime(h), "20010305143000");
    EXPECT_EQ(legacyPatientText(h), "José Núñez €");
    EXPECT_EQ(legacyDateText(h), "05-03-2001 14:30");
}

TEST(LegacyHeader, FieldsKeepTheirLengthLessOne)
{
    LegacyFields f;
    f.recordingDate = "05-03-2001XYZ";
    f.patientName = std::string(40, 'p');
    f.hospitalID = std::string(20, 'h');
    f.gender = std::string(20, 'g');
    f.age = std::string(20, 'a');
    f.weight = std::string(20, 'w');
    f.institution = std::string(30, 'i');
    const LegacyHeader h = headerOf(f);
    PatientData patient;
    StudyData study;
    fillLegacyRecords(h, patient, study);
    EXPECT_EQ(patient.name, std::string(32, 'p'));
    EXPECT_EQ(patient.hospitalID, std::string(10, 'h'));
    EXPECT_EQ(patient.gender, std::string(9, 'g'));
    EXPECT_EQ(study.patientAge, std::string(9, 'a'));
    EXPECT_EQ(study.patientWeight, std::string(9, 'w'));
    EXPECT_EQ(study.institutionName, std::string(24, 'i'));
    EXPECT_EQ(std::string(h.recordingDate), "05-03-2001");
}

TEST(LegacyHeader, ShortAndMissingFiles)
{
    TempDir dir;
    const auto file = dir.path() / "short";
    writeBytes(file, std::string("01-02-2003\0" "10:1", 15));
    LegacyHeader h;
    ASSERT_TRUE(readLegacyHeader(file.string(), h));
    EXPECT_EQ(std::string(h.recordingDate), "01-02-2003");
    EXPECT_EQ(std::string(h.recordingTime), "10:1");
    EXPECT_EQ(std::string(h.patientName), "");
    EXPECT_EQ(std::string(h.doctorName), "");

    std::memset(&h, 'z', sizeof h);
    EXPECT_FALSE(readLegacyHeader((dir.path() / "missing").string(), h));
    EXPECT_EQ(std::string(h.recordingDate), "");
    EXPECT_EQ(std::string(h.doctorName, sizeof h.doctorName), std::string(sizeof h.doctorName, '\0'));
}

// The old patterns and their quirks, judged by the import's date rule.
TEST(LegacyHeader, RecordingDateTime)
{
    struct Case {
        const char* date;
        const char* time;
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"05-03-2001", "14:30", "20010305143000", true},
        {"29-02-2000", "00:00", "20000229000000", true},
        {"29-02-1900", "00:00", "19000229000000", false},
        {"31-02-2001", "10:00", "20010231100000", false},
        {"05-03-2001", "24:00", "20010305240000", false},
        {"5-3-2001", "14:30", "", false},
        {"", "14:30", "", false},
        {"05-03-2001", "", "", false},
        {"05-03-01", "14:30", "  010305143000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        LegacyFields f;
        f.recordingDate = c.date;
        f.recordingTime = c.time;
        const std::string text = legacyRecordingDateTime(headerOf(f));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(readRecordingDateTime(text).has_value(), c.valid);
    }
}

TEST(LegacyHeader, ListingPatientIsTrimmed)
{
    LegacyFields f;
    f.patientName = " \t Ana Diaz \x01 ";
    EXPECT_EQ(legacyPatientText(headerOf(f)), "Ana Diaz");
}

} // namespace
