/*
 * Checks parseRecordingHeader, which reads holterFile XML into patient and study records, a
 * channel count and rate, and a map of device properties, with isRecording and isUsable flags. A
 * round trip through holter::ecgheader::build shows that each stored field comes back. Other cases
 * cover length limits on character boundaries, repeated elements, channel-name lists, DTD
 * rejection, date checks in readRecordingDateTime, and the listing summary from
 * summarizeRecording.
 */
#include "recorders/recordingHeader.h"

#include "model/ecgHeader.h"
#include "platform/errors.h"
#include "recorders/importFixtures.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Wraps an ecg fragment with a valid recording time, so that only the ecg part differs between
// cases.
std::string withEcg(const std::string& ecg)
{
    return "<holterFile><recordingDateTime>20090617143005</recordingDateTime>" + ecg + "</holterFile>";
}

TEST(RecordingHeader, MinimalFileFillsTheRecordsAndTheRecorderProperties)
{
    const RecordingHeader h = parseRecordingHeader(kMinimalHeader);
    EXPECT_TRUE(h.isUsable());
    EXPECT_EQ(h.patient.name, "Ana");
    EXPECT_EQ(h.patient.surname, "Diaz");
    EXPECT_EQ(h.study.patientAge, "40");
    EXPECT_EQ(h.study.studyDateTime, "20090617143005");
    EXPECT_EQ(h.study.recordingDateTime, "20090617143005");
    EXPECT_EQ(h.study.institutionName, "X");
    EXPECT_EQ(h.study.ECGSampleFormat, "signed char");
    EXPECT_EQ(h.study.ECGSamplingRate, "250");
    EXPECT_EQ(h.study.ECGChannels, "3");
    EXPECT_EQ(h.study.ECGResolution, "8");
    EXPECT_EQ(h.study.ECGGainMin, "-4");
    EXPECT_EQ(h.study.ECGGainMax, "4");
    EXPECT_EQ(h.study.ECGChannelNames, "0=I;1=II;2=III;");
    EXPECT_EQ(h.channelCount, 3);
    // Channel count and rate are also kept as integers beside their text fields.
    EXPECT_EQ(h.samplingRate, 250);
    // The second "model" wins; keys the device lacks are not invented, and
    // "date" is never one of them.
    const std::map<std::string, std::string> device{{"device_type", "usb"}, {"model", "B"}};
    EXPECT_EQ(h.deviceProperties, device);
    // Not read: the numbers are the import's own.
    EXPECT_EQ(h.study.id, 0);
    EXPECT_EQ(h.patient.id, 0);
}

// Every field the header writer stores and the import reads comes back.
TEST(RecordingHeader, ReadsBackEveryFieldTheHeaderWriterStores)
{
    using holter::ecgheader::PropertyMap;
    // Each case pairs a property key given to the writer with the accessor that should read it
    // back.
    struct Case {
        const char* property;
        std::function<std::string(const RecordingHeader&)> field;
    };
    const Case cases[] = {
        {"patient/name", [](const RecordingHeader& h) { return h.patient.name; }},
        {"patient/surname", [](const RecordingHeader& h) { return h.patient.surname; }},
        {"patient/gender", [](const RecordingHeader& h) { return h.patient.gender; }},
        {"patient/birthDate", [](const RecordingHeader& h) { return h.patient.birthDate; }},
        {"patient/personID", [](const RecordingHeader& h) { return h.patient.personID; }},
        {"patient/hospitalID", [](const RecordingHeader& h) { return h.patient.hospitalID; }},
        {"patient/socialSecurity", [](const RecordingHeader& h) { return h.patient.socialSecurity; }},
        {"patient/address", [](const RecordingHeader& h) { return h.patient.address; }},
        {"patient/city", [](const RecordingHeader& h) { return h.patient.city; }},
        {"patient/state", [](const RecordingHeader& h) { return h.patient.state; }},
        {"patient/phoneNumber", [](const RecordingHeader& h) { return h.patient.phoneNumber; }},
        {"patient/age", [](const RecordingHeader& h) { return h.study.patientAge; }},
        {"patient/weight", [](const RecordingHeader& h) { return h.study.patientWeight; }},
        {"patient/height", [](const RecordingHeader& h) { return h.study.patientHeight; }},
        {"institutionName", [](const RecordingHeader& h) { return h.study.institutionName; }},
        {"doctorName", [](const RecordingHeader& h) { return h.study.doctorName; }},
        {"referringDoctorName", [](const RecordingHeader& h) { return h.study.referringDoctorName; }},
    };
    PropertyMap properties;
    // The ñ and ú make each value multibyte, so any byte-based cut or encoding loss would show.
    for (const Case& c : cases)
        properties[c.property] = std::string("Valor ñandú de ") + c.property;
    // Fields of 10 characters keep 9.
    for (const char* shortField : {"patient/gender", "patient/age", "patient/weight", "patient/height"})
        properties[shortField] = "Sí 12345678";
    // Overrides the generic text for birthDate, so its expected value is this one.
    properties["patient/birthDate"] = "19650214";
    PropertyMap device;
    // Each device key gets its own value, so the final map comparison proves that every key comes
    // back under its own name.
    for (const char* key : holter::ecgheader::kDeviceKeys)
        device[key] = std::string("v-") + key;
    holter::ecgheader::SignalFormat format;
    format.channelCount = 3;
    format.samplingRate = 250;
    format.resolutionBits = 8;
    format.minValue = -4;
    format.maxValue = 4;
    format.channelNames = {"I", "II", "aVF"};

    const std::string text = holter::ecgheader::build(12, 34, properties, device, "20260101080000",
                                                      "20260101090000", format);
    // The writer stores ISO-8859-1 with its declaration: accents survive.
    const RecordingHeader h = parseRecordingHeader(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const bool shortField = std::string(c.property) == "patient/gender" || std::string(c.property) == "patient/age"
                                || std::string(c.property) == "patient/weight"
                                || std::string(c.property) == "patient/height";
        EXPECT_EQ(c.field(h), shortField ? "Sí 123456" : properties[c.property]);
    }
    EXPECT_EQ(h.study.studyDateTime, "20260101080000");
    EXPECT_EQ(h.study.recordingDateTime, "20260101090000");
    EXPECT_EQ(h.study.ECGChannelNames, "0=I;1=II;2=aVF;");
    // The writer stores the gains with two decimals, unlike the "-4" in the minimal fixture.
    EXPECT_EQ(h.study.ECGGainMin, "-4.00");
    EXPECT_EQ(h.study.ECGGainMax, "4.00");
    EXPECT_EQ(h.channelCount, 3);
    EXPECT_EQ(h.samplingRate, 250);
    const std::map<std::string, std::string> expectedDevice(device.begin(), device.end());
    EXPECT_EQ(h.deviceProperties, expectedDevice);
}

