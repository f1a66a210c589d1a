/*
 * Tests the raw-file holter database against a fresh temporary folder: each fixture opens a
 * TRawFileHolterDatabase on a HOLTER.DB folder and an ini file inside its own TempDir. The tests
 * check the bytes it writes, often against golden data files, and what it reads back. Many tests
 * end one database object, by leaving a scope or resetting the pointer, and open another, to show
 * what lasts on disk and what lives only in memory. Damaged tables are expected to be moved aside
 * under a ".bad" name and rebuilt from per-study files or ECG headers.
 */
#include "model/archiveTestFiles.h"
#include "model/beatClassification.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/xml.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;
using namespace holter;

namespace {

// Every table and options file starts with this declaration, so expected file contents are built
// by prepending it.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Each test gets its own TempDir, so no files carry over between tests; the folder itself is left
// for the database to create.
struct DatabaseTest : ::testing::Test {
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";
    fs::path ini = dir.path() / "holter.ini";

    // Makes a new database object over the same folder and ini; tests drop the old object before
    // calling this again, so only one object works on the folder at a time.
    std::unique_ptr<TRawFileHolterDatabase> open()
    {
        return std::make_unique<TRawFileHolterDatabase>(folder, ini);
    }
    // Walks the table with firstStudy then nextStudy until one returns false, pushing a copy of
    // the reused record each round.
    std::vector<StudyData> allStudies(TRawFileHolterDatabase& db)
    {
        std::vector<StudyData> out;
        StudyData s;
        for (bool f = db.firstStudy(s); f; f = db.nextStudy(s))
            out.push_back(s);
        return out;
    }
    // Same walk as allStudies, over the patient table.
    std::vector<PatientData> allPatients(TRawFileHolterDatabase& db)
    {
        std::vector<PatientData> out;
        PatientData p;
        for (bool f = db.firstPatient(p); f; f = db.nextPatient(p))
            out.push_back(p);
        return out;
    }
    // An ECG file whose 4096-byte header area holds `header` (NUL-padded).
    void writeEcg(const char* name, const std::string& header, size_t total = 4096 + 16)
    {
        // The size is the larger of total and the header's length, so a header longer than total
        // is never cut; the default 4096 + 16 gives a full header area plus sixteen bytes after
        // it.
        std::string bytes = header;
        bytes.resize(std::max(total, header.size()), '\0');
        writeBytes(folder / name, bytes);
    }
    // Builds a header whose offsetToData matches the 4096-byte header area, with a fixed surname
    // and age so tests only vary the number and name.
    static std::string ecgHeader(const std::string& patientId, const std::string& name)
    {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><holterFile version=\"1\" offsetToData=\"4096\"><patientID>" + patientId
               + "</patientID><patient><name>" + name + "</name><surname>Ruiz</surname><age>50</age></patient>"
                 "</holterFile>";
    }
};

// Fills every kind of field with values the writer must handle: a leading space in the date, a
// padded age, two-byte UTF-8 letters, the XML specials <&>, and a tab and newlines in free text.
StudyData sampleStudy()
{
    StudyData s;
    s.id = 1;
    s.patientId = 7;
    s.status = PROCESSED_STUDY;
    s.studyDateTime = " 20260314093000";
    s.recordingDateTime = "20260314100000";
    s.ECGSampleFormat = "signed char";
    s.ECGSamplingRate = "250";
    s.ECGChannels = "3";
    s.ECGChannelNames = "0=I;1=II;2=III;";
    s.ECGResolution = "8";
    s.ECGGainMin = "-4.00";
    s.ECGGainMax = "4.00";
    s.patientAge = " 45 ";
    s.patientWeight = "70";
    s.institutionName = "Cl\xC3\xADnica \xC3\x91";
    s.doctorName = "Dr. P\xC3\xA9rez <&>";
    s.indication = "\tpalpitaciones\n";
    s.conclusion = "Ritmo sinusal.\nSin pausas.";
    return s;
}

} // namespace

