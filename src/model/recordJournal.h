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
// A journal is finished only for the study it names, in that study's own
// files: one copied beside another study, or whose parts do not read as the
// study's record and header, is set aside and writes nothing
// (rfdbRecordSave.cpp).
//
// Layout: "HOLTERR2", the study's number (signed 32-bit), then six parts:
// the names of the study file and of the ECG file, the study file before and
// after, the header before and after. Each part is a signed 64-bit length
// (-1: no such file) and its bytes; last comes the CRC-32 of everything
// before it. The previous build's "HOLTERR1" has no number and no names (its
// four parts follow the magic); it is read, and finished only where its
// parts read as the study's own.
#include <filesystem>
#include <optional>
#include <string>

class TRecordJournal {
public:
    struct Contents {
        // 0 in a journal of the previous layout, which names no study.
        int studyId = 0;
        std::string studyFileName;
        std::string ecgFileName;
        std::optional<std::string> studyFileBefore;
        std::string studyFileAfter;
        std::string headerBefore;
        std::string headerAfter;
    };

    static std::filesystem::path pathFor(const std::filesystem::path& studyFile);
    // Written whole and synced with its folder; FileError on failure (a
    // journal whose rename could not be synced is removed again).
    static void write(const std::filesystem::path& path, const Contents& contents);
    // The bytes write() stores.
    static std::string bytesOf(const Contents& contents);
    // Nothing when there is no journal; `damaged` set (and nothing given)
    // when one is there but fails its check.
    static std::optional<Contents> read(const std::filesystem::path& path, bool& damaged);
    // The same from bytes read already.
    static std::optional<Contents> parse(std::string_view bytes);
    // Removes the journal and syncs its folder; false when it stays.
    static bool remove(const std::filesystem::path& path) noexcept;
};
