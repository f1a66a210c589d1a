#pragma once
// "PVC" (type 1) and "PSVC" (type 3): beats of one basic type grouped into
// singles, pairs and runs of consecutive beats of that type.
#include "analysis/closingAtEnd.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

class TAbnormalBeatAnalysis : public THolterAnalysis {
public:
    // The two analyses this class makes, by type code 1 and 3.
    static constexpr const char* PVC = "PVC";
    static constexpr const char* PSVC = "PSVC";
    // Its results, as the views and the report look them up.
    static constexpr const char* TOTAL_COUNT = "TOTAL_COUNT";
    static constexpr const char* PAIR_COUNT = "PAIR_COUNT";
    static constexpr const char* RUN_COUNT = "RUN_COUNT";
    static constexpr const char* MAX_RUN = "MAX_RUN";
    static constexpr const char* TOTAL_COUNT_PER_HOUR = "TOTAL_COUNT_PER_HOUR";
    static constexpr const char* PAIR_COUNT_PER_HOUR = "PAIR_COUNT_PER_HOUR";
    static constexpr const char* RUN_COUNT_PER_HOUR = "RUN_COUNT_PER_HOUR";
    static constexpr const char* EVENTS_PER_MINUTE = "EVENTS_PER_MINUTE";
    static constexpr const char* PAIR_EVENTS = "PAIR_EVENTS";
    static constexpr const char* RUN_EVENTS = "RUN_EVENTS";

    explicit TAbnormalBeatAnalysis(TBeatType typeCode);

    void start() override;
    void processBeat(const TBeat& beat) override;
    // A sequence still under way at the last beat ends there.
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;
    std::vector<double> streamState() const override
    {
        return {static_cast<double>(runLength), runStart, runLength > 0 ? runLast : 0.0};
    }
    void setStreamState(const std::vector<double>& s) override;
    // A sequence under way would be counted at its start.
    bool atRest() const override { return runLength == 0; }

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
    double runLast = 0.0; // time of the sequence's last beat
    const TBeatType typeCode;

private:
    void endSequence(double t, TClosingAtEnd& to);
    // From the listed runs, after the pass was taken up again.
    void findMaxRun();
    TClosingAtEnd closing;
};
