// The analysis run of a study; a member of the study object carried by the
// analysis engine.
#include "analysis/holterAnalyzer.h"
#include "model/holterStudy.h"

void THolterStudy::updateResults(IHolterAnalyzerObserver* progress)
{
    // An analysis that throws leaves the results stale and nobody notified.
    // The pass wipes the earlier results as it starts, so they are stale
    // from here on until it completes, even if they were current before.
    resultsCurrent = false;
    THolterAnalyzer analyzer;
    for (const auto& entry : analyses)
        analyzer.addAnalysis(entry.second);
    if (progress)
        analyzer.addObserver(progress);
    analyzer.analyze(classification);
    resultsCurrent = true;
    notifyResultsUpdated();
}
