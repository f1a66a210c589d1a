#pragma once
// What the opening of a study found wrong with one of its files and what it
// did about it, for the opener to tell the user.
#include <string>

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
        // The study index gave the recording another format than its own
        // files: it was corrected from them (`file` is the index).
        IndexCorrected,
        // The removed pauses held values that are no times of the recording:
        // only the times were kept.
        RemovedPausesDamaged,
    };
    std::string file;
    std::string copy;  // the copy kept aside; empty when none was made
    What what = Damaged;
    int beats = 0;
    int classes = 0;
    int studyId = 0;
};

// The notice in the interface's language.
std::string studyFileNoticeText(const StudyFileNotice& notice);
