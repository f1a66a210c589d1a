// The database folder as one program's own: the lock, what a crash leaves,
// damaged records kept, folders that cannot be read, texts that read back.
#include "model/archiveTestFiles.h"
#include "model/ecgHeader.h"
#include "model/holterReportData.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyArchive.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/textcodec.h"
#include "platform/xml.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace holter;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

struct SafetyTest : ::testing::Test {
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";

    std::unique_ptr<TRawFileHolterDatabase> open(const fs::path& f)
    {
        return std::make_unique<TRawFileHolterDatabase>(f, dir.path() / (f.filename().string() + ".ini"));
    }
    std::unique_ptr<TRawFileHolterDatabase> open() { return open(folder); }

    // Another program opening the folder: a child process, so the lock is
    // really someone else's. True when it is refused with the message.
    bool secondProgramRefused()
    {
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0) {
            int code = 1;
            try {
                TRawFileHolterDatabase second(folder, dir.path() / "other.ini");
            } catch (const FileError& e) {
                const std::string expected =
                    "La base de datos de la carpeta \"" + folder.string() + "\" está abierta en otro programa.";
                code = e.what() == expected ? 0 : 2;
            } catch (...) {
                code = 3;
            }
            _exit(code);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static void expectUnchanged(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after)
    {
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed";
        }
    }
};

TEST_F(SafetyTest, SecondProgramOnTheFolderIsRefusedAndChangesNothing)
{
    auto first = open();
    PatientData p;
    p.name = "Ana";
    first->addPatient(p);
    const auto before = snapshotOf(folder);

    EXPECT_TRUE(secondProgramRefused());
    // Within one program too, a second object would rewrite the indexes.
    EXPECT_THROW(open(), FileError);
    expectUnchanged(before, snapshotOf(folder));
    EXPECT_FALSE(fs::exists(dir.path() / "other.ini"));

    // The first works on, and the folder is free once it goes.
    first->addPatient(p);
    EXPECT_EQ(patientsOf(*first).size(), 2u);
    first.reset();
    EXPECT_EQ(patientsOf(*open()).size(), 2u);
}

// The lock file is only a name in the folder: deleted by hand, the folder
// stays taken and the second program's index save cannot drop a study.
TEST_F(SafetyTest, DeletedLockFileStillRefusesSecondProgram)
{
    auto first = open();
    PatientData p;
    p.name = "Ana";
    first->addPatient(p);
    ASSERT_TRUE(fs::remove(folder / "LOCK"));
    EXPECT_TRUE(secondProgramRefused());
    EXPECT_THROW(open(), FileError);
    first->addPatient(p);
    first.reset();
    EXPECT_EQ(patientsOf(*open()).size(), 2u);
}

TEST_F(SafetyTest, LockMessageIsTranslated)
{
    auto first = open();
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    i18n::setLanguage("en");
    try {
        open();
        ADD_FAILURE() << "second open not refused";
    } catch (const FileError& e) {
        EXPECT_EQ(e.what(), "The database in the folder \"" + folder.string() + "\" is open in another program.");
    }
    i18n::setLanguage("es");
}

TEST_F(SafetyTest, LockDiesWithTheProgram)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends without closing anything, as a crash would.
        new TRawFileHolterDatabase(folder, dir.path() / "child.ini");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NO_THROW(open());
}

TEST_F(SafetyTest, CrashLeftoversGoAtTheNextOpenAndNothingElse)
{
    open().reset();
    const std::vector<std::string> leftovers = {
        "STUDIES.tmp4242_0",        "PATIENTS.tmp4242_12",          "HEADINGS.tmp1_1",
        "DefaultReportOptions.tmp7_3", "00000001.class.tmp99_0",    "00000012.ecg.tmp5_2",
        "00000003.report.tmp8_8",
    };
    const std::vector<std::string> others = {
        "STUDIES.tmp",           "STUDIES.tmp12",        "STUDIES.tmpx_1",      "notes.tmp1_2",
        "00000001.study.tmp",    "0000001.class.tmp1_1", "00000001.ecg.bad",    "00000001.classes.tmp1_1",
        "archive",               "mine.txt",
    };
    for (const auto& name : leftovers)
        writeBytes(folder / name, "left over");
    fs::create_directories(folder / "archive.tmp77_0");
    writeBytes(folder / "archive.tmp77_0" / "00000005.ecg", "staged");
    for (const auto& name : others)
        writeBytes(folder / name, "not ours to remove");
    fs::create_directories(folder / "archive.tmp1_1.keep");

    auto db = open();
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "archive.tmp77_0"));
    for (const auto& name : others)
        EXPECT_EQ(readBytes(folder / name), "not ours to remove") << name;
    EXPECT_TRUE(fs::is_directory(folder / "archive.tmp1_1.keep"));
}

