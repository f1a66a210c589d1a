#include "model/archiveTestFiles.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/ecgHeader.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "support/acquiredStudy.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace holter;

namespace {

struct StudyLifeTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";
    std::unique_ptr<TRawFileHolterDatabase> db = openDb(folder);
    PatientData patient;

    std::unique_ptr<TRawFileHolterDatabase> openDb(const fs::path& f)
    {
        return std::make_unique<TRawFileHolterDatabase>(f, dir.path() / (f.filename().string() + ".ini"));
    }

    void SetUp() override
    {
        patient.name = "Ana";
        patient.surname = "Pérez";
        patient.city = "Rosario";
        db->addPatient(patient);
    }

    StudyData newRecord() const
    {
        StudyData d;
        d.patientId = patient.id;
        d.status = NEW_STUDY;
        d.studyDateTime = "20260314093000";
        d.recordingDateTime = "20260314100000";
        d.ECGSampleFormat = "signed char";
        d.ECGSamplingRate = "250";
        d.ECGChannels = "3";
        d.ECGChannelNames = "0=I;1=II;2=V5";
        d.ECGResolution = "8";
        d.ECGGainMin = "-4.00";
        d.ECGGainMax = "4.00";
        d.patientAge = "54";
        d.institutionName = "Clínica Norte";
        d.doctorName = "Dra. Ruiz";
        d.conclusion = "Ritmo sinusal.";
        return d;
    }
    fs::path file(int id, const char* ext) const { return db->studyFilePath(id, ext); }
    // Study 1 processed: 20 beats a second apart, in classes 1 (N) and 2
    // (V) by turns, and an event; stored and closed.
    void storeProcessedStudy()
    {
        StudyData record = newRecord();
        THolterStudy* s = db->createStudy(record);
        appendSamples(s, 250 * 25);
        addBeatsInClasses(*s, 20, 2);
        s->events->addEvent()->start = 3.0;
        s->status = PROCESSED_STUDY;
        db->saveStudy(s);
        db->closeStudy(s);
    }
    // Every file of the folder by name, with what tells a rewrite: the file
    // itself (a whole-file save replaces it) and its last write.
    std::map<std::string, std::pair<ino_t, int64_t>> fileStamps() const
    {
        std::map<std::string, std::pair<ino_t, int64_t>> out;
        for (const auto& e : fs::directory_iterator(folder)) {
            struct stat st {};
            if (::stat(e.path().c_str(), &st) == 0)
                out[e.path().filename().string()] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return out;
    }
    static void appendSamples(THolterStudy* s, int frames)
    {
        std::string bytes;
        for (int i = 0; i < frames * s->signal->channelCount; ++i)
            bytes += static_cast<char>(i % 101 - 50);
        s->signal->appendInterleaved(bytes.data(), static_cast<int>(bytes.size()));
    }
};

TEST_F(StudyLifeTest, CreateMakesEveryFileTheRecordAndTheHeader)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(record.id, 1);
    EXPECT_EQ(s->id, 1);
    EXPECT_TRUE(db->isStudyOpen(1));
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
        EXPECT_TRUE(fs::exists(folder / (std::string("00000001") + ext))) << ext;

    StudyData stored;
    ASSERT_TRUE(db->readStudyFile(file(1, ".study"), stored));
    EXPECT_EQ(stored, record);
    EXPECT_EQ(studiesOf(*db), std::vector<StudyData>{record});

    EXPECT_EQ(s->properties.size(), 21u);
    EXPECT_EQ(s->properties.at("patient/name"), "Ana");
    EXPECT_EQ(s->properties.at("patient/age"), "54");
    EXPECT_EQ(s->properties.at("treatment"), "");
    // Building the header fetched the recorder keys: all present, all empty.
    EXPECT_EQ(s->deviceProperties.size(), 13u);
    for (const auto& [key, value] : s->deviceProperties)
        EXPECT_EQ(value, "") << key;
    EXPECT_EQ(s->signal->channels[2]->getName(), std::string("V5"));
    EXPECT_EQ(s->reportData->getOption("printBPMGraphic"), "true");
    EXPECT_NE(readBytes(file(1, ".report")).find("fullDisclosurePrintChannel(3)"), std::string::npos);

    // The ECG file is exactly its header area: the text, then NULs.
    const std::string ecg = readBytes(file(1, ".ecg"));
    ASSERT_EQ(ecg.size(), 4096u);
    const std::string header = db->buildEcgHeader(s);
    EXPECT_EQ(ecg.substr(0, header.size()), header);
    EXPECT_EQ(ecg.find_first_not_of('\0', header.size()), std::string::npos);
    EXPECT_NE(header.find("<studyID>1</studyID>"), std::string::npos);
    EXPECT_NE(header.find("<surname>P\xE9rez</surname>"), std::string::npos);

