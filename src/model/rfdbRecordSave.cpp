// Saving an open study's record (its study file, ECG header and index
// entry) as one unit, and finishing a save that a kill, a power cut or a
// take-back the disk refused left unfinished (model/recordJournal.h).
#include "model/ecgHeader.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/recordJournal.h"

#include "platform/check.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"
#include "platform/xml.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> fileContent(const fs::path& path)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    holter::StdioFile f;
    if (!f.open(path.string(), "rb"))
        throw holter::FileError("error opening file", path.string(), errno);
    const int64_t size = f.size();
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    if (size < 0 || f.read(bytes.data(), bytes.size()) != bytes.size())
        throw holter::FileError("error opening file", path.string(), errno);
    return bytes;
}

// On the disk before the journal that vouches for it may go.
void putStudyFile(const fs::path& path, const std::optional<std::string>& content)
{
    if (fileContent(path) == content)
        return;
    if (content) {
        holter::fsutil::atomicReplace(path, *content, holter::fsutil::FolderSync::Checked);
        return;
    }
    std::error_code ec;
    fs::remove(path, ec);
    holter::fsutil::syncFolderChecked(path);
}

// The header area of a closed ECG file put as the journal keeps it, when it
// is not so already.
void putHeaderArea(const fs::path& ecg, std::string area)
{
    area.resize(holter::ecgheader::kHeaderSize, '\0');
    holter::StdioFile f;
    std::string now(area.size(), '\0');
    if (!f.open(ecg.string(), "r+b"))
        throw holter::FileError("error opening file", ecg.string(), errno);
    now.resize(f.read(now.data(), now.size()));
    if (now == area)
        return;
    if (!f.seek(0))
        throw holter::FileError("error writing file", ecg.string(), errno);
    f.write(area.data(), area.size());
    f.sync();
}

// The journal keeps a header area without its trailing zeros; written back,
// the area is padded with zeros again.
std::string withoutTrailingZeros(std::string area)
{
    area.erase(area.find_last_not_of('\0') + 1);
    return area;
}

std::string headerArea(TRawFileSignal<signed char>& signal)
{
    std::string area(static_cast<size_t>(signal.getHeaderSize()), '\0');
    area.resize(static_cast<size_t>(std::max(signal.readHeader(area.data(), static_cast<int>(area.size())), 0)));
    return withoutTrailingZeros(std::move(area));
}

// The record a study file's bytes hold; nothing when they hold none.
std::optional<StudyData> recordIn(std::string_view studyFile)
{
    try {
        pugi::xml_document doc;
        holter::xml::parseText(doc, studyFile);
        StudyData record;
        TRawFileHolterDatabase::readStudyElement(doc.document_element(), record);
        return record;
    } catch (const holter::HolterError&) {
        return std::nullopt;
    }
}

// Whether a header area reads as the header of study `studyId`.
bool headerOf(int studyId, std::string_view area)
{
    try {
        pugi::xml_document doc;
        return holter::ecgheader::parse(area.substr(0, area.find('\0')), doc)
               && holter::ecgheader::readStudyFields(doc.document_element()).studyId == studyId;
    } catch (const holter::HolterError&) {
        return false;
    }
}

} // namespace

std::string TRawFileHolterDatabase::studyFileBytes(const StudyData& data)
{
    pugi::xml_document doc;
    pugi::xml_node root = holter::xml::newDocument(doc, "holterStudy");
    root.append_attribute("version") = "1";
    writeStudyElement(root, data);
    return holter::xml::toBytes(doc);
}

void TRawFileHolterDatabase::saveStudy(THolterStudy* study)
{
    HOLTER_CHECK(study && study->signal, "rfdbRecordSave");
    // Refused before anything is built or written.
    study->checkStorable();
    const fs::path studyFile = studyFilePath(study->id, ".study");
    try {
        saveStudyRecord(*study);
    } catch (const holter::StudyEditError&) {
        throw;
    } catch (const holter::FileError& e) {
        // The user changed the study, not its folder, index, journal or
        // recording: a refusal names the study's own file.
        if (e.path.empty())
            throw;
        throw holter::FileError(e.what(), studyFile.string(), e.errorNumber);
    }
    // Processed again: the reprocessing it waited for is done.
    if (std::error_code ec; study->status == PROCESSED_STUDY && fs::exists(studyFilePath(study->id, kReprocessMark), ec))
        fs::remove(studyFilePath(study->id, kReprocessMark), ec);
}