TEST_F(DatabaseTest, FirstStartWritesEmptyTablesAndDefaults)
{
    {
        auto db = open();
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(readBytes(folder / "STUDIES"), kDecl + "<studyTable version=\"1\" />\n");
        EXPECT_EQ(readBytes(folder / "PATIENTS"), kDecl + "<patientTable version=\"1\" />\n");
        EXPECT_EQ(readBytes(folder / "DefaultReportOptions"), kDecl + "<holterReport />\n");
        EXPECT_TRUE(fs::exists(folder / "HEADINGS"));
        EXPECT_EQ(fs::file_size(folder / "HEADINGS"), 0u);
        EXPECT_TRUE(db->headings.empty());

        // Starts from a filled record so the test can show that failed calls on an empty table
        // leave it untouched.
        StudyData untouched = sampleStudy();
        EXPECT_FALSE(db->firstStudy(untouched));
        EXPECT_FALSE(db->nextStudy(untouched));
        // A second nextStudy past the end still returns false rather than wrapping around.
        EXPECT_FALSE(db->nextStudy(untouched));
        EXPECT_EQ(untouched, sampleStudy());
        // Both counters start at 1 when the tables are empty.
        EXPECT_EQ(db->newStudyNumber(), 1);
        EXPECT_EQ(db->newPatientNumber(), 1);

        EXPECT_EQ(db->getDefaultReportOption("printSummaryTable"), "true");
        EXPECT_EQ(db->getDefaultReportOption("fullDisclosureHeightFactor"), "2.5");
        // The new value is visible at once, but the file still holds the empty element; it is only
        // written when the object goes away at the end of the scope.
        db->setDefaultReportOption("printSummaryTable", "false");
        EXPECT_EQ(db->getDefaultReportOption("printSummaryTable"), "false");
        EXPECT_EQ(readBytes(folder / "DefaultReportOptions"), kDecl + "<holterReport />\n");
    }
    EXPECT_EQ(readBytes(folder / "DefaultReportOptions"),
              kDecl + "<holterReport>\n  <option key=\"printSummaryTable\">false</option>\n</holterReport>\n");

    // The second start finds the same files and changes none of them.
    const std::string studies = readBytes(folder / "STUDIES");
    auto db = open();
    EXPECT_TRUE(db->headings.empty());
    EXPECT_EQ(fs::file_size(folder / "HEADINGS"), 0u);
    EXPECT_EQ(readBytes(folder / "STUDIES"), studies);
    EXPECT_EQ(db->getDefaultReportOption("printSummaryTable"), "false");
}

TEST_F(DatabaseTest, StudyFileAndTableByteExact)
{
    auto db = open();
    StudyData second = sampleStudy();
    second.id = 2;
    second.status = 7;  // not a known state: no status element
    second.conclusion = "";
    // studyFilePath pads the number to eight digits, giving the 00000001.study name read below.
    db->writeStudyFile(db->studyFilePath(1, ".study"), sampleStudy());
    db->writeStudyFile(db->studyFilePath(2, ".study"), second);
    EXPECT_EQ(readBytes(folder / "00000001.study"), dataFile("study.golden"));

    // Regenerates STUDIES from the .study files in the folder, here records 1 and 2.
    db->rebuildStudyTable();
    EXPECT_EQ(readBytes(folder / "STUDIES"), dataFile("STUDIES.golden"));

    // Read back: the ten free texts come back trimmed, the others as held.
    StudyData back;
    ASSERT_TRUE(db->readStudyFile(folder / "00000001.study", back));
    StudyData expected = sampleStudy();
    // Only the padded age and the tabbed indication change; the date keeps its leading space
    // because it is not one of the trimmed texts.
    expected.patientAge = "45";
    expected.indication = "palpitaciones";
    EXPECT_EQ(back, expected);
    ASSERT_TRUE(db->readStudyFile(folder / "00000002.study", back));
    // Status 7 wrote no element, so reading finds none and gives the invalid state.
    EXPECT_EQ(back.status, INVALID_STUDY_STATUS);
}