    StudyData second = newRecord();
    THolterStudy* s2 = db->createStudy(second);
    EXPECT_EQ(second.id, 2);
    db->closeStudy(s2);
    db->closeStudy(s);
}

TEST_F(StudyLifeTest, SaveRewritesRecordHeaderAndIndexOnly)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 5000);
    const std::string samples = readBytes(file(1, ".ecg")).substr(4096);
    ASSERT_EQ(samples.size(), 15000u);

    s->status = ACQUIRED_STUDY;
    s->properties.erase("conclusion");
    s->properties["patient/weight"] = "80 kg and some more text";
    s->deviceProperties = {{"device_type", "usb"}, {"model", "HR-3"}, {"date", "20260314"}};
    s->signal->channels[0]->setName("Canal 1");
    db->saveStudy(s);

    EXPECT_EQ(s->properties.at("conclusion"), "");
    const std::string ecg = readBytes(file(1, ".ecg"));
    EXPECT_EQ(ecg.size(), 4096u + 15000u);
    EXPECT_EQ(ecg.substr(4096), samples);
    EXPECT_NE(ecg.find("<model>HR-3</model>"), std::string::npos);
    EXPECT_EQ(ecg.find("20260314<"), std::string::npos); // the recorder's date stays out

    StudyData stored;
    ASSERT_TRUE(db->readStudyFile(file(1, ".study"), stored));
    EXPECT_EQ(stored.status, ACQUIRED_STUDY);
    EXPECT_EQ(stored.ECGChannelNames, "0=Canal 1;1=II;2=V5;");
    EXPECT_EQ(stored.ECGGainMin, "-4.00");
    EXPECT_EQ(stored.ECGGainMax, "4.00");
    EXPECT_EQ(stored.ECGSamplingRate, "250");
    EXPECT_EQ(stored.conclusion, "");
    EXPECT_EQ(stored.patientWeight, "80 kg and");
    EXPECT_EQ(studiesOf(*db), std::vector<StudyData>{stored});

    const std::string studyFile = readBytes(file(1, ".study"));
    const std::string index = readBytes(folder / "STUDIES");
    db->saveStudy(s);
    EXPECT_EQ(readBytes(file(1, ".study")), studyFile);
    EXPECT_EQ(readBytes(folder / "STUDIES"), index);

    // A header that cannot be stored changes nothing.
    s->properties["doctorName"] = std::string(5000, 'x');
    EXPECT_THROW(db->saveStudy(s), ModelError);
    EXPECT_EQ(readBytes(file(1, ".ecg")), ecg);
    EXPECT_EQ(readBytes(file(1, ".study")), studyFile);
    db->closeStudy(s);
}

TEST_F(StudyLifeTest, ChannelNamesThatDoNotFitAreLeftOutWhole)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    s->signal->channels[0]->setName(std::string(40, 'a').c_str());
    s->signal->channels[1]->setName(std::string(40, 'b').c_str());
    s->signal->channels[2]->setName(std::string(40, 'c').c_str());
    db->saveStudy(s);
    StudyData stored;
    ASSERT_TRUE(db->readStudyFile(file(1, ".study"), stored));
    EXPECT_EQ(stored.ECGChannelNames, "0=" + std::string(40, 'a') + ";1=" + std::string(40, 'b') + ";");
    db->closeStudy(s);
}

// The conclusion is RTF: a cut anywhere would leave its groups open and lose
// the end of the text, so it is kept whole however long it is.
TEST_F(StudyLifeTest, ALongConclusionIsKeptWhole)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; rtf.size() < 6000; ++i)
        rtf += "P\xC3\xA1rrafo " + std::to_string(i) + " con acentos \\'e9 y \xC3\xB1.\\par ";
    rtf += "}";
    StudyData record = newRecord();
    record.conclusion = rtf;
    THolterStudy* s = db->createStudy(record);
    EXPECT_EQ(s->properties.at("conclusion"), rtf);
    db->saveStudy(s);
    db->closeStudy(s);

    StudyData stored;
    ASSERT_TRUE(db->readStudyFile(file(1, ".study"), stored));
    EXPECT_EQ(stored.conclusion, rtf);
    ASSERT_EQ(studiesOf(*db).size(), 1u);
    EXPECT_EQ(studiesOf(*db)[0].conclusion, rtf);
    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->properties.at("conclusion"), rtf);
    db->closeStudy(s);
}