TEST(RecordingHeader, FieldsAreCutOnCharacterBoundariesAndTheLastElementWins)
{
    std::string longName;
    // 60 ñ characters come back as 49, and 150 t as 99: each field keeps a fixed number of
    // characters and is never cut inside one. Within the first patient the last name wins, while
    // the second patient element is ignored. Nested text is joined, so "c<b>d</b>e" gives "cde". "
    // +2 canales" is kept as 9 characters, and its leading integer, after blanks and sign, gives 2
    // channels. "125.5" gives 125.
    for (int i = 0; i < 60; ++i)
        longName += "ñ";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><holterFile>"
        "<patient><name>Uno</name><name>" + longName + "</name><surname>S</surname></patient>"
        "<patient><name>Otro paciente</name></patient>"
        "<doctorName>A</doctorName><doctorName>B</doctorName>"
        "<treatment>" + std::string(150, 't') + "</treatment>"
        "<comments>c<b>d</b>e</comments>"
        "<ecg><channels> +2 canales</channels><samplingRate>125.5</samplingRate></ecg>"
        "<ecg><channels>4</channels></ecg>"
        "<application><device><model>M</model></device></application>"
        "</holterFile>";
    const RecordingHeader h = parseRecordingHeader(text);
    std::string expected;
    for (int i = 0; i < 49; ++i)
        expected += "ñ";
    EXPECT_EQ(h.patient.name, expected);
    EXPECT_EQ(h.patient.surname, "S");
    EXPECT_EQ(h.study.doctorName, "B");
    EXPECT_EQ(h.study.treatment, std::string(99, 't'));
    EXPECT_EQ(h.study.comments, "cde");
    // Only the first "ecg" counts; numbers are leading integers.
    EXPECT_EQ(h.study.ECGChannels, " +2 canal");
    EXPECT_EQ(h.channelCount, 2);
    EXPECT_EQ(h.samplingRate, 125);
    EXPECT_EQ(h.deviceProperties.at("model"), "M");
}

TEST(RecordingHeader, ChannelNames)
{
    // A pair that would not fit the 99 characters is left out whole.
    std::string list = "<channel id=\"0\" name=\"" + std::string(90, 'a') + "\"/>"
                       + "<channel id=\"1\" name=\"bbbbbbbb\"/><channel id=\"2\" name=\"c;d\"/>";
    RecordingHeader h = parseRecordingHeader(withEcg("<ecg><channelList>" + list + "</channelList></ecg>"));
    EXPECT_EQ(h.study.ECGChannelNames, "0=" + std::string(90, 'a') + ";2=cd;");

    // Any child counts, whatever its name; an absent name is empty.
    h = parseRecordingHeader(withEcg("<ecg><channelList><x id=\"3\"/><!-- c --><y id=\" 1 \" name=\"V1\"/>"
                                     "</channelList></ecg>"));
    EXPECT_EQ(h.study.ECGChannelNames, "3=;1=V1;");

    // An id that is not a whole integer, or is empty, throws ConversionError instead of being
    // skipped.
    for (const char* id : {"x", "", "1.5"}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(parseRecordingHeader(withEcg(std::string("<ecg><channelList><c id=\"") + id
                                                  + "\" name=\"I\"/></channelList></ecg>")),
                     holter::ConversionError);
    }
}

