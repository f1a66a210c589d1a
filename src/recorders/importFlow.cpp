#include "recorders/importFlow.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/studyHandle.h"
#include "platform/dateText.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"
#include "processing/processableRate.h"
#include "processing/processingDialogs.h"
#include "recorders/acquireDialog.h"
#include "recorders/legacyHeader.h"
#include "recorders/rawFileSource.h"
#include "recorders/recordingHeader.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

using holter::i18n::tr;

constexpr const char* kNotValid = holter::i18n::textId("Los datos del estudio seleccionado no son válidos");
constexpr const char* kCannotOpen = holter::i18n::textId("No se pudo abrir el archivo");

// Runs `undo` when the scope is left by an error, swallowing its own: the
// first error is the one the user sees.
template <class Undo>
class UndoOnError {
public:
    explicit UndoOnError(Undo undo) : undo(std::move(undo)) {}
    ~UndoOnError()
    {
        if (armed && std::uncaught_exceptions() > count) {
            try {
                undo();
            } catch (...) {
            }
        }
    }
    void dismiss() { armed = false; }

private:
    Undo undo;
    int count = std::uncaught_exceptions();
    bool armed = true;
};

// An import that stores no study takes back the patient it added: the next
// import of the recording adds it again. When the study's delete fails the
// patient stays with it.
void discardWithPatient(THolterDatabase& database, TStudyHandle& study, int patientId)
{
    study.discard();
    database.deletePatient(patientId);
}

// The study is stored as acquired: its patient is the user's from now on.
// A mark that cannot be cleared now is cleared at the next start, which
// finds the study listed.
void keepPatient(THolterDatabase& database, PatientData patient) noexcept
{
    patient.importPending = false;
    try {
        database.updatePatient(patient);
    } catch (...) {
    }
}

// The file must open and hold samples after its header: at least one of
// every channel, for fewer bytes make a study without a single sample.
void checkSampleFile(const ImportRecording& r)
{
    holter::StdioFile file;
    if (!file.open(r.path, "rb"))
        throw holter::FileError(tr(kCannotOpen));
    if (file.size() - r.headerLength < std::max(1, r.channelCount))
        throw holter::HolterError(tr(kNotValid));
}