TEST_F(StudyLifeTest, SemicolonInAChannelNameNamesNoOtherChannel)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    s->signal->channels[2]->setName("V5;0=aVR");
    db->saveStudy(s);
    db->closeStudy(s);

    // Through the study record and through the ECG header (scratch files).
    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->signal->channels[0]->getName(), "I");
    const int scratch = db->createEcgFile(s);
    db->closeStudy(s);
    TRawFileSignal<signed char>* out = db->openEcgFile(scratch);
    EXPECT_STREQ(out->channels[0]->getName(), "I");
    db->closeEcgFile(out);
}

TEST_F(StudyLifeTest, OpenFollowsTheStateTable)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 4096);
    s->events->addEvent()->setDescription("Palpitaciones");
    s->reportData->setUserData("note", "kept");
    s->reportData->save();
    s->deviceProperties["model"] = "HR-3";
    s->status = PROCESSED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    writeBytes(file(1, ".beats"), std::string(20 + 52 * 3, '\0')); // one beat record

    // Opening twice is refused.
    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_THROW(db->openStudy(1), ModelError);
    EXPECT_EQ(s->beats->getCount(), 1);
    EXPECT_EQ(s->events->getCount(), 1);
    EXPECT_EQ(s->reportData->getUserData("note"), "kept");
    EXPECT_EQ(s->signal->getSampleCount(), 4096);
    EXPECT_EQ(s->deviceProperties.size(), 13u);
    EXPECT_EQ(s->deviceProperties.at("model"), "HR-3");
    EXPECT_EQ(s->properties.size(), 21u);
    EXPECT_EQ(s->properties.at("patient/city"), "Rosario");
    EXPECT_EQ(s->studyDateTime, "20260314093000");

    // State 1: beats and classes start again, the rest is kept.
    s->status = ACQUIRED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    s = db->openStudy(1);
    EXPECT_EQ(s->beats->getCount(), 0);
    EXPECT_EQ(fs::file_size(file(1, ".beats")), 0u);
    EXPECT_EQ(s->classification->getClassCount(), 0);
    EXPECT_EQ(s->events->getCount(), 1);
    EXPECT_EQ(s->signal->getSampleCount(), 4096);

    // State 0: everything anew, the ECG file only its header.
    s->status = NEW_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    s = db->openStudy(1);
    EXPECT_EQ(fs::file_size(file(1, ".ecg")), 4096u);
    for (const auto& [key, value] : s->deviceProperties)
        EXPECT_EQ(value, "") << key;
    EXPECT_EQ(s->events->getCount(), 0);
    EXPECT_NE(readBytes(file(1, ".ecg")).find("<studyID>1</studyID>"), std::string::npos);
    db->closeStudy(s);

    EXPECT_EQ(db->openStudy(99), nullptr);
}

// A study still new on disk whose recording was acquired (the save of its
// new state failed, or the program stopped first): opening starts its files
// anew, but the samples are kept aside, not destroyed.
TEST_F(StudyLifeTest, OpeningANewStudyKeepsARecordingAside)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 5000);
    db->closeStudy(s);
    const std::string recording = readBytes(file(1, ".ecg"));
    ASSERT_EQ(recording.size(), 4096u + 5000u * 3u);

    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->signal->getSampleCount(), 0);
    EXPECT_EQ(fs::file_size(file(1, ".ecg")), 4096u);
    EXPECT_TRUE(readBytes(fs::path(file(1, ".ecg")) += ".bad") == recording);
    db->closeStudy(s);

    // A header-only file holds nothing to keep.
    s = db->openStudy(1);
    db->closeStudy(s);
    EXPECT_FALSE(fs::exists(fs::path(file(1, ".ecg")) += ".bad.1"));

    // Deleting the study leaves the recording kept aside, which may be all
    // there is of an earlier acquisition; its number stays taken.
    db->deleteStudy(1);
    EXPECT_TRUE(readBytes(fs::path(file(1, ".ecg")) += ".bad") == recording);
    EXPECT_NE(db->newStudyNumber(), 1);
}