TEST_F(DatabaseTest, StudyElementReading)
{
    // Each case lists the expected id, patient number and status, plus one text field checked by
    // tag name; 1 is what ACQUIRED_STUDY reads as and -1 means no known status.
    struct Case {
        const char* name;
        const char* xml;
        int id, patientId, status;
        const char* field;  // element name checked below
        std::string value;
    };
    const std::string longRate = "12345678901234567890";
    const Case cases[] = {
        {"no id", "<study><patientId>3</patientId><status>ACQUIRED_STUDY</status></study>", 0, 3, 1, "ECGSamplingRate", ""},
        {"status case", "<study id=\"4\"><patientId>3</patientId><status>new_study</status></study>", 4, 3, -1, "comments", ""},
        {"no status", "<study id=\"4\"><patientId>3</patientId></study>", 4, 3, -1, "comments", ""},
        {"width", "<study id=\"5\"><patientId>1</patientId><ECGSamplingRate>12345678901234567890</ECGSamplingRate></study>",
         5, 1, -1, "ECGSamplingRate", "123456789"},
        // Nine characters of which the last is two bytes: never cut inside it.
        {"utf8 width", "<study id=\"5\"><patientId>1</patientId><patientAge>12345678\xC3\xB1xyz</patientAge></study>",
         5, 1, -1, "patientAge", "12345678\xC3\xB1"},
        {"nested", "<study id=\"6\"><patientId>1</patientId><x><y><conclusion>deep</conclusion></y></x></study>",
         6, 1, -1, "conclusion", "deep"},
        {"untrimmed read", "<study id=\"6\"><patientId>1</patientId><doctorName> Dr </doctorName></study>",
         6, 1, -1, "doctorName", " Dr "},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        xml::parseText(doc, c.xml);
        // Because every field starts filled, any field the reader does not reset shows up;
        // recordingDateTime is absent in every case and must come back empty.
        StudyData s = sampleStudy();  // nothing of the old content may survive
        TRawFileHolterDatabase::readStudyElement(doc.document_element(), s);
        EXPECT_EQ(s.id, c.id) << c.name;
        EXPECT_EQ(s.patientId, c.patientId) << c.name;
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_EQ(s.recordingDateTime, "") << c.name;
        // kStudyTextFields pairs each tag name with a member pointer, so one loop finds the field
        // each case checks.
        for (const auto& f : kStudyTextFields)
            if (std::string(f.tag) == c.field) {
                EXPECT_EQ(s.*f.member, c.value) << c.name;
            }
    }
    // A non-numeric id, a missing patientId and a patientId with trailing letters all throw
    // ConversionError instead of giving a partial record.
    for (const char* bad : {"<study id=\"x\"><patientId>1</patientId></study>", "<study id=\"1\"></study>",
                            "<study id=\"1\"><patientId>1a</patientId></study>"}) {
        pugi::xml_document doc;
        xml::parseText(doc, bad);
        StudyData s;
        EXPECT_THROW(TRawFileHolterDatabase::readStudyElement(doc.document_element(), s), ConversionError) << bad;
    }
}

TEST_F(DatabaseTest, LoadsTableSkippingOtherNodesAndDamagedRecords)
{
    fs::create_directories(folder);
    // Holds a comment, a non-study element, two records that fail conversion and two good records,
    // ids 3 and 5.
    writeBytes(folder / "STUDIES",
               kDecl + "<studyTable version=\"1\"><!-- c --><other id=\"9\"><patientId>1</patientId></other>"
                       "<study id=\"3\"><patientId>2</patientId><status>ACQUIRED_STUDY</status></study>"
                       "<study id=\"oops\"><patientId>2</patientId></study>"
                       "<study id=\"8\"><patientId>abc</patientId></study>"
                       "<study id=\"5\"><patientId>4</patientId></study></studyTable>");
    const std::string before = readBytes(folder / "STUDIES");
    auto db = open();
    const auto studies = allStudies(*db);
    ASSERT_EQ(studies.size(), 2u);
    EXPECT_EQ(studies[0].id, 3);
    EXPECT_EQ(studies[0].status, ACQUIRED_STUDY);
    EXPECT_EQ(studies[1].id, 5);
    // Loading alone never rewrites the table, even though it dropped records.
    EXPECT_EQ(readBytes(folder / "STUDIES"), before);  // left as it was until the table changes
    // Next number is 6, one past the highest loaded id 5; the skipped record with id 8 does not
    // count.
    EXPECT_EQ(db->newStudyNumber(), 6);
}

