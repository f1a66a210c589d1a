#pragma once
// Runs any number of analyses together in one pass over the beats of a
// classification and reports progress.
#include "processing/qrsDetector.h"

#include <functional>
#include <vector>

class TBeat;
class TBeatClassification;
class THolterAnalysis;

// Progress of a pass.
class IHolterAnalyzerObserver {
public:
    // Number of beats that will be passed.
    virtual void analysisStarted(int beatCount) = 0;
    // Number of beats passed so far.
    virtual void analysisProgress(int beatsPassed) = 0;
    virtual void analysisFinished() = 0;

protected:
    ~IHolterAnalyzerObserver() = default;
};

// Also a detector observer, so that a pass can follow a running detection;
// analyze() itself always runs over a finished beat list.
class THolterAnalyzer : public IQRSDetectorObserver {
public:
    static constexpr int PROGRESS_STEP = 1000;

    THolterAnalyzer() = default;
    THolterAnalyzer(const THolterAnalyzer&) = delete;
    THolterAnalyzer& operator=(const THolterAnalyzer&) = delete;
    // Detaches from a detector a pass left attached (an analysis threw), so
    // the detector keeps no dangling observer.
    virtual ~THolterAnalyzer();

    void addAnalysis(THolterAnalysis* analysis);
    void addObserver(IHolterAnalyzerObserver* observer);

    // IHolterAnalyzerObserver gets analysisStarted once after every analysis
    // has started (with the classification's member count), analysisProgress
    // each time the beats passed reach a multiple of 1000, and
    // analysisFinished once after every analysis has finished.
    //
    // One complete pass: every beat not in the false-beat class goes to
    // every analysis, in list order, with its whole RR interval (an interval
    // longer than the beats file keeps is measured from the beats' times). A null classification gives a pass
    // without beats. An exception of an analysis leaves at once, without
    // analysisFinished, and so does a beat list that cannot be read to its
    // end (holter::FileError "error reading file").
    void analyze(TBeatClassification* classification);

    // With a detector, the analyzer observes it until finishAnalyses.
    void startAnalyses(TBeatClassification* classification, TQRSDetector* detector = nullptr);
    void processBeat(const TBeat& beat);
    void finishAnalyses();

    void qrsDetected(TQRSDetector* detector, TBeat& beat) override;

    // Called in analyze with every beat read, false beats too, before the
    // analyses get it.
    std::function<void(const TBeat&)> onBeat;
    // Called in analyze after the last beat, before the analyses finish.
    std::function<void()> beforeFinish;

    TQRSDetector* detector = nullptr;                // not owned; the detector of the current pass
    std::vector<THolterAnalysis*> analyses;          // not owned
    std::vector<IHolterAnalyzerObserver*> observers; // not owned

private:
    // Stops observing the detector, if the analyzer is observing it.
    void detach();

    bool attached_ = false;
};
