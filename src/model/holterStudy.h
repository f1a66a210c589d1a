#pragma once
// One open study: its number, patient and state, property texts, data
// objects, registered analyses and observers. Beat and class corrections go
// through it so the beat list, the classes and the RR intervals stay
// consistent and the observers hear of every change once.
#include "model/studyFileNotice.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TBeat;
class TBeatClass;
class TBeatList;
class TBeatClassification;
class TRunningRR;
class THolterAnalysis;
class THolterEventList;
class THolterReportData;
class THolterStudy;
template <typename T>
class TRawFileSignal;

// The edits of a stored study, as the message of one that could not be
// stored names it.
enum class StudyEdit {
    DeleteBeats,
    UndeleteBeat,
    ReclassifyBeats,
    ReclassifyClasses,
    MeasureST,
    StoreEvent,
    RemoveEvent,
    RemovePause,
    // Saves of the study's record: refused, they leave the study as it was.
    Reprocess,
    Conclusion,
    StudyDataForm,
    Gain,
    LeadNames
};

// Runs `store`, the writes of an edit of study `studyId`: a file error (a
// full disk) becomes holter::StudyEditError, whose text names the study, the
// edit and the cause, and tells that the edit shown is not stored yet (for a
// save of the record, that the study is as it was: its caller puts it back).
// A holter::SaveNotUndoneError passes as it is: the record's save stands, and
// its caller keeps it.
void storeStudyEdit(int studyId, StudyEdit edit, const std::function<void()>& store);

// Writes what the open study holds that its files lack yet (the edits the
// disk refused, its events), as its close would, and leaves it open; the
// first FileError when the disk still refuses.
void storeHeldEdits(THolterStudy& study);

class IHolterStudyObserver {
public:
    // Beats or classes changed.
    virtual void studyChanged(THolterStudy* study) = 0;
    virtual void resultsUpdated(THolterStudy* study) = 0;

protected:
    ~IHolterStudyObserver() = default;
};

class THolterStudy {
public:
    THolterStudy();
    THolterStudy(const THolterStudy&) = delete;
    THolterStudy& operator=(const THolterStudy&) = delete;

    // Throws holter::ModelError when the name (exact) is already registered.
    void addAnalysis(const std::string& name, THolterAnalysis* analysis);
    // Null when no analysis has that exact name. The analysis engine runs
    // them (holter::updateResults).
    THolterAnalysis* getAnalysis(const std::string& name) const;

    // Every edit asks first: a holter::ModelError naming why and what to do
    // while the opening's notice that the beats file does not match stands
    // (beatsFileInDoubt), as an edit would write it at a layout in doubt.
    void checkEditable() const;
    // Every save of the study's files asks first (its record, events, report
    // data): a holter::ModelError naming why and what to do while its
    // recording format is in doubt (formatInDoubt), as any save would write
    // one of its files while nobody knows which format is true.
    void checkStorable() const;

    // Indices outside the beat list and beats in the wrong state are ignored;
    // observers are told once per call, and only when something changed.
    void deleteBeat(int beatIndex);
    void deleteBeats(const int* beatIndices, int count);
    // The restored beat and the valid beat after it join class 0, but for
    // one that deletions sent out of its class while this study is open and
    // that nothing moved since: it goes back to that class once the valid
    // beat before it is again the one it had there.
    void undeleteBeat(int beatIndex);
    // The same for each beat, in the recording's order, told once.
    void undeleteBeats(const int* beatIndices, int count);
    // The label is checked before any beat moves (a rejected label throws
    // and changes nothing).
    void reclassifyBeat(int beatIndex, const char* label);
    void reclassifyBeats(const int* beatIndices, int count, const char* label);
    void reclassifyClass(int classId, const char* label);
    void reclassifyClasses(const int* classIds, int count, const char* label);
    // The beats' measures were written anew in the list (the manual ST
    // measurement): the results are stale and the observers are told, as
    // after an edit.
    void beatMeasuresChanged();
    // Marks a beat read from the list deleted and repairs its neighbour and
    // the running measures after it; false (nothing changed) when it was
    // already deleted.
    bool removeBeat(TBeat& beat);
    // The pause that ends at the beat is none (the technician removed it):
    // the beat keeps the mark, loses its interval, and the running measures
    // after it start afresh, as after a stretch without signal. False
    // (nothing changed) for no valid beat or one already without interval.
    bool removeIntervalBefore(int beatIndex);