TEST_F(StudyLifeTest, DeviceElementsAreReadFromApplicationOnly)
{
    StudyData record = newRecord();
    record.status = PROCESSED_STUDY;
    db->closeStudy(db->createStudy(record));

    struct Case {
        const char* name;
        std::string header;
        size_t keys;
    };
    const std::string start = "<?xml version=\"1.0\"?><holterFile><studyID>1</studyID>";
    const Case cases[] = {
        {"two recorder elements",
         start + "<application><device><model>M</model><serial_number>7</serial_number></device></application>"
                 "</holterFile>",
         13},
        {"no application", start + "<device><model>M</model></device></holterFile>", 0},
        {"not XML", "garbage", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ecg = readBytes(file(1, ".ecg"));
        std::string area = c.header;
        area.resize(4096, '\0');
        writeBytes(file(1, ".ecg"), area + ecg.substr(4096));
        THolterStudy* s = db->openStudy(1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->deviceProperties.size(), c.keys);
        if (c.keys) {
            EXPECT_EQ(s->deviceProperties.at("model"), "M");
            EXPECT_EQ(s->deviceProperties.at("battery_load"), "");
        }
        db->closeStudy(s);
    }
}

// A state nothing tells: the study opens as acquired, to be processed
// again, with the beats and classes it had kept aside, never overwritten.
TEST_F(StudyLifeTest, UnknownStateOpensAsAcquiredWithItsProcessingKeptAside)
{
    StudyData record = newRecord();
    record.status = INVALID_STUDY_STATUS;
    db->closeStudy(db->createStudy(record));
    writeBytes(file(1, ".beats"), "beats");
    writeBytes(file(1, ".class"), "classes");
    THolterStudy* s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, ACQUIRED_STUDY);
    EXPECT_EQ(s->beats->getCount(), 0);
    db->closeStudy(s);
    EXPECT_EQ(readBytes(file(1, ".beats").string() + ".bad"), "beats");
    EXPECT_EQ(readBytes(file(1, ".class").string() + ".bad"), "classes");
}

// The index and the study file each tell the state. Where one says processed
// and the other does not (a save of the record cut between them), the study
// was read as the index said: as acquired, its beats and classes emptied
// without a copy. Now it is in doubt either way: it opens as acquired with
// its processing kept aside, and the user is told.
TEST_F(StudyLifeTest, AStateTheIndexAndTheStudyFileDisagreeOnIsInDoubt)
{
    struct Case {
        const char* name;
        int index;
        int studyFile;
    };
    const Case cases[] = {
        {"index acquired, study file processed", ACQUIRED_STUDY, PROCESSED_STUDY},
        {"index processed, study file acquired", PROCESSED_STUDY, ACQUIRED_STUDY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StudyData record = newRecord();
        record.status = c.index;
        THolterStudy* created = db->createStudy(record);
        const int id = created->id;
        db->closeStudy(created);
        writeBytes(file(id, ".beats"), "beats");
        writeBytes(file(id, ".class"), "classes");
        StudyData own = record;
        own.status = c.studyFile;
        db->writeStudyFile(file(id, ".study"), own);

        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->status, ACQUIRED_STUDY);
        EXPECT_EQ(s->beats->getCount(), 0);
        ASSERT_EQ(s->damagedFiles.size(), 1u);
        EXPECT_EQ(s->damagedFiles[0].what, StudyFileNotice::StateInDoubt);
        EXPECT_NE(studyFileNoticeText(s->damagedFiles[0]).find(std::to_string(id)), std::string::npos);
        db->closeStudy(s);
        EXPECT_EQ(readBytes(file(id, ".beats").string() + ".bad"), "beats");
        EXPECT_EQ(readBytes(file(id, ".class").string() + ".bad"), "classes");
        // Still in doubt: told again, but the files it emptied get no
        // further copy.
        s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->damagedFiles.size(), 1u);
        db->closeStudy(s);
        EXPECT_FALSE(fs::exists(file(id, ".beats").string() + ".bad.1"));
        EXPECT_FALSE(fs::exists(file(id, ".class").string() + ".bad.1"));
    }
}

// A study stored acquired while its beats and classes are still on the disk
// (a reprocessing whose window stayed open, its processed state then
// refused) once lost them at its next opening, silently. Whatever the index
// and the study file say, an opening now keeps a processing it would make
// anew as a copy and tells where; empty files cost nothing and get none.
TEST_F(StudyLifeTest, AnUnprocessedStudyNeverLosesAProcessingWithoutACopy)
{
    storeProcessedStudy();
    THolterStudy* s = db->openStudy(1);
    s->status = ACQUIRED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    const std::string beats = readBytes(file(1, ".beats"));
    const std::string classes = readBytes(file(1, ".class"));
    ASSERT_FALSE(beats.empty());

    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, ACQUIRED_STUDY);
    EXPECT_EQ(s->beats->getCount(), 0);
    ASSERT_EQ(s->damagedFiles.size(), 2u);
    for (const StudyFileNotice& n : s->damagedFiles) {
        EXPECT_EQ(n.what, StudyFileNotice::ProcessingKeptAside);
        EXPECT_EQ(n.copy, n.file + ".bad");
        EXPECT_NE(studyFileNoticeText(n).find(n.copy), std::string::npos);
    }
    db->closeStudy(s);
    EXPECT_TRUE(readBytes(file(1, ".beats").string() + ".bad") == beats);
    EXPECT_TRUE(readBytes(file(1, ".class").string() + ".bad") == classes);

    // Its own close wrote no processing: nothing more to keep or tell.
    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->damagedFiles.empty());
    db->closeStudy(s);
    EXPECT_FALSE(fs::exists(file(1, ".beats").string() + ".bad.1"));
    EXPECT_FALSE(fs::exists(file(1, ".class").string() + ".bad.1"));
}

