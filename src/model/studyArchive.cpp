/*
 * Names, bounds and packs a study's files into a zip archive, and stages an archive's entries for
 * import. save zips whichever of the six files exist, with a comment built by comment();
 * studyNumberFromComment reads the number back. StagedStudy first extracts the study record, then,
 * through extractFiles, the other entries, each capped by maxEntryBytes, into a temporary folder
 * under the new study number. moveIntoPlace moves them into the database folder. The destructor
 * removes the folder and, unless keep was called, the moved files.
 */
#include "model/studyArchive.h"

#include "model/ecgHeader.h"
#include "model/zipFileCreator.h"
#include "model/zipFileExtractor.h"
#include "platform/fsutil.h"
#include "platform/errors.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"
#include "platform/xml.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace holter::studyarchive {

namespace {

const char* const kSection = "holterArchive";
const char* const kKey = "StudyID";

constexpr std::uint64_t kMiB = 1024 * 1024;

} // namespace

std::uint64_t maxEntryBytes(std::string_view extension)
{
    // A beat record of 3 channels takes 176 bytes: 48 hours at 4 beats a
    // second are about 120 MiB. Classes hold an index per beat and a few
    // hundred kilobytes per class; events 273 bytes each.
    if (extension == ".study")
        return 1 * kMiB;
    if (extension == ".report")
        return 64 * kMiB;
    if (extension == ".events")
        return 256 * kMiB;
    if (extension == ".beats" || extension == ".class")
        return 1024 * kMiB;
    // One byte per sample per channel: 3 channels at 250 Hz for 172800 seconds give 129600000
    // bytes after the header area.
    if (extension == ".ecg")
        return ecgheader::kHeaderSize
               + kMaxChannels * static_cast<std::uint64_t>(*std::max_element(std::begin(kSamplingRates),
                                                                               std::end(kSamplingRates)))
                     * kMaxRecordingSeconds;
    // Any other extension gets a bound of 0.
    return 0;
}

bool isStoredChannelCount(int channels)
{
    return channels >= 1 && channels <= kMaxChannels;
}

bool isStoredSamplingRate(int samplingRate)
{
    return std::find(std::begin(kSamplingRates), std::end(kSamplingRates), samplingRate) != std::end(kSamplingRates);
}

bool isStoredFormat(int channels, int samplingRate)
{
    return isStoredChannelCount(channels) && isStoredSamplingRate(samplingRate);
}

std::uint64_t maxEcgBytes(std::string_view headerText)
{
    pugi::xml_document doc;
    // A header that fails to parse, lacks numeric channels or rate, or names a format not stored
    // is bounded to the header area alone.
    if (!ecgheader::parse(headerText, doc))
        return ecgheader::kHeaderSize;
    const pugi::xml_node ecg = doc.document_element().child("ecg");
    int channels = 0;
    int rate = 0;
    try {
        channels = numtext::parseInt(xml::getElementText(ecg, "channels"));
        rate = numtext::parseInt(xml::getElementText(ecg, "samplingRate"));
    } catch (const ConversionError&) {
        return ecgheader::kHeaderSize;
    }
    if (!isStoredFormat(channels, rate))
        return ecgheader::kHeaderSize;
    // For 2 channels at 100 Hz: 2 x 100 x 172800 = 34560000 bytes of samples after the header
    // area.
    return ecgheader::kHeaderSize
           + static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(rate) * kMaxRecordingSeconds;
}

std::string fileName(int studyNumber, std::string_view extension)
{
    char digits[16];
    // Zero-padded to eight digits; larger numbers print in full, and 16 bytes hold any int with
    // its sign.
    std::snprintf(digits, sizeof digits, "%08d", studyNumber);
    return std::string(digits).append(extension);
}

std::string comment(int studyNumber)
{
    return std::string("[") + kSection + "]\n" + kKey + "=" + numtext::formatInt(studyNumber) + "\n";
}

