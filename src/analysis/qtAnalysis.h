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
    // Its results, as the views and the report look them up. A lead that
    // measured the QT on fewer than half of the normal beats that have one
    // in any lead shows no QT or QTc of its own: its leftover beats are
    // those where no other lead's T wave gave the end.
    static constexpr const char* QT_TREND = "QT_TREND";
    static constexpr const char* QTC_TREND = "QTC_TREND";
    static constexpr const char* RR_TREND = "RR_TREND";
    // Every lead's own readings whether it shows them or not, and the normal
    // beats with a QT in any lead, per minute.
    static constexpr const char* QT_READINGS = "QT_READINGS";
    static constexpr const char* QTC_READINGS = "QTC_READINGS";
    static constexpr const char* QT_BEATS = "QT_BEATS";

    TQTAnalysis();
    ~TQTAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;

    // Whether the lead measured the QT: on at least half of the normal beats
    // that have one in any lead.
    bool measuredQT(int channel) const;

    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtTrend;  // s, the leads that measured it
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtcTrend; // QT / sqrt(RR), the same leads
    std::unique_ptr<TAvgGroupTrend> rrTrend;                  // s
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtReadings;
    std::unique_ptr<TChannelResult<TAvgGroupTrend>> qtcReadings;
    std::unique_ptr<TCountGroupTrend> qtBeats;
};
