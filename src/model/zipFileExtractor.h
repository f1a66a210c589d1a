#pragma once
// Reads a zip archive: its global comment and its entries, one at a time or
// by name. Entry names are only compared, never used as paths.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

class TZipFileExtractor {
public:
    // Opens the archive; the first entry is the current one. Raises
    // holter::ArchiveError ("Cannot open zip file", "Cannot read zip file").
    explicit TZipFileExtractor(const std::string& archivePath);
    ~TZipFileExtractor();
    TZipFileExtractor(const TZipFileExtractor&) = delete;
    TZipFileExtractor& operator=(const TZipFileExtractor&) = delete;

    std::string GetComment() const { return comment; }
    int GetFileCount() const { return fileCount; }
    // Name of the current entry (at most 256 characters).
    std::string GetNextFilename();
    // Extracts the current entry and moves to the next; nothing once every
    // entry has been passed.
    void ExtractNextFile(const std::string& targetPath);
    // Extracts the first entry whose name equals `name` (a-z without regard
    // to case); false, with nothing written, when there is none. An entry
    // that declares more than maxBytes is refused before anything is written
    // ("Zip file entry too large").
    bool LocateAndExtractFile(const std::string& name, const std::string& targetPath,
                              std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

    // The first `count` bytes of the entry named as LocateAndExtractFile
    // finds it (all of it when shorter) and the size the entry declares,
    // with nothing written; false when there is no such entry. Raises "Cannot
    // read zip file" when the entry cannot be read.
    bool LocateAndReadStart(const std::string& name, std::size_t count, std::string& start,
                            std::uint64_t& declaredSize);

private:
    // Makes the entry named `name` the current one; false when there is none.
    bool locate(const std::string& name);

    // Streams the current entry to the target (replaced) and syncs it to the
    // device, gives it the entry's time, and raises "Zip file corrupted" after writing it when
    // its checksum does not match or its data is longer or shorter than the
    // size it declares.
    void extractCurrentFile(const std::string& targetPath,
                            std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

    void* archive = nullptr;
    int fileCount = 0;
    int currentIndex = 0;
    std::string comment;
};