int studyNumberFromComment(std::string_view comment)
{
    bool inSection = false;
    size_t start = 0;
    // The <= lets a final line with no line break be read; a "\r\n" pair yields an empty line
    // between its two characters, which matches nothing.
    while (start <= comment.size()) {
        size_t end = comment.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = comment.size();
        const std::string line = text::trim(comment.substr(start, end - start));
        start = end + 1;

        // Every section header sets inSection, so a later, different section turns key matching
        // off again.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inSection = text::equalsNoCase(text::trim(std::string_view(line).substr(1, line.size() - 2)),
                                           kSection);
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos
            || !text::equalsNoCase(text::trim(std::string_view(line).substr(0, eq)), kKey))
            continue;
        // The first StudyID line in the section decides: a non-integer or out-of-range value gives
        // 0 without looking further.
        try {
            const int number = numtext::parseInt(std::string_view(line).substr(eq + 1));
            return number >= 1 && number <= kMaxStudyNumber ? number : 0;
        } catch (const ConversionError&) {
            return 0;
        }
    }
    return 0;
}

void save(const std::filesystem::path& folder, int studyNumber, const std::string& archivePath)
{
    TZipFileCreator creator;
    for (const char* extension : kExtensions) {
        const std::filesystem::path file = folder / fileName(studyNumber, extension);
        std::error_code ec;
        // A file whose existence cannot be checked counts as absent; files are added in
        // kExtensions order.
        if (std::filesystem::exists(file, ec))
            creator.AddFile(file.string());
    }
    creator.SetComment(comment(studyNumber));
    creator.SaveToFile(archivePath);
}

StagedStudy::StagedStudy(const std::filesystem::path& databaseFolder, TZipFileExtractor& archive,
                         int archivedNumber, int newNumber)
    : databaseFolder_(databaseFolder),
      folder_(fsutil::temporarySibling(databaseFolder / "archive")),
      number_(newNumber)
{
    std::error_code ec;
    // create_directory returns false when the path already exists, so the staging folder is always
    // newly made by this object.
    if (!std::filesystem::create_directory(folder_, ec) || ec)
        throw FileError("error creating file");
    try {
        extract(archive, archivedNumber, kExtensions.front(), maxEntryBytes(kExtensions.front()));
    } catch (...) {
        std::filesystem::remove_all(folder_, ec);
        throw;
    }
}

void StagedStudy::extract(TZipFileExtractor& archive, int archivedNumber, const char* extension,
                          std::uint64_t maxBytes)
{
    // The entry is looked up under the archived number but written under the new one; staged_
    // records only entries that were found.
    if (archive.LocateAndExtractFile(fileName(archivedNumber, extension), file(extension).string(), maxBytes))
        staged_.emplace_back(extension);
}

void StagedStudy::extractFiles(TZipFileExtractor& archive, int archivedNumber,
                               const std::function<std::uint64_t(const std::string&)>& boundOf)
{
    for (const char* extension : kExtensions) {
        // The study record, already staged by the constructor, is not extracted twice.
        if (!has(extension))
            extract(archive, archivedNumber, extension, std::min(maxEntryBytes(extension), boundOf(extension)));
    }
}

StagedStudy::~StagedStudy()
{
    std::error_code ec;
    // Every error is collected in ec and ignored, so the destructor does not throw.
    if (!kept_) {
        for (const auto& path : placed_)
            std::filesystem::remove(path, ec);
    }
    std::filesystem::remove_all(folder_, ec);
}

std::filesystem::path StagedStudy::file(std::string_view extension) const
{
    return folder_ / fileName(number_, extension);
}

bool StagedStudy::has(std::string_view extension) const
{
    return std::find(staged_.begin(), staged_.end(), extension) != staged_.end();
}

void StagedStudy::moveIntoPlace()
{
    // The study record last: start-up lists a study again from its record,
    // so the record must not be there before the files it names.
    std::vector<std::string> order = staged_;
    // stable_partition keeps the archive order of the other files and moves ".study" to the end.
    std::stable_partition(order.begin(), order.end(), [](const std::string& e) { return e != ".study"; });
    try {
        for (const std::string& extension : order) {
            const std::filesystem::path target = databaseFolder_ / fileName(number_, extension);
            fsutil::replaceFile(file(extension), target);
            // Recorded only after its move succeeded, so the rollback removes only files that
            // reached the database folder.
            placed_.push_back(target);
        }
    } catch (...) {
        std::error_code ec;
        for (const auto& path : placed_)
            std::filesystem::remove(path, ec);
        // Cleared so the destructor does not remove them a second time.
        placed_.clear();
        throw;
    }
}

} // namespace holter::studyarchive
