#pragma once
// "HEART_RATE": 30-s median heart rate, its summary over the non-empty half
// minutes overall and per hour, the RR series and the beat counts.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

class THeartRateAnalysis : public THolterAnalysis {
public:
    static constexpr double GROUP_SECONDS = 30.0;
    static constexpr int GROUPS_PER_HOUR = 120;

    THeartRateAnalysis();

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;

    const std::unique_ptr<TMedianGroupTrend> bpmTrend;
    const std::unique_ptr<TValue> avgBpm;
    const std::unique_ptr<TEvent> minBpm;
    const std::unique_ptr<TEvent> maxBpm;
    const std::unique_ptr<TAvgGroupTrend> avgBpmPerHour;
    const std::unique_ptr<TMinGroupTrend> minBpmPerHour;
    const std::unique_ptr<TMaxGroupTrend> maxBpmPerHour;
    const std::unique_ptr<TTrend> rrTrend;
    const std::unique_ptr<TMedianGroupTrend> rrAvgTrend;
    const std::unique_ptr<TValue> totalBeatCount;
    const std::unique_ptr<TCountGroupTrend> beatCountPerHour;
};
