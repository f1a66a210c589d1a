#pragma once
// A study's record saved as one unit. Its save writes three places: the
// study file (replaced whole), the ECG file's header (written in place) and
// the index "STUDIES" (replaced whole, shared by every study). Before the
// first of them, what the save overwrites and what it writes go into
// "NNNNNNNN.record.journal", written whole (a temporary file synced and
// renamed); the index is written last and is the save's commit. A journal
// found later (a kill, a power cut, or a refusal whose take-back failed)
// means: an index that holds the new record keeps the save (the study file
// and header are made the new ones), any other puts the study file and the
// header back as they were.
//
// Layout: "HOLTERR1", then four parts (the study file before and after, the
// header before and after), each a signed 64-bit length (-1: no such file)
// and its bytes, then the CRC-32 of everything before it.
#include <filesystem>
#include <optional>
#include <string>

class TRecordJournal {
public:
    struct Contents {
        std::optional<std::string> studyFileBefore;
        std::string studyFileAfter;
        std::string headerBefore;
        std::string headerAfter;
    };

    static std::filesystem::path pathFor(const std::filesystem::path& studyFile);
    // Written whole and synced with its folder; FileError on failure.
    static void write(const std::filesystem::path& path, const Contents& contents);
    // Nothing when there is no journal; `damaged` set (and nothing given)
    // when one is there but fails its check.
    static std::optional<Contents> read(const std::filesystem::path& path, bool& damaged);
    // Removes the journal and syncs its folder; false when it stays.
    static bool remove(const std::filesystem::path& path) noexcept;
};
