#include "analysis/holterStudyResults.h"

#include "analysis/holterAnalysis.h"
#include "analysis/passRecord.h"
#include "model/holterStudy.h"

#include <vector>

namespace holter {

void updateResults(THolterStudy& study, IHolterAnalyzerObserver* progress)
{
    // The pass wipes the earlier results as it starts, so they are stale
    // from here on until it completes, even if they were current before.
    study.resultsCurrent = false;
    std::vector<THolterAnalysis*> analyses;
    for (const auto& entry : study.analyses)
        analyses.push_back(entry.second);
    try {
        // After an edit only the hours holding changed beats run again.
        if (!holter::resumePass(analyses, study.classification, progress))
            holter::recordedPass(analyses, study.classification, progress);
    } catch (...) {
        // Results half brought up to date are no base for the next update.
        for (THolterAnalysis* a : analyses)
            a->passRecord.reset();
        throw;
    }
    study.resultsCurrent = true;
    study.notifyResultsUpdated();
}

} // namespace holter
