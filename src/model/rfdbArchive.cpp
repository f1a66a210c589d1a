// Study archives: a study's files in one zip file, loaded into another
// database under its own number or a new one.
#include "model/beatClassification.h"
#include "model/ecgHeader.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/studyArchive.h"
#include "model/studyArchiveCheck.h"
#include "model/zipFileExtractor.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace fs = std::filesystem;
using holter::studyarchive::StagedStudy;

namespace {

// Gives the staged ECG file the numbers the study and its patient get in
// this database: an index rebuilt from the headers must not file the study
// under the archive's numbers. The file is not in the database yet, so it
// is written in place and synced before it is moved there.
void renumberStagedHeader(const fs::path& ecgFile, int studyId, int patientId)
{
    const std::string text = holter::ecgheader::readText(ecgFile);
    std::string header = holter::ecgheader::renumber(text, studyId, patientId);
    if (header == text)
        return;
    // The text, its terminator and zeros over what is left of the old text.
    header.resize(std::max(header.size() + 1, text.size()), '\0');
    holter::StdioFile f;
    if (!f.open(ecgFile.string(), "rb+"))
        throw holter::FileError("error opening file");
    f.write(header.data(), header.size());
    f.sync();
    if (!f.close())
        throw holter::FileError("error writing file");
}

holter::ArchiveError invalidArchive()
{
    return holter::ArchiveError(holter::i18n::tr("El archivo no es válido."));
}

} // namespace

namespace {

// An archive refused with the reason the user is told.
struct Unloadable : holter::ArchiveError {
    explicit Unloadable(const std::string& reason)
        : holter::ArchiveError(holter::i18n::fillIn(
              holter::i18n::translateFormat(holter::i18n::kDefaultDomain, "El archivo no es válido: %s."), {reason}))
    {
    }
};

} // namespace

void TRawFileHolterDatabase::saveStudyArchive(int studyId, const std::string& archivePath)
{
    // An open study's beat list may hold changes not yet in its file, and
    // a save that failed leaves its edit to the next one; a closed study's
    // edit that a crash cut short is ended as its opening would.
    finishInterruptedRecordSave(studyId);
    const auto open = std::find_if(openStudies.begin(), openStudies.end(),
                                   [&](const THolterStudy* s) { return s->id == studyId; });
    if (open == openStudies.end()) {
        PartlyUndoneEdit partly;
        const THolterStudy::InterruptedEdit ended = finishInterruptedEdit(studyId, partly);
        // An edit undone only in part is told here, as an opening would tell
        // it (no opening will); the archive waits for the next try.
        if (ended == THolterStudy::InterruptedEdit::PartlyUndone)
            throw holter::ModelError(partlyUndoneEditText(partly));
        if (ended != THolterStudy::InterruptedEdit::None)
            qWarning("Study %d: an interrupted edit was ended before the study was archived", studyId);
    } else if ((*open)->classification) {
        (*open)->classification->save();
    } else if (auto* beats = dynamic_cast<TRawFileBeatList*>((*open)->beats)) {
        beats->flush();
    }
    // "Saved" only for what loads back: the load's own checks, on the files
    // as they are now.
    holter::studyarchive::StudyContents contents;
    StudyData record;
    std::error_code ec;
    if (fs::exists(studyFilePath(studyId, ".study"), ec) && readStudyFile(studyFilePath(studyId, ".study"), record))
        contents.record = record;
    for (const char* extension : holter::studyarchive::kExtensions) {
        const auto size = fs::file_size(studyFilePath(studyId, extension), ec);
        if (!ec)
            contents.sizes[extension] = size;
    }
    if (contents.sizes.contains(".ecg"))
        contents.ecgHeader = holter::ecgheader::readText(studyFilePath(studyId, ".ecg"));
    std::string why = holter::studyarchive::whyNotLoadable(contents);
    if (why.empty())
        why = holter::studyarchive::whyClassesNotLoadable(
            contents, studyFilePath(studyId, ".ecg"), studyFilePath(studyId, ".beats"),
            studyFilePath(studyId, ".class"), holter::studyarchive::fileName(studyId, ".class"));
    if (!why.empty())
        throw holter::ArchiveError(holter::i18n::fillIn(
            holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                          "El estudio no se guardó en el archivo porque no se podría recuperar de "
                                          "él: %s."),
            {why}));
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
    bool taken = numbersWithFiles().contains(archived);
    StudyData record;
    for (bool found = firstStudy(record); found && !taken; found = nextStudy(record))
        taken = record.id == archived;
    const int number = taken ? newStudyNumber() : archived;

    // Nothing enters the database until the study record and the ECG header
    // have been read from the extracted files; any fault on the way removes
    // everything extracted.
    std::unique_ptr<StagedStudy> staged;
    StudyData study;
    PatientData patient;
    try {
        // The study record first: an archive that is none costs no disk for
        // its big entries.
        staged = std::make_unique<StagedStudy>(folder, archive, archived, number);
        if (!staged->has(".study") || !readStudyFile(staged->file(".study"), study)
            || study.status == INVALID_STUDY_STATUS)
            throw invalidArchive();
        // Every entry is bounded by what the record and the ECG's own header
        // say the study can hold, before a byte of it is written: a small
        // archive must not fill the disk.
        holter::studyarchive::StudyContents contents;
        contents.record = study;
        contents.sizes[".study"] = fs::file_size(staged->file(".study"));
        for (const char* extension : holter::studyarchive::kExtensions) {
            std::string start;
            std::uint64_t declared = 0;
            const bool ecg = std::string_view(extension) == ".ecg";
            if (std::string_view(extension) != ".study"
                && archive.LocateAndReadStart(holter::studyarchive::fileName(archived, extension),
                                              ecg ? holter::ecgheader::kHeaderSize : 0, start, declared))
                contents.sizes[extension] = declared;
            if (ecg)
                contents.ecgHeader = start.substr(0, start.find('\0'));
        }
        if (!contents.sizes.contains(".ecg"))
            throw invalidArchive();
        if (const std::string why = holter::studyarchive::whyNotLoadable(contents); !why.empty())
            throw Unloadable(why);
        staged->extractFiles(archive, archived,
                             [&](const std::string& extension) { return boundOf(contents, extension); });
        if (const std::string why = holter::studyarchive::whyClassesNotLoadable(
                contents, staged->file(".ecg"), staged->file(".beats"), staged->file(".class"),
                holter::studyarchive::fileName(archived, ".class"));
            !why.empty())
            throw Unloadable(why);
        if (!staged->has(".ecg") || !readPatientFromEcg(staged->file(".ecg"), patient))
            throw invalidArchive();
        // The numbers addPatient and the record below give.
        const int patientNumber = newPatientNumber();
        try {
            renumberStagedHeader(staged->file(".ecg"), number, patientNumber);
            // The record under its new numbers before it enters the folder: a
            // kill after the move must not leave the archive's number in it.
            study.id = number;
            study.patientId = patientNumber;
            writeStudyFile(staged->file(".study"), study);
        } catch (const holter::XmlParseError&) {
            throw invalidArchive();
        } catch (const holter::ModelError&) {
            throw invalidArchive();  // numbers that no longer fit the header area
        }
    } catch (const Unloadable&) {
        throw;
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
