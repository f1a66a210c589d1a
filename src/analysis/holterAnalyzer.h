#pragma once
// Runs any number of analyses together in one pass over the beats of a
// classification and reports progress.
#include "model/holterAnalysisFwd.h"

#include <vector>

class TBeat;
class TBeatClassification;
class THolterAnalysis;

class THolterAnalyzer {
public:
    static constexpr int PROGRESS_STEP = 1000;

    THolterAnalyzer() = default;
    THolterAnalyzer(const THolterAnalyzer&) = delete;
    THolterAnalyzer& operator=(const THolterAnalyzer&) = delete;
    virtual ~THolterAnalyzer() = default;

    void addAnalysis(THolterAnalysis* analysis);
    void addObserver(IHolterAnalyzerObserver* observer);

    // IHolterAnalyzerObserver gets analysisStarted once after every analysis
    // has started (with the classification's member count), analysisProgress
    // each time the beats passed reach a multiple of 1000, and
    // analysisFinished once after every analysis has finished.
    //
    // One complete pass: every beat not in the false-beat class goes to
    // every analysis, in list order. A null classification gives a pass
    // without beats. An exception of an analysis leaves at once, without
    // analysisFinished.
    void analyze(TBeatClassification* classification);

    void startAnalyses(TBeatClassification* classification);
    void processBeat(const TBeat& beat);
    void finishAnalyses();

    std::vector<THolterAnalysis*> analyses;          // not owned
    std::vector<IHolterAnalyzerObserver*> observers; // not owned
};
