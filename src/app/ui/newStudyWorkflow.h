#pragma once
// "Nuevo estudio": from the configured recorder to an open study window.
// Reads a memory card's header, takes the study data, asks for the
// recorder, creates the study from the record and the recording source,
// acquires, downloads the patient's marks, offers the erase and hands the
// study to the processing tail. The dialogs, the card, the source and the
// clock come in as functions, so the workflow runs with the real dialogs
// in the workstation and with scripted ones in tests.
#include "app/newStudyRecord.h"
#include "model/studyData.h"
#include "model/studyHandle.h"
#include "platform/modalResult.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

class IRecorderKind;
class QWidget;
class THolterDatabase;
class THolterStudy;
class TSource;

namespace holter {

// What the study-data dialog is handed in new-study mode.
struct NewStudyProposal {
    QDateTime recordingStart;
    QString recordingSource;
    QString recordingLength;
    QString batteryLoad;
};

// The header of the recording on a memory card.
struct MemoryCardHeader {
    std::string recordingDate; // "yyyymmddhhnnss"
    double batteryMarkTime = 0; // seconds; 0 without a low-battery mark
    bool batteryExhausted = false;
    std::string batteryLoad;
    std::string recordingLength;
};
// Reads the card through the memory-card device; its failures pass on.
MemoryCardHeader readMemoryCardHeader();

struct NewStudyDialogs {
    // The recording-source dialog (its result is not used).
    std::function<void()> sourceConfig;
    // The study-data dialog in new-study mode: its result, and on mrOk the
    // patient, the texts and the recording date-time in `record`.
    std::function<ModalResult(const NewStudyProposal& proposal, StudyData& record)> studyData;
    std::function<ModalResult()> connectRecorder;
    // The acquisition: mrOk drained to the end, mrCancel otherwise.
    std::function<ModalResult(THolterStudy* study, TSource* source)> acquire;
    // The download of the recorder's patient marks (result not used).
    std::function<void(THolterStudy* study)> dumpRecorderEvents;
    // The erase-recorder dialog (result not used).
    std::function<void()> clearRecorder;
    // Takes over the open study: pre-processing, processing, analyses and
    // window. Its errors pass on.
    std::function<void(TStudyHandle study)> processingTail;
};

class TNewStudyWorkflow {
public:
    // `parent` hosts the messages. Nothing is owned.
    TNewStudyWorkflow(THolterDatabase& database, QWidget* parent, NewStudyDialogs dialogs);

    // Replaceable for tests: the card's header, the source by link key, the
    // clock of the study date.
    std::function<MemoryCardHeader()> readCard = readMemoryCardHeader;
    SourceFactory createSource = createRecordingSource;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    void FileNewExecute();

private:
    // From the creation of the study on; errors reach the caller with the
    // study closed, and deleted while still new.
    void createAndAcquire(const std::string& sourceKey, const IRecorderKind& kind, StudyData& record);

    THolterDatabase& database;
    QWidget* parent;
    NewStudyDialogs dialogs;
};

} // namespace holter
