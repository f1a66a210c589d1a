// An edit of a stored study is whole or absent after a crash: a program
// killed at any step of an edit's writes leaves, at the next opening, the
// study's beats and class files as before the edit or as after it, and the
// user is told which.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/editJournal.h"
#include "model/holterStudy.h"
#include "model/studyFileNotice.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/zipFileExtractor.h"
#include "platform/errors.h"
#include "support/acquiredStudy.h"
#include "support/classConsistency.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/syscallKill.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using syscallkill::after;
using syscallkill::Call;
using syscallkill::nth;
using syscallkill::Outcome;

namespace {

// A study's beats and class files.
struct Files {
    std::string beats, classes;
    bool operator==(const Files&) const = default;
};

struct EditJournalTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path base = dir.path() / "base" / "HOLTER.DB";
    int id = 0;

    EditJournalTest() { id = processedStudy(base, 200, 3); }

    static std::unique_ptr<TRawFileHolterDatabase> open(const fs::path& folder)
    {
        return std::make_unique<TRawFileHolterDatabase>(folder, folder.parent_path() / "settings.ini");
    }

    // A processed two-channel study: a beat a second, in `classes` classes
    // taken in turn, stored and closed. Returns its number.
    static int processedStudy(const fs::path& folder, int beats, int classes)
    {
        auto db = open(folder);
        std::string frames;
        for (int i = 0; i < (beats + 2) * 250 * 2; ++i)
            frames += static_cast<char>((i * 7) % 61 - 30);
        THolterStudy* s = newStudyWithFrames(*db, 250, 2, frames);
        addBeatsInClasses(*s, beats, classes);
        s->status = PROCESSED_STUDY;
        db->saveStudy(s);
        const int number = s->id;
        db->closeStudy(s);
        return number;
    }

    fs::path file(const fs::path& folder, const char* extension) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "%08d%s", id, extension);
        return folder / name;
    }
    Files files(const fs::path& folder) const
    {
        return {readBytes(file(folder, ".beats")), readBytes(file(folder, ".class"))};
    }
    static void copyDatabase(const fs::path& from, const fs::path& to)
    {
        fs::remove_all(to.parent_path());
        fs::create_directories(to.parent_path());
        fs::copy(from, to, fs::copy_options::recursive);
    }
    // Opens the study in `folder`, runs `edit` on it and closes it.
    void edit(const fs::path& folder, const std::function<void(THolterStudy&)>& change)
    {
        auto db = open(folder);
        THolterStudy* s = db->openStudy(id);
        change(*s);
        db->closeStudy(s);
    }
    // The same in a child process killed where `stopAt` says.
    Outcome editKilled(const fs::path& folder, const std::function<void(THolterStudy&)>& change,
                       std::function<bool(const Call&)> stopAt)
    {
        return syscallkill::runKilledAt(
            [&] {
                auto db = open(folder);
                change(*db->openStudy(id));
            },
            std::move(stopAt));
    }
};

// Beats far apart: the beats file is written in several runs.
const int kApart[] = {5, 60, 120, 180};

std::vector<int> beatsOfClass(THolterStudy& s, int classId)
{
    std::vector<int> out;
    TBeat beat;
    for (int i = 0; s.beats->getBeat(i, beat); ++i)
        if (beat.classId == classId)
            out.push_back(i);
    return out;
}

