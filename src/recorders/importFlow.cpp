#include "recorders/importFlow.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/stdioFile.h"
#include "processing/processableRate.h"
#include "processing/processingDialogs.h"
#include "recorders/acquireDialog.h"
#include "recorders/legacyHeader.h"
#include "recorders/rawFileSource.h"
#include "recorders/recordingHeader.h"

#include <memory>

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

// The file must open and hold samples after its header.
void checkSampleFile(const ImportRecording& r)
{
    holter::StdioFile file;
    if (!file.open(r.path, "rb"))
        throw holter::FileError(tr(kCannotOpen));
    if (file.size() <= r.headerLength)
        throw holter::HolterError(tr(kNotValid));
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
        prompts.showMessage(tr("Error al crear estudio: ") + e.what());
    } catch (...) {
        prompts.showMessage(tr("Error no especificado al crear estudio"));
    }
    return Failed;
}

ImportRecording TImportFlow::readRecording(const std::string& path)
{
    RecordingHeader h = readRecordingHeader(path);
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

    database.addPatient(r.patient);
    r.study.patientId = r.patient.id;
    r.study.status = NEW_STUDY;

    THolterStudy* study = nullptr;
    int acquired = 2;
    {
        // Until the samples are in, a failure takes back the study and the patient.
        UndoOnError undo([&] {
            if (study) {
                const int id = study->id;
                database.closeStudy(study);
                study = nullptr;
                database.deleteStudy(id);
            }
            database.deletePatient(r.patient.id);
        });
        study = database.createStudy(r.study);
        for (const auto& [key, value] : r.deviceProperties)
            study->deviceProperties[key] = value;

        const auto source = std::make_unique<TRawFileSource>(r.path, r.channelCount, r.samplingRate, r.headerLength);
        acquire.setStudy(study);
        acquire.setSource(source.get());
        acquired = acquire.run();
        acquire.setSource(nullptr);
        acquire.setStudy(nullptr);
    }

    if (acquired == 2) {
        prompts.showMessage(tr("La adquisición no fue completada. Deberá re-importar el estudio en otro momento."));
        const int id = study->id;
        database.closeStudy(study);
        database.deleteStudy(id);
        return NotAcquired;
    }

    // From here on the study keeps what it has saved; no error leaves it open.
    UndoOnError closeOnError([&] { close(study); });
    const Outcome outcome = process(study);
    close(study);
    return outcome;
}

TImportFlow::Outcome TImportFlow::process(THolterStudy*& study)
{
    study->status = ACQUIRED_STUDY;
    database.saveStudy(study);

    if (!prompts.confirm(tr("A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un "
                            "momento posterior ¿Desea procesar el ECG ahora?")))
        return Acquired;

    const int scratch = database.createEcgFile(study);
    bool scratchExists = true;
    UndoOnError dropScratch([&] {
        if (scratchExists)
            database.deleteEcgFile(scratch);
    });
    int preProcessed = 2;
    {
        TRawFileSignal<signed char>* output = database.openEcgFile(scratch);
        struct CloseOutput {
            THolterDatabase& database;
            TRawFileSignal<signed char>* output;
            ~CloseOutput() { database.closeEcgFile(output); }
        } closeOutput{database, output};
        preProcessed = processing.preProcess(study, output);
    }

    if (preProcessed == 1) {
        // The corrected ECG takes the place of the acquired one.
        const int id = study->id;
        close(study);
        database.moveEcgFile(scratch, id);
        scratchExists = false;
        study = database.openStudy(id);
        if (!study)
            throw holter::ModelError("TFormImport : no se pudo abrir el estudio");
    } else {
        database.deleteEcgFile(scratch);
        scratchExists = false;
        if (preProcessed == 2) {
            prompts.showMessage(tr("El procesamiento no fue completado. Deberá re-procesar el ECG en otro momento. "));
            return Acquired;
        }
    }

    if (processing.process(study) == 2
        && !prompts.confirm(tr("El procesamiento no fue completado. Puede re-procesar el ECG en otro momento, o "
                               "bien continuar con el análisis incompleto.\n ¿Desea proseguir el estudio con el "
                               "análisis de latidos incompleto?")))
        return Acquired;

    study->status = PROCESSED_STUDY;
    database.saveStudy(study);
    return Processed;
}

void TImportFlow::close(THolterStudy*& study) noexcept
{
    if (!study)
        return;
    try {
        database.closeStudy(study);
    } catch (...) {
    }
    study = nullptr;
}
