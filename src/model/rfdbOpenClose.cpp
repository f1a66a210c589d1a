// Opening a stored study by its state, closing it, and deleting a study that
// is not open.
#include "model/ecgHeader.h"
#include "model/editJournal.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/recordJournal.h"
#include "model/studyArchive.h"

#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/textcodec.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

void TRawFileHolterDatabase::readDeviceProperties(THolterStudy& study) noexcept
{
    try {
        std::string bytes(holter::ecgheader::kHeaderSize, '\0');
        const int n = study.signal->readHeader(bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<size_t>(std::max(n, 0)));
        bytes.resize(std::min(bytes.size(), bytes.find('\0')));
        pugi::xml_document doc;
        if (holter::ecgheader::parse(bytes, doc))
            holter::ecgheader::readDeviceProperties(doc.document_element(), study.deviceProperties);
    } catch (...) {
        // A damaged header only costs the recorder's data.
    }
}

namespace {

// Files an open replaces, moved out of the way first: a failed open puts
// them back byte for byte, a successful one drops them.
class DisplacedFiles {
public:
    DisplacedFiles() = default;
    DisplacedFiles(const DisplacedFiles&) = delete;
    DisplacedFiles& operator=(const DisplacedFiles&) = delete;
    ~DisplacedFiles() { restore(); }

    // Moves `path` to `keep` (a temporary name beside it when empty) when it
    // exists; the open then makes its file anew at `path`.
    void displace(const fs::path& path, const fs::path& keep = {})
    {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path, ec))) {
            const fs::path kept = keep.empty() ? holter::fsutil::temporarySibling(path) : keep;
            holter::fsutil::replaceFile(path, kept);
            kept_.push_back({path, kept});
        }
        made_.push_back(path);
    }

    // Leaves the old file of `path` where it was moved.
    void forget(const fs::path& path)
    {
        std::erase_if(kept_, [&](const auto& entry) { return entry.first == path; });
    }

    // The open succeeded: the old files go.
    void commit() noexcept
    {
        std::error_code ec;
        for (const auto& entry : kept_)
            fs::remove(entry.second, ec);
        kept_.clear();
        made_.clear();
    }

private:
    void restore() noexcept
    {
        std::error_code ec;
        for (const fs::path& path : made_)
            fs::remove(path, ec);
        for (const auto& [original, kept] : kept_)
            std::rename(kept.c_str(), original.c_str());
    }

    std::vector<fs::path> made_;
    std::vector<std::pair<fs::path, fs::path>> kept_;
};

// The size of the class file an unprocessed study of that record's format
// writes; 0 when the record gives no format.
int64_t emptyClassFileSize(const StudyData& record)
{
    try {
        return TRawFileBeatClassification::emptyFileSize(holter::numtext::parseInt(record.ECGChannels),
                                                         holter::numtext::parseInt(record.ECGSamplingRate));
    } catch (const holter::ConversionError&) {
        return 0;
    }
}

} // namespace

void TRawFileHolterDatabase::refuseSaves(THolterStudy& study)
{
    std::string why;
    try {
        study.checkStorable();
    } catch (const holter::ModelError& e) {
        why = e.what();
    }
    if (why.empty())
        return;
    if (auto* classes = dynamic_cast<TRawFileBeatClassification*>(study.classification))
        classes->discard();
    if (auto* events = dynamic_cast<TRawFileHolterEventList*>(study.events))
        events->refuseSaves(why);
    if (auto* report = dynamic_cast<TXmlFileHolterReportData*>(study.reportData))
        report->refuseSaves(why);
}

std::unique_ptr<TXmlFileHolterReportData> TRawFileHolterDatabase::openOrRenewReportData(THolterStudy& study)
{
    const fs::path path = studyFilePath(study.id, ".report");
    try {
        return openReportData(path.string());
    } catch (const holter::XmlParseError&) {
        // The report's texts must not lock the ECG and beats away: the file
        // goes aside and the study gets new report data.
    }
    const fs::path aside = asideName(path);
    setAside(path);
    study.damagedFiles.push_back({path.string(), aside.string()});
    return createReportData(path.string());
}

