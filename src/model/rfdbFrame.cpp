// Construction, cursors, numbering and the default report options of the
// file-backed study database.
#include "model/ecgHeader.h"
#include "model/holterReportData.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rfdbRecords.h"

#include "platform/errors.h"
#include "platform/folderLock.h"
#include "platform/fsutil.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "model/studyArchive.h"

#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <set>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The lock file that makes one program the only writer of a folder.
constexpr const char* kLockFileName = "LOCK";

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<name>.tmp<pid>_<n>" (fsutil::temporarySibling) over one of the names the
// database itself writes whole: its tables, a study's files, the archive
// staging folder.
bool isOwnLeftover(std::string_view name)
{
    const size_t tmp = name.rfind(".tmp");
    if (tmp == std::string_view::npos)
        return false;
    const std::string_view suffix = name.substr(tmp + 4);
    const size_t underscore = suffix.find('_');
    if (underscore == std::string_view::npos || !allDigits(suffix.substr(0, underscore))
        || !allDigits(suffix.substr(underscore + 1)))
        return false;
    const std::string_view base = name.substr(0, tmp);
    for (const char* table : {"STUDIES", "PATIENTS", "HEADINGS", "DefaultReportOptions", "archive"})
        if (base == table)
            return true;
    if (base.size() < 9 || !allDigits(base.substr(0, 8)))
        return false;
    const std::string_view extension = base.substr(8);
    for (const char* own : holter::studyarchive::kExtensions)
        if (extension == own)
            return true;
    return extension == ".journal" || extension == ".record.journal" || extension == TRawFileHolterDatabase::kReprocessMark;
}

std::string folderInUseMessage(const fs::path& folder)
{
    // Checked to hold exactly one "%s".
    const std::string format = holter::i18n::translateFormat(
        holter::i18n::kDefaultDomain, "La base de datos de la carpeta \"%s\" está abierta en otro programa.");
    const size_t at = format.find("%s");
    return format.substr(0, at) + folder.string() + format.substr(at + 2);
}

} // namespace


fs::path defaultDatabaseFolder()
{
    const fs::path beside = holter::fsutil::executableDir() / "HOLTER.DB";
    std::error_code ec;
    fs::create_directory(beside, ec);
    if (fs::is_directory(beside, ec) && ::access(beside.c_str(), W_OK) == 0)
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(data.toStdString()) / "Mirovanta Holter 3" / "HOLTER.DB";
}

TRawFileHolterDatabase::TRawFileHolterDatabase(const fs::path& folder_, const fs::path& settingsPath)
    : folder(folder_)
{
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows in the lock below
    // Two programs rewriting the tables from memory would lose each other's
    // entries: the first keeps the folder, the second opens nothing.
    lock = std::make_unique<holter::FolderLock>(folder, kLockFileName);
    if (!lock->held())
        throw holter::FileError(folderInUseMessage(folder));
    clearLeftovers();
    config = std::make_unique<holter::Settings>(settingsPath);
    // Taken before anything here saves the index again.
    std::error_code timeEc;
    const fs::file_time_type indexTime = fs::last_write_time(folder / "STUDIES", timeEc);

    // A damaged table is set aside and rebuilt from the files it indexes:
    // starting it empty would hand out numbers that are still in use.
    try {
        loadStudyTable();
    } catch (const holter::XmlParseError&) {
        rebuildStudyTable(true);
    }
    try {
        loadPatientTable();
    } catch (const holter::XmlParseError&) {
        rebuildPatientTable(true);
    }
    try {
        loadHeadings();
    } catch (const holter::XmlParseError&) {
        // The zero-byte file of a first start; the list stays empty. A damaged
        // file is kept as it is until the next save sets it aside.
        std::error_code ec;
        headingsDamaged = fs::file_size(folder / "HEADINGS", ec) > 0 && !ec;
    }
    finishInterruptedRecordSaves();
    relistDroppedPatients();
    relistStudiesFromFiles();
    clearInterruptedStudies();
    clearUnlistedImportPatients();
    if (!timeEc)
        moveUnindexedStudyFiles(indexTime);
    openDefaultReportOptions();
}

TRawFileHolterDatabase::~TRawFileHolterDatabase()
{
    try {
        saveDefaultReportOptions();
    } catch (...) {
        // Destructors never throw; callers that care save first.
    }
    releaseOpenStudies();
}

void TRawFileHolterDatabase::clearLeftovers() noexcept
{
    // Only the lock holder gets here, so no other program's rewrite is in
    // progress.
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isOwnLeftover(it->path().filename().string()))
            found.push_back(it->path());
    for (const fs::path& path : found) {
        std::error_code removeEc;
        fs::remove_all(path, removeEc);
    }
}

bool TRawFileHolterDatabase::studyRecordReads(int number) noexcept
{
    StudyData record;
    try {
        return readStudyFile(studyFilePath(number, ".study"), record);
    } catch (...) {
        return false;
    }
}

