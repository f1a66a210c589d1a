#pragma once
// The end every road into processing shares once it holds a study in state
// acquired: pre-processing into a scratch ECG that may replace the study's
// own, the processing run, and the state processed stored only when the
// labelled classes are on disk. The imports and the workstation's open,
// reprocess and new-study workflows all come through here.
#include "processing/processingDialogs.h"

#include <exception>
#include <string>

class THolterDatabase;
class TStudyHandle;

// The messages and the question of the tail, shown over the caller's window.
class IProcessingPrompts {
public:
    virtual void showMessage(const std::string& text) = 0;
    // Yes and No, Yes the default; false only for No.
    virtual bool confirm(const std::string& text) = 0;

protected:
    ~IProcessingPrompts() = default;
};

class TProcessingTail {
public:
    enum Outcome {
        Stopped,   // left in state acquired; the user was told
        Processed, // state processed, stored with its classes
    };

    // None is owned.
    TProcessingTail(THolterDatabase& database, IProcessingDialogs& dialogs, IProcessingPrompts& prompts);

    // `study` is open in state acquired. A saved pre-processing closes and
    // reopens it, so the handle may hold another study object after (none
    // when the reopening failed). A scratch copy that cannot be made and a
    // processed study that cannot be stored (a full disk) are told, with
    // their cause, and stop it with the study acquired; other errors pass
    // on. On Processed the study is open, stored in state processed. A run
    // cancelled and not kept is dropped, its study closed.
    Outcome run(TStudyHandle& study);

private:
    void tellStopped(const char* what, const std::exception& error);
    // Closes the study and drops what a run the user chose not to keep made.
    void dropDiscardedRun(TStudyHandle& study);

    THolterDatabase& database;
    IProcessingDialogs& dialogs;
    IProcessingPrompts& prompts;
};
