#include "analysis/pauseAnalysis.h"

#include "model/beat.h"

namespace {
constexpr int RR = 0;
constexpr int FIDUCIAL = 0;
} // namespace

TPauseAnalysis::TPauseAnalysis(double pauseInterval)
    : pauseInterval(pauseInterval),
      pauseCount(createResult<TValue>("PAUSE_COUNT")),
      pauseCountPerHour(createResult<TCountGroupTrend>("PAUSE_COUNT_PER_HOUR")),
      pauseEvents(createResult<TEventList>("PAUSE_EVENTS"))
{
}

void TPauseAnalysis::start()
{
    pauseCount->value = 0.0;
    pauseCountPerHour->setup(SECONDS_PER_HOUR, hours);
    pauseCountPerHour->reset();
    pauseEvents->events.clear();
}

void TPauseAnalysis::processBeat(const TBeat& beat)
{
    const double rr = beat.getGlobalValue(RR);
    if (!(rr > pauseInterval + STORED_TIME_TOLERANCE))
        return;
    pauseCount->value += 1.0;
    // Counted in the hour of the beat that ends the pause.
    pauseCountPerHour->add(beat.time, 1.0);
    const double f = beat.getChannelValue(0, FIDUCIAL);
    pauseEvents->append(f - rr, rr, rr);
}
