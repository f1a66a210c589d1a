// What a crash, a full disk or a damaged file leaves behind: the next start
// and the next opening keep the rest of the study, put beats only in classes
// that exist, and say which file was damaged and where its copy went.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/recordJournal.h"
#include "model/zipFileExtractor.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "support/classConsistency.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/syscallKill.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RecoveryTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";
    std::unique_ptr<TRawFileHolterDatabase> db = open();

    std::unique_ptr<TRawFileHolterDatabase> open() { return open(folder); }
    std::unique_ptr<TRawFileHolterDatabase> open(const fs::path& f)
    {
        return std::make_unique<TRawFileHolterDatabase>(f, dir.path() / "settings.ini");
    }
    fs::path file(int id, const char* ext) const { return db->studyFilePath(id, ext); }

    // The database as it is now, closed and kept as `pristine`; each run of
    // a save on it works on a fresh copy, `work`.
    const fs::path pristine = dir.path() / "pristine";
    const fs::path work = dir.path() / "work";
    void keepPristine()
    {
        db.reset();
        fs::copy(folder, pristine, fs::copy_options::recursive);
    }
    void freshWork()
    {
        fs::remove_all(work);
        fs::copy(pristine, work, fs::copy_options::recursive);
    }

    THolterStudy* newStudy(int seconds)
    {
        PatientData patient;
        db->addPatient(patient);
        StudyData d;
        d.patientId = patient.id;
        d.studyDateTime = "20260314093000";
        d.recordingDateTime = "20260314100000";
        d.ECGSamplingRate = "250";
        d.ECGChannels = "2";
        d.ECGResolution = "8";
        THolterStudy* s = db->createStudy(d);
        std::string frames;
        for (int i = 0; i < seconds * 250 * 2; ++i)
            frames += static_cast<char>((i * 7) % 61 - 30);
        s->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        return s;
    }

    // A processed study of one minute: a beat a second, in `classes`
    // classes taken in turn, stored and closed. Returns its number.
    int processedStudy(int classes)
    {
        THolterStudy* s = newStudy(60);
        for (int c = 1; c <= classes; ++c)
            s->classification->createClass(c)->setType(c == 2 ? 1 : 0, nullptr);
        for (int i = 0; i < 58; ++i) {
            TBeat b(0, s->signal);
            b.time = 1.0 + i;
            b.duration = 0.1;
            for (int c = 0; c < 2; ++c)
                b.setChannelValue(c, TChannelMeasure::Fiducial, b.time);
            const int index = s->beats->addBeat(b);
            s->classification->getClass(1 + i % classes)->addBeat(index);
        }
        s->status = PROCESSED_STUDY;
        db->saveStudy(s);
        const int id = s->id;
        db->closeStudy(s);
        return id;
    }

    // Every beat of the study lies in class 0, -1 or a class that exists.
    static int orphanBeats(THolterStudy* s)
    {
        int n = 0;
        TBeat beat;
        for (int i = 0; s->beats->getBeat(i, beat); ++i)
            n += beat.classId > 0 && !s->classification->getClass(beat.classId);
        return n;
    }
};

// A crash during an acquisition leaves a new study that no list shows, with
// a partial recording, and a crash during pre-processing a scratch ECG: the
// next start clears both, keeping the partial recording aside.
TEST_F(RecoveryTest, StartUpClearsInterruptedStudiesAndScratchFiles)
{
    const int kept = processedStudy(2);
    THolterStudy* kept2 = db->openStudy(kept);
    const int scratch = db->createEcgFile(kept2);
    db->closeStudy(kept2);
    THolterStudy* interrupted = newStudy(30);
    const int id = interrupted->id;
    const std::string partial = readBytes(file(id, ".ecg"));
    const fs::path scratchFile = file(scratch, ".ecg");
    db.reset(); // the program ends with the study still new

    ASSERT_TRUE(fs::exists(scratchFile));
    db = open();
    std::vector<int> listed;
    for (const StudyData& s : studiesOf(*db))
        listed.push_back(s.id);
    EXPECT_EQ(listed, std::vector<int>{kept});
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
        EXPECT_FALSE(fs::exists(file(id, ext))) << ext;
    EXPECT_TRUE(readBytes(fs::path(file(id, ".ecg")) += ".bad") == partial);
    EXPECT_FALSE(fs::exists(scratchFile));
    THolterStudy* s = db->openStudy(kept);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->beats->getCount(), 58);
    db->closeStudy(s);
}

// One damaged field of a study's index record: the study is listed again
// from its own study file, its files stay where they are, and the other
// studies keep their records.
TEST_F(RecoveryTest, DamagedIndexFieldKeepsTheStudyListed)
{
    const int first = processedStudy(2);
    struct Case {
        const char* name;
        std::function<void(std::string& index, int id, int patient)> damage;
    };
    auto replaceLast = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.rfind(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    const Case cases[] = {
        {"patientId 2q",
         [&](std::string& index, int, int patient) {
             replaceLast(index, "<patientId>" + std::to_string(patient) + "</patientId>", "<patientId>2q</patientId>");
         }},
        {"id 2x",
         [&](std::string& index, int id, int) {
             replaceLast(index, "id=\"" + std::to_string(id) + "\"", "id=\"2x\"");
         }},
        {"status word",
         [&](std::string& index, int, int) { replaceLast(index, "PROCESSED_STUDY", "PROCESSED_STUDX"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = processedStudy(3);
        StudyData before;
        for (const StudyData& s : studiesOf(*db))
            if (s.id == id)
                before = s;
        db.reset();
        std::string index = readBytes(folder / "STUDIES");
        c.damage(index, id, before.patientId);
        writeBytes(folder / "STUDIES", index);

        db = open();
        EXPECT_TRUE(db->movedAtStartUp().empty());
        std::vector<int> listed;
        for (const StudyData& s : studiesOf(*db)) {
            listed.push_back(s.id);
            if (s.id == id) {
                EXPECT_EQ(s.patientId, before.patientId);
                EXPECT_EQ(s.status, PROCESSED_STUDY);
                EXPECT_EQ(s.studyDateTime, before.studyDateTime);
            }
        }
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 1);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), first), 1);
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->beats->getCount(), 58);
        db->closeStudy(s);
    }
    // The repaired index reads whole at the next start.
    db.reset();
    db = open();
    EXPECT_EQ(studiesOf(*db).size(), 4u);
}

