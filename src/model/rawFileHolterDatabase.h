#pragma once
// The study database kept as files in one folder ("HOLTER.DB") and its
// settings in an INI file.
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/recordJournal.h"
#include "model/studyFileNotice.h"

#include "platform/errors.h"
#include "platform/fsutil.h"

#include <pugixml.hpp>

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace holter {
class FolderLock;
class Settings;
}
class TXmlFileHolterReportData;
class TRawFileBeatList;
class TBeatList;
class TRawFileBeatClassification;
class TRawFileHolterEventList;
class TSignal;

// "HOLTER.DB" beside the executable when that folder can be used, else under
// $XDG_DATA_HOME/Mirovanta Holter 3/.
std::filesystem::path defaultDatabaseFolder();

class TRawFileHolterDatabase : public THolterDatabase {
public:
    // Sampling rates a recording of the database may have: well above any
    // recorder, and 48 hours of samples stay within the int range; below 2 Hz
    // a class template would have no samples.
    static constexpr int kMinSamplingRate = 2;
    static constexpr int kMaxSamplingRate = 10000;
    // Scratch ECG files are numbered from 10,000,000 to 19,999,999.
    static constexpr int kFirstScratchNumber = 10000000;
    static constexpr int kScratchNumbers = 10000000;
    // The subfolder that start-up moves unindexed study files into.
    static constexpr const char* kUnindexedFolder = "unindexed";

    // Creates the folder when missing, takes the folder's lock (one program
    // per database: FileError naming the folder when another holds it, with
    // nothing changed), removes what a crash left of its own temporary files,
    // loads the tables (rebuilding missing or damaged ones) and opens or
    // creates "DefaultReportOptions".
    TRawFileHolterDatabase(const std::filesystem::path& folder, const std::filesystem::path& settingsPath);
    // Saves the default report options (errors are swallowed: call
    // saveDefaultReportOptions first to see them).
    ~TRawFileHolterDatabase() override;
    TRawFileHolterDatabase(const TRawFileHolterDatabase&) = delete;
    TRawFileHolterDatabase& operator=(const TRawFileHolterDatabase&) = delete;

    THolterStudy* createStudy(StudyData& data) override;
    THolterStudy* openStudy(int studyId) override;
    void saveStudy(THolterStudy* study) override;
    void closeStudy(THolterStudy* study) override;
    void deleteStudy(int studyId) override;
    void dropProcessing(int studyId, ProcessingDrop why) override;
    bool isStudyOpen(int studyId) override;
    int createEcgFile(THolterStudy* study) override;
    TRawFileSignal<signed char>* openEcgFile(int fileId) override;
    void closeEcgFile(TRawFileSignal<signed char>* signal) override;
    void deleteEcgFile(int fileId) override;
    void moveEcgFile(int from, int to) override;
    void addPatient(PatientData& data) override;
    void updatePatient(const PatientData& data) override;
    void deletePatient(int patientId) override;
    bool findPatient(int patientId, PatientData& data) override;
    bool firstStudy(StudyData& data) override;
    bool nextStudy(StudyData& data) override;
    bool firstPatient(PatientData& data) override;
    bool nextPatient(PatientData& data) override;
    std::string getDefaultConfig(const std::string& key) override;
    std::string getConfig(const std::string& key) override;
    void setConfig(const std::string& key, const std::string& value) override;
    void setDefaultReportOption(const std::string& key, const std::string& value) override;
    std::string getDefaultReportOption(const std::string& key) override;
    void saveStudyArchive(int studyId, const std::string& archivePath) override;
    int loadStudyArchive(const std::string& archivePath) override;

    // Writes "DefaultReportOptions" now; FileError on failure.
    void saveDefaultReportOptions();

    // One more than the highest study number, skipping numbers that name a
    // file of the folder (a study's files, a recording or copy kept aside).
    // Moves the study cursor to the end.
    int newStudyNumber();
    // The numbers named by files of the folder ("NNNNNNNN.<anything>").
    std::set<int> numbersWithFiles() const;
    // One more than the highest patient number of the patient table and of
    // the patients the studies refer to. Moves both cursors to the end.
    int newPatientNumber();