TEST_F(StudyLifeTest, CloseSavesClassesAndEventsButNotReportData)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    s->events->addEvent();
    s->reportData->setUserData("unsaved", "x");
    const std::string report = readBytes(file(1, ".report"));

    THolterStudy stranger;
    stranger.id = 1;
    db->closeStudy(&stranger); // not the open object: nothing happens
    EXPECT_TRUE(db->isStudyOpen(1));

    db->closeStudy(s);
    EXPECT_FALSE(db->isStudyOpen(1));
    EXPECT_EQ(readBytes(file(1, ".report")), report);
    EXPECT_GT(fs::file_size(file(1, ".events")), 0u);
}

TEST_F(StudyLifeTest, CloseReportsASaveFailureAfterClosing)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    s->events->addEvent();
    // The events file cannot be replaced: its name is now a folder.
    fs::remove(file(1, ".events"));
    fs::create_directories(file(1, ".events") / "x");
    EXPECT_THROW(db->closeStudy(s), FileError);
    EXPECT_FALSE(db->isStudyOpen(1));
}

// Closing writes only the files that changed: a processed study opened and
// closed without a change leaves every file of the folder as it was, also
// on a full disk (a close once rewrote the class and events files, twice
// each, and failed there); an event added rewrites the events file alone.
TEST_F(StudyLifeTest, CloseWritesOnlyTheFilesThatChanged)
{
    storeProcessedStudy();
    const auto before = fileStamps();

    THolterStudy* s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    {
        FileSizeLimit full(64);
        EXPECT_NO_THROW(db->closeStudy(s));
    }
    EXPECT_EQ(fileStamps(), before);
    // Left open and given up with the database, the same for the study (the
    // database saves its default report options as it goes).
    auto studyFiles = [&] {
        auto stamps = fileStamps();
        stamps.erase("DefaultReportOptions");
        return stamps;
    };
    auto beforeStudy = before;
    beforeStudy.erase("DefaultReportOptions");
    ASSERT_NE(db->openStudy(1), nullptr);
    db.reset();
    EXPECT_EQ(studyFiles(), beforeStudy);

    db = openDb(folder);
    s = db->openStudy(1);
    s->events->addEvent()->start = 5.0;
    db->closeStudy(s);
    auto after = studyFiles();
    EXPECT_NE(after.at("00000001.events"), beforeStudy.at("00000001.events"));
    after["00000001.events"] = beforeStudy.at("00000001.events");
    EXPECT_EQ(after, beforeStudy);
}

// An edit that the disk cannot take is told naming the study and the edit,
// with the study's own file (not a temporary name); what the message
// promises holds: the edit, kept in memory, is stored at the close once the
// disk has room.
TEST_F(StudyLifeTest, AnEditTheDiskCannotTakeIsToldByStudyAndEdit)
{
    storeProcessedStudy();
    struct Case {
        const char* name;
        std::function<void(THolterStudy&)> prepare;  // stored first
        std::function<void(THolterStudy&)> edit;
        const char* told;    // the edit as the message names it
        const char* file;    // the file that could not be written
        std::function<bool(THolterStudy&)> stored;
    };
    auto classOf = [](THolterStudy& s, int index) {
        TBeat b;
        return s.beats->getBeat(index, b) ? b.classId : -99;
    };
    const Case cases[] = {
        {"delete", nullptr, [](THolterStudy& s) { s.deleteBeat(4); }, "la eliminación de latidos", ".journal",
         [&](THolterStudy& s) { return classOf(s, 4) == -1; }},
        {"undelete", [](THolterStudy& s) { s.deleteBeat(6); }, [](THolterStudy& s) { s.undeleteBeat(6); },
         "la restauración del latido", ".journal", [&](THolterStudy& s) { return classOf(s, 6) >= 0; }},
        {"reclassify beats", nullptr, [](THolterStudy& s) { const int b[] = {8, 10}; s.reclassifyBeats(b, 2, "V"); },
         "la reclasificación de latidos", ".journal",
         [&](THolterStudy& s) { return classOf(s, 8) > 2 && classOf(s, 8) == classOf(s, 10); }},
        {"reclassify class", nullptr, [](THolterStudy& s) { s.reclassifyClass(1, "S"); },
         "la reclasificación de grupos", ".class",
         [](THolterStudy& s) { return s.classification->getClass(1)->typeCode == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THolterStudy* s = db->openStudy(1);
        ASSERT_NE(s, nullptr);
        if (c.prepare)
            c.prepare(*s);
        std::string told;
        {
            FileSizeLimit full(64);
            try {
                c.edit(*s);
                ADD_FAILURE() << "stored on a full disk";
            } catch (const FileError& e) {
                told = errorText(e);
            }
        }
        const std::string expected = std::string("No se pudo guardar ") + c.told
                                     + " del estudio 1: no se pudo escribir el archivo \""
                                     + file(1, c.file).string()
                                     + "\": el archivo supera el tamaño que admite el disco. La corrección se ve "
                                       "en pantalla pero no quedó guardada: se intentará guardarla de nuevo con la "
                                       "próxima corrección y al cerrar el estudio.";
        EXPECT_EQ(told, expected);
        db->closeStudy(s);
        s = db->openStudy(1);
        EXPECT_EQ(s->interruptedEdit, THolterStudy::InterruptedEdit::None);
        EXPECT_TRUE(c.stored(*s));
        db->closeStudy(s);
    }
}

TEST_F(StudyLifeTest, DatabaseReleasesStudiesLeftOpen)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    s->events->addEvent();
    db.reset(); // no leak, and the events were stored
    EXPECT_GT(fs::file_size(folder / "00000001.events"), 0u);
}

TEST_F(StudyLifeTest, DeleteRemovesFilesAndRecordOfClosedStudiesOnly)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    const auto names = namesIn(folder);
    db->deleteStudy(1);
    EXPECT_EQ(namesIn(folder), names);
    EXPECT_EQ(studiesOf(*db).size(), 1u);

    db->closeStudy(s);
    db->deleteStudy(1);
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
        EXPECT_FALSE(fs::exists(file(1, ext))) << ext;
    EXPECT_TRUE(studiesOf(*db).empty());
    EXPECT_EQ(db->openStudy(1), nullptr);
    EXPECT_EQ(readBytes(folder / "STUDIES").find("<study "), std::string::npos);  // stored too

    fs::remove(folder / "STUDIES");
    db->deleteStudy(5); // no record: the index is still written
    EXPECT_TRUE(fs::exists(folder / "STUDIES"));
}

