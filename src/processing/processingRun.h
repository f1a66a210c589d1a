#pragma once
// One processing run of a study: resampling to 250 Hz when needed, the
// wavelet transform, QRS detection into the study's beat list block by block,
// clustering into its classification and, after the last block, the
// labelling of the classes. The processing dialog drives it and so does the
// command-line benchmark; neither writes the pipeline again.
//
// The run neither changes the study's state nor saves it: its caller does
// both after a completed run (markProcessed).
#include "platform/threadPriority.h"

#include <atomic>
#include <string>

class THolterDatabase;
class THolterStudy;
struct TBeatListGate;
struct TSignalGate;

class IProcessingRunObserver {
public:
    enum Stage {
        Detecting,  // block loop; percent of the span done
        Labelling,  // classes completed and labelled; percent from the classificator
        Finishing,  // labelling done, the pipeline is being taken down
    };

    // A new stage begins (the dialog changes its status line and cursor).
    virtual void stageStarted(Stage stage) = 0;
    // Percent 0..100, after every block and at every labelling report. The
    // dialog lets pending messages run here, and may call requestCancel.
    virtual void progress(Stage stage, int percent) = 0;
    // An error ended the run: the text to show the user.
    virtual void failed(const std::string& message) = 0;

protected:
    ~IProcessingRunObserver() = default;
};

class TProcessingRun {
public:
    enum Span {
        Span24, // "24 hs.": the first 24 hours
        Span48, // "48 hs."
        SpanSelection,
    };

    static constexpr int processingRate = 250;
    static constexpr double span24Limit = 86400.0;  // s
    static constexpr double span48Limit = 172800.0; // s

    // The span the dialog chooses first, the shortest that holds the whole
    // recording: 48 hours for a recording of more than 24 whole hours, else
    // 24.
    static Span defaultSpan(const THolterStudy& study);

    // The study is not owned; its signal, beat list and classification are used.
    explicit TProcessingRun(THolterStudy* study);

    // The pipeline, true when it ended without cancellation or error. The
    // observer is told on the caller's thread. No error leaves the call: one
    // while the pipeline is built, blocks are processed or classes labelled
    // reaches failed() and gives false, keeping the beats and classes made
    // so far. A cancelled run still labels what was detected.
    bool run(IProcessingRunObserver* observer);

    // Ends the block loop after the block under way; labelling still runs.
    // Asked before run(), the run detects nothing.
    void requestCancel() { cancelRequested = true; }
    bool isCancelRequested() const { return cancelRequested; }

    // Background work: every thread of the run, those still to come too, at
    // the system's lowest scheduling and I/O priority, or back at the
    // caller's. False when the system refused a change (going back up may
    // need a right the user lacks).
    bool setBackground(bool background) { return threads.setLowest(background); }

    // The caller's part after a run it accepts: the labelled classes saved,
    // then the state processed and the study saved. Any failure raises and
    // leaves the state as it was.
    static void markProcessed(THolterDatabase& database, THolterStudy& study);

    // Span in seconds from the recording start; 0 and 0 mean the whole
    // recording. run() fixes endTime to the span it processes, and no beat
    // after it is kept.
    double startTime = 0.0;
    double endTime = 0.0;
    Span span = Span24;
    // Beat types not to be assigned.
    bool disableV = false;
    bool disableS = false;
    bool disableF = false;
    // Each lead detected on threads of its own, feeding the merge of the
    // leads on the caller's thread; false detects every lead on the caller's
    // thread. Both give the same beats and classes.
    bool parallelLeads = true;
    // Given by a caller that shows the study on another thread while the run
    // goes on: the run reads the study's recording only through
    // `recordingGate` and touches its beat list and classification only under
    // `beatsGate`'s lock, which it closes for the labelling. Null: the run
    // is the study's only user.
    TSignalGate* recordingGate = nullptr;
    TBeatListGate* beatsGate = nullptr;

    // The end of the span processed: the recording's duration when `end` is
    // 0 or past it, then at most 24 hours from `start` for "24 hs." on a
    // recording of more than 24 whole hours, and at most 48 hours whatever
    // the choice.
    static double spanEnd(Span span, double start, double end, double duration, int recordingHours);
    // Seconds of the recording that such a span leaves unanalysed, before
    // and after it.
    static double leftOut(Span span, double start, double end, double duration, int recordingHours);

private:
    // trunc(percent of the span done), kept within 0..100.
    int gauge(double currentTime) const;

    THolterStudy* study;
    std::atomic<bool> cancelRequested{false};
    holter::TThreadPriority threads;
};