TEST_F(DatabaseTest, MalformedStudyTableIsSetAsideAndRebuilt)
{
    {
        auto db = open();
        for (int id : {2, 1, 5}) {
            StudyData s = sampleStudy();
            s.id = id;
            db->writeStudyFile(db->studyFilePath(id, ".study"), s);
        }
        // Files 9 and 10 fail to parse or convert, so the rebuild leaves them out.
        writeBytes(folder / "00000009.study", "not xml");  // skipped by the rebuild
        writeBytes(folder / "00000010.study", kDecl + "<holterStudy id=\"10\"><patientId>x</patientId></holterStudy>");
    }
    // Written after the object is gone, so the next open meets a truncated table.
    writeBytes(folder / "STUDIES", "<studyTable version=\"1\"><study id=\"1\">");  // cut short by a crash
    auto db = open();
    std::vector<int> ids;
    for (const StudyData& s : allStudies(*db))
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5}));  // sorted file order
    // The damaged table is kept byte for byte under STUDIES.bad before the rebuilt one replaces
    // it.
    EXPECT_EQ(readBytes(folder / "STUDIES.bad"), "<studyTable version=\"1\"><study id=\"1\">");
    EXPECT_NE(readBytes(folder / "STUDIES").find("<study id=\"5\">"), std::string::npos);
    // 6 is free on disk, so it is given even though files 9 and 10 exist; numbering takes the
    // first number with no file rather than one past the highest.
    EXPECT_EQ(db->newStudyNumber(), 6);
}

TEST_F(DatabaseTest, NumberingSkipsNumbersWithFilesOnDisk)
{
    auto db = open();
    EXPECT_EQ(db->newStudyNumber(), 1);
    // Files left by a damaged index or a failed delete are never overwritten.
    for (const char* name : {"00000001.report", "00000002.ecg", "00000003.events", "00000005.study"})
        writeBytes(folder / name, "x");
    // Numbers 1, 2 and 3 have files and 5 does too, so 4 is the first free one.
    EXPECT_EQ(db->newStudyNumber(), 4);
}

// A damaged or foreign table may hold the highest number there is: nothing
// can follow it, and no number may come from an overflow.
TEST_F(DatabaseTest, NumberingStopsAtTheHighestNumber)
{
    fs::create_directories(folder);
    writeBytes(folder / "STUDIES", kDecl + "<studyTable version=\"1\"><study id=\"2147483647\">"
                                           "<patientId>2147483647</patientId></study></studyTable>");
    auto db = open();
    // Snapshot of the folder so the test can show the failed creates left no file behind.
    const auto names = namesIn(folder);
    StudyData s = sampleStudy();
    // Study 2147483647 is the largest int, so no next study number exists; the patient number
    // referenced by that study blocks new patients the same way.
    EXPECT_THROW(db->createStudy(s), ModelError);
    PatientData p;
    EXPECT_THROW(db->addPatient(p), ModelError);
    EXPECT_EQ(namesIn(folder), names);
    EXPECT_EQ(allStudies(*db).size(), 1u);
    EXPECT_TRUE(patientsOf(*db).empty());
}

TEST_F(DatabaseTest, PatientTable)
{
    auto db = open();
    PatientData p;
    // Leading and trailing spaces and tabs here show that the file holds trimmed text while memory
    // keeps it as given.
    p.name = "  Mar\xC3\xAD" "a  ";
    p.surname = "L\xC3\xB3pez\t";
    p.gender = "Femenino!!x";  // 11 characters: 9 kept
    p.id = 99;
    db->addPatient(p);
    // The number 99 passed in is ignored and replaced by the next free one.
    EXPECT_EQ(p.id, 1);  // the caller's record carries the number
    EXPECT_EQ(readBytes(folder / "PATIENTS"), dataFile("PATIENTS.golden"));

    PatientData found;
    EXPECT_TRUE(db->findPatient(1, found));
    EXPECT_EQ(found.name, "  Mar\xC3\xAD" "a  ");  // in memory as given
    // The old object is dropped before a new one opens the same folder.
    db.reset();  // one program per folder
    db = open();
    EXPECT_EQ(allPatients(*db).at(0).name, "Mar\xC3\xAD" "a");  // trimmed in the file

    p.id = 0;
    db->addPatient(p);
    db->addPatient(p);
    EXPECT_EQ(p.id, 3);
    db->deletePatient(3);
    // With patients 1, 2 and 3 and 3 deleted, the next number is 3 again: one past the highest
    // remaining, since no study refers to 3.
    EXPECT_EQ(db->newPatientNumber(), 3);  // reused: no study refers to it
    p.surname = "Changed";
    p.id = 2;
    db->updatePatient(p);
    db.reset();
    db = open();
    EXPECT_EQ(allPatients(*db).at(1).surname, "Changed");

    PatientData last;
    EXPECT_FALSE(db->findPatient(42, last));
    // A failed lookup leaves the record holding the last row it walked, here patient 2.
    EXPECT_EQ(last.id, 2);  // a miss leaves the last record of the table
}