// A record whose number is not an integer cannot be kept in the table; the
// file as it was is kept aside before the table is written without it.
TEST_F(SafetyTest, UnreadableRecordIsKeptAsideBeforeTheTableIsRewritten)
{
    open().reset();
    const std::string patients = kDecl
                                 + "<patientTable version=\"1\"><patient id=\"1\"><name>Ana</name></patient>"
                                   "<patient id=\"x2\"><name>Eva</name></patient></patientTable>";
    const std::string studies = kDecl
                                + "<studyTable version=\"1\"><study id=\"1\"><patientId>1</patientId></study>"
                                  "<study id=\"2\"><patientId>uno</patientId></study></studyTable>";
    writeBytes(folder / "PATIENTS", patients);
    writeBytes(folder / "STUDIES", studies);

    auto db = open();
    ASSERT_EQ(patientsOf(*db).size(), 1u);
    ASSERT_EQ(studiesOf(*db).size(), 1u);
    // The patient table is kept aside at once, for the start to tell of it.
    ASSERT_TRUE(db->damagedPatientTableAtStartUp().has_value());
    EXPECT_EQ(db->damagedPatientTableAtStartUp()->copy, folder / "PATIENTS.bad");
    EXPECT_EQ(readBytes(folder / "PATIENTS.bad"), patients);
    EXPECT_FALSE(fs::exists(folder / "STUDIES.bad"));  // nothing is lost until a save
    PatientData p;
    p.name = "Luz";
    db->addPatient(p);
    db->deleteStudy(7);  // rewrites the study table
    EXPECT_EQ(readBytes(folder / "PATIENTS.bad"), patients);
    EXPECT_EQ(readBytes(folder / "STUDIES.bad"), studies);
    // Once kept, later saves keep nothing more.
    db->addPatient(p);
    EXPECT_FALSE(fs::exists(folder / "PATIENTS.bad.1"));
    EXPECT_EQ(patientsOf(*db).size(), 3u);
}

// A rebuild reads the whole folder before the table changes: a folder that
// cannot be read keeps the old table, in memory and on disk.
TEST_F(SafetyTest, RebuildThatCannotReadTheFolderSavesNothing)
{
    auto db = open();
    db->writeStudyFile(db->studyFilePath(1, ".study"), StudyData{});
    db->rebuildStudyTable();
    ASSERT_EQ(studiesOf(*db).size(), 1u);
    const std::string table = readBytes(folder / "STUDIES");

    // The folder taken away under the program (a network drive gone):
    // listing it fails.
    const fs::path moved = dir.path() / "moved";
    fs::rename(folder, moved);
    writeBytes(folder, "not a folder");
    EXPECT_THROW(db->rebuildStudyTable(), FileError);
    EXPECT_THROW(db->rebuildPatientTable(), FileError);
    EXPECT_EQ(studiesOf(*db).size(), 1u);
    fs::remove(folder);
    fs::rename(moved, folder);
    EXPECT_EQ(readBytes(folder / "STUDIES"), table);
    EXPECT_FALSE(fs::exists(folder / "STUDIES.bad"));
}

