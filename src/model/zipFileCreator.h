#pragma once
// Writes a zip archive from a list of files and a global comment.
#include <string>
#include <string_view>
#include <vector>

class TZipFileCreator {
public:
    // The archive is written under "<archive path><tag><pid>_<n>" and renamed
    // once whole. A save removes those a killed save left in its folder.
    static constexpr std::string_view kTemporaryTag = ".archive-tmp";

    TZipFileCreator() = default;

    // Stored as given; whether the file exists is checked by SaveToFile.
    void AddFile(const std::string& path);
    void SetComment(const std::string& text);

    // Writes every added file, deflated under its bare file name, and the
    // comment. The archive appears at the path only once it is complete; on
    // failure a file already there is left as it was, and no temporary file
    // stays. Raises holter::ArchiveError ("Cannot create zip file", "Cannot
    // write zip file") or holter::FileError when an added file cannot be read.
    void SaveToFile(const std::string& archivePath);

private:
    std::vector<std::string> files;
    std::string comment;
};