TEST_F(DatabaseTest, PatientNumbersOfStudiesAreNeverReused)
{
    {
        auto db = open();
        StudyData s = sampleStudy();
        s.patientId = 9;
        db->writeStudyFile(db->studyFilePath(1, ".study"), s);
        db->rebuildStudyTable();
        PatientData p;
        db->addPatient(p);
        // With no patients but a study referring to patient 9, the next number is 10.
        EXPECT_EQ(p.id, 10);  // patient 9 was deleted but its study remains
    }
    fs::create_directories(folder);
    writeBytes(folder / "PATIENTS",
               kDecl + "<patientTable version=\"1\"><patient id=\"3\"/><patient id=\"8\"/>"
                       "<patient id=\"bad\"/></patientTable>");
    auto db = open();
    EXPECT_EQ(allPatients(*db).size(), 2u);
    // The table holds 3 and 8 but the study still refers to 9, so the next number is one past 9;
    // the record with id bad is dropped.
    EXPECT_EQ(db->newPatientNumber(), 10);
}

TEST_F(DatabaseTest, PatientsRebuiltFromEcgHeaders)
{
    fs::create_directories(folder);
    writeEcg("00000001.ecg", ecgHeader("4", "Ana"));
    writeEcg("00000002.ecg", ecgHeader("4", "Ana B"));
    // Only lower-case .ecg names are scanned, so this file is not read.
    writeEcg("00000003.ECG", ecgHeader("5", "Upper case name: not searched"));
    writeEcg("00000004.ecg", ecgHeader("4", "Ana C"), 300);  // shorter than the header area
    writeEcg("00000005.ecg", ecgHeader("x", "foreign"));      // no usable number: skipped
    writeEcg("00000006.ecg", "garbage");
    // A header filling all 4096 bytes without a NUL is read whole.
    std::string full = ecgHeader("6", "Full");
    // Pads with spaces before the closing tag until the header is exactly 4096 bytes, leaving no
    // NUL to end it early.
    full.insert(full.size() - std::string("</holterFile>").size(), std::string(4096 - full.size(), ' '));
    ASSERT_EQ(full.size(), 4096u);
    writeEcg("00000007.ecg", full + "trailing samples");
    // No patient element, so no record comes from this file.
    writeEcg("00000008.ecg", "<holterFile><patientID>3</patientID></holterFile>");  // no patient element
    // The damaged table is what triggers the rebuild from ECG headers.
    writeBytes(folder / "PATIENTS", "<patientTable>");  // damaged: set aside, rebuilt

    auto db = open();
    const auto patients = allPatients(*db);
    ASSERT_EQ(patients.size(), 4u);
    EXPECT_EQ(patients[0].name, "Ana");
    EXPECT_EQ(patients[1].name, "Ana B");
    EXPECT_EQ(patients[2].name, "Ana C");
    EXPECT_EQ(patients[3].id, 6);
    EXPECT_EQ(patients[3].surname, "Ruiz");
    EXPECT_TRUE(fs::exists(folder / "PATIENTS.bad"));

    // Three records share number 4: every operation acts on the first.
    PatientData found;
    // Three records carry number 4; find, update and delete each reach only the first.
    ASSERT_TRUE(db->findPatient(4, found));
    EXPECT_EQ(found.name, "Ana");
    found.name = "Ana updated";
    db->updatePatient(found);
    db->deletePatient(4);
    const auto after = allPatients(*db);
    // The deleted record is the one just updated, so Ana B and Ana C remain.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].name, "Ana B");
    EXPECT_EQ(after[1].name, "Ana C");
}