// A study whose record the index never got (an archive load or a creation
// cut short between the tables) is listed from its own record, with its
// patient from the ECG header when the patient table lacks it.
TEST_F(RecoveryTest, StudyMissingFromBothTablesIsListedWithItsPatient)
{
    processedStudy(2);
    db.reset();
    const std::string studies = readBytes(folder / "STUDIES");
    const std::string patients = readBytes(folder / "PATIENTS");
    db = open();
    THolterStudy* s = newStudy(10);
    const int id = s->id;
    const int patient = s->patientId;
    s->properties["patient/surname"] = "Pérez";
    s->status = ACQUIRED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    db.reset();
    writeBytes(folder / "STUDIES", studies);
    writeBytes(folder / "PATIENTS", patients);

    db = open();
    EXPECT_TRUE(db->movedAtStartUp().empty());
    const std::vector<StudyData> listed = studiesOf(*db);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].id, id);
    EXPECT_EQ(listed[1].status, ACQUIRED_STUDY);
    PatientData p;
    ASSERT_TRUE(db->findPatient(patient, p));
    EXPECT_EQ(p.surname, "Pérez");
}

// A recording cut short is told once, at the start that keeps it aside; its
// number is not given out again while the file is there, and deleting
// another study leaves it.
TEST_F(RecoveryTest, PartialRecordingIsToldAndOutlivesOtherStudies)
{
    processedStudy(2);
    THolterStudy* interrupted = newStudy(30);
    const int id = interrupted->id;
    const std::string partial = readBytes(file(id, ".ecg"));
    db.reset();  // the acquisition never ends

    db = open();
    const fs::path kept = fs::path(file(id, ".ecg")) += ".bad";
    ASSERT_EQ(db->partialRecordingsAtStartUp().size(), 1u);
    EXPECT_EQ(db->partialRecordingsAtStartUp()[0].studyId, id);
    EXPECT_EQ(db->partialRecordingsAtStartUp()[0].file, kept);

    const int next = processedStudy(2);
    EXPECT_NE(next, id);
    db->deleteStudy(next);
    EXPECT_EQ(readBytes(kept), partial);
    db.reset();
    db = open();
    EXPECT_TRUE(db->partialRecordingsAtStartUp().empty());
    EXPECT_EQ(readBytes(kept), partial);
    EXPECT_NE(db->newStudyNumber(), id);
}

// Study files the index does not list (a delete that could not remove
// them) go into a subfolder at start-up when they are older than the index:
// kept, not deleted. Newer ones may be a study still being written; files of
// indexed studies and other files stay whatever their age.
TEST_F(RecoveryTest, StartUpMovesOldUnindexedStudyFilesAside)
{
    const int kept = processedStudy(2);
    std::vector<fs::path> keptFiles;
    for (const char* ext : {".ecg", ".beats", ".class"})
        keptFiles.push_back(file(kept, ext));
    db.reset();
    const fs::file_time_type index = fs::last_write_time(folder / "STUDIES");
    const auto hour = std::chrono::hours(1);
    auto place = [&](const fs::path& path, const std::string& bytes, fs::file_time_type when) {
        writeBytes(path, bytes);
        fs::last_write_time(path, when);
    };
    const fs::path aside = folder / TRawFileHolterDatabase::kUnindexedFolder;
    fs::create_directory(aside);
    place(aside / "00000050.ecg", "moved before", index - 3 * hour);
    struct Case {
        std::string name;
        fs::file_time_type when;
        std::string movedTo;  // "" when it stays
    };
    const Case cases[] = {
        {"00000050.ecg", index - hour, "00000050.ecg.1"},
        {"00000050.beats", index - hour, "00000050.beats"},
        {"00000051.report", index - 2 * hour, "00000051.report"},
        {"00000052.study", index + hour, ""},      // newer than the index
        {"00000053.ecg.bad", index - hour, ""},    // not a study file's name
        {"0000005.ecg", index - hour, ""},
        {"notes.txt", index - hour, ""},
    };
    for (const Case& c : cases)
        place(folder / c.name, "bytes of " + c.name, c.when);
    // The indexed study's own files, made old, stay.
    for (const fs::path& p : keptFiles)
        fs::last_write_time(p, index - hour);

    db = open();
    std::vector<std::string> moved;
    for (const fs::path& p : db->movedAtStartUp())
        moved.push_back(p.filename().string());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"00000050.beats", "00000050.ecg.1", "00000051.report"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = c.movedTo.empty() ? folder / c.name : aside / c.movedTo;
        EXPECT_EQ(readBytes(at), "bytes of " + c.name);
        EXPECT_EQ(fs::exists(folder / c.name), c.movedTo.empty());
    }
    EXPECT_EQ(readBytes(aside / "00000050.ecg"), "moved before");
    std::vector<int> listed;
    for (const StudyData& s : studiesOf(*db))
        listed.push_back(s.id);
    EXPECT_EQ(listed, std::vector<int>{kept});
    THolterStudy* s = db->openStudy(kept);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->beats->getCount(), 58);
    db->closeStudy(s);

    // Nothing is moved twice: the next start finds nothing to move.
    db.reset();
    db = open();
    EXPECT_TRUE(db->movedAtStartUp().empty());
}

// A delete takes the study out of the index before its files: when the
// index cannot be written the study stays whole and listed (a kill between
// the steps leaves unlisted files, which the next start moves aside).
// The changes of a study's record its callers make on the open study:
// reprocessing (the state acquired), the conclusion, the study data (F2),
// gain and lead names.
struct RecordChange {
    const char* name;
    std::function<void(THolterStudy&)> make;
};

