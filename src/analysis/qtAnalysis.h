#pragma once
// QT and heart-rate-corrected QT (Bazett) per channel, and the RR interval,
// averaged per minute over the normal beats.
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <memory>

class TQTAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "QT";
    // Its results, as the views and the report look them up.
    static constexpr const char* QT_TREND = "QT_TREND";
    static constexpr const char* QTC_TREND = "QTC_TREND";
    static constexpr const char* RR_TREND = "RR_TREND";

    TQTAnalysis();
    ~TQTAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override {}
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;

    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtTrend;  // s
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtcTrend; // QT / sqrt(RR)
    std::unique_ptr<TAvgGroupTrend> rrTrend;                  // s
};
