#pragma once
// "HEART_RATE": 30-s median heart rate, its summary over the non-empty half
// minutes overall and per hour (the extremes over the whole ones), the RR
// series and the beat counts.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <vector>

class THeartRateAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "HEART_RATE";
    // Its results, as the views and the report look them up.
    static constexpr const char* BPM_TREND = "BPM_TREND";
    static constexpr const char* AVG_BPM = "AVG_BPM";
    static constexpr const char* MIN_BPM = "MIN_BPM";
    static constexpr const char* MAX_BPM = "MAX_BPM";
    static constexpr const char* AVG_BPM_PER_HOUR = "AVG_BPM_PER_HOUR";
    static constexpr const char* MIN_BPM_PER_HOUR = "MIN_BPM_PER_HOUR";
    static constexpr const char* MAX_BPM_PER_HOUR = "MAX_BPM_PER_HOUR";
    static constexpr const char* RR_TREND = "RR_TREND";
    static constexpr const char* RR_AVG_TREND = "RR_AVG_TREND";
    static constexpr const char* TOTAL_BEAT_COUNT = "TOTAL_BEAT_COUNT";
    static constexpr const char* BEAT_COUNT_PER_HOUR = "BEAT_COUNT_PER_HOUR";

    static constexpr double GROUP_SECONDS = 30.0;
    static constexpr int GROUPS_PER_HOUR = 120;

    THeartRateAnalysis();

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;
    // Whether the half minute from groupStart lies wholly within the beats
    // (up to the last one): the group the recording's end cuts holds its
    // last seconds, when the electrodes come off, a few beats that a false
    // or missed beat decides. It counts in the averages and the trend but
    // sets no minimum or maximum, of the day or of its hour.
    static bool coversItsWindow(double groupStart, double lastBeat);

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

private:
    struct Span {
        double from;
        double to;
    };
    // From the beat before each break (a stretch without signal, a removed
    // pause) to the beat after it: a half minute such a span cuts sets no
    // minimum or maximum either. Ascending.
    std::vector<Span> intervalBreaks() const;
    // The times of the beats after a break.
    std::vector<double> breakEnds;
};