const RecordChange kRecordChanges[] = {
    {"reprocess", [](THolterStudy& s) { s.status = ACQUIRED_STUDY; }},
    {"conclusion", [](THolterStudy& s) { s.properties["conclusion"] = "DISCARDED_DRAFT"; }},
    // Read back, the index holds LF where the study file holds CR LF.
    {"conclusion with CR LF", [](THolterStudy& s) { s.properties["conclusion"] = "A\r\nB"; }},
    {"study data",
     [](THolterStudy& s) {
         s.properties["referringDoctorName"] = "Dr. Descartado";
         s.properties["comments"] = "descartado";
     }},
    {"gain", [](THolterStudy& s) { s.signal->setRange(-7.5, 7.5); }},
    {"lead names", [](THolterStudy& s) { s.signal->channels[0]->setName("DESCARTADO"); }},
};

// What a caller takes back of the open study when its save fails.
struct OpenStudyState {
    explicit OpenStudyState(THolterStudy& s)
        : status(s.status), properties(s.properties), low(s.signal->minValue), high(s.signal->maxValue),
          lead(s.signal->channels[0]->getName())
    {
    }
    void putBack(THolterStudy& s) const
    {
        s.status = status;
        s.properties = properties;
        s.signal->setRange(low, high);
        s.signal->channels[0]->setName(lead.c_str());
    }
    int status;
    std::map<std::string, std::string> properties;
    double low, high;
    std::string lead;
};

StudyData listedRecord(THolterDatabase& db, int id)
{
    for (const StudyData& s : studiesOf(db))
        if (s.id == id)
            return s;
    return {};
}

// A save of a study's record refused at the index (a nearly full disk: the
// one-page study file fits, the many-page index does not) once left the new
// record in the study file, the ECG header and the index in memory, though
// its caller took it back: the next index save (a study deleted) stored it,
// and a reprocessing so refused emptied the beats at the next opening. Now
// memory equals the disk after the refusal, and the study comes back after a
// delete and a restart as it was, corrections included.
TEST_F(RecoveryTest, ARecordSaveTheIndexRefusesLeavesTheStudyAsItWas)
{
    const int id = processedStudy(3);
    {
        THolterStudy* s = db->openStudy(id);
        const int moved[] = {3, 4};
        s->reclassifyBeats(moved, 2, "V");
        s->deleteBeat(20);
        s->properties["conclusion"] = "Stored conclusion";
        db->saveStudy(s);
        db->closeStudy(s);
    }
    // Another study whose long conclusion makes the index many pages long.
    THolterStudy* other = newStudy(1);
    other->status = ACQUIRED_STUDY;
    other->properties["conclusion"] = std::string(40000, 'x');
    db->saveStudy(other);
    db->closeStudy(other);
    ASSERT_GT(fs::file_size(folder / "STUDIES"), 40000u);

    for (const RecordChange& c : kRecordChanges) {
        SCOPED_TRACE(c.name);
        const StudyData listed = listedRecord(*db, id);
        const std::string studyFile = readBytes(file(id, ".study"));
        const std::string header = readBytes(file(id, ".ecg")).substr(0, 4096);
        const std::string beats = readBytes(file(id, ".beats"));
        const std::string classes = readBytes(file(id, ".class"));
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        const OpenStudyState before(*s);
        c.make(*s);
        {
            FileSizeLimit full(20000);
            EXPECT_THROW(db->saveStudy(s), holter::FileError);
        }
        before.putBack(*s);
        EXPECT_EQ(listedRecord(*db, id), listed);
        EXPECT_TRUE(readBytes(file(id, ".study")) == studyFile);
        EXPECT_TRUE(readBytes(file(id, ".ecg")).substr(0, 4096) == header);
        EXPECT_FALSE(fs::exists(TRecordJournal::pathFor(file(id, ".study"))));
        db->closeStudy(s);

        // Another index save, then a restart.
        db->deleteStudy(addStudyOf(*db, listed.patientId, ACQUIRED_STUDY));
        db.reset();
        db = open();
        EXPECT_EQ(listedRecord(*db, id), listed);
        s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->status, PROCESSED_STUDY);
        EXPECT_EQ(s->beats->getCount(), 58);
        EXPECT_EQ(s->properties["conclusion"], "Stored conclusion");
        EXPECT_TRUE(s->damagedFiles.empty());
        db->closeStudy(s);
        EXPECT_TRUE(readBytes(file(id, ".beats")) == beats);
        EXPECT_TRUE(readBytes(file(id, ".class")) == classes);
    }
}

// A kill at any storage call of a record's save leaves it whole or absent
// at the next start: the index, the study file and the ECG header all as
// before it or all as after it, with no journal left. Each step is synced
// before the next begins, so a power cut differs only where the header,
// written in place, may be torn: that case is made by hand.
TEST_F(RecoveryTest, ARecordSaveKilledAtAnyStepIsWholeOrAbsent)
{
    const int id = processedStudy(3);
    db.reset();
    const fs::path pristine = dir.path() / "pristine";
    const fs::path work = dir.path() / "work";
    fs::copy(folder, pristine, fs::copy_options::recursive);
    struct Saved {
        StudyData listed;
        std::string studyFile;
        std::string header;
        bool operator==(const Saved&) const = default;
    };
    auto savedIn = [&](const fs::path& f) {
        auto d = open(f);
        Saved saved{listedRecord(*d, id), readBytes(d->studyFilePath(id, ".study")),
                    readBytes(d->studyFilePath(id, ".ecg")).substr(0, 4096)};
        EXPECT_FALSE(fs::exists(TRecordJournal::pathFor(d->studyFilePath(id, ".study"))));
        return saved;
    };
    auto save = [&](const RecordChange& c) {
        auto d = open(work);
        THolterStudy* s = d->openStudy(id);
        c.make(*s);
        d->saveStudy(s);
    };
    auto fresh = [&] {
        fs::remove_all(work);
        fs::copy(pristine, work, fs::copy_options::recursive);
    };
    const Saved before = savedIn(pristine);
    for (const RecordChange& c : kRecordChanges) {
        SCOPED_TRACE(c.name);
        fresh();
        save(c);
        const Saved after = savedIn(work);
        ASSERT_FALSE(after == before);
        int absent = 0, whole = 0;
        for (int n = 1; n < 300; ++n) {
            fresh();
            syscallkill::Call killedAt;
            const auto outcome =
                syscallkill::runKilledAt([&] { save(c); }, [n, &killedAt, seen = 0](const syscallkill::Call& call) mutable {
                    killedAt = call;
                    return ++seen == n;
                });
            ASSERT_NE(outcome, syscallkill::Outcome::Failed);
            if (outcome == syscallkill::Outcome::Finished)
                break;
            if (killedAt.kind == syscallkill::Call::Write && killedAt.path.ends_with(".ecg")) {
                // A power cut in the header's write: half of the new one.
                std::string ecg = readBytes(killedAt.path);
                ecg.replace(0, 2048, after.header.substr(0, 2048));
                writeBytes(killedAt.path, ecg);
            }
            const Saved now = savedIn(work);
            EXPECT_TRUE(now == before || now == after) << "killed at storage call " << n;
            absent += now == before;
            whole += now == after;
        }
        EXPECT_GT(absent, 0);
        EXPECT_GT(whole, 0);
    }
}