TEST(RecordingHeader, UsableOnlyWithOneToFourChannelsAndARealRate)
{
    struct Case {
        std::string ecg;
        bool usable;
    };
    // Usable needs 1 to 4 channels and a numeric rate of at least 1; 10000 is accepted and 100000
    // is rejected.
    const Case cases[] = {
        {"<ecg><channels>3</channels><samplingRate>250</samplingRate></ecg>", true},
        {"<ecg><channels>1</channels><samplingRate>10000</samplingRate></ecg>", true},
        {"<ecg><channels>4</channels><samplingRate>1</samplingRate></ecg>", true},
        {"", false},
        {"<ecg><channels>3</channels></ecg>", false},
        {"<ecg><channels>3</channels><samplingRate>0</samplingRate></ecg>", false},
        {"<ecg><channels>3</channels><samplingRate>abc</samplingRate></ecg>", false},
        {"<ecg><channels>3</channels><samplingRate>100000</samplingRate></ecg>", false},
        {"<ecg><channels>3</channels><samplingRate>-250</samplingRate></ecg>", false},
        {"<ecg><channels>5</channels><samplingRate>250</samplingRate></ecg>", false},
        {"<ecg><channels>-1</channels><samplingRate>250</samplingRate></ecg>", false},
        {"<ecg><channels>0</channels><samplingRate>250</samplingRate></ecg>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ecg);
        EXPECT_EQ(parseRecordingHeader(withEcg(c.ecg)).isUsable(), c.usable);
    }
}

TEST(RecordingHeader, OnlyADtdFreeHolterFileIsARecording)
{
    const std::string ecg = "<ecg><channels>3</channels><samplingRate>250</samplingRate></ecg>";
    // Text that is not XML, or is empty, throws; a well-formed document with another root parses
    // but is not a recording. The root name is matched with case.
    EXPECT_THROW(parseRecordingHeader("not xml at all"), holter::XmlParseError);
    EXPECT_THROW(parseRecordingHeader(""), holter::XmlParseError);
    EXPECT_FALSE(parseRecordingHeader("<HolterFile>" + ecg + "</HolterFile>").isRecording);
    EXPECT_FALSE(parseRecordingHeader("<study>" + ecg + "</study>").isRecording);
    // A document with a DOCTYPE is not a recording at all: nothing is read from it, so the name is
    // empty and its entities are never expanded.
    const std::string bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE holterFile [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<holterFile><patient><name>&b;</name></patient>" + ecg + "</holterFile>";
    const RecordingHeader h = parseRecordingHeader(bomb);
    EXPECT_FALSE(h.isRecording);
    EXPECT_FALSE(h.isUsable());
    EXPECT_EQ(h.patient.name, "");
}

TEST(RecordingHeader, DateValidity)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Fourteen digits are required. Leap years follow the Gregorian rules, so 2000 has 29 February
    // and 1900 does not. Year 0000 is rejected, 9999 is accepted, and each of month, day, hour,
    // minute and second is range-checked.
    const Case cases[] = {
        {"20090617143005", true},  {"20000229000000", true},  {"19000229000000", false},
        {"20040229235959", true},  {"20030229120000", false}, {"20010230120000", false},
        {"20011301120000", false}, {"20010100120000", false}, {"20010101240000", false},
        {"20010101126000", false}, {"20010101120060", false}, {"00000101000000", false},
        {"99991231235959", true},  {"", false},               {"2001010112", false},
        {"abcd0101120000", false}, {"00000000000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readRecordingDateTime(c.text).has_value(), c.valid);
    }
    const auto t = readRecordingDateTime("20090617143005");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->year, 2009);
    EXPECT_EQ(t->month, 6);
    EXPECT_EQ(t->day, 17);
    EXPECT_EQ(t->hour, 14);
    EXPECT_EQ(t->minute, 30);
    EXPECT_EQ(t->second, 5);
}

TEST(RecordingHeader, SummaryForTheListing)
{
    TempDir dir;
    const auto file = dir.path() / "a.ecg";
    // The summary takes the first surname, unlike parseRecordingHeader, where the last element
    // wins. The patient is shown as "name surname", and the invalid recording time leaves recorded
    // empty.
    writeRecordingFile(file,
                       "<holterFile><patient><surname>Diaz</surname><name>Ana</name><surname>Otra</surname></patient>"
                       "<recordingDateTime>20090230143005</recordingDateTime></holterFile>",
                       "");
    auto s = summarizeRecording(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->patient, "Ana Diaz");
    EXPECT_FALSE(s->recorded); // 30 February

    writeRecordingFile(file, "<holterFile><patient><surname>Diaz</surname></patient></holterFile>", "");
    s = summarizeRecording(file);
    ASSERT_TRUE(s);
    // With no name, the patient still starts with the separating blank.
    EXPECT_EQ(s->patient, " Diaz");

    // The header ends at its first NUL, and a short file gives what it has.
    writeBytes(file, kMinimalHeader);
    s = summarizeRecording(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->patient, "Ana Diaz");
    ASSERT_TRUE(s->recorded);
    EXPECT_EQ(s->recorded->day, 17);

    // A missing file gives an empty optional rather than throwing.
    EXPECT_FALSE(summarizeRecording(dir.path() / "missing.ecg"));
}

} // namespace
