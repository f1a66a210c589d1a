#pragma once
// A study archive: one zip file holding those of a study's six files that
// exist, each under its bare name, with a comment that names the study:
// "[holterArchive]\nStudyID=<n>\n".
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace holter::studyarchive {

// The six files of a study, in archive order.
inline constexpr std::array<const char*, 6> kExtensions = {".study", ".ecg",    ".beats",
                                                           ".class", ".events", ".report"};

// Study numbers an archive may carry; higher ones belong to scratch files.
inline constexpr int kMaxStudyNumber = 9999999;

// "%08d" plus the extension: "00000012.study".
std::string fileName(int studyNumber, std::string_view extension);

std::string comment(int studyNumber);

// The "StudyID" of section "holterArchive" of the comment read as INI text
// (section and key names without regard to case); 0 when it is missing, not
// an integer, or outside 1 to kMaxStudyNumber.
int studyNumberFromComment(std::string_view comment);

// Writes the archive of study `studyNumber` from the files of it found in
// `folder`. The study need not be closed or in the index.
void save(const std::filesystem::path& folder, int studyNumber, const std::string& archivePath);

} // namespace holter::studyarchive