// A failed sync of the folder after one of the save's renames once went
// unseen and the save was told done, though the rename might not survive a
// power cut. Now it is a refused save: taken back in memory and on the disk.
// Only the journal's removal, after the index is on the disk, may fail
// without refusing: the journal, found again, would keep the save.
TEST_F(RecoveryTest, ARecordSaveWhoseFolderCannotBeSyncedIsRefused)
{
    const int id = processedStudy(3);
    keepPristine();
    const fs::path marker = dir.path() / "save-begins";
    auto state = [&] {
        auto d = open(work);
        EXPECT_FALSE(fs::exists(TRecordJournal::pathFor(d->studyFilePath(id, ".study"))));
        return std::make_tuple(listedRecord(*d, id), readBytes(d->studyFilePath(id, ".study")),
                               readBytes(d->studyFilePath(id, ".ecg")).substr(0, 4096));
    };
    freshWork();
    const auto before = state();
    for (const RecordChange& c : {kRecordChanges[0], kRecordChanges[1]}) {
        SCOPED_TRACE(c.name);
        int failed = 0;
        for (int n = 1;; ++n) {
            freshWork();
            bool afterJournalGone = false;
            const syscallkill::FailedRun run = syscallkill::runFailingAt(
                [&] {
                    auto d = open(work);
                    THolterStudy* s = d->openStudy(id);
                    const StudyData listed = listedRecord(*d, id);
                    const OpenStudyState kept(*s);
                    c.make(*s);
                    writeBytes(marker, "x");
                    try {
                        d->saveStudy(s);
                    } catch (const holter::FileError& e) {
                        kept.putBack(*s);
                        // The index in memory is the one on the disk.
                        if (!(listedRecord(*d, id) == listed))
                            _exit(4);
                        // Named by the study's file, not the folder.
                        if (!e.path.ends_with(".study"))
                            _exit(5);
                        throw;
                    }
                },
                [&, reached = false, seen = 0, journalGone = false](const syscallkill::Call& call) mutable {
                    reached = reached || call.path == marker.string();
                    if (!reached)
                        return false;
                    if (call.kind == syscallkill::Call::Unlink)
                        journalGone = call.path.ends_with(".record.journal");
                    if (call.kind != syscallkill::Call::Sync || call.path != work.string() || ++seen != n)
                        return false;
                    afterJournalGone = journalGone;
                    return true;
                },
                EIO);
            if (!run.traced)
                GTEST_SKIP() << "no failure can be injected on this machine";
            ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 2) << "folder sync " << n << ": exit " << run.exitCode;
            if (!run.failed)
                break;
            ++failed;
            if (afterJournalGone) {
                EXPECT_FALSE(run.threw());
                continue;
            }
            EXPECT_TRUE(run.threw()) << "folder sync " << n << " failed and the save was told done";
            EXPECT_TRUE(state() == before) << "folder sync " << n;
        }
        EXPECT_GE(failed, 3);
    }
}

// A disk whose syncs fail from one point of a record's save on once left
// the new index on the disk when the take-back's own sync failed before its
// rename: memory and the user had the study as it was, and the next start
// kept the save (a reprocessing refused then opened acquired, its beats set
// aside). Now what memory holds after the save, stored, refused or stored
// though refused, is what the next start finds; and the refusal names the
// study's own file, never the folder, the index or the recording.
TEST_F(RecoveryTest, ARecordSaveUnderFailingSyncsLeavesMemoryAsTheNextStartFindsIt)
{
    const int id = processedStudy(3);
    keepPristine();
    const fs::path marker = dir.path() / "save-begins";
    const fs::path memory = dir.path() / "memory";
    // Read back, the index holds LF where memory may hold CR LF.
    auto recordText = [](StudyData record, int status) {
        for (size_t at; (at = record.conclusion.find("\r\n")) != std::string::npos;)
            record.conclusion.erase(at, 1);
        return TRawFileHolterDatabase::studyFileBytes(record) + std::to_string(status);
    };
    for (const RecordChange& c : kRecordChanges) {
        SCOPED_TRACE(c.name);
        int stood = 0;
        for (int n = 1;; ++n) {
            freshWork();
            const syscallkill::FailedRun run = syscallkill::runFailingAt(
                [&] {
                    auto d = open(work);
                    THolterStudy* s = d->openStudy(id);
                    const OpenStudyState kept(*s);
                    c.make(*s);
                    writeBytes(marker, "x");
                    int code = 0;
                    try {
                        d->saveStudy(s);
                    } catch (const holter::SaveNotUndoneError&) {
                        code = 6;  // stands: the caller keeps it
                    } catch (const holter::FileError& e) {
                        kept.putBack(*s);
                        if (!e.path.ends_with(".study"))
                            _exit(5);
                    }
                    writeBytes(memory, recordText(listedRecord(*d, id), s->status));
                    if (code)
                        _exit(code);
                },
                [&, reached = false, seen = 0](const syscallkill::Call& call) mutable {
                    reached = reached || call.path == marker.string();
                    return reached && call.kind == syscallkill::Call::Sync && ++seen >= n;
                },
                EIO, syscallkill::Failing::Each);
            if (!run.traced)
                GTEST_SKIP() << "no failure can be injected on this machine";
            ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 6) << "syncs failing from " << n << ": exit " << run.exitCode;
            stood += run.exitCode == 6;
            auto d = open(work);
            THolterStudy* s = d->openStudy(id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(readBytes(memory), recordText(listedRecord(*d, id), s->status)) << "syncs failing from " << n;
            d->closeStudy(s);
            if (!run.failed)
                break;
        }
        EXPECT_GT(stood, 0);
    }
}