TEST_F(StudyLifeTest, FailedCreateLeavesNothingAndTheNumberFree)
{
    // The index cannot be replaced: its name is taken by a folder.
    fs::remove(folder / "STUDIES");
    fs::create_directories(folder / "STUDIES" / "x");
    const auto before = namesIn(folder);
    StudyData record = newRecord();
    EXPECT_THROW(db->createStudy(record), FileError);
    EXPECT_FALSE(db->isStudyOpen(1));
    EXPECT_TRUE(studiesOf(*db).empty());
    EXPECT_EQ(namesIn(folder), before);

    fs::remove_all(folder / "STUDIES");
    StudyData again = newRecord();
    THolterStudy* s = db->createStudy(again);
    EXPECT_EQ(again.id, 1);
    db->closeStudy(s);
}

TEST_F(StudyLifeTest, ScratchFilesAreCreatedOpenedMovedAndDeleted)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 100);

    const int a = db->createEcgFile(s);
    const int b = db->createEcgFile(s);
    for (int n : {a, b}) {
        EXPECT_GE(n, 10000000);
        EXPECT_LE(n, 19999999);
    }
    EXPECT_NE(a, b);
    const std::string scratch = readBytes(file(a, ".ecg"));
    ASSERT_EQ(scratch.size(), 4096u);
    EXPECT_EQ(scratch.substr(0, scratch.find('\0')), db->buildEcgHeader(s));

    TRawFileSignal<signed char>* out = db->openEcgFile(a);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->channelCount, 3);
    EXPECT_EQ(out->samplingRate, 250);
    EXPECT_EQ(out->getSampleCount(), 0);
    EXPECT_STREQ(out->channels[1]->getName(), "II");
    EXPECT_STREQ(out->channels[2]->getName(), "V5");
    std::string frames(3 * 10, '\x07');
    out->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    db->closeEcgFile(out);
    db->closeEcgFile(nullptr);

    db->closeStudy(s);
    db->moveEcgFile(a, 1);
    EXPECT_FALSE(fs::exists(file(a, ".ecg")));
    EXPECT_EQ(fs::file_size(file(1, ".ecg")), 4096u + 30u);

    // A move that cannot happen keeps the study's file and says so.
    const std::string kept = readBytes(file(1, ".ecg"));
    EXPECT_THROW(db->moveEcgFile(a, 1), ModelError);
    EXPECT_EQ(readBytes(file(1, ".ecg")), kept);

    db->deleteEcgFile(b);
    EXPECT_FALSE(fs::exists(file(b, ".ecg")));
    db->deleteEcgFile(b); // already gone: nothing to report

    // A damaged header gives no channels: a clean error.
    writeBytes(file(12345678, ".ecg"), std::string(4096, 'x'));
    EXPECT_THROW(db->openEcgFile(12345678), ModelError);
}