void TRawFileHolterDatabase::relistStudiesFromFiles() noexcept
{
    std::vector<std::string> names;
    try {
        names = holter::fsutil::listFilesChecked(folder, ".study");
    } catch (...) {
        return;
    }
    bool studiesChanged = false;
    bool patientsChanged = false;
    for (const std::string& name : names) {
        if (name.size() != 14 || !name.ends_with(".study") || !allDigits(std::string_view(name).substr(0, 8)))
            continue;
        const int number = std::stoi(name.substr(0, 8));
        const auto listed = std::find_if(studies.begin(), studies.end(),
                                         [number](const StudyData& s) { return s.id == number; });
        if (listed != studies.end() && listed->status != INVALID_STUDY_STATUS)
            continue;
        StudyData record;
        try {
            if (!readStudyFile(folder / name, record) || record.id != number)
                continue;
        } catch (...) {
            continue;  // a record that does not read is the unindexed files' case
        }
        // A recorded study without its recording would only fail to open.
        std::error_code ecgEc;
        if (listed == studies.end() && record.status != NEW_STUDY
            && !fs::is_regular_file(studyFilePath(number, ".ecg"), ecgEc))
            continue;
        if (listed != studies.end()) {
            if (record.status != INVALID_STUDY_STATUS) {
                listed->status = record.status;
                studiesChanged = true;
            }
            continue;
        }
        qWarning("Listed study %d again from its own record \"%s\"", number, name.c_str());
        studies.push_back(record);
        studiesChanged = true;
        // An archive load cut short between the two tables: the patient is
        // in the ECG header under the number the record names.
        PatientData patient;
        if (findPatient(record.patientId, patient))
            continue;
        try {
            if (readPatientFromEcg(studyFilePath(number, ".ecg"), patient) && patient.id == record.patientId) {
                patients.push_back(patient);
                patientsChanged = true;
            }
        } catch (...) {
        }
    }
    // A table that cannot be saved now keeps the records in memory, and the
    // next save writes them.
    try {
        if (studiesChanged)
            saveStudyTable();
        if (patientsChanged)
            savePatientTable();
    } catch (...) {
    }
}

void TRawFileHolterDatabase::clearInterruptedStudies() noexcept
{
    std::vector<int> interrupted;
    for (const StudyData& s : studies)
        if (s.status == NEW_STUDY)
            interrupted.push_back(s.id);
    for (const int id : interrupted) {
        try {
            const fs::path ecg = studyFilePath(id, ".ecg");
            std::error_code ec;
            const auto size = fs::file_size(ecg, ec);
            if (!ec && size > holter::ecgheader::kHeaderSize) {
                const fs::path aside = asideName(ecg);
                const auto record = std::find_if(studies.begin(), studies.end(),
                                                 [id](const StudyData& s) { return s.id == id; });
                const PatientData patient = patientOf(*record);
                setAside(ecg);
                partialRecordings.push_back({id, patient.surname, patient.name, aside});
                qWarning("Kept the recording of interrupted study %d as \"%s\"", id, aside.c_str());
            }
            for (const char* extension : holter::studyarchive::kExtensions)
                fs::remove(studyFilePath(id, extension), ec);
            std::erase_if(studies, [id](const StudyData& s) { return s.id == id; });
            saveStudyTable();
        } catch (...) {
            // Left for the next start; the study opens anew meanwhile.
        }
    }

    // Scratch numbers lie above any study number the database gives out.
    std::error_code ec;
    std::vector<fs::path> scratch;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 12 || !name.ends_with(".ecg") || !allDigits(std::string_view(name).substr(0, 8)))
            continue;
        const int number = std::stoi(name.substr(0, 8));
        if (number >= kFirstScratchNumber && number < kFirstScratchNumber + kScratchNumbers
            && std::none_of(studies.begin(), studies.end(), [number](const StudyData& s) { return s.id == number; }))
            scratch.push_back(it->path());
    }
    for (const fs::path& path : scratch) {
        std::error_code removeEc;
        fs::remove(path, removeEc);
    }
}

void TRawFileHolterDatabase::moveUnindexedStudyFiles(fs::file_time_type indexTime) noexcept
{
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 9 || !allDigits(std::string_view(name).substr(0, 8))
            || std::find(holter::studyarchive::kExtensions.begin(), holter::studyarchive::kExtensions.end(),
                         name.substr(8))
                   == holter::studyarchive::kExtensions.end())
            continue;
        const int number = std::stoi(name.substr(0, 8));
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)
            || std::any_of(studies.begin(), studies.end(), [number](const StudyData& s) { return s.id == number; })
            || studyRecordReads(number))
            continue;
        // A number without a study record at all was never a study being
        // written (its record comes first); only an archive load cut short
        // before its record was moved in leaves files so.
        const fs::file_time_type written = it->last_write_time(fileEc);
        std::error_code recordEc;
        const bool noRecord = !fs::exists(studyFilePath(number, ".study"), recordEc) && !recordEc;
        if (noRecord || (!fileEc && written < indexTime))
            found.push_back(it->path());
    }
    if (found.empty())
        return;
    const fs::path aside = folder / kUnindexedFolder;
    fs::create_directory(aside, ec);
    for (const fs::path& path : found) {
        fs::path target = aside / path.filename();
        std::error_code existsEc;
        for (int n = 1; fs::exists(fs::symlink_status(target, existsEc)); ++n)
            target = aside / (path.filename().string() + "." + std::to_string(n));
        try {
            holter::fsutil::replaceFile(path, target);
            holter::fsutil::syncFolderOf(path);
            movedUnindexed.push_back(target);
            qWarning("Moved study file \"%s\", which the index does not list, to \"%s\"", path.c_str(),
                     target.c_str());
        } catch (const holter::FileError&) {
            // Left where it is; the next start tries again.
        }
    }
}