void TRawFileHolterDatabase::saveStudyRecord(THolterStudy& saved)
{
    THolterStudy* study = &saved;
    // A header that cannot be stored stops the save before anything is written.
    const std::string header = buildEcgHeader(study);
    const StudyData record = recordOf(*study);
    TRawFileSignal<signed char>& signal = *study->signal;
    // The state the record gives must not reach the disk before the samples
    // and beats it vouches for.
    signal.sync();
    if (auto* beats = dynamic_cast<TRawFileBeatList*>(study->beats))
        beats->sync();
    // A refused save whose files could not be put back then is put back first.
    finishInterruptedRecordSave(study->id);

    const fs::path studyFile = studyFilePath(study->id, ".study");
    TRecordJournal::Contents journal;
    journal.studyId = study->id;
    journal.studyFileName = studyFile.filename().string();
    journal.ecgFileName = studyFilePath(study->id, ".ecg").filename().string();
    journal.studyFileBefore = fileContent(studyFile);
    journal.studyFileAfter = studyFileBytes(record);
    journal.headerBefore = headerArea(signal);
    journal.headerAfter = withoutTrailingZeros(header);
    const fs::path journalPath = TRecordJournal::pathFor(studyFile);
    TRecordJournal::write(journalPath, journal);

    const auto listed = std::find_if(studies.begin(), studies.end(),
                                     [&](const StudyData& s) { return s.id == study->id; });
    const std::optional<StudyData> listedBefore =
        listed != studies.end() ? std::optional<StudyData>(*listed) : std::nullopt;
    bool indexWritten = false;
    using holter::fsutil::FolderSync;
    try {
        holter::fsutil::atomicReplace(studyFile, journal.studyFileAfter, FolderSync::Checked);
        writeEcgHeader(signal, header);
        signal.sync();
        if (listedBefore)
            *listed = record;
        // Last: the index holding the new record is what makes the save whole;
        // a rename the folder may not keep is no commit.
        indexWritten = true;
        saveStudyTable(FolderSync::Checked);
    } catch (...) {
        const std::exception_ptr refused = std::current_exception();
        // Memory first: no later save of the index may store what the disk
        // refused here.
        if (listedBefore)
            *listed = *listedBefore;
        try {
            // Then the index, which may hold the new record already (its
            // rename done, the folder's sync refused): while it does, the
            // journal keeps the save.
            if (indexWritten && fileContent(folder / "STUDIES") != studyTableBytes())
                saveStudyTable(FolderSync::Checked);
            signal.writeHeader(journal.headerBefore.data(), static_cast<int>(journal.headerBefore.size()));
            signal.sync();
            putStudyFile(studyFile, journal.studyFileBefore);
            TRecordJournal::remove(journalPath);
        } catch (const std::exception& e) {
            // The journal stays: the next save of the study, its opening or
            // the next start puts them back.
            qWarning("Study %d: a refused save of its record could not be taken back yet: %s", study->id, e.what());
            if (listedBefore && indexOnDiskHolds(*listed, record)) {
                // The index on the disk, the save's commit, still holds the
                // new record: the save stands, and memory keeps it too.
                *listed = record;
                TRecordJournal::remove(journalPath);
                throw saveNotUndone(study->id, refused);
            }
        }
        throw;
    }
    // The save stands once the index is on the disk: a journal whose removal
    // is lost finishes as kept.
    TRecordJournal::remove(journalPath);
}

bool TRawFileHolterDatabase::indexOnDiskHolds(StudyData& listed, const StudyData& record)
{
    const StudyData kept = std::exchange(listed, record);
    bool holds = false;
    try {
        holds = fileContent(folder / "STUDIES") == studyTableBytes();
    } catch (const std::exception&) {
        // Unread, it vouches for nothing.
    }
    listed = kept;
    return holds;
}

holter::SaveNotUndoneError TRawFileHolterDatabase::saveNotUndone(int studyId, const std::exception_ptr& refused)
{
    std::string cause;
    int errorNumber = 0;
    try {
        std::rethrow_exception(refused);
    } catch (const holter::FileError& e) {
        // Named as every refusal of the record's save is.
        cause = holter::causeText(
            holter::FileError(e.what(), e.path.empty() ? e.path : studyFilePath(studyId, ".study").string(), e.errorNumber));
        errorNumber = e.errorNumber;
    } catch (const std::exception& e) {
        cause = holter::causeText(e);
    }
    using namespace holter::i18n;
    return holter::SaveNotUndoneError(
        fillIn(translateFormat(kDefaultDomain,
                               "El disco no confirmó el cambio del estudio %s (%s) y tampoco se pudo deshacer: el "
                               "cambio quedó guardado, el estudio abierto lo conserva y así estará al abrirlo de "
                               "nuevo."),
               {std::to_string(studyId), cause}),
        studyFilePath(studyId, ".study").string(), errorNumber);
}

