#pragma once
// A study archive: one zip file holding those of a study's six files that
// exist, each under its bare name, with a comment that names the study:
// "[holterArchive]\nStudyID=<n>\n".
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TZipFileExtractor;

namespace holter::studyarchive {

// The six files of a study, in archive order.
inline constexpr std::array<const char*, 6> kExtensions = {".study", ".ecg",    ".beats",
                                                           ".class", ".events", ".report"};

// Study numbers an archive may carry; higher ones belong to scratch files.
inline constexpr int kMaxStudyNumber = 9999999;

// The largest entry of that extension a study archive may hold; larger ones
// are refused before extraction. Far above what a 48-hour, 3-channel study
// writes; the ECG file is bounded by its own format.
std::uint64_t maxEntryBytes(std::string_view extension);

// An archive holds what the workstation itself stores as a study, and no
// more: at most the three channels of its recorders, at the rates the
// processing takes, and at most the 48 hours the processing spans.
inline constexpr int kMaxChannels = 3;
inline constexpr int kSamplingRates[] = {100, 250};
inline constexpr std::uint64_t kMaxRecordingSeconds = 48 * 3600;

// A channel count and sampling rate the workstation stores a study at; each
// alone, as a processed study's files give them.
bool isStoredFormat(int channels, int samplingRate);
bool isStoredChannelCount(int channels);
bool isStoredSamplingRate(int samplingRate);

// The size an archived ECG file may have by its own header text (the bytes
// before the first NUL): the header area and at most kMaxRecordingSeconds
// of samples of the channels and sampling rate it names. Only the header
// area when the header is not well-formed or names a format the workstation
// does not store.
std::uint64_t maxEcgBytes(std::string_view headerText);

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

// The entries of an archived study extracted into a fresh folder inside the
// database folder under the new study number, so that they can be checked
// before anything enters the database. Entry names are only looked up, never
// used as paths. The folder and whatever is still in it are removed with the
// object; files moved into place are removed too unless kept.
class StagedStudy {
public:
    // Extracts the study record of `archivedNumber` when the archive holds
    // it, within maxEntryBytes: it is checked before the big entries cost
    // any disk. Raises the extractor's errors, or FileError when the folder
    // cannot be made.
    StagedStudy(const std::filesystem::path& databaseFolder, TZipFileExtractor& archive,
                int archivedNumber, int newNumber);
    // Then the other entries that exist, each within maxEntryBytes and the
    // bound `boundOf` gives its extension.
    void extractFiles(TZipFileExtractor& archive, int archivedNumber,
                      const std::function<std::uint64_t(const std::string&)>& boundOf);
    ~StagedStudy();
    StagedStudy(const StagedStudy&) = delete;
    StagedStudy& operator=(const StagedStudy&) = delete;

    // Where the file of that extension is staged, and whether it was in the
    // archive.
    std::filesystem::path file(std::string_view extension) const;
    bool has(std::string_view extension) const;

    // Moves every staged file into the database folder, the study record
    // last. On failure the files already moved are removed again and
    // FileError is raised.
    void moveIntoPlace();
    // Keeps the moved files when the object goes.
    void keep() { kept_ = true; }

private:
    void extract(TZipFileExtractor& archive, int archivedNumber, const char* extension, std::uint64_t maxBytes);

    std::filesystem::path databaseFolder_;
    std::filesystem::path folder_;
    int number_;
    std::vector<std::string> staged_; // extensions, in archive order
    std::vector<std::filesystem::path> placed_;
    bool kept_ = false;
};

} // namespace holter::studyarchive