void TRawFileHolterDatabase::openDefaultReportOptions()
{
    const std::string path = (folder / "DefaultReportOptions").string();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        try {
            defaultReportOptions = std::make_unique<TXmlFileHolterReportData>(path, false);
            return;
        } catch (const holter::XmlParseError&) {
            setAside(path);
        }
    }
    defaultReportOptions = std::make_unique<TXmlFileHolterReportData>(path, true);
}

void TRawFileHolterDatabase::saveDefaultReportOptions()
{
    if (defaultReportOptions)
        defaultReportOptions->save();
}

fs::path TRawFileHolterDatabase::asideName(const fs::path& path)
{
    fs::path target = path;
    target += ".bad";
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = path;
        target += ".bad." + std::to_string(n);
    }
    return target;
}

void TRawFileHolterDatabase::setAside(const fs::path& path)
{
    holter::fsutil::replaceFile(path, asideName(path));
}

void TRawFileHolterDatabase::copyAside(const fs::path& path)
{
    std::error_code ec;
    if (!fs::copy_file(path, asideName(path), ec) || ec)
        throw holter::FileError("Cannot copy file \"" + path.string() + "\": " + ec.message());
    holter::fsutil::syncFolderOf(path);
}

fs::path TRawFileHolterDatabase::studyFilePath(int studyId, const char* extension) const
{
    char stem[16];
    std::snprintf(stem, sizeof stem, "%08d", studyId);
    return folder / (std::string(stem) + extension);
}

bool TRawFileHolterDatabase::firstStudy(StudyData& data)
{
    return holter::rfdb::cursorFirst(studies, studyCursor, data);
}

bool TRawFileHolterDatabase::nextStudy(StudyData& data)
{
    return holter::rfdb::cursorNext(studies, studyCursor, data);
}

bool TRawFileHolterDatabase::firstPatient(PatientData& data)
{
    return holter::rfdb::cursorFirst(patients, patientCursor, data);
}

bool TRawFileHolterDatabase::nextPatient(PatientData& data)
{
    return holter::rfdb::cursorNext(patients, patientCursor, data);
}

int TRawFileHolterDatabase::newStudyNumber()
{
    int highest = 0;
    StudyData record;
    for (bool found = firstStudy(record); found; found = nextStudy(record))
        highest = std::max(highest, record.id);
    // A number whose files are still on disk (a damaged index, a failed
    // delete) would overwrite them.
    if (highest == INT_MAX)
        throw holter::ModelError("TRawFileHolterDatabase::newStudyNumber : no quedan números de estudio");
    const std::set<int> onDisk = numbersWithFiles();
    int number = highest + 1;
    while (onDisk.contains(number)) {
        if (number == INT_MAX)
            throw holter::ModelError("TRawFileHolterDatabase::newStudyNumber : no quedan números de estudio");
        ++number;
    }
    return number;
}

std::set<int> TRawFileHolterDatabase::numbersWithFiles() const
{
    // "NNNNNNNN." and anything: the six files, the copies and recordings
    // kept aside, the leftovers of rewrites.
    std::set<int> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 9 && name[8] == '.' && allDigits(std::string_view(name).substr(0, 8)))
            numbers.insert(std::stoi(name.substr(0, 8)));
    }
    return numbers;
}

int TRawFileHolterDatabase::newPatientNumber()
{
    // Studies keep the number of a deleted patient; a new patient must not
    // inherit them.
    int highest = 0;
    PatientData patient;
    for (bool found = firstPatient(patient); found; found = nextPatient(patient))
        highest = std::max(highest, patient.id);
    StudyData study;
    for (bool found = firstStudy(study); found; found = nextStudy(study))
        highest = std::max(highest, study.patientId);
    if (highest == INT_MAX)
        throw holter::ModelError("TRawFileHolterDatabase::newPatientNumber : no quedan números de paciente");
    return highest + 1;
}

void TRawFileHolterDatabase::setDefaultReportOption(const std::string& key, const std::string& value)
{
    defaultReportOptions->setOption(key, value);
}

std::string TRawFileHolterDatabase::getDefaultReportOption(const std::string& key)
{
    return defaultReportOptions->getOption(key);
}
