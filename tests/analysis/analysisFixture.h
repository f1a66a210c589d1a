#pragma once
// Beats built by hand for the analysis tests: an in-memory beat list and a
// short way to run one analysis over a few beats.
#include "analysis/holterAnalysis.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "support/memoryBeatList.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <memory>
#include <string>
#include <vector>

// A beat at `time` s of class `classId` with its global values.
inline TBeat makeBeat(double time, int classId = 0, double rr = 0.0, double rate = 0.0, double meanRR = 0.0,
                      double duration = 0.1)
{
    TBeat b;
    b.time = time;
    b.duration = duration;
    b.classId = classId;
    b.valid = classId >= 0;
    b.setGlobalValue(TGlobalMeasure::RR, rr);
    b.setGlobalValue(TGlobalMeasure::MeanRR, meanRR);
    b.setGlobalValue(TGlobalMeasure::HeartRate, rate);
    return b;
}

// Gives the beat a signal of one channel and its channel-0 fiducial time.
inline void withFiducial(TBeat& beat, TSignal& signal, double fiducial)
{
    beat.signal = &signal;
    beat.setChannelValue(0, TChannelMeasure::Fiducial, fiducial);
}

// A classification whose classes 1 to 5 have the types N, V, F, S and U,
// and beats written as letters of those types.
class TypedClassification {
public:
    explicit TypedClassification(TBeatList* list = nullptr)
        : classification(std::make_unique<TRawFileBeatClassification>(
              &signal, list ? list : &unused, (dir.path() / "classes").string(), 1))
    {
        for (int code = 0; code < 5; ++code)
            classification->createClass(code + 1)->setType(code, nullptr);
    }

    TBeatClassification* get() const { return classification.get(); }

    // Class of a letter: N V F S U its class, 0 unclassified, X false beat,
    // ? a class the classification does not hold.
    static int classOf(char type)
    {
        const std::string letters = "NVFSU";
        if (const auto p = letters.find(type); p != std::string::npos)
            return static_cast<int>(p) + 1;
        return type == '0' ? 0 : type == 'X' ? -1 : 99;
    }

    // One beat per letter at `times` (0, 1, 2, ... when empty).
    static std::vector<TBeat> beats(const std::string& types, const std::vector<double>& times = {},
                                    double duration = 0.1)
    {
        std::vector<TBeat> out;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const double t = times.empty() ? static_cast<double>(i) : times.at(i);
            out.push_back(makeBeat(t, classOf(types[i]), 0.0, 0.0, 0.0, duration));
        }
        return out;
    }

    MemorySignal signal{1, 250, 0};

private:
    ScopedTypeLabels labels;
    TempDir dir;
    MemoryBeatList unused;
    std::unique_ptr<TBeatClassification> classification;
};

// start, every beat, finish: what one analyzer pass does for one analysis.
inline void runOver(THolterAnalysis& analysis, const std::vector<TBeat>& beats, int hours = 1,
                    TBeatClassification* classification = nullptr)
{
    analysis.setHours(hours);
    analysis.classification = classification;
    analysis.start();
    for (const TBeat& b : beats)
        if (b.valid)
            analysis.processBeat(b);
    analysis.finish();
}