THolterStudy::InterruptedEdit TRawFileHolterDatabase::finishInterruptedEdit(int studyId, PartlyUndoneEdit& partly)
{
    // A journal too damaged to name its files leaves both files an edit
    // writes in doubt; each file in doubt, and the journal, is kept aside
    // as it was found before anything is put back.
    const std::vector<TEditJournal::Covered> covered = {{studyFilePath(studyId, ".beats"), false},
                                                        {studyFilePath(studyId, ".class"), true}};
    const auto keepCopy = [this](const fs::path& file, bool replacedWhole) {
        const fs::path copy = keepAside(file, replacedWhole);
        holter::fsutil::syncFile(copy);
        return copy;
    };
    const TEditJournal::Outcome outcome =
        TEditJournal::recover(studyFilePath(studyId, ".beats"), covered, keepCopy);
    switch (outcome.recovery) {
    case TEditJournal::Recovery::None:
        return THolterStudy::InterruptedEdit::None;
    case TEditJournal::Recovery::Completed:
        return THolterStudy::InterruptedEdit::Kept;
    case TEditJournal::Recovery::RolledBack:
        return THolterStudy::InterruptedEdit::Undone;
    case TEditJournal::Recovery::PartlyUndone:
        break;
    }
    partly = {studyId, outcome.journalCopy.string(), {}};
    for (const TEditJournal::Unrestored& u : outcome.unrestored)
        partly.files.push_back({u.file.string(), u.copy.string(), u.whole, u.records});
    return THolterStudy::InterruptedEdit::PartlyUndone;
}

bool TRawFileHolterDatabase::stateDisagrees(const StudyData& record)
{
    StudyData own;
    try {
        if (!readStudyFile(studyFilePath(record.id, ".study"), own))
            return false;
    } catch (...) {
        return false;
    }
    const bool known = own.status >= NEW_STUDY && own.status <= PROCESSED_STUDY;
    return known && own.status != record.status
           && (own.status == PROCESSED_STUDY || record.status == PROCESSED_STUDY);
}