// A drop of a study's processing for a reprocessing whose folder sync
// failed was told as an opening's error, and the next opening asked only
// whether to process: the user never learned that the processing was gone.
// Now the drop says it, and until the study is processed again each
// opening tells that it waits for it (a run cut short by a kill alike).
TEST_F(RecoveryTest, ADropTheDiskDoesNotConfirmIsToldNowAndAtTheNextOpening)
{
    const int id = processedStudy(3);
    THolterStudy* s = db->openStudy(id);
    s->status = ACQUIRED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    db.reset();
    const fs::path told = dir.path() / "told";
    const syscallkill::FailedRun run = syscallkill::runFailingAt(
        [&] {
            auto d = open();
            try {
                d->dropProcessing(id, THolterDatabase::ProcessingDrop::Reprocess);
            } catch (const holter::StudyEditError& e) {
                writeBytes(told, e.what());
                throw;
            }
        },
        syscallkill::after(syscallkill::nth(syscallkill::Call::Unlink, ".class"), syscallkill::Call::Sync), EIO);
    if (!run.traced)
        GTEST_SKIP() << "no failure can be injected on this machine";
    ASSERT_TRUE(run.failed);
    EXPECT_TRUE(run.threw());
    EXPECT_EQ(readBytes(told), "El procesamiento anterior del estudio 1 se eliminó, como se pidió, pero el disco no lo "
                               "confirmó: error de entrada/salida del disco. El estudio quedó guardado como "
                               "adquirido, a la espera de ser procesado de nuevo.");

    db = open();
    for (int opening = 0; opening < 2; ++opening) {
        s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->damagedFiles.size(), 1u);
        EXPECT_EQ(s->damagedFiles[0].what, StudyFileNotice::ReprocessWaiting);
        EXPECT_EQ(studyFileNoticeText(s->damagedFiles[0]),
                  "El procesamiento anterior del estudio 1 se eliminó, como se pidió al reprocesarlo, y el estudio "
                  "está a la espera de ser procesado de nuevo.");
        EXPECT_EQ(s->beats->getCount(), 0);
        db->closeStudy(s);
    }
    // Processed again: nothing more to tell.
    s = db->openStudy(id);
    s->status = PROCESSED_STUDY;
    db->saveStudy(s);
    db->closeStudy(s);
    s = db->openStudy(id);
    EXPECT_TRUE(s->damagedFiles.empty());
    db->closeStudy(s);
}

// A stray journal of a study's record whose delete was cut short, undone at
// the start, once wrote its study file back: the deleted study came back
// into the index. Now a journal of a study no longer listed makes no file.
TEST_F(RecoveryTest, AStrayRecordJournalOfADeletedStudyMakesNoFile)
{
    const int id = processedStudy(2);
    const fs::path journal = TRecordJournal::pathFor(file(id, ".study"));
    TRecordJournal::Contents contents;
    contents.studyId = id;
    contents.studyFileName = file(id, ".study").filename().string();
    contents.ecgFileName = file(id, ".ecg").filename().string();
    contents.studyFileBefore = readBytes(file(id, ".study"));
    contents.headerBefore = readBytes(file(id, ".ecg")).substr(0, 4096);
    contents.headerBefore.erase(contents.headerBefore.find_last_not_of('\0') + 1);
    contents.studyFileAfter = *contents.studyFileBefore;
    contents.headerAfter = contents.headerBefore;
    db->deleteStudy(id);
    TRecordJournal::write(journal, contents);

    db.reset();
    db = open();
    EXPECT_FALSE(fs::exists(file(id, ".study")));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(listedRecord(*db, id).id, 0);
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with(file(id, "").filename().string())) << e.path();
}