TEST_F(DatabaseTest, Letterheads)
{
    {
        auto db = open();
        // Each letterhead has six fields, the last a true or false flag; the first one's name has
        // spaces around it and an empty fourth field.
        db->headings = {{" Hospital ", "Cardiolog\xC3\xAD" "a", "/logos/a.png", "", "l\xC3\xADnea 2", "true"},
                        {"Cl\xC3\xADnica", "", "", "d0", "d1", "false"}};
        db->saveHeadings();
        EXPECT_EQ(readBytes(folder / "HEADINGS"), dataFile("HEADINGS.golden"));
    }
    std::string noLogo = dataFile("HEADINGS.golden");
    const std::string logoLine = "    <logo>/logos/a.png</logo>\n";
    // Removing the logo line shows that a missing element reads as empty.
    noLogo.erase(noLogo.find(logoLine), logoLine.size());
    writeBytes(folder / "HEADINGS", noLogo);
    auto db = open();
    ASSERT_EQ(db->headings.size(), 2u);
    EXPECT_EQ(db->headings[0].name, " Hospital ");
    EXPECT_EQ(db->headings[0].logo, "");
    EXPECT_EQ(db->headings[1], (HeadingData{"Cl\xC3\xADnica", "", "", "d0", "d1", "false"}));

    // The root is never closed, so this does not parse.
    const std::string damaged = "<headingTable version=\"1\"><x/><heading><name>n</name></heading>";
    writeBytes(folder / "HEADINGS", damaged);
    db.reset();
    db = open();
    EXPECT_TRUE(db->headings.empty());  // damaged: ignored, the file left alone
    EXPECT_EQ(readBytes(folder / "HEADINGS"), damaged);
    // The next save keeps the damaged letterheads aside instead of losing them.
    db->headings = {{"Nuevo", "", "", "", "", "true"}};
    db->saveHeadings();
    // Saving over a damaged file first moves its content to HEADINGS.bad.
    EXPECT_EQ(readBytes(folder / "HEADINGS.bad"), damaged);
    db.reset();
    EXPECT_EQ(open()->headings.size(), 1u);
    // A zero-byte file (a first start) holds nothing to keep.
    writeBytes(folder / "HEADINGS", "");
    db = open();
    db->saveHeadings();
    EXPECT_FALSE(fs::exists(folder / "HEADINGS.bad.1"));
}

TEST_F(DatabaseTest, MalformedDefaultReportOptionsFallsBackToBuiltIns)
{
    fs::create_directories(folder);
    // A zero-byte options file counts as malformed: it is moved aside, a fresh empty file is
    // written and the built-in values answer reads.
    writeBytes(folder / "DefaultReportOptions", "");
    auto db = open();
    EXPECT_EQ(db->getDefaultReportOption("printSTTable"), "true");
    EXPECT_EQ(readBytes(folder / "DefaultReportOptions.bad"), "");
    EXPECT_EQ(readBytes(folder / "DefaultReportOptions"), kDecl + "<holterReport />\n");
}

