#include "analysis/arrhythmiaAnalysis.h"

#include "model/beat.h"

#include <cmath>

TArrhythmiaAnalysis::TArrhythmiaAnalysis(int bradyBPMLimit, int tachyBPMLimit)
    : bradyBPMLimit(bradyBPMLimit),
      tachyBPMLimit(tachyBPMLimit),
      bradyEvents(createResult<TEventList>(BRADY_EVENTS, figure::spliced)),
      tachyEvents(createResult<TEventList>(TACHY_EVENTS, figure::spliced)),
      bradyCountPerHour(createResult<TCountGroupTrend>(BRADY_COUNT_PER_HOUR, figure::spliced)),
      tachyCountPerHour(createResult<TCountGroupTrend>(TACHY_COUNT_PER_HOUR, figure::spliced)),
      bradyBeatCountPerHour(createResult<TSumGroupTrend>(BRADY_BEAT_COUNT_PER_HOUR, figure::spliced)),
      tachyBeatCountPerHour(createResult<TSumGroupTrend>(TACHY_BEAT_COUNT_PER_HOUR, figure::spliced))
{
    declareUndoOfFinish([this] { closing.undo(); });
}

std::unique_ptr<THolterAnalysis> TArrhythmiaAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TArrhythmiaAnalysis>(bradyBPMLimit, tachyBPMLimit);
    made->setHours(hours);
    return made;
}

std::vector<double> TArrhythmiaAnalysis::streamState() const
{
    std::vector<double> s = {static_cast<double>(episodeBeats), episodeStart, static_cast<double>(episodeKind),
                             episodeRate, episodeLast, static_cast<double>(heldIntervals)};
    for (const auto& [hour, beats] : episodeBeatsByHour) {
        s.push_back(hour);
        s.push_back(beats);
    }
    return s;
}

void TArrhythmiaAnalysis::setStreamState(const std::vector<double>& s)
{
    episodeBeats = static_cast<int>(s.at(0));
    episodeStart = s.at(1);
    episodeKind = static_cast<std::uint8_t>(s.at(2));
    episodeRate = s.at(3);
    episodeLast = s.at(4);
    heldIntervals = static_cast<int>(s.at(5));
    episodeBeatsByHour.clear();
    for (std::size_t i = 6; i + 1 < s.size(); i += 2)
        episodeBeatsByHour.emplace_back(s[i], s[i + 1]);
}

void TArrhythmiaAnalysis::start()
{
    bradyEvents->events.clear();
    tachyEvents->events.clear();
    for (TGroupTrend* t : std::initializer_list<TGroupTrend*>{bradyCountPerHour.get(), tachyCountPerHour.get(),
                                                               bradyBeatCountPerHour.get(),
                                                               tachyBeatCountPerHour.get()}) {
        t->setup(SECONDS_PER_HOUR, hours);
        t->reset();
    }
    episodeBeats = 0;
    episodeKind = NO_EPISODE;
    episodeRate = 0.0;
    episodeLast = 0.0;
    heldIntervals = 0;
    episodeBeatsByHour.clear();
    closing.clear();
}

void TArrhythmiaAnalysis::countEpisodeBeat(double t)
{
    const double hour = std::trunc(t / SECONDS_PER_HOUR) * SECONDS_PER_HOUR;
    if (!episodeBeatsByHour.empty() && episodeBeatsByHour.back().first == hour)
        episodeBeatsByHour.back().second += 1.0;
    else
        episodeBeatsByHour.emplace_back(hour, 1.0);
    // Long enough now, it is reported whatever beat ends it: its beats need
    // not wait for that.
    if (t - episodeStart < MIN_EPISODE_SECONDS - STORED_TIME_TOLERANCE)
        return;
    TSumGroupTrend& beats = episodeKind == BRADYCARDIA ? *bradyBeatCountPerHour : *tachyBeatCountPerHour;
    for (const auto& [at, n] : episodeBeatsByHour)
        beats.add(at, n);
    episodeBeatsByHour.clear();
}

void TArrhythmiaAnalysis::closeEpisode(double t, TClosingAtEnd& to)
{
    // The length includes the last RR interval of the episode (to the beat
    // that ends it, or at the end of the beats to its own last beat); the
    // hour is that of that beat.
    const double length = t - episodeStart;
    if (length < MIN_EPISODE_SECONDS - STORED_TIME_TOLERANCE)
        return;
    const bool brady = episodeKind == BRADYCARDIA;
    to.append(brady ? *bradyEvents : *tachyEvents, episodeStart, length, episodeRate);
    to.add(brady ? *bradyCountPerHour : *tachyCountPerHour, t);
    // A long episode (a night's slow rate) spans hours: each hour shows the
    // beats it held; those not counted yet are counted now.
    for (const auto& [hour, beats] : episodeBeatsByHour)
        to.add(brady ? *bradyBeatCountPerHour : *tachyBeatCountPerHour, hour, beats);
}

void TArrhythmiaAnalysis::endEpisode(double t)
{
    TClosingAtEnd direct(false);
    closeEpisode(t, direct);
    episodeKind = NO_EPISODE;
    episodeBeats = 0;
    episodeRate = 0.0;
    episodeLast = 0.0;
    episodeBeatsByHour.clear();
}

void TArrhythmiaAnalysis::finish()
{
    // The state stays as the last beat left it, so that a pass taken up
    // again after an edit goes on from it; what is added here is taken back
    // first.
    closing.undo();
    if (episodeKind != NO_EPISODE)
        closeEpisode(episodeLast, closing);
}

void TArrhythmiaAnalysis::processBeat(const TBeat& beat)
{
    // A stored rate that is not a finite number (a damaged beats file) is no
    // rate at all: it would otherwise run a tachycardia up to infinity.
    const double stored = beat.getGlobalValue(TGlobalMeasure::HeartRate);
    const double rate = std::isfinite(stored) ? stored : 0.0;
    const double t = beat.time;
    const bool slow = rate > 0.0 && rate < bradyBPMLimit;
    const bool fast = rate > 0.0 && rate > tachyBPMLimit;
    // No interval runs to a beat after a break (a stretch without signal, a
    // removed pause): an episode ends at its last beat before it, as at the
    // end of the beats.
    const double endsAt = beat.breakBefore != NoBreak ? episodeLast : t;
    // The rate window starts afresh there, as at the first beat.
    if (beat.breakBefore != NoBreak)
        heldIntervals = 0;
    const bool settled = heldIntervals >= LEAST_INTERVALS;
    if (!settled && beat.getGlobalValue(TGlobalMeasure::RR) > 0.0)
        ++heldIntervals;

    if (episodeKind == BRADYCARDIA) {
        if (slow) {
            ++episodeBeats;
            countEpisodeBeat(t);
            episodeLast = t;
            if (rate < episodeRate)
                episodeRate = rate;
        } else {
            endEpisode(endsAt);
        }
    } else if (episodeKind == TACHYCARDIA) {
        if (fast) {
            ++episodeBeats;
            countEpisodeBeat(t);
            episodeLast = t;
            if (rate > episodeRate)
                episodeRate = rate;
        } else {
            endEpisode(endsAt);
        }
    }

    // A beat that has just ended one kind may begin the other.
    if (episodeKind == NO_EPISODE && (fast || slow) && settled) {
        episodeKind = fast ? TACHYCARDIA : BRADYCARDIA;
        episodeBeats = 1;
        episodeStart = t;
        episodeLast = t;
        episodeRate = rate;
        episodeBeatsByHour.clear();
        countEpisodeBeat(t);
    }
}