TEST_F(StudyLifeTest, ArchiveOfACreatedStudyLoadsIntoAnotherDatabase)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 3000);
    s->events->addEvent();
    s->status = PROCESSED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    const fs::path archive = dir.path() / "a.zip";
    db->saveStudyArchive(1, archive.string());

    auto other = openDb(dir.path() / "OTHER.DB");
    StudyData first = newRecord();
    first.patientId = 0;
    other->closeStudy(other->createStudy(first)); // number 1 is taken there
    ASSERT_EQ(other->loadStudyArchive(archive.string()), 2);
    for (const char* ext : {".beats", ".class", ".events", ".report"})
        EXPECT_EQ(readBytes(other->studyFilePath(2, ext)), readBytes(file(1, ext))) << ext;
    EXPECT_EQ(readBytes(other->studyFilePath(2, ".ecg")),
              withHeaderNumbers(readBytes(file(1, ".ecg")), 2, studiesOf(*other).back().patientId));

    THolterStudy* loaded = other->openStudy(2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->properties.at("patient/name"), "Ana");
    EXPECT_EQ(loaded->signal->getSampleCount(), 3000);
    EXPECT_EQ(loaded->events->getCount(), 1);
    other->closeStudy(loaded);
}

} // namespace

// A processed study whose part cannot be opened: the error is raised, the
// study is not open, no file descriptor stays behind and no file changes.
TEST_F(StudyLifeTest, FailedOpenChangesNothingAndReleasesEveryFile)
{
    auto descriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 5000);
    s->events->addEvent();
    s->status = PROCESSED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    const long before = descriptors();

    for (const char* ext : {".ecg", ".beats", ".class", ".events", ".report"}) {
        SCOPED_TRACE(ext);
        const std::string kept = readBytes(file(1, ext));
        fs::remove(file(1, ext));
        fs::create_directories(file(1, ext) / "x"); // the part's name is taken by a folder
        std::vector<std::string> others;
        for (const char* other : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
            others.push_back(other == std::string(ext) ? "" : readBytes(file(1, other)));

        EXPECT_THROW(db->openStudy(1), FileError);
        EXPECT_FALSE(db->isStudyOpen(1));
        EXPECT_EQ(descriptors(), before);
        size_t i = 0;
        for (const char* other : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
            EXPECT_TRUE(others[i++] == (other == std::string(ext) ? "" : readBytes(file(1, other)))) << other;

        fs::remove_all(file(1, ext));
        writeBytes(file(1, ext), kept);
    }
    s = db->openStudy(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->events->getCount(), 1);
    db->closeStudy(s);
}

// An open that fails part-way changes no file: the parts already opened go
// without saving, and what it would have made anew stays as it was.
TEST_F(StudyLifeTest, FailedOpenOfEachStateChangesNoFile)
{
    StudyData record = newRecord();
    THolterStudy* s = db->createStudy(record);
    appendSamples(s, 5000);
    s->events->addEvent()->description = "Dolor \xE2\x80\x9C" "leve\xE2\x80\x9D";
    s->classification->newClass()->setType(0, "ab");
    db->saveStudy(s);
    db->closeStudy(s);
    // Only the class of the study, as older files hold it (a save adds the
    // two special classes), its label with a Windows-1252 quote.
    const size_t special = 2 * (92 + (8 * 125 + 20) * 3);
    std::string classes = readBytes(file(1, ".class")).substr(special);
    classes.replace(classes.find("%N/ab"), 5, "%N/a\x93");
    writeBytes(file(1, ".class"), classes);
    writeBytes(file(1, ".beats"), std::string(2 * 176, '\x01'));
    const std::string events = readBytes(file(1, ".events"));
    const std::string report = readBytes(file(1, ".report"));
    const std::string ecg = readBytes(file(1, ".ecg"));

    // The index entry of study 1 as a damaged or older database may hold it.
    auto setIndex = [&](const char* status, const char* channels) {
        db.reset();
        std::string table = readBytes(folder / "STUDIES");
        auto replace = [&](const std::string& tag, const std::string& value) {
            const size_t from = table.find("<" + tag + ">") + tag.size() + 2;
            table.replace(from, table.find("</" + tag + ">") - from, value);
        };
        replace("status", status);
        replace("ECGChannels", channels);
        writeBytes(folder / "STUDIES", table);
        db = openDb(folder);
    };
    struct Case {
        const char* status;
        const char* channels;
        const char* damage; // ".report" damaged, ".ecg" missing, or none
    };
    // A damaged report-data file no longer fails an open (it is set aside
    // and renewed), and a restart clears a study still new: neither is a
    // failed open any more.
    // (A channel count the recording does not have no longer fails an open:
    // the recording's own header and study file give it, and the index is
    // corrected only by an open that succeeds. A missing events file opens
    // as an empty one; a missing recording still fails, with the index's
    // channel count or another.)
    for (const Case& c : {Case{"PROCESSED_STUDY", "3", ".ecg"}, Case{"ACQUIRED_STUDY", "3", ".ecg"},
                          Case{"PROCESSED_STUDY", "2", ".ecg"}, Case{"ACQUIRED_STUDY", "2", ".ecg"}}) {
        SCOPED_TRACE(std::string(c.status) + " " + c.damage);
        setIndex(c.status, c.channels);
        writeBytes(file(1, ".events"), events);
        writeBytes(file(1, ".report"), report);
        writeBytes(file(1, ".ecg"), ecg);
        if (c.damage == std::string(".report"))
            writeBytes(file(1, ".report"), "<holterReport><option");
        else if (c.damage == std::string(".ecg"))
            fs::remove(file(1, ".ecg"));
        const auto before = snapshotOf(folder);
        EXPECT_ANY_THROW(db->openStudy(1));
        EXPECT_FALSE(db->isStudyOpen(1));
        const auto after = snapshotOf(folder);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed";
        }
        EXPECT_EQ(studiesOf(*db)[0].ECGChannels, c.channels);
    }
}