TEST_F(DatabaseTest, ConfigurationDefaultsAndStoredValues)
{
    // Lead names are translated, so the expected defaults depend on the language set here.
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    i18n::setLanguage("es");
    {
        auto db = open();
        struct Case { const char* key; const char* value; };
        // Keys are case-sensitive and unknown keys give an empty string; with nothing stored yet,
        // getConfig and getDefaultConfig agree for every key.
        for (const Case& c : {Case{"filter/noise", "notch50hz"}, Case{"adquisition/ECGGain", "4.00"},
                              Case{"adquisition/source", ""}, Case{"adquisition/userDefinedECGGain", "0"},
                              Case{"filter/baseline", "yes"}, Case{"analysis/ST/depressionLimit", "1.0"},
                              Case{"analysis/arrhythmia/pauseInterval", "2.0"},
                              Case{"analysis/arrhythmia/tachycardiaBPMLimit", "120"},
                              Case{"analysis/arrhythmia/bradycardiaBPMLimit", "60"},
                              Case{"analysis/HRV/awakeStartTime", "12:00"}, Case{"analysis/HRV/asleepEndTime", "06:00"},
                              Case{"adquisition/lead1", "Canal 1"}, Case{"adquisition/lead3", "Canal 3"},
                              Case{"Filter/noise", ""}, Case{"filter/Noise", ""}, Case{"institution/name", ""},
                              Case{"language/application", ""}}) {
            EXPECT_EQ(db->getConfig(c.key), c.value) << c.key;
            EXPECT_EQ(db->getDefaultConfig(c.key), c.value) << c.key;
        }
        db->setConfig("filter/noise", "");
        // A stored empty value reads back as the default, not as empty.
        EXPECT_EQ(db->getConfig("filter/noise"), "notch50hz");  // empty reads as the default
        db->setConfig("adquisition/userDefinedECGGain", "0");
        // The value is stored as given, comma included, with no number parsing.
        db->setConfig("adquisition/ECGGain", "2,5");
        db->setConfig("institution/data[0]", "C/ Mayor 1, 2\xC2\xBA");
        i18n::setLanguage("en");
        // The lead name default is looked up at read time, so it follows a language change.
        EXPECT_EQ(db->getConfig("adquisition/lead1"), "Channel 1");
        i18n::setLanguage("es");
    }
    // Stored values come back through the ini file in a new object.
    auto db = open();  // stored values survive the object
    EXPECT_EQ(db->getConfig("adquisition/userDefinedECGGain"), "0");
    EXPECT_EQ(db->getConfig("adquisition/ECGGain"), "2,5");
    EXPECT_EQ(db->getConfig("institution/data[0]"), "C/ Mayor 1, 2\xC2\xBA");
}

TEST(ChannelNames, AppliesIndexNamePairs)
{
    // Each case gives the text to parse, the channel count and the expected names; channels that
    // no pair names keep their defaults.
    struct Case { const char* text; int channels; std::vector<std::string> names; };
    const Case cases[] = {
        {"0=I;1=II;2=III", 3, {"I", "II", "III"}},
        {"0=I;1=II;2=III;", 3, {"I", "II", "III"}},
        {"1=V5", 3, {"a", "V5", "c"}},
        {"0=;1=aVR", 2, {"", "aVR"}},
        {"2=X", 2, {"a", "b"}},
        {"-1=X;;abc;1=V1", 2, {"a", "V1"}},
        {"1=a=b", 2, {"a", "a=b"}},
        {" +1=sp", 2, {"a", "sp"}},
        {"x=0", 2, {"0", "b"}},  // no digits: index 0
    };
    for (const Case& c : cases) {
        MemorySignal signal(c.channels, 250, 0);
        const char* defaults[] = {"a", "b", "c"};
        // Gives each channel a known name so untouched channels can be told apart.
        for (int i = 0; i < c.channels; ++i)
            signal.channels[i]->setName(defaults[i]);
        StudyData record;
        record.ECGChannelNames = c.text;
        applyChannelNames(record, signal);
        for (int i = 0; i < c.channels; ++i)
            EXPECT_EQ(signal.channels[i]->getName(), c.names[i]) << c.text << " channel " << i;
    }
}

TEST_F(DatabaseTest, ColourDefaultsFollowTheBasicLabels)
{
    // Basic labels are shared state, so they are cleared before and after the test to keep other
    // tests unaffected.
    TBeatClassification::clearBasicTypeLabels();
    const char* labels[] = {"N", "V", "F", "S", "U"};
    for (int code = 0; code < 5; ++code)
        TBeatClassification::setBasicTypeLabel(code, labels[code]);
    auto db = open();
    struct Case { const char* key; const char* value; };
    // Default colours are keyed by each basic label; an unknown label, a change of case in either
    // part, an extra path level or an empty label gives no value.
    for (const Case& c : {Case{"colorCode/N", "0"}, Case{"colorCode/V", "255"}, Case{"colorCode/F", "127"},
                          Case{"colorCode/S", "16711680"}, Case{"colorCode/U", "49087"}, Case{"colorCode/V/2", ""},
                          Case{"colorCode/X", ""}, Case{"colorCode/v", ""}, Case{"colorcode/V", ""},
                          Case{"colorCode/", ""}})
        EXPECT_EQ(db->getConfig(c.key), c.value) << c.key;
    // A stored colour replaces the default for that label.
    db->setConfig("colorCode/V", "65280");
    EXPECT_EQ(db->getConfig("colorCode/V"), "65280");
    TBeatClassification::clearBasicTypeLabels();
}