// A record journal once carried no study number and was finished in
// whatever study's folder it lay: study 2's, put beside study 1, gave study
// 1 study 2's record and patient; one with a right check and garbage parts
// overwrote the study file and header and the study no longer opened. Now a
// journal is finished only for the study it names, and only where what it
// would write reads as that study's record and header; any other is set
// aside, nothing else changes, and the opening tells it. A journal of the
// previous layout, which names no study, is finished where its parts name
// this one.
TEST_F(RecoveryTest, ARecordJournalNotOfItsStudyChangesNothingAndIsTold)
{
    const int id = processedStudy(2);
    const int other = processedStudy(3);
    auto headerOf = [&](int study) {
        std::string area = readBytes(file(study, ".ecg")).substr(0, 4096);
        area.erase(area.find_last_not_of('\0') + 1);
        return area;
    };
    auto editedRecord = [&](int study) {
        StudyData record = listedRecord(*db, study);
        record.conclusion = "Otra conclusión";
        return TRawFileHolterDatabase::studyFileBytes(record);
    };
    auto journalOf = [&](int study, int named) {
        TRecordJournal::Contents c;
        c.studyId = named;
        c.studyFileName = file(named, ".study").filename().string();
        c.ecgFileName = file(named, ".ecg").filename().string();
        c.studyFileBefore = readBytes(file(study, ".study"));
        c.studyFileAfter = editedRecord(study);
        c.headerBefore = c.headerAfter = headerOf(study);
        return c;
    };
    // The previous layout: the four parts alone.
    auto previousLayout = [](const TRecordJournal::Contents& c) {
        std::string out = "HOLTERR1";
        for (const std::string* part : {&*c.studyFileBefore, &c.studyFileAfter, &c.headerBefore, &c.headerAfter}) {
            unsigned char length[8];
            holter::binio::put<int64_t>(length, static_cast<int64_t>(part->size()));
            out.append(reinterpret_cast<const char*>(length), 8) += *part;
        }
        unsigned char crc[4];
        holter::binio::putU32(crc, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(out.data()),
                                                               static_cast<uInt>(out.size()))));
        return out.append(reinterpret_cast<const char*>(crc), 4);
    };
    TRecordJournal::Contents garbage = journalOf(id, id);
    garbage.studyFileAfter = "<holterStudy id=\"x\">";
    garbage.headerBefore = garbage.headerAfter = std::string(300, '\x7f');
    std::string damaged = TRecordJournal::bytesOf(journalOf(id, id));
    damaged[damaged.size() / 2] ^= 0x10;
    // Study 1's own journal of the previous layout, its study file written.
    const TRecordJournal::Contents own = journalOf(id, id);
    struct Case {
        const char* name;
        std::string journal;
        bool finished;  // else set aside
    };
    const Case cases[] = {
        {"another study's", TRecordJournal::bytesOf(journalOf(other, other)), false},
        {"another study's under this one's number", TRecordJournal::bytesOf(journalOf(other, id)), false},
        {"another study's of the previous layout", previousLayout(journalOf(other, other)), false},
        {"garbage with a right check", TRecordJournal::bytesOf(garbage), false},
        {"damaged", damaged, false},
        {"its own of the previous layout", previousLayout(own), true},
    };
    const fs::path journalPath = TRecordJournal::pathFor(file(id, ".study"));
    for (const bool atStartUp : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atStartUp ? ", at the start" : ", at the opening"));
            if (c.finished)
                writeBytes(file(id, ".study"), own.studyFileAfter);
            db.reset();
            std::map<std::string, std::string> files;
            for (const auto& e : fs::directory_iterator(folder))
                if (e.is_regular_file() && e.path().filename() != "LOCK")
                    files[e.path().filename().string()] = readBytes(e.path());
            if (atStartUp)
                writeBytes(journalPath, c.journal);
            db = open();
            if (!atStartUp)
                writeBytes(journalPath, c.journal);
            THolterStudy* s = db->openStudy(id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->status, PROCESSED_STUDY);
            EXPECT_EQ(s->id, id);
            EXPECT_EQ(s->beats->getCount(), 58);
            ASSERT_FALSE(s->damagedFiles.empty());
            const StudyFileNotice told = s->damagedFiles[0];
            db->closeStudy(s);
            EXPECT_FALSE(fs::exists(journalPath));
            if (c.finished) {
                EXPECT_EQ(told.what, StudyFileNotice::RecordSaveUndone);
                EXPECT_TRUE(readBytes(file(id, ".study")) == *own.studyFileBefore);
                continue;
            }
            EXPECT_EQ(told.what, StudyFileNotice::RecordJournalSetAside);
            EXPECT_EQ(told.copy, journalPath.string() + ".bad");
            EXPECT_NE(studyFileNoticeText(told).find(told.copy), std::string::npos);
            EXPECT_TRUE(readBytes(told.copy) == c.journal);
            for (const auto& [name, bytes] : files)
                EXPECT_TRUE(readBytes(folder / name) == bytes) << name << " changed";
            fs::remove(told.copy);
        }
    }

    // Its own journal, the index holding its new record already: kept, and
    // told as such.
    const std::string oldStudyFile = readBytes(file(id, ".study"));
    THolterStudy* s = db->openStudy(id);
    s->properties["conclusion"] = "Guardada";
    db->saveStudy(s);
    db->closeStudy(s);
    TRecordJournal::Contents saved = journalOf(id, id);
    saved.studyFileBefore = oldStudyFile;
    saved.studyFileAfter = readBytes(file(id, ".study"));
    writeBytes(journalPath, TRecordJournal::bytesOf(saved));
    db.reset();
    db = open();
    s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->damagedFiles.empty());
    EXPECT_EQ(s->damagedFiles[0].what, StudyFileNotice::RecordSaveKept);
    EXPECT_EQ(s->properties["conclusion"], "Guardada");
    db->closeStudy(s);
    EXPECT_TRUE(readBytes(file(id, ".study")) == saved.studyFileAfter);
}

// The journal's layout, and the previous build's without a study number:
// both read to the same parts, and the current one is written back byte for
// byte.
TEST(RecordJournalFile, BothLayoutsReadAndTheCurrentOneIsWrittenAsStored)
{
    const std::string stored = dataFile("recordJournal.golden");
    const std::optional<TRecordJournal::Contents> current = TRecordJournal::parse(stored);
    const std::optional<TRecordJournal::Contents> previous = TRecordJournal::parse(dataFile("recordJournal.v1.golden"));
    ASSERT_TRUE(current && previous);
    EXPECT_EQ(current->studyId, 1);
    EXPECT_EQ(current->studyFileName, "00000001.study");
    EXPECT_EQ(current->ecgFileName, "00000001.ecg");
    EXPECT_TRUE(TRecordJournal::bytesOf(*current) == stored);
    EXPECT_EQ(previous->studyId, 0);
    EXPECT_TRUE(previous->studyFileName.empty() && previous->ecgFileName.empty());
    EXPECT_TRUE(previous->studyFileBefore == current->studyFileBefore);
    EXPECT_TRUE(previous->studyFileAfter == current->studyFileAfter);
    EXPECT_TRUE(previous->headerBefore == current->headerBefore && previous->headerAfter == current->headerAfter);
    EXPECT_NE(current->studyFileAfter.find("Ritmo sinusal"), std::string::npos);
}