    // Study table and study files.
    void loadStudyTable();
    // Rebuilds the table from the study files and saves it; a damaged table
    // file is first set aside. A folder or file that cannot be read raises
    // FileError with the table and its file as they were.
    void rebuildStudyTable(bool damaged = false);
    // `folderSync` Checked: a rename not known to be on the disk is a
    // refused save (the record's save, whose commit it is).
    void saveStudyTable(holter::fsutil::FolderSync folderSync = holter::fsutil::FolderSync::BestEffort);
    // The index as saveStudyTable writes it.
    std::string studyTableBytes();
    bool readStudyFile(const std::filesystem::path& path, StudyData& data);
    void writeStudyFile(const std::filesystem::path& path, const StudyData& data);
    // The study file of a record, as writeStudyFile writes it.
    static std::string studyFileBytes(const StudyData& data);
    static void readStudyElement(pugi::xml_node element, StudyData& data);
    static void writeStudyElement(pugi::xml_node element, const StudyData& data);

    // Patient table.
    void loadPatientTable();
    // As rebuildStudyTable, from the ECG file headers.
    void rebuildPatientTable(bool damaged = false);
    void savePatientTable();
    void savePatientsOrRestore(std::vector<PatientData> before);
    bool readPatientFromEcg(const std::filesystem::path& path, PatientData& data);
    static void readPatientElement(pugi::xml_node element, PatientData& data);
    static void writePatientElement(pugi::xml_node element, const PatientData& data);

    // Letterheads.
    void createHeadingsFile();
    void loadHeadings();
    void saveHeadings();
    void readHeadingElement(pugi::xml_node root);
    static void writeHeadingElement(pugi::xml_node element, const HeadingData& data);

    // Study component files: each makes its object over a new file (create)
    // or the existing one (open); the caller owns the result.
    std::unique_ptr<TRawFileSignal<signed char>> createSignal(const std::string& path, const StudyData& data);
    std::unique_ptr<TRawFileSignal<signed char>> openSignal(const std::string& path, const StudyData& data);
    std::unique_ptr<TRawFileBeatList> createBeatList(TSignal* signal, const std::string& path);
    std::unique_ptr<TRawFileBeatList> openBeatList(TSignal* signal, const std::string& path);
    std::unique_ptr<TRawFileBeatClassification> createClassification(TSignal* signal, TBeatList* beats,
                                                                     const std::string& path);
    std::unique_ptr<TRawFileBeatClassification> openClassification(TSignal* signal, TBeatList* beats,
                                                                   const std::string& path);
    std::unique_ptr<TRawFileHolterEventList> createEventList(TSignal* signal, const std::string& path);
    std::unique_ptr<TRawFileHolterEventList> openEventList(TSignal* signal, const std::string& path);
    // A new report data file holding the 24 print options at the values the
    // default options answer now.
    std::unique_ptr<TXmlFileHolterReportData> createReportData(const std::string& path);
    std::unique_ptr<TXmlFileHolterReportData> openReportData(const std::string& path);
    // Names every channel "Canal <n>" (translated, n from 1), then applies
    // the record's channel names.
    static void nameChannels(TSignal& signal, const StudyData& data);

    // The ECG file header of the study (the study's signal must be set);
    // ModelError when it would not fit the header area. Writes nothing.
    std::string buildEcgHeader(THolterStudy* study);
    // Reads the header of an ECG file into the records; a header that is not
    // XML leaves them as they were. FileError when the file cannot be read,
    // ConversionError when a number in it is not an integer.
    void readEcgHeader(const std::filesystem::path& path, StudyData& data, PatientData& patient);

    // Beside a study stored acquired whose processing a reprocessing
    // dropped (NNNNNNNN.reprocess, empty): until it is stored processed
    // again, its opening tells that it waits for it.
    static constexpr const char* kReprocessMark = ".reprocess";

