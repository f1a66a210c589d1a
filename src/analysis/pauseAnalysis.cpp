/*
 * Counts each beat whose RR interval is longer than the pause interval plus the stored-time
 * tolerance, unless the beat's time is among the removed ends. Each count goes into the total, the
 * hour of the ending beat and the event list, and the beat's time is appended to pauseEnds.
 * pauseEnds runs parallel to the event list, and removePause relies on that order. Removing a
 * pause drops the stored pass record, remembers the pause's end so later runs skip it, and
 * rebuilds the hourly counts.
 */
#include "analysis/pauseAnalysis.h"

#include "model/beat.h"

TPauseAnalysis::TPauseAnalysis(double pauseInterval)
    : pauseInterval(pauseInterval),
      pauseCount(createResult<TValue>(PAUSE_COUNT, figure::counted)),
      pauseCountPerHour(createResult<TCountGroupTrend>(PAUSE_COUNT_PER_HOUR, figure::spliced)),
      pauseEvents(createResult<TEventList>(PAUSE_EVENTS, figure::spliced))
{
    // Registers pauseEnds as an own series of this analysis; listedEnd only answers while it is as
    // long as the event list.
    spliceOwnSeries(pauseEnds);
}

std::unique_ptr<THolterAnalysis> TPauseAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TPauseAnalysis>(pauseInterval);
    // The empty copy gets the removed ends, so its runs skip the same pauses.
    made->setRemovedEnds(removedEnds);
    made->setHours(hours);
    return made;
}

void TPauseAnalysis::start()
{
    pauseCount->value = 0.0;
    pauseCountPerHour->setup(SECONDS_PER_HOUR, hours);
    pauseCountPerHour->reset();
    pauseEvents->events.clear();
    pauseEnds.clear();
}

void TPauseAnalysis::processBeat(const TBeat& beat)
{
    const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
    // The negated test also skips a NaN RR. With a pause interval of 2.0 s, an RR of exactly 2.0
    // is not counted.
    if (!(rr > pauseInterval + STORED_TIME_TOLERANCE) || removedEnds.count(beat.time) > 0)
        return;
    pauseCount->value += 1.0;
    // Counted in the hour of the beat that ends the pause.
    pauseCountPerHour->add(beat.time, 1.0);
    const double f = beat.getChannelValue(0, TChannelMeasure::Fiducial);
    // The event starts at the channel-0 fiducial minus the RR. For example, a fiducial at 100.5 s
    // and an RR of 2.5 s give an event from 98.0 s, lasting 2.5 s.
    pauseEvents->append(f - rr, rr, rr);
    pauseEnds.push_back(beat.time);
}

std::optional<double> TPauseAnalysis::listedEnd(int index) const
{
    // If the two lists differ in length, an index cannot be matched to an end, so nothing is
    // removed.
    if (index < 0 || index >= static_cast<int>(pauseEvents->events.size())
        || pauseEvents->events.size() != pauseEnds.size())
        return std::nullopt;
    return pauseEnds[static_cast<std::size_t>(index)];
}

bool TPauseAnalysis::removePause(int index)
{
    if (!listedEnd(index))
        return false;
    // The last pass no longer holds what this one lists.
    passRecord.reset();
    const auto at = static_cast<std::size_t>(index);
    removedEnds.insert(pauseEnds[at]);
    pauseEvents->events.erase(pauseEvents->events.begin() + index);
    pauseEnds.erase(pauseEnds.begin() + index);
    pauseCount->value -= 1.0;
    // The hourly counts are rebuilt from the remaining ends, not decremented in one hour.
    pauseCountPerHour->reset();
    for (double end : pauseEnds)
        pauseCountPerHour->add(end, 1.0);
    return true;
}
