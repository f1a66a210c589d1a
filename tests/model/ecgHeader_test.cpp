/*
 * Tests that build the ECG header text and read it back. ecgheader::build turns the study and
 * patient numbers, two property maps, two date strings and a SignalFormat into XML, and adds every
 * key the header names to both maps. Read-back runs in a fixed order: readText takes the header
 * area of a file, parse loads it into a pugi document, then readStudyFields, patientElement and
 * readDeviceProperties pull values from the root. Missing elements read as empty strings, while
 * values that are present but malformed throw.
 */
#include "model/ecgHeader.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace holter;
using ecgheader::PropertyMap;
using ecgheader::SignalFormat;

namespace {

// An ECG file as the database writes it: header, NUL padding, samples.
std::string ecgFile(const std::string& header, const std::string& samples = "\x01\x02\x03")
{
    // Padding to kHeaderSize puts the samples right after the header area, which is where readText
    // stops reading.
    std::string bytes = header;
    bytes.resize(ecgheader::kHeaderSize, '\0');
    return bytes + samples;
}

SignalFormat threeChannels()
{
    SignalFormat s;
    s.channelCount = 3;
    s.samplingRate = 250;
    s.resolutionBits = 8;
    s.minValue = -1.0;
    s.maxValue = 1.0;
    s.channelNames = {"Canal 1", " V5 ", "aVF"};
    return s;
}

// The values carry surrounding spaces, a tab, a control byte and XML special characters, so
// read-back shows trimming and escaping. "conclusion" is not a header key and must survive
// untouched.
PropertyMap sampleProperties()
{
    return {
        {"institutionName", "  Clínica Norte "},
        {"doctorName", "Dra. Ruiz"},
        {"patient/name", "José"},
        {"patient/surname", "Pérez & Hijos <3>"},
        {"patient/age", " 54\t"},
        {"patient/city", "Lyon\x01"},
        {"conclusion", "not in the header"},
    };
}

PropertyMap sampleDevice()
{
    return {{"device_type", "usb"}, {"model", "HR-3"}, {"serial_number", " 0042 "}, {"date", "20260101"}};
}

TEST(EcgHeader, BuildsExpectedBytes)
{
    PropertyMap props = sampleProperties();
    PropertyMap device = sampleDevice();
    const std::string text
        = ecgheader::build(12, 7, props, device, "20260102030405 ", "20260102030000", threeChannels());
    EXPECT_EQ(text, dataFile("ecgHeader/header12.xml"));

    // Fetching fills in every key the header names, and only those.
    EXPECT_EQ(props.size(), 17u + 1u); // and "conclusion"
    for (const char* key : {"referringDoctorName", "patient/phoneNumber", "patient/birthDate"})
        EXPECT_EQ(props.at(key), "") << key;
    // The 13 device keys plus one of the four given keys that the header does not name.
    EXPECT_EQ(device.size(), 13u + 1u);
    EXPECT_EQ(device.at("recording_length"), "");
    EXPECT_EQ(device.at("date"), "20260101");
}

TEST(EcgHeader, EmptyStudyAndSignalWithoutChannels)
{
    PropertyMap props, device;
    SignalFormat none;
    // With no channels the gain still prints, using the default 0.0 values at two decimals.
    const std::string text = ecgheader::build(1, 0, props, device, "", "", none);
    EXPECT_EQ(props.size(), 17u);
    EXPECT_EQ(device.size(), 13u);
    EXPECT_NE(text.find("<channelList count=\"0\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<channel "), std::string::npos);
    EXPECT_NE(text.find("<gain min=\"0.00\" max=\"0.00\"/>"), std::string::npos);
}

TEST(EcgHeader, RefusesTextThatLeavesNoRoomForTheTerminator)
{
    PropertyMap props, device;
    const size_t base = ecgheader::build(1, 1, props, device, "", "", threeChannels()).size();
    // This guard keeps the padding length below positive. For example, with base 1500 the doctor
    // name gets 4096 - 1 - 1500 = 2595 characters, and the text reaches exactly 4095.
    ASSERT_LT(base, 2000u);

    props["doctorName"] = std::string(ecgheader::kHeaderSize - 1 - base, 'x');
    EXPECT_EQ(ecgheader::build(1, 1, props, device, "", "", threeChannels()).size(), 4095u);

    // One more character makes 4096, which leaves no byte for the terminator inside the area, so
    // build throws instead of returning.
    props["doctorName"] += "x";
    try {
        ecgheader::build(1, 1, props, device, "", "", threeChannels());
        ADD_FAILURE() << "a 4096-byte header was accepted";
    } catch (const ModelError& e) {
        EXPECT_STREQ(e.what(), "TRawFileHolterDatabase::buildEcgHeader : el encabezado excede 4095 bytes");
    }
}

TEST(EcgHeader, ReadsBackWhatWasBuilt)
{
    TempDir dir;
    PropertyMap props = sampleProperties();
    PropertyMap device = sampleDevice();
    device["resolution"] = "12";
    props["patient/weight"] = "80";
    props["patient/height"] = "1.75";
    const fs::path file = dir.path() / "00000012.ecg";
    writeBytes(file, ecgFile(ecgheader::build(12, 7, props, device, "20260102030405", "20260102030000",
                                              threeChannels())));

    pugi::xml_document doc;
    ASSERT_TRUE(ecgheader::parse(ecgheader::readText(file), doc));
    const ecgheader::StudyFields f = ecgheader::readStudyFields(doc.document_element());
    EXPECT_EQ(f.studyId, 12);
    EXPECT_EQ(f.patientId, 7);
    EXPECT_EQ(f.studyDateTime, "20260102030405");
    EXPECT_EQ(f.recordingDateTime, "20260102030000");
    EXPECT_EQ(f.sampleFormat, "signed char");
    EXPECT_EQ(f.samplingRate, "250");
    EXPECT_EQ(f.channels, "3");
    EXPECT_EQ(f.resolution, "8"); // never the recorder's "resolution"
    EXPECT_EQ(f.channelNames, "0=Canal 1;1= V5 ;2=aVF;");
    EXPECT_EQ(f.gainMin, "-1.00");
    EXPECT_EQ(f.gainMax, "1.00");
    EXPECT_EQ(f.patientAge, "54");
    EXPECT_EQ(f.patientWeight, "80");
    EXPECT_EQ(f.patientHeight, "1.75");
    EXPECT_EQ(f.institutionName, "Clínica Norte");
    EXPECT_EQ(f.doctorName, "Dra. Ruiz");
    EXPECT_EQ(f.referringDoctorName, "");

    const pugi::xml_node patient = ecgheader::patientElement(doc.document_element());
    EXPECT_STREQ(patient.child_value("surname"), "Pérez & Hijos <3>");
    EXPECT_STREQ(patient.child_value("city"), "Lyon");

    // Reading overwrites keys found under the device element, so "date" loses "kept". Values are
    // trimmed, as serial_number shows.
    PropertyMap readDevice{{"date", "kept"}};
    ASSERT_TRUE(ecgheader::readDeviceProperties(doc.document_element(), readDevice));
    EXPECT_EQ(readDevice.size(), 14u);
    EXPECT_EQ(readDevice.at("serial_number"), "0042");
    EXPECT_EQ(readDevice.at("resolution"), "12");
    EXPECT_EQ(readDevice.at("battery_load"), "");
}

TEST(EcgHeader, MissingPartsReadAsEmpty)
{
    struct Case {
        const char* name;
        const char* xml;
        bool hasDevice;
    };
    // A device element counts only under application. The third case has one at the root, so
    // readDeviceProperties returns false and leaves the map as it was.
    const Case cases[] = {
        {"bare root", "<h><studyID>3</studyID><patientID>4</patientID></h>", false},
        {"ecg without gain or list",
         "<h><studyID>3</studyID><patientID>4</patientID><ecg><channels>2</channels></ecg>"
         "<application><device><model>M</model></device></application></h>",
         true},
        {"gain without attributes, device outside application",
         "<h><studyID>3</studyID><patientID>4</patientID><ecg><gain/><channelList/></ecg>"
         "<device><model>M</model></device><application/></h>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        ASSERT_TRUE(ecgheader::parse(c.xml, doc));
        const ecgheader::StudyFields f = ecgheader::readStudyFields(doc.document_element());
        EXPECT_EQ(f.studyId, 3);
        EXPECT_EQ(f.patientId, 4);
        EXPECT_EQ(f.gainMin, "");
        EXPECT_EQ(f.gainMax, "");
        EXPECT_EQ(f.channelNames, "");
        EXPECT_EQ(f.patientAge, "");
        EXPECT_FALSE(ecgheader::patientElement(doc.document_element()));
        PropertyMap device{{"model", "before"}};
        EXPECT_EQ(ecgheader::readDeviceProperties(doc.document_element(), device), c.hasDevice);
        EXPECT_EQ(device.at("model"), c.hasDevice ? "M" : "before");
        EXPECT_EQ(device.size(), c.hasDevice ? 13u : 1u);
    }

    pugi::xml_document doc;
    ASSERT_TRUE(ecgheader::parse("<h><studyID>x</studyID><patientID>4</patientID></h>", doc));
    EXPECT_THROW(ecgheader::readStudyFields(doc.document_element()), ConversionError);
    ASSERT_TRUE(ecgheader::parse("<h><studyID>1</studyID><patientID>4</patientID>"
                                 "<ecg><channelList><channel name='a'/></channelList></ecg></h>",
                                 doc));
    EXPECT_THROW(ecgheader::readStudyFields(doc.document_element()), ConversionError);
}

TEST(EcgHeader, TextEndsAtFirstNulOrAfterTheHeaderArea)
{
    TempDir dir;
    const fs::path file = dir.path() / "a.ecg";
    // The text ends at the first NUL. A file with no NUL yields only the first 4096 bytes, and a
    // missing file throws FileError.
    writeBytes(file, "<h/>");
    EXPECT_EQ(ecgheader::readText(file), "<h/>");
    writeBytes(file, std::string("<h/>\0<x>", 8));
    EXPECT_EQ(ecgheader::readText(file), "<h/>");
    writeBytes(file, std::string(5000, 'a'));
    EXPECT_EQ(ecgheader::readText(file), std::string(4096, 'a'));
    EXPECT_THROW(ecgheader::readText(dir.path() / "missing.ecg"), FileError);

    pugi::xml_document doc;
    // parse fails on empty text, non-XML, mismatched tags and two root elements.
    for (const char* bad : {"", "not xml", "<a><b></a>", "<a/><b/>"})
        EXPECT_FALSE(ecgheader::parse(bad, doc)) << bad;
}

} // namespace
