// Study archives: a study's files in one zip file, loaded into another
// database under its own number or a new one.
#include "model/rawFileHolterDatabase.h"
#include "model/studyArchive.h"
#include "model/zipFileExtractor.h"

#include "platform/errors.h"
#include "platform/i18n.h"

#include <cstdint>

namespace fs = std::filesystem;
using holter::studyarchive::StagedStudy;

namespace {

// A study record holds a few kilobytes of text; an archive entry far larger
// is no record of ours and is not read into memory.
constexpr std::uintmax_t kMaxStudyRecordBytes = 1024 * 1024;

bool oversized(const fs::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec || size > kMaxStudyRecordBytes;
}

holter::ArchiveError invalidArchive()
{
    return holter::ArchiveError(holter::i18n::tr("El archivo no es válido."));
}

} // namespace

void TRawFileHolterDatabase::saveStudyArchive(int studyId, const std::string& archivePath)
{
    holter::studyarchive::save(folder, studyId, archivePath);
}

int TRawFileHolterDatabase::loadStudyArchive(const std::string& archivePath)
{
    TZipFileExtractor archive(archivePath);
    const int archived = holter::studyarchive::studyNumberFromComment(archive.GetComment());
    if (archived == 0)
        throw invalidArchive();

    // A number held by a record or by files on disk is not reused; the files
    // of a damaged index would otherwise be overwritten.
    bool taken = false;
    StudyData record;
    for (bool found = firstStudy(record); found && !taken; found = nextStudy(record))
        taken = record.id == archived;
    for (const char* extension : holter::studyarchive::kExtensions) {
        std::error_code ec;
        taken = taken || fs::exists(studyFilePath(archived, extension), ec);
    }
    const int number = taken ? newStudyNumber() : archived;

    // Nothing enters the database until the study record and the ECG header
    // have been read from the extracted files; any fault on the way removes
    // everything extracted.
    std::unique_ptr<StagedStudy> staged;
    StudyData study;
    PatientData patient;
    try {
        staged = std::make_unique<StagedStudy>(folder, archive, archived, number);
        if (!staged->has(".study") || !staged->has(".ecg") || oversized(staged->file(".study"))
            || !readStudyFile(staged->file(".study"), study)
            || study.status == INVALID_STUDY_STATUS || !readPatientFromEcg(staged->file(".ecg"), patient))
            throw invalidArchive();
    } catch (const holter::ArchiveError&) {
        throw invalidArchive();
    } catch (const holter::ConversionError&) {
        throw invalidArchive();
    }

    // Until keep(), a failure takes the placed files away again.
    staged->moveIntoPlace();
    addPatient(patient);
    study.id = number;
    study.patientId = patient.id;
    writeStudyFile(studyFilePath(number, ".study"), study);
    studies.push_back(study);
    try {
        saveStudyTable();
    } catch (...) {
        studies.pop_back();
        throw;
    }
    staged->keep();
    return number;
}
