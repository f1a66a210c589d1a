#pragma once
// The study database: studies, patients, letterheads, settings and archives.
// One instance exists, owned by the workstation, which hands it to whoever
// works with studies.
#include "model/patientData.h"
#include "model/studyData.h"

#include <string>
#include <vector>

class THolterStudy;
template <typename T>
class TRawFileSignal;

// A report letterhead; every field is kept and written as typed.
struct HeadingData {
    std::string name;
    std::string department;
    std::string logo;
    std::string data0;
    std::string data1;
    std::string selected;  // "true" for the default letterhead, else "false"

    bool operator==(const HeadingData&) const = default;
};

class THolterDatabase {
public:
    virtual ~THolterDatabase() = default;

    virtual THolterStudy* createStudy(StudyData& data) = 0;
    virtual THolterStudy* openStudy(int studyId) = 0;
    virtual void saveStudy(THolterStudy* study) = 0;
    virtual void closeStudy(THolterStudy* study) = 0;
    virtual void deleteStudy(int studyId) = 0;
    // Why the beats and classes of a study stored acquired go.
    enum class ProcessingDrop {
        // The reprocessing the user asked for: until the study is stored
        // processed again, its opening tells that it waits for it.
        Reprocess,
        // A run the user chose not to keep: nothing of it is told.
        DiscardedRun,
    };
    // The beats and classes of a closed study stored acquired go, so that
    // its opening makes them anew rather than keep them aside as a
    // processing it was not told of. ModelError for a study that is open or
    // not stored acquired; StudyEditError, its text naming the study and
    // what it holds, when a file cannot go or the disk does not confirm it.
    virtual void dropProcessing(int studyId, ProcessingDrop why) = 0;
    virtual bool isStudyOpen(int studyId) = 0;
    virtual int createEcgFile(THolterStudy* study) = 0;
    virtual TRawFileSignal<signed char>* openEcgFile(int fileId) = 0;
    virtual void closeEcgFile(TRawFileSignal<signed char>* signal) = 0;
    virtual void deleteEcgFile(int fileId) = 0;
    virtual void moveEcgFile(int from, int to) = 0;
    virtual void addPatient(PatientData& data) = 0;
    virtual void updatePatient(const PatientData& data) = 0;
    // Refused (ModelError) while a study refers to the patient.
    virtual void deletePatient(int patientId) = 0;
    virtual bool findPatient(int patientId, PatientData& data) = 0;
    virtual bool firstStudy(StudyData& data) = 0;
    virtual bool nextStudy(StudyData& data) = 0;
    virtual bool firstPatient(PatientData& data) = 0;
    virtual bool nextPatient(PatientData& data) = 0;
    virtual std::string getDefaultConfig(const std::string& key) = 0;
    virtual std::string getConfig(const std::string& key) = 0;
    virtual void setConfig(const std::string& key, const std::string& value) = 0;
    virtual void setDefaultReportOption(const std::string& key, const std::string& value) = 0;
    virtual std::string getDefaultReportOption(const std::string& key) = 0;
    virtual void saveStudyArchive(int studyId, const std::string& archivePath) = 0;
    virtual int loadStudyArchive(const std::string& archivePath) = 0;

    // In file order; the letterhead dialog edits it in place and then saves.
    std::vector<HeadingData> headings;
};

// Closes a study that is being thrown away and deletes it, also when closing
// fails: the saves a close attempts are what a full disk refuses, and they
// do not matter for files that go. Only the delete's own errors pass on.
void discardStudy(THolterDatabase& database, THolterStudy* study);
