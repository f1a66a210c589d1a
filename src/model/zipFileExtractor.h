#pragma once
// Reads a zip archive: its global comment and its entries, one at a time or
// by name. Entry names are only compared, never used as paths.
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
    // to case); false, with nothing written, when there is none.
    bool LocateAndExtractFile(const std::string& name, const std::string& targetPath);

private:
    // Writes the current entry to the target (replaced), gives it the
    // entry's time, and raises "Zip file corrupted" after writing it when
    // its checksum does not match.
    void extractCurrentFile(const std::string& targetPath);

    void* archive = nullptr;
    int fileCount = 0;
    int currentIndex = 0;
    std::string comment;
};
