#pragma once
// The road of an imported recording into the database, shared by the import
// of recording files and of legacy recordings: the checks, the patient and
// study records, the acquisition of the samples from the file, and on the
// user's request the pre-processing and processing. No study stays open at
// the end, and a failed import stores nothing, nor does an acquisition that
// does not complete: the patient it added goes with the study, and one that
// a crash left without its study goes at the next start.
#include "model/patientData.h"
#include "model/studyData.h"
#include "processing/processingTail.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <string>

class IAcquireDialog;
class IProcessingDialogs;
class THolterDatabase;
class TStudyHandle;

// The messages and questions of an import, shown over its dialog.
class IImportPrompts : public IProcessingPrompts {
public:
    virtual ~IImportPrompts() = default;
};

// What an import stores, read from the file's header.
struct ImportRecording {
    std::string path;
    int headerLength = 0;
    int channelCount = 0;
    int samplingRate = 0;
    PatientData patient;
    StudyData study;
    std::map<std::string, std::string> deviceProperties;
};

class TImportFlow {
public:
    enum Outcome {
        Failed,      // reported; nothing stored, or after a complete
                     // acquisition the study closed as far as it was saved
        NotAcquired, // the acquisition did not complete: nothing stays
        Acquired,    // closed in state acquired
        Processed,   // closed in state processed
    };

    // None is owned.
    TImportFlow(THolterDatabase& database, IAcquireDialog& acquire, IProcessingDialogs& processing,
                IImportPrompts& prompts);

    // Imports one file; every outcome has been reported to the user.
    Outcome importRecordingFile(const std::string& path);
    Outcome importLegacyFile(const std::string& path);

    // The local time a legacy import gives as the study's date.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    Outcome reported(const std::function<ImportRecording()>& read);
    ImportRecording readRecording(const std::string& path);
    ImportRecording readLegacy(const std::string& path);
    // From the file check on; throws after undoing what it stored.
    Outcome store(ImportRecording& r);
    // Acquisition done and stored: processing on request.
    Outcome process(TStudyHandle& study);

    THolterDatabase& database;
    IAcquireDialog& acquire;
    IProcessingDialogs& processing;
    IImportPrompts& prompts;
};
