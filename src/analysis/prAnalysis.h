#pragma once
// PR interval per channel, of every beat, as a trend and averaged per minute.
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <memory>

class TPRAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "PR";
    // Its results, as the views and the report look them up.
    static constexpr const char* PR_TREND = "PR_TREND";
    static constexpr const char* PR_TREND_PER_MINUTE = "PR_TREND_PER_MINUTE";

    TPRAnalysis();
    ~TPRAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override {}
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;

    std::unique_ptr<TChannelResult<TTrend>> prTrend;                   // s
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> prTrendPerMinute; // s
};
