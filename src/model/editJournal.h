#pragma once
// An edit of a stored study all or nothing. The beats file is written in
// place and the class file replaced whole: before the first byte of the
// beats file is overwritten, what the edit overwrites (the old bytes of each
// record, each replaced file as it was) goes into a journal beside the study
// ("NNNNNNNN.journal"), synced with its folder; the journal goes only once
// every file of the edit is on the disk. The next opening finds a journal
// only after an edit that did not end, and puts the files back as they were
// before it, or keeps the edit when every file already holds it.
//
// Journal file, little-endian: "HOLTERJ2", then records, each the mark
// "JREC", its kind (one byte), the length of its head (four bytes), the
// head, the CRC-32 of kind, length and head, then the data the head
// announces, checked by the digest the head gives of it:
// - contents (first and last, no data): the number of files, then per file
//   its bare name, whether it is replaced whole and how many records it has;
// - place (one per record written in place): the file's bare name, its
//   size before the edit, the offset and length, the digests of the old
//   bytes and of the bytes the edit writes there; data: the old bytes;
// - whole file: its bare name, whether it existed, its old length, the
//   digests of its old and of its new content; data: the old content.
// The journal is written whole (a temporary file synced and renamed) before
// any in-place write, so one that fails a check was damaged on the disk
// after it: the records that still read are put back, and what they cannot
// vouch for is told, never called undone. A journal of the previous build
// ("HOLTERJ1": the same fields in one run, one CRC-32 at its end) is still
// read whole; one that fails its check puts nothing back and is told alike.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TEditJournal {
public:
    // What an opening found.
    enum class Recovery {
        None,         // no journal
        RolledBack,   // the files are as before the edit
        Completed,    // every file held the edit: it is kept
        PartlyUndone, // the journal was damaged: what it vouched for was put back
    };
    // A file a damaged journal could not put back whole.
    struct Unrestored {
        std::filesystem::path file;
        std::filesystem::path copy;  // the file as it was found; empty when none was kept
        bool whole = false;          // replaced whole by the edit: it may be as after it
        int records = 0;             // written in place: records that may be as after it; -1 when not known
    };
    struct Outcome {
        Recovery recovery = Recovery::None;
        std::filesystem::path journalCopy;  // PartlyUndone: the journal as it was found
        std::vector<Unrestored> unrestored;
    };
    // A file an edit may touch, for a journal too damaged to name its files.
    struct Covered {
        std::filesystem::path file;
        bool whole = false;
    };
    // Keeps a copy of a file before the recovery writes it (or removes the
    // journal); returns the copy's path. Raises on failure.
    using KeepCopy = std::function<std::filesystem::path(const std::filesystem::path& file, bool replacedWhole)>;

    // The journal of the study whose file is `studyFile` (any of its files).
    explicit TEditJournal(const std::filesystem::path& studyFile);
    static std::filesystem::path pathFor(const std::filesystem::path& studyFile);

    // Nothing kept since the last finish.
    bool isEmpty() const noexcept { return files.empty(); }
    // A whole file kept and not yet marked replaced.
    bool awaitsFiles() const noexcept;

    // `oldBytes` at `offset` of `file` are about to be overwritten by
    // `newBytes`. A place kept earlier keeps its first old bytes (what the
    // file held before the edit) and takes the new ones.
    void keepBytes(const std::filesystem::path& file, int64_t offset, std::string_view oldBytes,
                   std::string_view newBytes);
    // `file` is about to be replaced whole by `newContent`; its content now
    // (or that it does not exist) is read and kept, unless it was kept
    // earlier. FileError when it cannot be read.
    void keepFile(const std::filesystem::path& file, std::string_view newContent);
    // The replacement of a kept file is on the disk.
    void fileReplaced(const std::filesystem::path& file);

    // Writes the journal when something was kept since it was last written
    // (replacing an earlier one whole), synced with its folder; FileError on
    // failure, the earlier journal left as it was.
    void write();
    // Every file of the edit is synced: removes the journal and syncs the
    // folder. A journal that cannot be removed stays for the next opening,
    // which finds the edit whole and keeps it.
    void finish() noexcept;

    // Finds the journal of the study whose file is `studyFile` and undoes
    // its edit, or keeps it when every file already holds it; the journal is
    // then removed. A damaged journal puts back what its sound records hold;
    // the files it cannot vouch for (among `covered` when it no longer names
    // them) and the journal itself are kept through `keepCopy` first, and
    // the journal goes once its copy is kept. FileError when a file cannot be
    // put back (the journal stays for a later try).
    static Outcome recover(const std::filesystem::path& studyFile, const std::vector<Covered>& covered = {},
                           const KeepCopy& keepCopy = {});

private:
    struct Place {
        std::string oldBytes;
        uint64_t oldDigest = 0;
        uint64_t newDigest = 0;
    };
    struct KeptFile {
        bool whole = false;
        // In place.
        int64_t sizeBefore = 0;
        std::map<int64_t, Place> places;
        // Whole.
        bool existed = false;
        std::string oldContent;
        uint64_t newDigest = 0;
        bool replaced = false;
    };

    KeptFile& kept(const std::filesystem::path& file, bool whole);
    std::string serialize() const;

    std::filesystem::path path;
    std::map<std::string, KeptFile> files;  // by bare name
    bool written = false;  // the journal file exists
    bool dirty = false;    // kept since it was written
};