THolterStudy* TRawFileHolterDatabase::openStudy(int studyId)
{
    // A second object over the same files would re-create the beats and
    // classes under the first one.
    if (isStudyOpen(studyId))
        throw holter::ModelError("THolterDatabase::openStudy : el estudio ya está abierto");

    // Before the record is read: a save of it that did not end is kept or undone.
    finishInterruptedRecordSave(studyId);
    StudyData record;
    bool found = firstStudy(record);
    while (found && record.id != studyId)
        found = nextStudy(record);
    if (!found)
        return nullptr;
    // A state that neither the index nor the study file tells: the study
    // opens as acquired, to be processed again, and whatever processing it
    // had stays aside rather than under the new beats and classes.
    const bool stateUnknown = record.status < NEW_STUDY || record.status > PROCESSED_STUDY;
    // The same where the index and the study file disagree on whether it was
    // processed: reading it as acquired would empty its beats and classes.
    const bool stateInDoubt = !stateUnknown && stateDisagrees(record);
    if (stateUnknown || stateInDoubt)
        record.status = ACQUIRED_STUDY;
    // First: a study whose files disagree on its format opens with no file
    // touched, an interrupted edit's journal included.
    std::vector<StudyFileNotice> formatNotices;
    if (record.status != NEW_STUDY)
        formatNotices = takeRecordingFormat(record);
    PartlyUndoneEdit partly;
    const THolterStudy::InterruptedEdit interrupted = finishInterruptedEdit(studyId, partly);

    const PatientData patient = patientOf(record);
    auto study = std::make_unique<THolterStudy>();
    study->id = studyId;
    study->patientId = record.patientId;
    study->status = record.status;
    study->interruptedEdit = interrupted;
    study->partlyUndoneEdit = std::move(partly);
    auto path = [&](const char* extension) { return studyFilePath(studyId, extension).string(); };
    const bool fresh = record.status == NEW_STUDY;
    const bool processed = record.status == PROCESSED_STUDY;
    // An open that fails changes no file: what it would make anew is moved
    // aside first and put back, the parts it opened go without saving.
    DisplacedFiles displaced;
    bool recordingAside = false;
    std::vector<const char*> keptAside;
    // A file a stored study may lack without losing what it shows: it is
    // made anew, empty, and told. The beats and the recording have no such
    // stand-in: without them the opening fails, changing nothing.
    auto madeAnewWhenMissing = [&](const char* extension) {
        std::error_code ec;
        if (fresh || fs::exists(fs::symlink_status(path(extension), ec)))
            return false;
        displaced.displace(path(extension));
        return true;
    };
    try {
        if (fresh) {
            // A study still new on disk may hold a recording whose new state
            // was never stored (a failed save, a stop): it goes aside under a
            // name no crash clean-up removes, and stays there once the open
            // succeeds rather than being lost under the new ECG file.
            std::error_code ec;
            const auto size = fs::file_size(path(".ecg"), ec);
            if (!ec && size > holter::ecgheader::kHeaderSize) {
                displaced.displace(path(".ecg"), asideName(path(".ecg")));
                recordingAside = true;
            } else {
                displaced.displace(path(".ecg"));
            }
            displaced.displace(path(".events"));
            displaced.displace(path(".report"));
        }
        if (!processed) {
            // Whatever the index and the study file say, beats or classes on
            // the disk are a processing: kept aside (once) and told, never
            // made anew under it. Empty ones are no loss: no beat, or the
            // two empty classes an unprocessed study's close writes.
            const int64_t noClasses = emptyClassFileSize(record);
            for (const auto& [extension, empty] : {std::pair{".beats", int64_t{0}}, std::pair{".class", noClasses}}) {
                std::error_code ec;
                const auto size = static_cast<int64_t>(fs::file_size(path(extension), ec));
                if (ec || size == 0 || size == empty) {
                    displaced.displace(path(extension));
                    continue;
                }
                const fs::path aside = asideName(path(extension));
                displaced.displace(path(extension), aside);
                keptAside.push_back(extension);
                if (stateUnknown || stateInDoubt)
                    continue;  // told as such
                StudyFileNotice notice{path(extension), aside.string(), StudyFileNotice::ProcessingKeptAside};
                notice.studyId = studyId;
                study->damagedFiles.push_back(std::move(notice));
            }
        }
        study->signal = (fresh ? createSignal(path(".ecg"), record) : openSignal(path(".ecg"), record)).release();
        study->beats = (processed ? openBeatList(study->signal, path(".beats"))
                                  : createBeatList(study->signal, path(".beats")))
                           .release();
        const bool classesMissing = processed && madeAnewWhenMissing(".class");
        study->classification =
            (processed && !classesMissing ? openClassification(study->signal, study->beats, path(".class"))
                                          : createClassification(study->signal, study->beats, path(".class")))
                .release();
        const bool eventsMissing = madeAnewWhenMissing(".events");
        study->events = (fresh || eventsMissing ? createEventList(study->signal, path(".events"))
                                                : openEventList(study->signal, path(".events")))
                            .release();
        if (eventsMissing)
            study->damagedFiles.push_back({path(".events"), {}, StudyFileNotice::EventsFileMissing});
        const bool reportMissing = madeAnewWhenMissing(".report");
        study->reportData =
            (fresh || reportMissing ? createReportData(path(".report")) : openOrRenewReportData(*study)).release();
        if (reportMissing)
            study->damagedFiles.push_back({path(".report"), {}, StudyFileNotice::ReportFileMissing});
        bool formatInDoubt = false;
        if (processed) {
            checkRecordingLength(*study);
            formatInDoubt = keepDamagedAside(*study, classesMissing, !formatNotices.empty());
            if (!formatInDoubt)
                checkRemovedPauses(*study);
        }
        if (stateInDoubt) {
            StudyFileNotice notice{path(".study"), {}, StudyFileNotice::StateInDoubt};
            notice.studyId = studyId;
            study->damagedFiles.push_back(std::move(notice));
        }
        if (std::error_code ec; fs::exists(path(kReprocessMark), ec)) {
            if (processed) {
                // Stored processed since: the mark's removal was lost.
                fs::remove(path(kReprocessMark), ec);
            } else {
                // First: it says why the beats and classes are gone.
                StudyFileNotice notice{path(kReprocessMark), {}, StudyFileNotice::ReprocessWaiting};
                notice.studyId = studyId;
                study->damagedFiles.insert(study->damagedFiles.begin(), std::move(notice));
            }
        }
        study->studyDateTime = holter::text::fitToWidth(record.studyDateTime, 16);
        study->recordingDateTime = holter::text::fitToWidth(record.recordingDateTime, 16);
        fillProperties(*study, record, patient);
        if (fresh)
            writeEcgHeader(*study->signal, buildEcgHeader(study.get()));
        else
            readDeviceProperties(*study);
        if (recordingAside)
            displaced.forget(path(".ecg"));
        for (const char* extension : keptAside)
            displaced.forget(path(extension));
        // Last: an open that fails leaves the index, the study file and the
        // header as they were; so does one whose format is in doubt.
        if (formatInDoubt) {
            if (classesMissing) {
                std::error_code ec;
                fs::remove(path(".class"), ec);
            }
            tellFormatInDoubt(*study, std::move(formatNotices));
            // Until the close, no save of the study may write one of its files.
            refuseSaves(*study);
        } else if (!formatNotices.empty()) {
            correctRecordingFormat(record, *study, std::move(formatNotices));
        }
    } catch (...) {
        discardParts(*study);
        throw;
    }
    // A save of the record that a kill cut short, finished here or at the
    // start, is told first, as an interrupted edit is.
    if (auto told = recordSaveNotices.extract(studyId))
        study->damagedFiles.insert(study->damagedFiles.begin(), told.mapped().begin(), told.mapped().end());
    displaced.commit();
    openStudies.push_back(study.get());
    return study.release();
}