    const std::filesystem::path& getFolder() const noexcept { return folder; }
    // folder/NNNNNNNN<extension>, extension with its dot (".study", ".ecg", ...).
    std::filesystem::path studyFilePath(int studyId, const char* extension) const;
    // Where start-up moved the study files the index did not list.
    const std::vector<std::filesystem::path>& movedAtStartUp() const noexcept { return movedUnindexed; }
    // The recording of a study whose acquisition was cut short, kept aside
    // at start-up when the study left the index.
    struct PartialRecording {
        int studyId = 0;
        std::string patientSurname;
        std::string patientName;
        std::filesystem::path file;
    };
    const std::vector<PartialRecording>& partialRecordingsAtStartUp() const noexcept { return partialRecordings; }
    // The patient table held records that could not be read: where the
    // table as it was is kept, and how many patients of studies came back
    // from their recordings' headers.
    struct DamagedPatientTable {
        std::filesystem::path copy;  // empty when it could not be kept yet
        int recovered = 0;
    };
    const std::optional<DamagedPatientTable>& damagedPatientTableAtStartUp() const noexcept
    {
        return damagedPatients;
    }

private:
    // The patient of a study record; an empty record when there is none.
    PatientData patientOf(const StudyData& data);
    // Writes the header text with its terminating NUL into the header area.
    static void writeEcgHeader(TRawFileSignal<signed char>& signal, const std::string& text);
    // The study's record as saveStudy stores it.
    static StudyData recordOf(THolterStudy& study);
    // The 21 properties of a study from its record and its patient.
    static void fillProperties(THolterStudy& study, const StudyData& data, const PatientData& patient);
    // Deletes the parts of a study in closing order (report data, events,
    // classification, beats, signal); the classification and the events
    // save themselves as they go.
    static void deleteParts(THolterStudy& study) noexcept;
    // The same for a study whose opening failed: nothing is saved.
    static void discardParts(THolterStudy& study) noexcept;
    // Fills the recorder properties from the study's ECG header; any fault
    // ends the reading quietly.
    static void readDeviceProperties(THolterStudy& study) noexcept;
    // Deletes the studies still open (their classes and events save
    // themselves); for the destructor.
    void releaseOpenStudies() noexcept;

    // Before a study's files are read (opened, archived): an edit that did
    // not end is undone, or kept when it had reached every file; a damaged
    // journal undoes what it still can, keeps copies and fills `partly`.
    THolterStudy::InterruptedEdit finishInterruptedEdit(int studyId, PartlyUndoneEdit& partly);
    // saveStudy's writes, the study checked storable.
    void saveStudyRecord(THolterStudy& study);
    // Whether the index on the disk is the one memory gives with `listed`
    // holding `record`; `listed` is left as it was.
    bool indexOnDiskHolds(StudyData& listed, const StudyData& record);
    // What a refused save of study `studyId`'s record whose take-back the
    // disk refused too tells: it stands, with the cause of the refusal.
    holter::SaveNotUndoneError saveNotUndone(int studyId, const std::exception_ptr& refused);
    // A save of the study's record that did not end (its journal is there):
    // kept when the index holds its record, else its study file and ECG
    // header are put back. FileError when a file cannot be written (the
    // journal stays for a later try).
    void finishInterruptedRecordSave(int studyId);
    // The same at start-up, for every study, once the index is loaded.
    void finishInterruptedRecordSaves() noexcept;
    // Whether a record journal found beside study `studyId` is its own: it
    // names the study and its files (or, of the previous layout, names
    // none), and what it would write (its new record and header when
    // `committed`, else its old ones, a study file among them) reads as the
    // study's record and header.
    bool journalOfStudy(int studyId, const TRecordJournal::Contents& journal, bool committed) const;
    // Opening a study: the report data, or new report data in place of a
    // damaged file (set aside).
    std::unique_ptr<TXmlFileHolterReportData> openOrRenewReportData(THolterStudy& study);
    // Opening a stored study: the channels, sampling rate and resolution
    // where two of their three witnesses (the ECG header, the study file and
    // the index record) agree, field by field, set in the record; one notice
    // per witness that gave another or none. ModelError naming the fields
    // where no two agree. Writes nothing.
    std::vector<StudyFileNotice> takeRecordingFormat(StudyData& record);
    // The index record and the study file both tell a state, and one says
    // processed where the other does not.
    bool stateDisagrees(const StudyData& record);
    // An opening whose format is in doubt: the witnesses' notices, told as
    // not corrected, go first among the study's; nothing is written.
    static void tellFormatInDoubt(THolterStudy& study, std::vector<StudyFileNotice> notices);
    // A study whose format is in doubt: its classes, events and report data
    // write nothing from now on, and their saves are refused naming why.
    static void refuseSaves(THolterStudy& study);
    // Once that opening has succeeded: each of those witnesses written again
    // with the record's format (its copy kept aside first); the notices go
    // first among the study's.
    void correctRecordingFormat(const StudyData& record, THolterStudy& study, std::vector<StudyFileNotice> notices);
    // Opening a processed study: damaged event files kept aside; the
    // classes made to follow the class each beat stores (classes the class
    // file lacks rebuilt from the beats that name them; a beats file of the
    // wrong size is never written); every file rewritten kept aside first;
    // each noted in the study. `classesMissing`: the class file was made
    // anew, empty, for one that was missing; told as such, with no copy.
    // `formatOutvoted`: one witness of the recording format gave another;
    // then beats or classes that do not fit the format taken leave it in
    // doubt: nothing is written or kept aside and true is returned.
    bool keepDamagedAside(THolterStudy& study, bool classesMissing, bool formatOutvoted);
    // Beats past the end of the ECG file, noted.
    void checkRecordingLength(THolterStudy& study);
    // Removed pauses that are no times of the recording: the report data
    // kept aside and stored with only the times; noted.
    void checkRemovedPauses(THolterStudy& study);
    // Removes the copies kept aside of a study's files ("<name>.bad",
    // "<name>.bad.<n>"), but for its recording.
    void removeCopiesAside(int studyId) noexcept;
    // Keeps `path` aside (asideName) before the opening rewrites it: a
    // second name when it is replaced whole by its rewrites, else a copy.
    // Returns the name kept; FileError when it cannot be kept.
    std::string keepAside(const std::filesystem::path& path, bool replacedWhole);

