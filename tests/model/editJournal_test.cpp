// An edit of a stored study is whole or absent after a crash: a program
// killed at any step of an edit's writes leaves, at the next opening, the
// study's beats and class files as before the edit or as after it, and the
// user is told which.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/editJournal.h"
#include "model/holterStudy.h"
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

// A journal cut short (the program killed while writing it) or damaged
// tells that no byte of the study had been overwritten: it is discarded and
// the study opens as it was.
TEST_F(EditJournalTest, ACutOrDamagedJournalIsDiscarded)
{
    const fs::path work = dir.path() / "work" / "HOLTER.DB";
    copyDatabase(base, work);
    const Files before = files(work);
    const int moved[] = {5, 60, 120};
    ASSERT_EQ(editKilled(work, [&](THolterStudy& s) { s.reclassifyBeats(moved, 3, "V"); },
                         nth(Call::Write, ".beats", 1)),
              Outcome::Killed);
    const std::string journal = readBytes(file(work, ".journal"));
    ASSERT_GT(journal.size(), 100u);
    ASSERT_EQ(files(work), before);
    const fs::path kept = dir.path() / "kept" / "HOLTER.DB";
    copyDatabase(work, kept);

    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"header only", journal.substr(0, 12)},
        {"cut in half", journal.substr(0, journal.size() / 2)},
        {"last byte missing", journal.substr(0, journal.size() - 1)},
        {"a byte changed", [&] {
             std::string j = journal;
             j[j.size() / 2] ^= 0x20;
             return j;
         }()},
        {"zeros", std::string(journal.size(), '\0')},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        copyDatabase(kept, work);
        writeBytes(file(work, ".journal"), bytes);
        auto db = open(work);
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->interruptedEdit, THolterStudy::InterruptedEdit::Undone);
        EXPECT_EQ(files(work), before);
        EXPECT_FALSE(fs::exists(file(work, ".journal")));
        EXPECT_EQ(classInconsistencies(*s), std::vector<std::string>());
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

// The journal as it is stored, and what the opening does with it: a
// record's old bytes and a class file as it was put back unless every file
// holds what the edit wrote.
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
    const std::string golden = readBytes(stored);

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(beats, c.beatsFound);
        writeBytes(classes, c.classesFound);
        writeBytes(stored, golden);
        EXPECT_EQ(TEditJournal::recover(classes), c.recovery);
        EXPECT_EQ(readBytes(beats), c.beatsAfter);
        EXPECT_EQ(readBytes(classes), c.classesAfter);
        EXPECT_FALSE(fs::exists(stored));
    }
    EXPECT_EQ(TEditJournal::recover(beats), TEditJournal::Recovery::None);
}

} // namespace
