#pragma once
// A study made of given ECG frames, processed by the processing run and
// analysed, in a database of its own; analysed again (the pass taken up over
// the hours an edit touched) or closed and opened again (a whole pass).
#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/processingRun.h"
#include "support/acquiredStudy.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct AnalysedStudy {
    AnalysedStudy(int rate, int channels, const std::string& frames)
    {
        study = newStudyWithFrames(db, rate, channels, frames);
        TProcessingRun run(study);
        EXPECT_TRUE(run.run(nullptr));
        TProcessingRun::markProcessed(db, *study);
        analyse();
    }
    ~AnalysedStudy() { unregisterAnalyses(*study, analyses); }
    AnalysedStudy(const AnalysedStudy&) = delete;
    AnalysedStudy& operator=(const AnalysedStudy&) = delete;

    void analyse()
    {
        if (analyses.empty())
            analyses = registerAnalyses(*study, db);
        holter::updateResults(*study, nullptr);
    }

    void reopen()
    {
        const int id = study->id;
        unregisterAnalyses(*study, analyses);
        analyses.clear();
        db.closeStudy(study);
        study = db.openStudy(id);
        analyse();
    }

    // Valid beats, by index.
    std::vector<TBeat> validBeats() const
    {
        std::vector<TBeat> out;
        TBeat b;
        for (int i = 0; study->beats->getBeat(i, b); ++i)
            if (b.valid)
                out.push_back(b);
        return out;
    }

    TResult* result(const char* analysis, const char* name) const
    {
        THolterAnalysis* a = study->getAnalysis(analysis);
        return a ? a->getResult(name) : nullptr;
    }

    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    THolterStudy* study = nullptr;
    std::vector<std::unique_ptr<THolterAnalysis>> analyses;
};