TEST_F(RecoveryTest, DeleteWhoseIndexCannotBeSavedKeepsTheStudy)
{
    const int id = processedStudy(2);
    fs::remove(folder / "STUDIES");
    fs::create_directories(folder / "STUDIES" / "x");  // the index's name taken
    EXPECT_THROW(db->deleteStudy(id), holter::FileError);
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
        EXPECT_TRUE(fs::exists(file(id, ext))) << ext;
    ASSERT_EQ(studiesOf(*db).size(), 1u);
    THolterStudy* s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->beats->getCount(), 58);
    db->closeStudy(s);
}

// A technician's edit reaches the class file at once: a program killed with
// the study open leaves no beat in a class the file does not hold, and the
// reclassification is kept.
TEST_F(RecoveryTest, EditsSurviveAKillWithTheStudyOpen)
{
    const int id = processedStudy(3);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        THolterStudy* s = db->openStudy(id);
        const int indices[] = {3, 4, 5, 10};
        s->reclassifyBeats(indices, 4, "V");
        s->deleteBeat(20);
        _exit(0); // no close, no destructor
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    db.reset();
    db = open();
    THolterStudy* s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(orphanBeats(s), 0);
    TBeat beat;
    ASSERT_TRUE(s->beats->getBeat(4, beat));
    const TBeatClass* moved = s->classification->getClass(beat.classId);
    ASSERT_NE(moved, nullptr);
    EXPECT_GT(moved->id, 3);
    EXPECT_EQ(moved->typeCode, 1);
    EXPECT_EQ(moved->getBeatCount(), 4);
    ASSERT_TRUE(s->beats->getBeat(20, beat));
    EXPECT_EQ(beat.classId, -1);
    EXPECT_TRUE(s->damagedFiles.empty());
    db->closeStudy(s);
}

// The class each beat stores is the truth of its class. A power cut after an
// edit can leave a class file newer than the beats (the beats file was
// written in place, the class file replaced), a kill in the middle of an
// edit a class file older than the beats. Either way the opening rebuilds the
// classes from the beats: each beat listed by exactly the class it stores,
// each class's sums its beats' values; the user hears of it once, and each
// file rewritten is kept aside first.
TEST_F(RecoveryTest, ClassesThatDisagreeWithTheBeatsAreRebuiltFromThem)
{
    struct Case {
        const char* name;
        const char* older;  // the file that missed the edit
        std::vector<const char*> keptAside;
    };
    const Case cases[] = {
        {"power cut: beats older than classes", ".beats", {".class"}},
        {"kill in the edit: classes older than beats", ".class", {".class"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = processedStudy(3);
        const std::string before = readBytes(file(id, c.older));
        THolterStudy* s = db->openStudy(id);
        const int moved[] = {3, 4, 5, 10};
        s->reclassifyBeats(moved, 4, "V");
        const int newClass = 4;  // after classes 1 to 3
        ASSERT_NE(s->classification->getClass(newClass), nullptr);
        s->deleteBeat(20);
        s->deleteBeat(30);
        s->undeleteBeat(30);
        db->closeStudy(s);
        writeBytes(file(id, c.older), before);
        std::map<std::string, std::string> damaged;
        for (const char* extension : c.keptAside)
            damaged[extension] = readBytes(file(id, extension));

        s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
        TBeat beat;
        if (std::string(c.older) == ".beats") {
            // Nothing of the edit is left: the beats are as before it.
            for (int i = 0; i < 58; ++i) {
                ASSERT_TRUE(s->beats->getBeat(i, beat));
                EXPECT_EQ(beat.classId, 1 + i % 3) << i;
            }
            EXPECT_EQ(s->classification->getClass(newClass), nullptr);
        } else {
            // The moved beats name a class the old file lacks: it comes
            // back from them, without its label; no beat is written.
            for (const int i : moved) {
                ASSERT_TRUE(s->beats->getBeat(i, beat));
                EXPECT_EQ(beat.classId, newClass) << i;
            }
            ASSERT_NE(s->classification->getClass(newClass), nullptr);
            EXPECT_EQ(s->classification->getClass(newClass)->getBeatCount(), 4);
            ASSERT_TRUE(s->beats->getBeat(20, beat));
            EXPECT_EQ(beat.classId, -1);
        }
        ASSERT_EQ(s->damagedFiles.size(), c.keptAside.size());
        for (size_t i = 0; i < c.keptAside.size(); ++i) {
            const fs::path path = file(id, c.keptAside[i]);
            EXPECT_EQ(s->damagedFiles[i].file, path.string());
            EXPECT_TRUE(readBytes(s->damagedFiles[i].copy) == damaged[c.keptAside[i]]) << c.keptAside[i];
        }
        db->closeStudy(s);
        // Told once: the files agree now.
        s = db->openStudy(id);
        EXPECT_TRUE(s->damagedFiles.empty());
        EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
        db->closeStudy(s);
    }
}

// An archive made elsewhere whose beats hold class numbers no class has
// (and some below -1) loads and opens consistent: a number no class has
// comes back as a class of its beats, one below -1 is deleted, no beat
// counts in two classes, and the beats file as it came is kept aside.
TEST_F(RecoveryTest, ArchiveWithGarbageClassIdsOpensConsistent)
{
    const int id = processedStudy(3);
    std::string beats = readBytes(file(id, ".beats"));
    const size_t record = 20 + 52 * 2;
    ASSERT_EQ(beats.size(), 58 * record);
    const int32_t garbage[] = {0x41414141, -7, 99, INT32_MIN};
    for (int i = 0; i < 58; i += 3)
        holter::binio::putI32(reinterpret_cast<unsigned char*>(beats.data()) + i * record + 16,
                              garbage[(i / 3) % 4]);
    writeBytes(file(id, ".beats"), beats);
    const fs::path archive = dir.path() / "garbage.zip";
    db->saveStudyArchive(id, archive.string());
    const int loaded = db->loadStudyArchive(archive.string());
    ASSERT_NE(loaded, id);

    THolterStudy* s = db->openStudy(loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
    TBeat beat;
    for (int i = 0; i < 58; i += 3) {
        ASSERT_TRUE(s->beats->getBeat(i, beat));
        EXPECT_EQ(beat.classId, garbage[(i / 3) % 4] < 0 ? -1 : garbage[(i / 3) % 4]) << i;
    }
    ASSERT_FALSE(s->damagedFiles.empty());
    EXPECT_EQ(s->damagedFiles[0].file, file(loaded, ".beats").string());
    EXPECT_TRUE(readBytes(s->damagedFiles[0].copy) == beats);
    db->closeStudy(s);
}

// Damaged files of a processed study: each is kept aside before anything
// rewrites it, noted for the user, and the rest of the study opens.
TEST_F(RecoveryTest, DamagedFilesAreKeptAsideAndTheRestOpens)
{
    enum What { ClassCount, ClassCut, ClassTwice, EventsCut, ReportData };
    struct Case {
        What what;
        const char* extension;
        bool copy;
    };
    const Case cases[] = {
        {ClassCount, ".class", true},
        {ClassCut, ".class", true},
        {ClassTwice, ".class", true},
        {EventsCut, ".events", true},
        {ReportData, ".report", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = processedStudy(6);
        {
            THolterStudy* s = db->openStudy(id);
            THolterEvent* e = s->events->addEvent();
            e->start = 2.0;
            e->description = "uno";
            s->events->save();
            db->closeStudy(s);
        }
        const fs::path path = file(id, c.extension);
        std::string bytes = readBytes(path);
        switch (c.what) {
        case ClassCount: {
            // The beat count of the fourth record (classes -1, 0, 1, 2...).
            size_t at = 0;
            for (int record = 0; record < 3; ++record) {
                const int n = holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + at + 68);
                const int m = holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + at + 72 + 4 * n);
                at += 92 + 4 * static_cast<size_t>(n) + (8 * static_cast<size_t>(m) + 20) * 2;
            }
            holter::binio::putI32(reinterpret_cast<unsigned char*>(bytes.data()) + at + 68, 0x7fffffff);
            break;
        }
        case ClassCut:
            bytes.resize(bytes.size() * 2 / 3);
            break;
        case ClassTwice: {
            // The record of class 0 again: no save writes a number twice.
            const int n = holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + 68);
            const size_t first = 92 + 4 * static_cast<size_t>(n) + (8 * 125 + 20) * 2;
            bytes += bytes.substr(first, first);
            break;
        }
        case EventsCut:
            bytes.resize(bytes.size() - 10);
            break;
        case ReportData:
            bytes = "<?xml version=\"1.0\"?>\n";
            break;
        }
        writeBytes(path, bytes);

        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->beats->getCount(), 58);
        EXPECT_EQ(orphanBeats(s), 0);
        ASSERT_EQ(s->damagedFiles.size(), 1u);
        EXPECT_EQ(s->damagedFiles[0].file, path.string());
        const fs::path aside = fs::path(path) += ".bad";
        EXPECT_EQ(s->damagedFiles[0].copy, aside.string());
        EXPECT_TRUE(readBytes(aside) == bytes);
        db->closeStudy(s);
        // Reopened, the study is whole again and nothing more is reported.
        s = db->openStudy(id);
        EXPECT_TRUE(s->damagedFiles.empty());
        EXPECT_EQ(orphanBeats(s), 0);
        db->closeStudy(s);
        db->deleteStudy(id);
        fs::remove(aside);
    }
}

