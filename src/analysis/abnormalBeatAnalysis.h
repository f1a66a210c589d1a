#pragma once
// "PVC" (type 1) and "PSVC" (type 3): beats of one basic type grouped into
// singles, pairs and runs of consecutive beats of that type.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

class TAbnormalBeatAnalysis : public THolterAnalysis {
public:
    explicit TAbnormalBeatAnalysis(int typeCode);

    void start() override;
    void processBeat(const TBeat& beat) override;
    // A sequence still under way at the end stays unreported.
    void finish() override {}

    const std::unique_ptr<TValue> totalCount;
    const std::unique_ptr<TValue> pairCount;
    const std::unique_ptr<TValue> runCount;
    const std::unique_ptr<TEvent> maxRun;
    const std::unique_ptr<TCountGroupTrend> totalCountPerHour;
    const std::unique_ptr<TCountGroupTrend> pairCountPerHour;
    const std::unique_ptr<TCountGroupTrend> runCountPerHour;
    const std::unique_ptr<TCountGroupTrend> eventsPerMinute;
    const std::unique_ptr<TEventList> pairEvents;
    const std::unique_ptr<TEventList> runEvents;
    int runLength = 0;
    double runStart = 0.0;
    const int typeCode;

private:
    void endSequence(double t);
};
