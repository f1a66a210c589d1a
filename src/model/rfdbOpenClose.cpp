// Opening a stored study by its state, closing it, and deleting a study that
// is not open.
#include "model/beatClassification.h"
#include "model/ecgHeader.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyArchive.h"

#include "platform/errors.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <exception>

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

THolterStudy* TRawFileHolterDatabase::openStudy(int studyId)
{
    // A second object over the same files would re-create the beats and
    // classes under the first one.
    if (isStudyOpen(studyId))
        throw holter::ModelError("THolterDatabase::openStudy : el estudio ya está abierto");

    StudyData record;
    bool found = firstStudy(record);
    while (found && record.id != studyId)
        found = nextStudy(record);
    if (!found)
        return nullptr;
    if (record.status < NEW_STUDY || record.status > PROCESSED_STUDY)
        throw holter::ModelError("THolterDatabase::openStudy : estado de estudio desconocido");

    const PatientData patient = patientOf(record);
    auto study = std::make_unique<THolterStudy>();
    study->id = studyId;
    study->patientId = record.patientId;
    study->status = record.status;
    auto path = [&](const char* extension) { return studyFilePath(studyId, extension).string(); };
    const bool fresh = record.status == NEW_STUDY;
    const bool processed = record.status == PROCESSED_STUDY;
    if (fresh) {
        // A study still new on disk may hold a recording whose new state was
        // never stored (a failed save, a stop): it is kept aside, not
        // overwritten by the new ECG file.
        std::error_code ec;
        const auto size = fs::file_size(path(".ecg"), ec);
        if (!ec && size > holter::ecgheader::kHeaderSize)
            setAside(path(".ecg"));
    }
    try {
        study->signal = (fresh ? createSignal(path(".ecg"), record) : openSignal(path(".ecg"), record)).release();
        study->beats = (processed ? openBeatList(study->signal, path(".beats"))
                                  : createBeatList(study->signal, path(".beats")))
                           .release();
        study->classification = (processed ? openClassification(study->signal, study->beats, path(".class"))
                                           : createClassification(study->signal, study->beats, path(".class")))
                                    .release();
        study->events = (fresh ? createEventList(study->signal, path(".events"))
                               : openEventList(study->signal, path(".events")))
                            .release();
        study->reportData = (fresh ? createReportData(path(".report")) : openReportData(path(".report"))).release();
        study->studyDateTime = holter::text::fitToWidth(record.studyDateTime, 16);
        study->recordingDateTime = holter::text::fitToWidth(record.recordingDateTime, 16);
        fillProperties(*study, record, patient);
        if (fresh)
            writeEcgHeader(*study->signal, buildEcgHeader(study.get()));
        else
            readDeviceProperties(*study);
    } catch (...) {
        deleteParts(*study);
        throw;
    }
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
    for (const char* extension : holter::studyarchive::kExtensions) {
        std::error_code ec;
        fs::remove(studyFilePath(studyId, extension), ec);
    }
    // Recordings kept aside when a new study was reopened go with the study.
    const std::string keptAside = studyFilePath(studyId, ".ecg").filename().string() + ".bad";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == keptAside || name.starts_with(keptAside + "."))
            fs::remove(it->path(), ec);
    }
    const auto it = std::find_if(studies.begin(), studies.end(),
                                 [&](const StudyData& s) { return s.id == studyId; });
    if (it != studies.end())
        studies.erase(it);
    saveStudyTable();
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