// Every kind of edit killed at every step of its writes, then opened: the
// files as before the edit when it was killed before the class file was
// replaced, as after it from there on, consistent, and the user told.
TEST_F(EditJournalTest, AnEditKilledAtAnyStepIsWholeOrAbsent)
{
    using Edit = std::function<void(THolterStudy&)>;
    struct EditCase {
        const char* name;
        Edit before;  // stored first, not interrupted
        Edit change;
        bool writesBeats;
        bool severalRuns;  // its records are written in more than one write
    };
    const EditCase edits[] = {
        {"delete beats", {}, [](THolterStudy& s) { s.deleteBeats(kApart, 4); }, true, true},
        {"reclassify beats", {}, [](THolterStudy& s) { s.reclassifyBeats(kApart, 4, "V"); }, true, true},
        {"undelete a beat", [](THolterStudy& s) { s.deleteBeat(100); }, [](THolterStudy& s) { s.undeleteBeat(100); },
         true, false},
        {"delete a class's beats",
         [](THolterStudy& s) {
             const int spread[] = {5, 60, 61, 62, 120, 180, 181};
             s.reclassifyBeats(spread, 7, "S");
         },
         [](THolterStudy& s) {
             const std::vector<int> beats = beatsOfClass(s, 4);
             s.deleteBeats(beats.data(), static_cast<int>(beats.size()));
         },
         true, true},
        {"reclassify a class", {}, [](THolterStudy& s) { s.reclassifyClass(1, "V"); }, false, false},
    };
    struct Stage {
        const char* name;
        std::function<std::function<bool(const Call&)>()> stopAt;
        bool whole;       // the edit is found whole (else absent)
        bool severalRuns; // reached only by an edit written in several runs
    };
    const Stage stages[] = {
        {"journal written", [] { return nth(Call::Write, ".beats", 1); }, false, false},
        {"some records written", [] { return nth(Call::Write, ".beats", 2); }, false, true},
        {"all records written, not synced", [] { return nth(Call::Sync, ".beats"); }, false, false},
        {"class file replaced", [] { return after(nth(Call::Rename, ".class"), Call::Sync); }, true, false},
        {"journal not yet removed", [] { return nth(Call::Unlink, ".journal"); }, true, false},
    };
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    const fs::path done = dir.path() / "done" / "HOLTER.DB";
    for (const EditCase& e : edits) {
        copyDatabase(base, work);
        if (e.before)
            edit(work, e.before);
        const fs::path start = dir.path() / "start" / "HOLTER.DB";
        copyDatabase(work, start);
        const Files before = files(work);
        copyDatabase(work, done);
        edit(done, e.change);
        const Files afterEdit = files(done);
        ASSERT_NE(before, afterEdit) << e.name;
        for (const Stage& stage : stages) {
            SCOPED_TRACE(std::string(e.name) + ", killed at " + stage.name);
            copyDatabase(start, work);
            const Outcome outcome = editKilled(work, e.change, stage.stopAt());
            ASSERT_NE(outcome, Outcome::Failed);
            // A class-only edit writes no beat and keeps no journal: it is
            // killed after its class file or not at all.
            if (e.writesBeats && (e.severalRuns || !stage.severalRuns)) {
                EXPECT_EQ(outcome, Outcome::Killed);
            }

            auto db = open(work);
            THolterStudy* s = db->openStudy(id);
            ASSERT_NE(s, nullptr);
            const Files found = files(work);
            const bool whole = outcome == Outcome::Finished || stage.whole;
            EXPECT_TRUE(found == (whole ? afterEdit : before))
                << (found == before ? "as before" : found == afterEdit ? "as after" : "neither as before nor as after");
            EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
            EXPECT_TRUE(s->damagedFiles.empty());
            const auto told = outcome == Outcome::Finished || !e.writesBeats ? THolterStudy::InterruptedEdit::None
                              : stage.whole                                    ? THolterStudy::InterruptedEdit::Kept
                                                                               : THolterStudy::InterruptedEdit::Undone;
            EXPECT_EQ(s->interruptedEdit, told);
            EXPECT_FALSE(fs::exists(file(work, ".journal")));
            db->closeStudy(s);
        }
    }
}