    // Renames a damaged file out of the way ("<name>.bad", numbered when taken).
    void setAside(const std::filesystem::path& path);
    // Copies `path` to the name setAside would give it.
    void copyAside(const std::filesystem::path& path);
    // The name setAside would give `path`.
    static std::filesystem::path asideName(const std::filesystem::path& path);
    void openDefaultReportOptions();

    // Removes the temporary files and staging folders of whole-file rewrites,
    // opens and archive loads that a crash left in the folder; nothing else.
    void clearLeftovers() noexcept;
    // After the tables are loaded: a study file whose study the index lost
    // (a damaged record, a crash before the index was saved) lists the
    // study again, as the whole-index rebuild would (a study past new only
    // with its ECG file), with its patient from the ECG header when the
    // patient table lacks it; a listed record whose status word was damaged
    // takes the study file's. The tables are saved when anything changed.
    void relistStudiesFromFiles() noexcept;
    // After the patient table is loaded with records left out: the patients
    // studies name come back from their ECG headers, the table as it was is
    // kept aside and the table saved; noted for the start-up.
    void relistDroppedPatients() noexcept;
    // After the interrupted studies are cleared: a patient an import added
    // and marked, whose study the table does not list (an import cut short
    // before its study was stored as acquired), is removed; one whose study
    // is listed loses the mark. A patient the user made is never touched.
    void clearUnlistedImportPatients() noexcept;
    // True when the study file of that number reads.
    bool studyRecordReads(int number) noexcept;
    // After the tables are loaded: studies a crash left new (only an
    // acquisition under way keeps one so, and no list shows it) leave the
    // table with their files, a partial recording kept aside as
    // "<name>.bad"; scratch ECG files no study record names are removed.
    void clearInterruptedStudies() noexcept;
    // Study files the index does not list, older than it (a delete that
    // could not remove a file, a crash between a delete's steps) and whose
    // study file does not read, are moved into kUnindexedFolder, never
    // deleted: they may hold a patient's recording. Files newer than the
    // index may belong to a study whose index entry was still being
    // written; they stay, unless their number has no study file at all (an
    // archive load cut short before its record was moved in).
    void moveUnindexedStudyFiles(std::filesystem::file_time_type indexTime) noexcept;

    std::filesystem::path folder;
    // Released last, after the destructor's saves.
    std::unique_ptr<holter::FolderLock> lock;
    std::vector<StudyData> studies;
    std::vector<PatientData> patients;
    int studyCursor = -1;
    int patientCursor = -1;
    std::unique_ptr<holter::Settings> config;
    std::vector<THolterStudy*> openStudies;
    std::unique_ptr<TXmlFileHolterReportData> defaultReportOptions;
    std::vector<std::filesystem::path> movedUnindexed;
    std::vector<PartialRecording> partialRecordings;
    std::optional<DamagedPatientTable> damagedPatients;
    // What the finishes of unfinished record saves did, by study, for the
    // study's next opening to tell.
    std::map<int, std::vector<StudyFileNotice>> recordSaveNotices;
    // "HEADINGS" held text that could not be read: the first save keeps it aside.
    bool headingsDamaged = false;
    // A record of "STUDIES" / "PATIENTS" could not be read: the first save
    // keeps a copy of the file aside.
    bool studiesDamaged = false;
    bool patientsDamaged = false;
};
