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
// Journal file, little-endian: "HOLTERJ1", the number of files, then per
// file its bare name and either its records (kind 0: the file's size before
// the edit, the number of records, and per record its offset, length, the
// digest of the bytes the edit writes there and the old bytes) or its whole
// content (kind 1: whether it existed, its old length and bytes, the digest
// of its new content); last the CRC-32 of everything before it. A journal
// cut short or damaged (the program ended while writing it, before any
// in-place write) fails its check and is discarded.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class TEditJournal {
public:
    // What an opening found.
    enum class Recovery {
        None,       // no journal
        Discarded,  // a journal cut or damaged: nothing had been overwritten
        RolledBack, // the files are as before the edit
        Completed,  // every file held the edit: it is kept
    };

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
    // then removed. FileError when a file cannot be put back (the journal
    // stays for a later try).
    static Recovery recover(const std::filesystem::path& studyFile);

private:
    struct Place {
        std::string oldBytes;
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
