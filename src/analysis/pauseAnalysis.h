#pragma once
// "PAUSE": every RR interval longer than the pause interval.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

class TPauseAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "PAUSE";
    // Its results, as the views and the report look them up.
    static constexpr const char* PAUSE_COUNT = "PAUSE_COUNT";
    static constexpr const char* PAUSE_COUNT_PER_HOUR = "PAUSE_COUNT_PER_HOUR";
    static constexpr const char* PAUSE_EVENTS = "PAUSE_EVENTS";

    explicit TPauseAnalysis(double pauseInterval);

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override {}
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;

    // Takes the pause listed at `index` of "PAUSE_EVENTS" out of the events,
    // the total and its hour, and keeps it out of every later run of this
    // analysis (the user found it false). False when there is no such pause.
    bool removePause(int index);
    // The end of the pause listed at `index` that removePause would take
    // out; none where it would refuse.
    std::optional<double> listedEnd(int index) const;
    // The ends of the pauses the user removed, to keep them with the study
    // and to hand them to the analysis of a reopened study.
    const std::set<double>& getRemovedEnds() const { return removedEnds; }
    void setRemovedEnds(std::set<double> ends)
    {
        removedEnds = std::move(ends);
        passRecord.reset();
    }

    const double pauseInterval; // s; the report prints it
    const std::unique_ptr<TValue> pauseCount;
    const std::unique_ptr<TCountGroupTrend> pauseCountPerHour;
    const std::unique_ptr<TEventList> pauseEvents;

private:
    // The time of the beat that ends each listed pause, in list order.
    std::vector<double> pauseEnds;
    // Ends of the pauses the user removed.
    std::set<double> removedEnds;
};
