#pragma once
// What the opening of a study found wrong with one of its files and what it
// did about it, for the opener to tell the user.
#include <string>
#include <vector>

struct StudyFileNotice {
    enum What {
        // Read as far as it held (the rest is in the copy, when one was kept).
        Damaged,
        // The class file was damaged or disagreed with the beats: the
        // classes of `beats` beats were taken again from the beats file,
        // `classes` of them without the label the file lost.
        ClassesRebuilt,
        // `beats` beats stored a class number below -1 and were written as
        // deleted; the copy holds them as they were.
        BeatsRewritten,
        // The beats file's size is no whole number of records, or more than
        // the recording can hold: `beats` beats were read and the file was
        // left as it was.
        BeatsSizeDamaged,
        // The ECG file ends before the last `beats` beats.
        RecordingCut,
        // The study index gave the recording another format than the ECG
        // header and the study file, which agree: it was corrected from them
        // (`file` is the index).
        IndexCorrected,
        // The study file gave another format than the ECG header and the
        // index, which agree, or could not be read (`format` empty; `missing`
        // when there was none): it was written again from them.
        StudyFileCorrected,
        // The ECG file's header gave another format than the study file and
        // the index, which agree, or could not be read (`format` empty): it
        // was written again, its old bytes kept in `copy`.
        EcgHeaderCorrected,
        // There was no events file: the study opened without events and the
        // file was made anew, empty.
        EventsFileMissing,
        // There was no class file: the classes were rebuilt from the beats
        // file, `classes` of them, holding `beats` beats, without their label.
        ClassFileMissing,
        // There was no report data file: it was made anew with the default
        // print options.
        ReportFileMissing,
        // The removed pauses held values that are no times of the recording:
        // only the times were kept.
        RemovedPausesDamaged,
        // The index and the study file (`file`) disagreed on whether the
        // study was processed: it opened as acquired, its beats and classes
        // set aside.
        StateInDoubt,
        // The study is stored acquired, yet its beats or class file (`file`)
        // held a processing: kept as `copy` before the opening made it anew.
        ProcessingKeptAside,
        // A save of the study's record (`file` its journal) that a kill or a
        // power cut cut short: kept, as the index held it whole, or undone.
        RecordSaveKept,
        RecordSaveUndone,
        // That journal was damaged, or was not this study's, or would have
        // written what does not read as its record and header: it was set
        // aside as `copy` and no file of the study changed.
        RecordJournalSetAside,
        // A reprocessing dropped the study's processing, as the user asked,
        // and the study was not stored processed since: it waits for it.
        ReprocessWaiting,
    };
    std::string file;
    std::string copy;  // the copy kept aside; empty when none was made
    What what = Damaged;
    int beats = 0;
    int classes = 0;
    int studyId = 0;
    // The recording format the witness gave wrong: each field, the text it
    // held and the value taken from the other two.
    struct FormatField {
        enum Name { Channels, SamplingRate, Resolution };
        Name name = Channels;
        std::string found;
        int taken = 0;
        bool operator==(const FormatField&) const = default;
    };
    std::vector<FormatField> format = {};
    // The file did not exist (a study file written anew).
    bool missing = false;
    // A witness of the format was put right; false when writing it failed
    // (the format of the other two was used all the same).
    bool corrected = true;
    // The other two witnesses did not agree: the format was taken from the
    // one that gave a value a processed study is stored with, the other two
    // giving values it never is.
    bool alone = false;
    // The beats or classes did not fit the format taken either: which is
    // true is not known, no file was written and edits are refused.
    bool formatInDoubt = false;
};

// An edit a crash interrupted whose journal was damaged, so that it could be
// undone only in part: what may still hold the edit, file by file, and the
// copies kept of the journal and of the files as they were found.
struct PartlyUndoneEdit {
    struct File {
        std::string file;
        std::string copy;    // empty when none could be kept
        bool whole = false;  // a file the edit replaces whole: it may be as after it
        int beats = 0;       // records of a file written in place that may be as after it; -1: not known
    };
    int studyId = 0;
    std::string journalCopy;  // empty when none could be kept
    std::vector<File> files;
};

// A field of a study's recording format on which no two of its files
// agree, as each gave it ("" when it gave none).
struct FormatDisagreement {
    StudyFileNotice::FormatField::Name field = StudyFileNotice::FormatField::Channels;
    std::string header;
    std::string studyFile;
    std::string index;
};

// Whether the opening found the beats file not matching the recording as
// the study opened: its size no whole number of records, the format in
// doubt, or the format put right from two files and the classes then
// rebuilt from beats that disagreed with them. An edit would write both
// files at a layout in doubt.
bool beatsFileInDoubt(const std::vector<StudyFileNotice>& notices);
// Whether the opening left the recording format in doubt (formatInDoubt).
bool formatInDoubt(const std::vector<StudyFileNotice>& notices);

// The notice in the interface's language.
std::string studyFileNoticeText(const StudyFileNotice& notice);
// The same for an edit undone in part.
std::string partlyUndoneEditText(const PartlyUndoneEdit& edit);
// Why a study whose files disagree on its recording format was not opened.
std::string formatDisagreementText(int studyId, const std::vector<FormatDisagreement>& fields);
