#include "analysis/holterStudyResults.h"

#include "analysis/holterAnalyzer.h"
#include "model/holterStudy.h"

namespace holter {

void updateResults(THolterStudy& study, IHolterAnalyzerObserver* progress)
{
    // The pass wipes the earlier results as it starts, so they are stale
    // from here on until it completes, even if they were current before.
    study.resultsCurrent = false;
    THolterAnalyzer analyzer;
    for (const auto& entry : study.analyses)
        analyzer.addAnalysis(entry.second);
    if (progress)
        analyzer.addObserver(progress);
    analyzer.analyze(study.classification);
    study.resultsCurrent = true;
    study.notifyResultsUpdated();
}

} // namespace holter
