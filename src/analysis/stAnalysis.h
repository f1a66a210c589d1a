#pragma once
// ST level per channel: the level of every beat labelled N or S (beats of
// any other type or of no class left out) in mm at 10 mm/mV, its means per minute and hour, the minutes whose mean
// lies beyond the elevation or depression limit, and the extreme minutes.
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <memory>

// Whether a beat of that basic type (-1 for none) weighs in the ST figures:
// only the normally conducted beats, N and S, show ischaemia in their ST
// segment; after a ventricular, fused or unrecognised QRS the segment
// follows that QRS. The manual ST measurement tells its changes by it too.
bool stLevelCounts(int typeCode);

class TSTAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "ST";
    // Its results, as the views and the report look them up.
    static constexpr const char* STLEVEL_AVG = "STLEVEL_AVG";
    static constexpr const char* STLEVEL_TREND = "STLEVEL_TREND";
    static constexpr const char* STLEVEL_PER_MINUTE = "STLEVEL_PER_MINUTE";
    static constexpr const char* STLEVEL_PER_HOUR = "STLEVEL_PER_HOUR";
    static constexpr const char* EVENT_COUNT = "EVENT_COUNT";
    static constexpr const char* EVENT_COUNT_PER_HOUR = "EVENT_COUNT_PER_HOUR";
    static constexpr const char* MAX_ELEVATION = "MAX_ELEVATION";
    static constexpr const char* MAX_DEPRESSION = "MAX_DEPRESSION";
    static constexpr const char* MAX_ELEVATION_PER_HOUR = "MAX_ELEVATION_PER_HOUR";
    static constexpr const char* MAX_DEPRESSION_PER_HOUR = "MAX_DEPRESSION_PER_HOUR";

    // Limits in mm, both positive.
    TSTAnalysis(double depressionLimit, double elevationLimit);
    ~TSTAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;
    // A level that is not a number weighs in the average but draws no point,
    // so the average could not be summed again from the trend.
    bool canResume() const override { return !unplottedLevel; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;

    double depressionLimit;
    double elevationLimit;

    std::unique_ptr<TChannelResult<TValue>> stLevelAvg;
    std::unique_ptr<TChannelResult<TTrend>> stLevelTrend;
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> stLevelPerMinute;
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> stLevelPerHour;
    std::unique_ptr<TChannelResult<TValue>> eventCount;
    std::unique_ptr<TChannelResult<TCountGroupTrend>> eventCountPerHour;
    std::unique_ptr<TChannelResult<TEvent>> maxElevation;
    std::unique_ptr<TChannelResult<TEvent>> maxDepression;
    std::unique_ptr<TChannelResult<TMaxGroupTrend>> maxElevationPerHour;
    std::unique_ptr<TChannelResult<TMaxGroupTrend>> maxDepressionPerHour;

    // mm per step of the beat's ST measure: 10 x the signal's lsb (mV).
    double mmPerStep = 0.0;
    double stSum[TChannelResult<TValue>::CHANNELS] = {};
    int stCount[TChannelResult<TValue>::CHANNELS] = {};

private:
    // From the plotted levels, after the pass was taken up again.
    void averageLevels();
    // Channels of the classification's signal; 0 without a classification
    // or signal, which leaves every result empty.
    int channelCount = 0;
    bool unplottedLevel = false;
};
