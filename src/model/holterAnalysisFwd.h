#pragma once
// What the study needs of the analysis engine: the analysis type (opaque
// here) and the progress interface of an analysis run.
class THolterAnalysis;
class THolterAnalyzer;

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