// A beats file far longer than the recording can hold (a sparse file of
// gigabytes) is counted only as far as the recording allows.
TEST_F(RecoveryTest, OversizedBeatsFileIsCountedShort)
{
    const int id = processedStudy(2);
    fs::resize_file(file(id, ".beats"), std::uintmax_t{8} << 30);
    THolterStudy* s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->beats->getCount(), 60 * 10 + 1000);
    // Told, never copied nor written; the classes follow what was read,
    // their file kept aside first.
    ASSERT_EQ(s->damagedFiles.size(), 2u);
    EXPECT_EQ(s->damagedFiles[0].file, file(id, ".beats").string());
    EXPECT_EQ(s->damagedFiles[0].copy, "");
    EXPECT_EQ(s->damagedFiles[0].beats, s->beats->getCount());
    EXPECT_EQ(s->damagedFiles[1].file, file(id, ".class").string());
    EXPECT_EQ(fs::file_size(file(id, ".beats")), std::uintmax_t{8} << 30);
    db->closeStudy(s);
}

// A study being thrown away goes even when its close cannot save.
TEST_F(RecoveryTest, DiscardDeletesAStudyWhoseCloseFails)
{
    THolterStudy* s = newStudy(10);
    const int id = s->id;
    // The class file's name taken by a folder: the close's save fails.
    fs::remove(file(id, ".class"));
    fs::create_directory(file(id, ".class"));
    discardStudy(*db, s);
    EXPECT_FALSE(db->isStudyOpen(id));
    EXPECT_TRUE(studiesOf(*db).empty());
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events", ".report"})
        EXPECT_FALSE(fs::exists(file(id, ext))) << ext;
}

// A beat changed outside an edit (the manual ST measurement writes every
// beat so) waits in the list for the next sync; an archive saved while the
// study is open holds it all the same.
TEST_F(RecoveryTest, AnArchiveOfAnOpenStudyHoldsTheBeatsItsListHolds)
{
    const int id = processedStudy(2);
    const std::string stored = readBytes(file(id, ".beats"));
    THolterStudy* s = db->openStudy(id);
    TBeat b;
    ASSERT_TRUE(s->beats->getBeat(10, b));
    b.setChannelValue(0, TChannelMeasure::StLevel, -7.0);
    s->beats->updateBeat(b);
    const fs::path zip = dir.path() / "open.zip";
    db->saveStudyArchive(id, zip.string());
    db->closeStudy(s);

    const std::string closed = readBytes(file(id, ".beats"));
    EXPECT_NE(closed, stored);
    TZipFileExtractor archive(zip.string());
    const fs::path extracted = dir.path() / "extracted.beats";
    ASSERT_TRUE(archive.LocateAndExtractFile(fs::path(file(id, ".beats")).filename().string(), extracted.string()));
    EXPECT_EQ(readBytes(extracted), closed);
}

} // namespace