// The journal is synced whole before the first record is overwritten, so
// one that fails a check was damaged on the disk afterwards. It once was
// discarded and the edit called undone: killed in the middle of a delete,
// its records left half as after. Now the records that read are put back,
// and what they cannot vouch for is told, with copies of the journal and of
// the files as found; "undone" only when the files are as before.
TEST_F(EditJournalTest, ADamagedJournalPutsBackWhatItVouchesForAndTellsTheRest)
{
    using Told = THolterStudy::InterruptedEdit;
    const size_t record = 20 + 52 * 2;
    const Files before = files(base);
    const std::string beatsBefore = before.beats;
    // A record's old bytes in the journal, found by what they are.
    auto oldRecordAt = [&](const std::string& journal, int beat) {
        const size_t at = journal.find(beatsBefore.substr(static_cast<size_t>(beat) * record, record));
        EXPECT_NE(at, std::string::npos) << "beat " << beat;
        return at;
    };
    auto flipped = [](std::string j, size_t at) {
        j[at] ^= 0x20;
        return j;
    };
    struct Case {
        const char* name;
        int killedAtWrite;  // of the beats file: 1 before any record, 3 after two runs of four
        std::function<std::string(const std::string&)> damage;
        Told told;
        int beatsInDoubt;  // told of the beats file; -1 not known
        bool classesInDoubt;
    };
    const Case cases[] = {
        {"cut to half", 3, [](const std::string& j) { return j.substr(0, j.size() / 2); }, Told::Undone, 0, false},
        {"cut by one byte", 3, [](const std::string& j) { return j.substr(0, j.size() - 1); }, Told::Undone, 0, false},
        {"a byte flipped in a record the edit overwrote", 3,
         [&](const std::string& j) { return flipped(j, oldRecordAt(j, 5) + 30); }, Told::PartlyUndone, 1, false},
        {"a byte flipped in a record the edit had not reached", 3,
         [&](const std::string& j) { return flipped(j, oldRecordAt(j, 120) + 30); }, Told::Undone, 0, false},
        {"a byte flipped in the head of a record the edit overwrote", 3,
         [&](const std::string& j) { return flipped(j, oldRecordAt(j, 61) - 20); }, Told::PartlyUndone, 1, false},
        {"emptied", 3, [](const std::string&) { return std::string(); }, Told::PartlyUndone, -1, true},
        {"magic only", 3, [](const std::string& j) { return j.substr(0, 8); }, Told::PartlyUndone, -1, true},
        {"emptied, nothing overwritten yet", 1, [](const std::string&) { return std::string(); }, Told::PartlyUndone,
         -1, true},
        {"a byte flipped, nothing overwritten yet", 1,
         [&](const std::string& j) { return flipped(j, oldRecordAt(j, 5) + 30); }, Told::Undone, 0, false},
    };
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copyDatabase(base, work);
        ASSERT_EQ(editKilled(work, [](THolterStudy& s) { s.deleteBeats(kApart, 4); },
                             nth(Call::Write, ".beats", c.killedAtWrite)),
                  Outcome::Killed);
        const Files found = files(work);
        ASSERT_EQ(found.classes, before.classes);
        ASSERT_EQ(found.beats != before.beats, c.killedAtWrite > 1);
        const std::string journal = c.damage(readBytes(file(work, ".journal")));
        writeBytes(file(work, ".journal"), journal);

        auto db = open(work);
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->interruptedEdit, c.told);
        EXPECT_FALSE(fs::exists(file(work, ".journal")));
        // Beats as after the edit where the opening could not put them back.
        int asAfter = 0;
        const std::string now = readBytes(file(work, ".beats"));
        for (size_t at = 0; at < beatsBefore.size(); at += record)
            asAfter += now.compare(at, record, beatsBefore, at, record) != 0;
        if (c.told == Told::Undone) {
            EXPECT_EQ(files(work), before);
        } else {
            const PartlyUndoneEdit& partly = s->partlyUndoneEdit;
            EXPECT_EQ(partly.studyId, id);
            EXPECT_TRUE(readBytes(partly.journalCopy) == journal);
            ASSERT_FALSE(partly.files.empty());
            EXPECT_EQ(partly.files[0].file, file(work, ".beats").string());
            EXPECT_EQ(partly.files[0].beats, c.beatsInDoubt);
            EXPECT_TRUE(readBytes(partly.files[0].copy) == found.beats);
            if (c.beatsInDoubt >= 0) {
                EXPECT_EQ(asAfter, c.beatsInDoubt);
            }
            ASSERT_EQ(partly.files.size(), c.classesInDoubt ? 2u : 1u);
            if (c.classesInDoubt) {
                EXPECT_EQ(partly.files[1].file, file(work, ".class").string());
                EXPECT_TRUE(partly.files[1].whole);
                EXPECT_TRUE(readBytes(partly.files[1].copy) == found.classes);
            }
            const std::string text = partlyUndoneEditText(partly);
            EXPECT_EQ(text.find("deshizo:"), std::string::npos) << text;
            EXPECT_NE(text.find(partly.journalCopy), std::string::npos) << text;
        }
        EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
        db->closeStudy(s);
        // Told once: the next opening finds no journal.
        s = db->openStudy(id);
        EXPECT_EQ(s->interruptedEdit, Told::None);
        db->closeStudy(s);
    }
}