// Texts read from files without the ISO-8859-1 declaration are UTF-8 to the
// parser, unchecked: an overlong "<" (C0 BC) must not come out as markup.
TEST_F(SafetyTest, HostileTextInEveryXmlFileReadsBackAfterSaving)
{
    const std::string hostile = "a\xC0\xBC/b>\xC0\xBC!-- \xFF\x80x";
    const std::string asLatin1 = "a\xC3\x80\xC2\xBC/b>\xC3\x80\xC2\xBC!-- \xC3\xBF\xC2\x80x";  // each stray byte as Latin-1
    auto db = open();

    // Study record and study table.
    writeBytes(db->studyFilePath(3, ".study"),
               "<holterStudy version=\"1\" id=\"3\"><patientId>1</patientId><status>ACQUIRED_STUDY</status>"
               "<doctorName>" + hostile + "</doctorName><ECGSamplingRate>250</ECGSamplingRate><ECGChannels>2"
               "</ECGChannels><ECGChannelNames>0=" + hostile + ";</ECGChannelNames><ECGResolution>8</ECGResolution>"
               "</holterStudy>");
    StudyData record;
    ASSERT_TRUE(db->readStudyFile(db->studyFilePath(3, ".study"), record));
    EXPECT_EQ(record.doctorName, text::fitToWidth(asLatin1, 50));
    db->writeStudyFile(db->studyFilePath(3, ".study"), record);
    StudyData again;
    ASSERT_TRUE(db->readStudyFile(db->studyFilePath(3, ".study"), again));
    EXPECT_EQ(again, record);
    db->rebuildStudyTable();

    // ECG header and patient table.
    std::string header = "<holterFile version=\"1\"><studyID>3</studyID><patientID>1</patientID><patient><name>"
                         + hostile + "</name></patient><ecg><channels>2</channels><samplingRate>250</samplingRate>"
                         "<resolution>8</resolution></ecg></holterFile>";
    header.resize(ecgheader::kHeaderSize, '\0');
    writeBytes(db->studyFilePath(3, ".ecg"), header);
    db->rebuildPatientTable();
    ASSERT_EQ(patientsOf(*db).size(), 1u);
    EXPECT_EQ(patientsOf(*db)[0].name, text::trim(text::fitToWidth(asLatin1, 50)));

    // Report data.
    const fs::path report = db->studyFilePath(3, ".report");
    writeBytes(report, "<holterReport><userData key=\"" + hostile + "\">" + hostile + "</userData></holterReport>");
    {
        TXmlFileHolterReportData data(report.string(), false);
        EXPECT_EQ(data.getUserData(asLatin1), asLatin1);
        data.save();
    }
    TXmlFileHolterReportData reread(report.string(), false);
    EXPECT_EQ(reread.getUserData(asLatin1), asLatin1);

    // A restart finds every file well-formed: nothing set aside, the study
    // and the patient still there.
    db.reset();
    db = open();
    EXPECT_EQ(studiesOf(*db).size(), 1u);
    EXPECT_EQ(patientsOf(*db).size(), 1u);
    for (const char* name : {"STUDIES.bad", "PATIENTS.bad"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;

    // An archive of it loads into another database whose indexes survive a
    // restart.
    const fs::path zip = dir.path() / "hostile.zip";
    db->saveStudyArchive(3, zip.string());
    auto other = open(dir.path() / "OTHER.DB");
    EXPECT_EQ(other->loadStudyArchive(zip.string()), 3);
    other.reset();
    other = open(dir.path() / "OTHER.DB");
    ASSERT_EQ(studiesOf(*other).size(), 1u);
    EXPECT_EQ(studiesOf(*other)[0].doctorName, record.doctorName);
    EXPECT_FALSE(fs::exists(dir.path() / "OTHER.DB" / "STUDIES.bad"));
    EXPECT_FALSE(fs::exists(dir.path() / "OTHER.DB" / "PATIENTS.bad"));
}

// One rule for the sampling rate, whichever way the recording is opened.
TEST_F(SafetyTest, EcgFileRatesFollowTheStudyRule)
{
    auto db = open();
    for (int rate : {1, 10001, 20000}) {
        SCOPED_TRACE(rate);
        ecgheader::PropertyMap props, device;
        ecgheader::SignalFormat format;
        format.channelCount = 2;
        format.samplingRate = rate;
        format.resolutionBits = 8;
        std::string bytes = ecgheader::build(12345678, 1, props, device, "", "", format);
        bytes.resize(ecgheader::kHeaderSize + 100, '\0');
        writeBytes(db->studyFilePath(12345678, ".ecg"), bytes);
        EXPECT_THROW(delete db->openEcgFile(12345678), ModelError);
    }
}

} // namespace
