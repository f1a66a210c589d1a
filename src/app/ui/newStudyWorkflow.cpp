#include "app/ui/newStudyWorkflow.h"

#include "app/studyDataEdit.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/recorderDevices.h"
#include "recorders/recorderKind.h"
#include "recorders/recorderLink.h"
#include "recorders/source.h"

#include <memory>

namespace holter {

namespace {

using Answer = IUserMessages::Answer;

// The study from its creation until the processing tail takes it: deleted
// while still new on every other exit, so that no files stay behind that no
// list shows.
class CreatedStudy {
public:
    CreatedStudy(THolterDatabase& database, THolterStudy* study) : held(database, study) {}
    ~CreatedStudy()
    {
        if (held && held->status == NEW_STUDY) {
            try {
                held.discard();
            } catch (...) {
                // On an error path the first error is the one to tell.
            }
        }
    }
    CreatedStudy(const CreatedStudy&) = delete;
    CreatedStudy& operator=(const CreatedStudy&) = delete;

    THolterStudy* get() const { return held.get(); }
    TStudyHandle release() { return std::move(held); }
    // The user gave the recording up: its files and record go.
    void discard() { held.discard(); }

private:
    TStudyHandle held;
};

} // namespace

MemoryCardHeader readMemoryCardHeader()
{
    TMemoryCardHolterDevice device;
    MemoryCardHeader header;
    header.recordingDate = device.getRecordingDate();
    header.batteryMarkTime = device.getBatteryMarkTime();
    header.batteryExhausted = device.isBatteryExhausted();
    header.batteryLoad = device.getProperty("battery_load");
    header.recordingLength = device.getProperty("recording_length");
    return header;
}

TNewStudyWorkflow::TNewStudyWorkflow(THolterDatabase& database, QWidget* parent, NewStudyDialogs dialogs)
    : database(database), parent(parent), dialogs(std::move(dialogs))
{
}

void TNewStudyWorkflow::FileNewExecute()
{
    IUserMessages& prompts = userMessages();
    const std::string sourceKey = database.getConfig(kRecorderLinkKey);
    if (sourceKey.empty()) {
        prompts.showInformation(parent, uiText("Debe definir el origen de la grabación para poder adquirir la señal."));
        dialogs.sourceConfig();
        return;
    }

    const std::unique_ptr<IRecorderKind> kind = makeRecorderKind(sourceKey);
    NewStudyProposal proposal;
    proposal.recordingStart = proposedRecordingStart("", QDate::currentDate());
    proposal.recordingSource = QString::fromStdString(sourceKey);
    if (kind->insertsCard()) {
        if (!prompts.confirmOkCancel(parent,
                                     uiText("Inserte una tarjeta de memoria con grabación Holter\n y presione Aceptar.")))
            return;
        MemoryCardHeader card;
        try {
            card = readCard();
        } catch (const DeviceError& e) {
            prompts.showMessage(parent, uiText("Error: ") + QString::fromStdString(e.what()));
            return;
        }
        proposal.recordingStart = proposedRecordingStart(card.recordingDate, QDate::currentDate());
        proposal.batteryLoad = QString::fromStdString(card.batteryLoad);
        const std::string warning = batteryWarning(card.batteryMarkTime, card.batteryExhausted);
        if (!warning.empty())
            prompts.showWarning(parent, QString::fromStdString(warning));
        proposal.recordingLength = QString::fromStdString(card.recordingLength);
    }

    StudyData record;
    if (dialogs.studyData(proposal, record) != mrOk)
        return;
    if (!kind->insertsCard() && dialogs.connectRecorder() != mrOk)
        return;

    try {
        createAndAcquire(sourceKey, *kind, record);
    } catch (const std::exception& e) {
        prompts.showMessage(parent, uiText("Error al crear estudio: ") + QString::fromStdString(errorText(e)));
    } catch (...) {
        prompts.showMessage(parent, uiText("Error no especificado al crear estudio"));
    }
}

void TNewStudyWorkflow::createAndAcquire(const std::string& sourceKey, const IRecorderKind& kind, StudyData& record)
{
    IUserMessages& prompts = userMessages();
    record.studyDateTime = dateTimeText(now());
    std::unique_ptr<TSource> source = createSource(sourceKey, storedDeviceSettings(database));
    fillSignalFields(record, *source, database);

    CreatedStudy study(database, database.createStudy(record));
    copyDeviceProperties(*source, *study.get());
    database.saveStudy(study.get());

    ModalResult acquired = mrNone;
    {
        // The source goes as soon as the dialog is down, whatever it answered.
        std::unique_ptr<TSource> draining = std::move(source);
        acquired = dialogs.acquire(study.get(), draining.get());
    }
    if (acquired == mrCancel
        && prompts.askYesNo(parent,
                            uiText("La adquisición no fue completada. Puede readquirir el ECG en otro momento, o bien "
                               "continuar con el ECG incompleto.\n¿Desea proseguir el estudio con el ECG "
                               "incompleto?"),
                            Answer::Yes)
               == Answer::No) {
        study.discard();
        return;
    }

    study.get()->status = ACQUIRED_STUDY;
    try {
        database.saveStudy(study.get());
    } catch (...) {
        // Not stored as acquired: it goes as a new study would.
        study.get()->status = NEW_STUDY;
        throw;
    }

    if (kind.keepsPatientMarks())
        dialogs.dumpRecorderEvents(study.get());
    // After an incomplete acquisition the recorder holds the only whole
    // copy of the recording: no erase is offered then.
    if (acquired != mrCancel)
        dialogs.clearRecorder();

    if (prompts.askYesNo(parent,
                         uiText("A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un momento "
                            "posterior. ¿Desea procesar el ECG ahora?"),
                         Answer::Yes)
        == Answer::No)
        return; // closed on the way out, stored as acquired

    dialogs.processingTail(study.release());
}

} // namespace holter