void TRawFileHolterDatabase::closeStudy(THolterStudy* study)
{
    // Only the very object that was opened is closed (and deleted).
    const auto it = std::find(openStudies.begin(), openStudies.end(), study);
    if (it == openStudies.end())
        return;
    openStudies.erase(it);

    // Saved here, so that a failure can be reported once the close is done.
    std::exception_ptr firstError;
    try {
        if (study->classification)
            study->classification->save();
    } catch (...) {
        firstError = std::current_exception();
    }
    try {
        if (study->events)
            study->events->save();
    } catch (...) {
        if (!firstError)
            firstError = std::current_exception();
    }
    deleteParts(*study);
    delete study;
    if (firstError)
        std::rethrow_exception(firstError);
}

void TRawFileHolterDatabase::deleteStudy(int studyId)
{
    if (isStudyOpen(studyId))
        return;
    // The index first: a kill between the steps then leaves files no study
    // names (the next start moves them aside), never a listed study with
    // files missing. A table that cannot be saved keeps the study whole.
    const auto it = std::find_if(studies.begin(), studies.end(),
                                 [&](const StudyData& s) { return s.id == studyId; });
    std::optional<StudyData> removed;
    const ptrdiff_t at = it - studies.begin();
    if (it != studies.end()) {
        removed = std::move(*it);
        studies.erase(it);
    }
    try {
        saveStudyTable();
    } catch (...) {
        if (removed)
            studies.insert(studies.begin() + at, std::move(*removed));
        throw;
    }
    for (const char* extension : holter::studyarchive::kExtensions) {
        std::error_code ec;
        fs::remove(studyFilePath(studyId, extension), ec);
    }
    std::error_code ec;
    fs::remove(TEditJournal::pathFor(studyFilePath(studyId, ".beats")), ec);
    fs::remove(TRecordJournal::pathFor(studyFilePath(studyId, ".study")), ec);
    fs::remove(studyFilePath(studyId, kReprocessMark), ec);
    recordSaveNotices.erase(studyId);
    removeCopiesAside(studyId);
}

void TRawFileHolterDatabase::dropProcessing(int studyId, ProcessingDrop why)
{
    const auto listed = std::find_if(studies.begin(), studies.end(),
                                     [&](const StudyData& s) { return s.id == studyId; });
    if (isStudyOpen(studyId) || listed == studies.end() || listed->status != ACQUIRED_STUDY || stateDisagrees(*listed))
        throw holter::ModelError("THolterDatabase::dropProcessing : el estudio no está cerrado y guardado como adquirido");
    // Told by the study and the disk's reason: the files are the study's
    // business, not the user's.
    auto refusal = [studyId](const char* text, const holter::FileError& e) {
        using namespace holter::i18n;
        return holter::StudyEditError(fillIn(translateFormat(kDefaultDomain, text),
                                             {std::to_string(studyId), holter::systemReasonText(e.errorNumber)}),
                                      std::string(), e.errorNumber);
    };
    const bool reprocess = why == ProcessingDrop::Reprocess;
    const fs::path mark = studyFilePath(studyId, kReprocessMark);
    if (reprocess) {
        // The mark first, on the disk: a drop the disk then refuses, or a
        // run cut short, is told for what it is at the next opening.
        try {
            holter::fsutil::atomicReplace(mark, std::string_view(), holter::fsutil::FolderSync::Checked);
        } catch (const holter::FileError& e) {
            std::error_code ec;
            fs::remove(mark, ec);
            throw refusal(holter::i18n::textId("No se pudo eliminar el procesamiento anterior del estudio %s: %s. "
                                               "El estudio quedó guardado como adquirido, a la espera de ser "
                                               "procesado; al abrirlo, su procesamiento anterior se guardará "
                                               "aparte en una copia."),
                          e);
        }
    }
    try {
        // The edit journal first: it must not put records back into a file that goes.
        for (const fs::path& file : {TEditJournal::pathFor(studyFilePath(studyId, ".beats")),
                                     studyFilePath(studyId, ".beats"), studyFilePath(studyId, ".class")}) {
            std::error_code ec;
            if (!fs::remove(file, ec) && ec)
                throw holter::FileError("error writing file", file.string(), ec.value());
        }
        holter::fsutil::syncFolderChecked(studyFilePath(studyId, ".beats"));
    } catch (const holter::FileError& e) {
        if (!reprocess)
            throw;
        throw refusal(holter::i18n::textId("El procesamiento anterior del estudio %s se eliminó, como se pidió, "
                                           "pero el disco no lo confirmó: %s. El estudio quedó guardado como "
                                           "adquirido, a la espera de ser procesado de nuevo."),
                      e);
    }
}

void TRawFileHolterDatabase::releaseOpenStudies() noexcept
{
    for (THolterStudy* study : openStudies) {
        deleteParts(*study);
        delete study;
    }
    openStudies.clear();
}

bool TRawFileHolterDatabase::isStudyOpen(int studyId)
{
    return std::any_of(openStudies.begin(), openStudies.end(),
                       [&](const THolterStudy* s) { return s->id == studyId; });
}