bool TRawFileHolterDatabase::journalOfStudy(int studyId, const TRecordJournal::Contents& journal,
                                            bool committed) const
{
    // A journal of the previous layout names no study: it is this one's only
    // where what it would write says so.
    if (journal.studyId != 0
        && (journal.studyId != studyId
            || journal.studyFileName != studyFilePath(studyId, ".study").filename().string()
            || journal.ecgFileName != studyFilePath(studyId, ".ecg").filename().string()))
        return false;
    const std::optional<StudyData> after = recordIn(journal.studyFileAfter);
    if (!after || after->id != studyId || !headerOf(studyId, journal.headerAfter))
        return false;
    if (committed)
        return true;
    // Undone, it would put back a study file of this study: one it says was
    // missing would leave none.
    const std::optional<StudyData> before =
        journal.studyFileBefore ? recordIn(*journal.studyFileBefore) : std::nullopt;
    return before && before->id == studyId && headerOf(studyId, journal.headerBefore);
}

void TRawFileHolterDatabase::finishInterruptedRecordSave(int studyId)
{
    const fs::path studyFile = studyFilePath(studyId, ".study");
    const fs::path journalPath = TRecordJournal::pathFor(studyFile);
    bool damaged = false;
    const std::optional<TRecordJournal::Contents> journal = TRecordJournal::read(journalPath, damaged);
    if (!damaged && !journal)
        return;
    const auto listed = std::find_if(studies.begin(), studies.end(),
                                     [&](const StudyData& s) { return s.id == studyId; });
    std::error_code ec;
    if (listed == studies.end() && !fs::exists(fs::symlink_status(studyFile, ec))) {
        // Left by a delete cut short: the study is gone, and a study file
        // put back would bring it into the index again at the next start.
        qWarning("Study %d: the journal of a save of its record outlived the study and was removed", studyId);
        TRecordJournal::remove(journalPath);
        return;
    }
    // The record's values, not its bytes: the reader turns a conclusion's
    // CR LF into LF, in the index as in the journal.
    const std::optional<StudyData> after = journal ? recordIn(journal->studyFileAfter) : std::nullopt;
    const bool committed = listed != studies.end() && after && *after == *listed;
    StudyFileNotice notice{journalPath.string(), {}, StudyFileNotice::RecordJournalSetAside};
    notice.studyId = studyId;
    if (damaged || !journalOfStudy(studyId, *journal, committed)) {
        // Damaged on the disk since it was written whole, copied beside the
        // wrong study, or holding what is no record of this one: it vouches
        // for nothing, and the files stay as they are.
        const fs::path aside = asideName(journalPath);
        setAside(journalPath);
        qWarning("Study %d: the journal of a save of its record is damaged or not its own and was set aside", studyId);
        notice.copy = aside.string();
        recordSaveNotices[studyId].push_back(std::move(notice));
        return;
    }
    const fs::path ecg = studyFilePath(studyId, ".ecg");
    if (fs::is_regular_file(ecg, ec))
        putHeaderArea(ecg, committed ? journal->headerAfter : journal->headerBefore);
    putStudyFile(studyFile, committed ? std::optional<std::string>(journal->studyFileAfter) : journal->studyFileBefore);
    qWarning("Study %d: an unfinished save of its record was %s", studyId, committed ? "kept" : "undone");
    TRecordJournal::remove(journalPath);
    notice.what = committed ? StudyFileNotice::RecordSaveKept : StudyFileNotice::RecordSaveUndone;
    recordSaveNotices[studyId].push_back(std::move(notice));
}

void TRawFileHolterDatabase::finishInterruptedRecordSaves() noexcept
{
    std::vector<std::string> names;
    try {
        names = holter::fsutil::listFiles(folder, ".journal");
    } catch (...) {
        return;
    }
    constexpr std::string_view kSuffix = ".record.journal";
    for (const std::string& name : names) {
        if (name.size() != 8 + kSuffix.size() || !name.ends_with(kSuffix)
            || name.find_first_not_of("0123456789") != 8)
            continue;
        const int studyId = std::stoi(name.substr(0, 8));
        try {
            finishInterruptedRecordSave(studyId);
        } catch (const std::exception& e) {
            // Tried again when the study is opened or saved.
            qWarning("Study %d: an unfinished save of its record could not be finished: %s", studyId, e.what());
        }
    }
}
