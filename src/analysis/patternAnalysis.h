#pragma once
// Shared machine of the bigeminy and trigeminy analyses: a state per beat
// pattern, driven by the kind of every beat (0 N, 1 V, 2 anything else),
// with episodes reported as events and counted in total and per hour.
#include "analysis/closingAtEnd.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <array>
#include <cstdint>
#include <vector>

class TPatternAnalysis : public THolterAnalysis {
public:
    static constexpr std::uint8_t KIND_NORMAL = 0;
    static constexpr std::uint8_t KIND_VENTRICULAR = 1;
    static constexpr std::uint8_t KIND_OTHER = 2;
    static constexpr std::int8_t NO_CLOSE = -1;

    struct Machine {
        // next[state][kind]
        std::vector<std::array<std::uint8_t, 3>> next;
        // In this state a beat of any other kind closes the episode.
        std::vector<std::int8_t> keepsOpen;
        std::uint8_t startState;   // episodeStart := t - startBeats * duration here
        double startBeats;
        std::uint8_t endState;     // episodeEnd := t here
    };

    void start() override;
    void processBeat(const TBeat& beat) override;
    // An episode still running at the last beat ends there.
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;
    std::vector<double> streamState() const override;
    void setStreamState(const std::vector<double>& s) override;
    // The states before the start state lead only to it, so from them an
    // episode can only start at a later beat.
    bool atRest() const override { return state <= machine.startState; }

    const std::unique_ptr<TValue> count;
    const std::unique_ptr<TCountGroupTrend> countPerHour;
    const std::unique_ptr<TEventList> events;
    std::uint8_t state = 0;
    std::uint8_t beatKind = KIND_OTHER;
    double episodeStart = 0.0;
    double episodeEnd = 0.0;
    double lastBeatTime = 0.0;

protected:
    // The names each pattern gives its results.
    struct Names {
        const char* count;
        const char* countPerHour;
        const char* events;
    };
    TPatternAnalysis(const Names& names, const Machine& machine);

private:
    void closeEpisode(double end, TClosingAtEnd& to);
    bool episodeRunning() const { return machine.keepsOpen[state] != NO_CLOSE; }
    const Names names;
    const Machine& machine;
    TClosingAtEnd closing;
};
