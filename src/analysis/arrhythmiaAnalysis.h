#pragma once
// "ARRHYTHMIA": bradycardia and tachycardia episodes of at least 5 s on the
// beats' own heart rate.
#include "analysis/closingAtEnd.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <cstdint>
#include <utility>
#include <vector>

class TArrhythmiaAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "ARRHYTHMIA";
    // Its results, as the views and the report look them up.
    static constexpr const char* BRADY_EVENTS = "BRADY_EVENTS";
    static constexpr const char* TACHY_EVENTS = "TACHY_EVENTS";
    static constexpr const char* BRADY_COUNT_PER_HOUR = "BRADY_COUNT_PER_HOUR";
    static constexpr const char* TACHY_COUNT_PER_HOUR = "TACHY_COUNT_PER_HOUR";
    static constexpr const char* BRADY_BEAT_COUNT_PER_HOUR = "BRADY_BEAT_COUNT_PER_HOUR";
    static constexpr const char* TACHY_BEAT_COUNT_PER_HOUR = "TACHY_BEAT_COUNT_PER_HOUR";

    static constexpr double MIN_EPISODE_SECONDS = 5.0;
    // Intervals a beat's rate must rest on to open an episode: after a break
    // and at the start the rate window starts empty, and one interval (an
    // extra beat, a long diastole) is no rate to report.
    static constexpr int LEAST_INTERVALS = 3;
    static constexpr std::uint8_t NO_EPISODE = 0;
    static constexpr std::uint8_t BRADYCARDIA = 1;
    static constexpr std::uint8_t TACHYCARDIA = 2;

    TArrhythmiaAnalysis(int bradyBPMLimit, int tachyBPMLimit);

    void start() override;
    void processBeat(const TBeat& beat) override;
    // An episode still running at the last beat ends there, reported when
    // it lasts long enough and counted in that beat's hour.
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;
    // An episode is counted in the hour of the beat that ends it, its beats
    // each in their own hour: those of one not yet long enough to be
    // reported wait, and would land at an earlier time.
    bool atRest() const override { return episodeBeatsByHour.empty(); }
    std::vector<double> streamState() const override;
    void setStreamState(const std::vector<double>& s) override;

    const int bradyBPMLimit; // a rate below it is bradycardic; the report prints it
    const int tachyBPMLimit; // a rate above it is tachycardic
    const std::unique_ptr<TEventList> bradyEvents;
    const std::unique_ptr<TEventList> tachyEvents;
    const std::unique_ptr<TCountGroupTrend> bradyCountPerHour;
    const std::unique_ptr<TCountGroupTrend> tachyCountPerHour;
    const std::unique_ptr<TSumGroupTrend> bradyBeatCountPerHour;
    const std::unique_ptr<TSumGroupTrend> tachyBeatCountPerHour;
    int episodeBeats = 0;
    double episodeStart = 0.0;
    std::uint8_t episodeKind = NO_EPISODE;
    double episodeRate = 0.0;
    double episodeLast = 0.0; // time of the running episode's last beat
    // Intervals the next beat's rate window holds since the last break,
    // counted up to LEAST_INTERVALS.
    int heldIntervals = 0;
    // The running episode's beats not yet counted, by hour: an hour's start
    // (s) and its beats, in the order of the hours.
    std::vector<std::pair<double, double>> episodeBeatsByHour;

private:
    // Reports the running episode as ending at t, when long enough.
    void closeEpisode(double t, TClosingAtEnd& to);
    void endEpisode(double t);
    // Counts the beat at t, the running episode's last.
    void countEpisodeBeat(double t);
    TClosingAtEnd closing;
};