// A save that fails after the beats were written (a full disk refuses the
// new class file) keeps the journal: a program that then ends leaves the
// study as before the edit at the next opening, and a later save that
// succeeds stores both edits whole.
TEST_F(EditJournalTest, AFailedSaveLeavesTheEditToTheNextSaveOrOpening)
{
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    const fs::path small = dir.path() / "small" / "HOLTER.DB";
    id = processedStudy(small, 58, 3);
    // The journal (the class file as it was and a record) fits under the
    // limit, the new class file (one class more) does not.
    const auto classBytes = fs::file_size(file(small, ".class"));
    ASSERT_LT(fs::file_size(file(small, ".beats")), classBytes);
    const rlim_t limit = classBytes + 1000;
    auto failedEdit = [&](THolterStudy& s) {
        FileSizeLimit full(limit);
        EXPECT_THROW(s.reclassifyBeat(10, "V"), holter::FileError);
    };

    // The program ends after the failure.
    copyDatabase(small, work);
    const Files before = files(work);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = open(work);
        failedEdit(*db->openStudy(id));
        _exit(fs::exists(file(work, ".journal")) && !::testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save left no journal";
    ASSERT_NE(files(work).beats, before.beats);
    {
        auto db = open(work);
        THolterStudy* s = db->openStudy(id);
        EXPECT_EQ(s->interruptedEdit, THolterStudy::InterruptedEdit::Undone);
        EXPECT_EQ(files(work), before);
        db->closeStudy(s);
    }

    // The program goes on, and the next edit's save succeeds.
    copyDatabase(small, work);
    {
        auto db = open(work);
        THolterStudy* s = db->openStudy(id);
        failedEdit(*s);
        s->deleteBeat(20);
        EXPECT_FALSE(fs::exists(file(work, ".journal")));
        db->closeStudy(s);
    }
    auto db = open(work);
    THolterStudy* s = db->openStudy(id);
    EXPECT_EQ(s->interruptedEdit, THolterStudy::InterruptedEdit::None);
    EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
    TBeat beat;
    ASSERT_TRUE(s->beats->getBeat(10, beat));
    const TBeatClass* moved = s->classification->getClass(beat.classId);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->typeCode, 1);
    EXPECT_GT(moved->id, 3);
    ASSERT_TRUE(s->beats->getBeat(20, beat));
    EXPECT_EQ(beat.classId, -1);
    db->closeStudy(s);
}

// An archive of a study whose edit a crash cut short holds the study as
// the opening would give it back: as before the edit.
TEST_F(EditJournalTest, AnArchiveEndsAnInterruptedEditFirst)
{
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    copyDatabase(base, work);
    const Files before = files(work);
    ASSERT_EQ(editKilled(work, [](THolterStudy& s) { s.deleteBeats(kApart, 4); }, nth(Call::Write, ".beats", 2)),
              Outcome::Killed);
    ASSERT_NE(files(work).beats, before.beats);

    auto db = open(work);
    const fs::path zip = dir.path() / "study.zip";
    db->saveStudyArchive(id, zip.string());
    EXPECT_FALSE(fs::exists(file(work, ".journal")));
    TZipFileExtractor archive(zip.string());
    for (const char* extension : {".beats", ".class"}) {
        const fs::path extracted = dir.path() / ("extracted" + std::string(extension));
        ASSERT_TRUE(archive.LocateAndExtractFile(file(work, extension).filename().string(), extracted.string()));
        EXPECT_TRUE(readBytes(extracted) == readBytes(file(base, extension))) << extension;
    }
}

