#pragma once
// "PAUSE": every RR interval longer than the pause interval.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

class TPauseAnalysis : public THolterAnalysis {
public:
    explicit TPauseAnalysis(double pauseInterval);

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override {}

    const double pauseInterval; // s; the report prints it
    const std::unique_ptr<TValue> pauseCount;
    const std::unique_ptr<TCountGroupTrend> pauseCountPerHour;
    const std::unique_ptr<TEventList> pauseEvents;
};