    // Appended; observers are not owned. An observer taken off is told
    // nothing more; not from within a notification.
    void addObserver(IHolterStudyObserver* observer);
    void removeObserver(IHolterStudyObserver* observer) noexcept;
    void notifyStudyChanged();
    void notifyResultsUpdated();

    // Whole hours, rounded up; 0 without a signal or beat list.
    int getRecordingHours() const;
    int getBeatHours() const;

    int id = 0;
    int patientId = 0;
    int status = 0;
    std::map<std::string, std::string> properties;
    std::map<std::string, std::string> deviceProperties;
    std::map<std::string, THolterAnalysis*> analyses;  // not owned
    // Damaged files the opening found and what it did about them; the rest
    // of the study opened. The opener tells the user.
    std::vector<StudyFileNotice> damagedFiles;
    // An edit that a crash or a power cut interrupted, found by the opening:
    // undone (the study is as before it), kept, when it had reached every
    // file, or undone in part, when its journal was damaged (what may still
    // hold it in partlyUndoneEdit). The opener tells the user.
    enum class InterruptedEdit { None, Undone, Kept, PartlyUndone };
    InterruptedEdit interruptedEdit = InterruptedEdit::None;
    PartlyUndoneEdit partlyUndoneEdit;
    // Owned by the database, which deletes them when it closes the study.
    TRawFileSignal<signed char>* signal = nullptr;
    TBeatList* beats = nullptr;
    TBeatClassification* classification = nullptr;
    THolterEventList* events = nullptr;
    THolterReportData* reportData = nullptr;
    std::string studyDateTime = "00000000000000";
    std::string recordingDateTime = "00000000000000";
    bool resultsCurrent = true;
    std::vector<IHolterStudyObserver*> observers;  // registration order, not owned

private:
    int channelCount() const;
    double rrInterval(const TBeat& earlier, const TBeat& later) const;
    // An interval break stands on a beat after `earlier` up to `later`,
    // deleted or not: no interval runs between them.
    bool brokenBetween(const TBeat& earlier, const TBeat& later) const;
    bool nextValidBeat(int index, TBeat& beat) const;
    bool previousValidBeat(int index, TBeat& beat) const;
    void leaveClass(int classId, int beatIndex);
    void resetRR(TBeat& beat, double rr, TBeatClass* into = nullptr);
    // removeBeat without the running measures: the index of the repaired
    // neighbour is appended to `repaired`.
    bool removeBeat(TBeat& beat, std::vector<int>& repaired);
    TRunningRR intervalsBefore(int index) const;
    void refreshRunningMeasures(std::vector<int> changed);
    void setRunningMeasures(const TBeat& beat, const TRunningRR& window);
    // The edit done in memory: the class file follows at once.
    void changed(StudyEdit edit);
    // Restores a deleted beat and repairs the valid beat after it; false
    // when it is no deleted beat.
    bool restoreBeat(int beatIndex, std::vector<int>& repaired);
    // The class a beat had before a deletion sent it out of it.
    void keepClass(const TBeat& beat, int previousIndex);
    // The kept class of a beat whose valid beat before it is again
    // `previousIndex`, the one it had there (made again when it went), or
    // null; the beat joins it.
    TBeatClass* classBack(int beatIndex, int previousIndex);

    // The class a deleted beat, or a valid beat in class 0, had before
    // deletions sent it out of it, and the valid beat before it then; kept
    // for the study's life in memory, by beat index.
    struct KeptClass {
        int classId;
        int typeCode;
        std::string subtype;
        int previousIndex; // -1: none
    };
    std::map<int, KeptClass> keptClasses;
};