// The header's "recording_length" as whole seconds; nothing when it is not a
// plain number (a recorder's "24:00 horas" declares no exact length).
std::optional<int64_t> declaredSeconds(const ImportRecording& r)
{
    const auto it = r.deviceProperties.find("recording_length");
    if (it == r.deviceProperties.end())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = QString::fromStdString(it->second).trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace

TImportFlow::TImportFlow(THolterDatabase& database, IAcquireDialog& acquire, IProcessingDialogs& processing,
                         IImportPrompts& prompts)
    : database(database), acquire(acquire), processing(processing), prompts(prompts)
{
}

TImportFlow::Outcome TImportFlow::importRecordingFile(const std::string& path)
{
    return reported([&] { return readRecording(path); });
}

TImportFlow::Outcome TImportFlow::importLegacyFile(const std::string& path)
{
    return reported([&] { return readLegacy(path); });
}

TImportFlow::Outcome TImportFlow::reported(const std::function<ImportRecording()>& read)
{
    try {
        ImportRecording r = read();
        return store(r);
    } catch (const std::exception& e) {
        prompts.showMessage(tr("Error al crear estudio: ") + holter::errorText(e));
    } catch (...) {
        prompts.showMessage(tr("Error no especificado al crear estudio"));
    }
    return Failed;
}

ImportRecording TImportFlow::readRecording(const std::string& path)
{
    RecordingHeader h;
    try {
        h = readRecordingHeader(path);
    } catch (const holter::XmlParseError&) {
        // No header text at all: the parser's words would tell the user nothing.
        throw holter::HolterError(holter::notARecordingText(path));
    }
    if (!h.isUsable())
        throw holter::HolterError(tr(kNotValid));
    ImportRecording r;
    r.path = path;
    r.headerLength = kRecordingHeaderLength;
    r.channelCount = h.channelCount;
    r.samplingRate = h.samplingRate;
    r.patient = std::move(h.patient);
    r.study = std::move(h.study);
    r.deviceProperties = std::move(h.deviceProperties);
    return r;
}

ImportRecording TImportFlow::readLegacy(const std::string& path)
{
    LegacyHeader h;
    if (!readLegacyHeader(path, h))
        throw holter::FileError(tr(kCannotOpen));
    if (!isTextHeader(h))
        throw holter::HolterError(tr(kNotValid));
    ImportRecording r;
    r.path = path;
    r.headerLength = kLegacyDataOffset;
    r.channelCount = kLegacyChannels;
    r.samplingRate = kLegacySamplingRate;
    fillLegacyRecords(h, r.patient, r.study);
    r.study.recordingDateTime = legacyRecordingDateTime(h);
    r.study.studyDateTime = now().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    return r;
}

TImportFlow::Outcome TImportFlow::store(ImportRecording& r)
{
    checkSampleFile(r);
    // A recording that could never be processed is not stored at all.
    if (!isProcessableRate(r.samplingRate))
        throw holter::HolterError(unprocessableRateMessage(r.samplingRate));
    if (!readRecordingDateTime(r.study.recordingDateTime)) {
        prompts.showMessage(tr("Advertencia: La fecha/hora de la grabación no es válida.\n"
                               "Deberá ingresarla manualmente una vez que haya importado el estudio."));
        r.study.recordingDateTime = kDefaultRecordingDateTime;
    }

    const auto source = std::make_unique<TRawFileSource>(r.path, r.channelCount, r.samplingRate, r.headerLength);
    // A cut file still imports, but as long as it really is, and the user
    // learns what is missing before anything is processed. Compared in whole
    // seconds held: a declared length of any size cannot overflow.
    if (const auto declared = declaredSeconds(r);
        declared && *declared > source->samplesPerChannel() / r.samplingRate) {
        const int64_t held = source->samplesPerChannel() / r.samplingRate;
        r.deviceProperties["recording_length"] = std::to_string(held);
        prompts.showMessage(holter::i18n::fillIn(
            holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                          "El archivo contiene sólo %s de los %s de grabación que declara su "
                                          "encabezado: falta el resto de la grabación. Se importará lo que contiene."),
            {holter::hoursMinutesSeconds(held).toStdString(),
             holter::hoursMinutesSeconds(*declared).toStdString()}));
    }

    // Marked until its study is stored as acquired: an import cut short
    // (killed, a power cut) leaves no patient without a study behind, for
    // the next start removes it.
    r.patient.importPending = true;
    database.addPatient(r.patient);
    r.study.patientId = r.patient.id;
    r.study.status = NEW_STUDY;

    TStudyHandle study;
    ModalResult acquired = mrCancel;
    {
        // Until the samples are in, a failure takes back the study and the patient.
        UndoOnError undo([&] { discardWithPatient(database, study, r.patient.id); });
        study = TStudyHandle(database, database.createStudy(r.study));
        for (const auto& [key, value] : r.deviceProperties)
            study->deviceProperties[key] = value;

        acquire.setStudy(study.get());
        acquire.setSource(source.get());
        acquired = acquire.run();
        acquire.setSource(nullptr);
        acquire.setStudy(nullptr);
        // A study that stays new is listed nowhere: until it is stored as
        // acquired, a failure takes it back too.
        if (acquired != mrCancel) {
            study->status = ACQUIRED_STUDY;
            database.saveStudy(study.get());
        }
    }

    if (acquired == mrCancel) {
        prompts.showMessage(tr("La adquisición no fue completada. Deberá reimportar el estudio en otro momento."));
        discardWithPatient(database, study, r.patient.id);
        return NotAcquired;
    }
    keepPatient(database, r.patient);

    // From here on the study keeps what it has saved; the handle closes it
    // on every way out.
    return process(study);
}

TImportFlow::Outcome TImportFlow::process(TStudyHandle& study)
{
    if (!prompts.confirm(tr("A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un "
                            "momento posterior. ¿Desea procesar el ECG ahora?")))
        return Acquired;

    TProcessingTail tail(database, processing, prompts);
    return tail.run(study) == TProcessingTail::Processed ? Processed : Acquired;
}