// Every operation that writes, on a full disk: the failure reaches the
// caller, every file of the database is as it was, and so are the lists it
// shows (a patient the disk refused is not listed, and a second try does
// not store it twice).
TEST_F(StudyLifeTest, FullDiskLeavesEveryFileAsItWas)
{
    StudyData record = newRecord();
    THolterStudy* open = db->createStudy(record);
    // Acquired: a restart clears a study still new.
    open->status = ACQUIRED_STUDY;
    db->saveStudy(open);
    db->headings.push_back({"Cl\u00ednica", "Cardiolog\u00eda", "", "", "", "true"});
    db->saveHeadings();
    const fs::path zip = dir.path() / "study.zip";
    db->saveStudyArchive(1, zip.string());
    db->setDefaultReportOption("printSummaryTable", "false");

    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"saveStudy", [&] { open->properties["doctorName"] = "Dr. Otro"; db->saveStudy(open); }},
        {"createStudy", [&] { StudyData r = newRecord(); db->createStudy(r); }},
        {"addPatient", [&] { PatientData p; p.name = "Eva"; db->addPatient(p); }},
        {"updatePatient", [&] { PatientData p = patient; p.name = "Eva"; db->updatePatient(p); }},
        {"deletePatient", [&] { db->deletePatient(patient.id); }},
        {"saveHeadings", [&] { db->headings.clear(); db->saveHeadings(); }},
        {"saveDefaultReportOptions", [&] { db->saveDefaultReportOptions(); }},
        {"createEcgFile", [&] { db->createEcgFile(open); }},
        {"saveStudyArchive", [&] { db->saveStudyArchive(1, zip.string()); }},
        {"loadStudyArchive", [&] { db->loadStudyArchive(zip.string()); }},
        {"closeStudy", [&] { open->events->addEvent(); db->closeStudy(open); open = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = namesIn(dir.path());
        std::vector<std::string> bytes;
        for (const auto& name : names)
            if (fs::is_regular_file(dir.path() / name))
                bytes.push_back(readBytes(dir.path() / name));
        auto listed = [&] {
            std::vector<std::string> rows;
            for (const PatientData& p : patientsOf(*db))
                rows.push_back("patient " + std::to_string(p.id) + " " + p.name);
            for (const StudyData& s : studiesOf(*db))
                rows.push_back("study " + std::to_string(s.id) + " " + std::to_string(s.patientId));
            return rows;
        };
        const std::vector<std::string> shown = listed();
        {
            FileSizeLimit full(64);
            EXPECT_ANY_THROW(c.run());
        }
        EXPECT_EQ(listed(), shown);
        ASSERT_EQ(namesIn(dir.path()), names);
        size_t i = 0;
        for (const auto& name : names)
            if (fs::is_regular_file(dir.path() / name)) {
                EXPECT_EQ(readBytes(dir.path() / name), bytes[i++]) << name;
            }
    }

    // What is on disk is the state before the failures, readable as such.
    db.reset();
    db = openDb(folder);
    ASSERT_EQ(studiesOf(*db).size(), 1u);
    ASSERT_EQ(patientsOf(*db).size(), 1u);
    EXPECT_EQ(patientsOf(*db)[0].name, "Ana");
    EXPECT_EQ(db->headings.size(), 1u);
    THolterStudy* back = db->openStudy(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->properties["doctorName"], "Dra. Ruiz");
    db->closeStudy(back);
}