// An archive of a closed study ends its interrupted edit as an opening
// would; one undone only in part is told through the archive's error (no
// opening will tell it), and no archive is made.
TEST_F(EditJournalTest, AnArchiveTellsAnEditUndoneInPart)
{
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    copyDatabase(base, work);
    ASSERT_EQ(editKilled(work, [](THolterStudy& s) { s.deleteBeats(kApart, 4); }, nth(Call::Write, ".beats", 3)),
              Outcome::Killed);
    writeBytes(file(work, ".journal"), "");
    auto db = open(work);
    const fs::path zip = dir.path() / "study.zip";
    try {
        db->saveStudyArchive(id, zip.string());
        ADD_FAILURE() << "archived";
    } catch (const holter::ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("solo se pudo deshacer en parte"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(zip));
    EXPECT_FALSE(fs::exists(file(work, ".journal")));
    EXPECT_TRUE(fs::exists(fs::path(file(work, ".journal")) += ".bad"));
}

// The journal as it is stored, and what the opening does with it: a
// record's old bytes and a class file as it was put back unless every file
// holds what the edit wrote. A journal of the previous build is read as it
// was; one that fails its check puts nothing back and tells the edit in
// doubt.
TEST(EditJournalFile, StoresTheOldBytesAndPutsThemBack)
{
    TempDir dir;
    const fs::path beats = dir.path() / "00000007.beats";
    const fs::path classes = dir.path() / "00000007.class";
    writeBytes(beats, "AAAAAAAABBBBBBBBCCCCCCCC");
    writeBytes(classes, "old classes");
    TEditJournal journal(beats);
    journal.keepBytes(beats, 8, "BBBBBBBB", "bbbbbbbb");
    journal.keepFile(classes, "new classes");
    EXPECT_TRUE(journal.awaitsFiles());
    journal.write();
    const fs::path stored = dir.path() / "00000007.journal";
    EXPECT_TRUE(readBytes(stored) == dataFile("editJournal.golden"));
    const std::string previous = dataFile("editJournal.v1.golden");
    std::string previousDamaged = previous;
    previousDamaged[20] ^= 1;

    struct Case {
        const char* name;
        const char* beatsFound;
        const char* classesFound;
        TEditJournal::Recovery recovery;
        const char* beatsAfter;
        const char* classesAfter;
    };
    const Case cases[] = {
        {"nothing written", "AAAAAAAABBBBBBBBCCCCCCCC", "old classes", TEditJournal::Recovery::RolledBack,
         "AAAAAAAABBBBBBBBCCCCCCCC", "old classes"},
        {"beats written", "AAAAAAAAbbbbbbbbCCCCCCCC", "old classes", TEditJournal::Recovery::RolledBack,
         "AAAAAAAABBBBBBBBCCCCCCCC", "old classes"},
        {"record cut", "AAAAAAAAbbbbBBBBCCCCCCCC", "old classes", TEditJournal::Recovery::RolledBack,
         "AAAAAAAABBBBBBBBCCCCCCCC", "old classes"},
        {"both written", "AAAAAAAAbbbbbbbbCCCCCCCC", "new classes", TEditJournal::Recovery::Completed,
         "AAAAAAAAbbbbbbbbCCCCCCCC", "new classes"},
    };
    const std::vector<TEditJournal::Covered> covered = {{beats, false}, {classes, true}};
    for (const std::string& kept : {dataFile("editJournal.golden"), previous}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kept == previous ? ", previous build" : ""));
            writeBytes(beats, c.beatsFound);
            writeBytes(classes, c.classesFound);
            writeBytes(stored, kept);
            EXPECT_EQ(TEditJournal::recover(classes, covered).recovery, c.recovery);
            EXPECT_EQ(readBytes(beats), c.beatsAfter);
            EXPECT_EQ(readBytes(classes), c.classesAfter);
            EXPECT_FALSE(fs::exists(stored));
        }
    }
    writeBytes(beats, "AAAAAAAAbbbbbbbbCCCCCCCC");
    writeBytes(classes, "old classes");
    writeBytes(stored, previousDamaged);
    int copies = 0;
    const TEditJournal::Outcome doubt =
        TEditJournal::recover(beats, covered, [&](const fs::path& file, bool) {
            fs::path copy = file;
            copy += ".copy";
            fs::copy_file(file, copy);
            ++copies;
            return copy;
        });
    EXPECT_EQ(doubt.recovery, TEditJournal::Recovery::PartlyUndone);
    ASSERT_EQ(doubt.unrestored.size(), 2u);
    EXPECT_EQ(doubt.unrestored[0].records, -1);
    EXPECT_TRUE(doubt.unrestored[1].whole);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(readBytes(beats), "AAAAAAAAbbbbbbbbCCCCCCCC");
    EXPECT_EQ(readBytes(doubt.journalCopy), previousDamaged);
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_EQ(TEditJournal::recover(beats).recovery, TEditJournal::Recovery::None);
}

} // namespace
