#include "processing/processingTail.h"

#include "model/beat.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/studyHandle.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "processing/processingRun.h"

#include <QtGlobal>

#include <exception>
#include <optional>

namespace {

using holter::i18n::tr;

constexpr const char* kNotCompleted =
    holter::i18n::textId("El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ");

// The scratch copy lives until it has replaced the study's ECG or has been
// deleted; its signal only while the dialog is up.
class Scratch {
public:
    Scratch(THolterDatabase& database, THolterStudy* study)
        : database(database), number(database.createEcgFile(study))
    {
    }
    ~Scratch()
    {
        try {
            closeSignal();
            if (!moved)
                database.deleteEcgFile(number);
        } catch (...) {
            // Leaving on an error: the first error is the one to tell.
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    TRawFileSignal<signed char>* open()
    {
        signal = database.openEcgFile(number);
        return signal;
    }
    void closeSignal()
    {
        TRawFileSignal<signed char>* s = signal;
        signal = nullptr;
        if (s)
            database.closeEcgFile(s);
    }
    void moveOver(int studyId)
    {
        database.moveEcgFile(number, studyId);
        moved = true;
    }
    void drop()
    {
        moved = true;
        database.deleteEcgFile(number);
    }

private:
    THolterDatabase& database;
    const int number;
    TRawFileSignal<signed char>* signal = nullptr;
    bool moved = false;
};

} // namespace

TProcessingTail::TProcessingTail(THolterDatabase& database, IProcessingDialogs& dialogs, IProcessingPrompts& prompts)
    : database(database), dialogs(dialogs), prompts(prompts)
{
}

// What failed, why, and what the study kept: it stays acquired, with its
// recording, for a later run.
void TProcessingTail::tellStopped(const char* what, const std::exception& error)
{
    prompts.showMessage(holter::i18n::fillIn(holter::i18n::translateFormat(holter::i18n::kDefaultDomain, what),
                                             {holter::causeText(error)}));
}

void TProcessingTail::dropDiscardedRun(TStudyHandle& study)
{
    // The user chose not to keep the partial beats and classes: no later
    // opening may keep them aside as a processing and warn of them.
    const int studyId = study->id;
    try {
        study.close();
    } catch (const holter::FileError&) {
        // The close let the study go; its classes go with the drop.
    }
    try {
        database.dropProcessing(studyId, THolterDatabase::ProcessingDrop::DiscardedRun);
    } catch (const holter::HolterError& e) {
        // Left as a run cut short is: its opening keeps it aside and tells it.
        qWarning("Study %d: the run the user discarded could not be removed: %s", studyId, e.what());
    }
}

TProcessingTail::Outcome TProcessingTail::run(TStudyHandle& study)
{
    {
        // Only the copy failed (a full disk): the study is whole as it was.
        std::optional<Scratch> scratch;
        ModalResult result = mrCancel;
        try {
            scratch.emplace(database, study.get());
            result = dialogs.preProcess(study.get(), scratch->open());
            scratch->closeSignal();
        } catch (const holter::FileError& e) {
            scratch.reset();
            tellStopped(holter::i18n::textId("No se pudo hacer la copia del ECG para el pre-procesamiento: %s. El "
                                             "estudio quedó guardado como adquirido, con su ECG; puede procesarlo "
                                             "más tarde."),
                        e);
            return Stopped;
        }
        if (result == mrOk) {
            // The corrected ECG takes the place of the acquired one.
            const int studyId = study->id;
            study.close();
            scratch->moveOver(studyId);
            study = TStudyHandle::open(database, studyId);
        } else if (result == mrCancel) {
            scratch->drop();
            prompts.showMessage(tr(kNotCompleted));
            return Stopped;
        } else if (result == mrContinue) {
            scratch->drop();
        }
        // Any other result: on with the study's own ECG, the scratch file
        // goes with the block.
    }

    const ModalResult processed = dialogs.process(study.get());
    if (processed == IProcessingDialogs::kProcessFailed) {
        // The beats and classes an error left half made are no processing
        // to build on: the study stays acquired for a new run.
        prompts.showMessage(tr(kNotCompleted));
        return Stopped;
    }
    if (processed == mrCancel && study->beats && study->beats->getCount() == 0) {
        // Closed before a run, or stopped before its first beat: there is no
        // analysis to go on with, and a study stored processed without beats
        // would read as a recording without a heartbeat.
        dropDiscardedRun(study);
        prompts.showMessage(tr(kNotCompleted));
        return Stopped;
    }
    if (processed == mrCancel
        && !prompts.confirm(tr("El procesamiento no fue completado. Puede reprocesar el ECG en otro momento, o "
                               "bien continuar con el análisis incompleto.\n¿Desea proseguir el estudio con el "
                               "análisis de latidos incompleto?"))) {
        dropDiscardedRun(study);
        return Stopped;
    }

    try {
        TProcessingRun::markProcessed(database, *study);
    } catch (const holter::SaveNotUndoneError& e) {
        // Stored processed after all: the study goes on as such.
        prompts.showMessage(holter::errorText(e));
        return Processed;
    } catch (const holter::FileError& e) {
        tellStopped(holter::i18n::textId("No se pudo guardar el estudio procesado: %s. El estudio quedó guardado "
                                         "como adquirido, con su ECG; deberá procesarlo de nuevo."),
                    e);
        return Stopped;
    }
    return Processed;
}
