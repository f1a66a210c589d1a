#include "analysis/abnormalBeatAnalysis.h"

#include "model/beat.h"

TAbnormalBeatAnalysis::TAbnormalBeatAnalysis(TBeatType typeCode)
    : totalCount(createResult<TValue>(TOTAL_COUNT, figure::counted)),
      pairCount(createResult<TValue>(PAIR_COUNT, figure::counted)),
      runCount(createResult<TValue>(RUN_COUNT, figure::counted)),
      maxRun(createResult<TEvent>(MAX_RUN, figure::derived, [this] { findMaxRun(); })),
      totalCountPerHour(createResult<TCountGroupTrend>(TOTAL_COUNT_PER_HOUR, figure::spliced)),
      pairCountPerHour(createResult<TCountGroupTrend>(PAIR_COUNT_PER_HOUR, figure::spliced)),
      runCountPerHour(createResult<TCountGroupTrend>(RUN_COUNT_PER_HOUR, figure::spliced)),
      eventsPerMinute(createResult<TCountGroupTrend>(EVENTS_PER_MINUTE, figure::spliced)),
      pairEvents(createResult<TEventList>(PAIR_EVENTS, figure::spliced)),
      runEvents(createResult<TEventList>(RUN_EVENTS, figure::spliced)),
      typeCode(typeCode)
{
}

std::unique_ptr<THolterAnalysis> TAbnormalBeatAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TAbnormalBeatAnalysis>(typeCode);
    made->setHours(hours);
    return made;
}

void TAbnormalBeatAnalysis::setStreamState(const std::vector<double>& s)
{
    runLength = static_cast<int>(s.at(0));
    runStart = s.at(1);
}

void TAbnormalBeatAnalysis::findMaxRun()
{
    // The first of the longest runs, as the pass keeps it.
    maxRun->set(0.0, 0.0, 0.0);
    for (const TEvent& e : runEvents->events)
        if (e.value > maxRun->value)
            maxRun->set(e.time, e.duration, e.value);
}

void TAbnormalBeatAnalysis::start()
{
    totalCount->value = 0.0;
    pairCount->value = 0.0;
    runCount->value = 0.0;
    maxRun->set(0.0, 0.0, 0.0);
    for (TCountGroupTrend* t : {totalCountPerHour.get(), pairCountPerHour.get(), runCountPerHour.get()}) {
        t->setup(SECONDS_PER_HOUR, hours);
        t->reset();
    }
    eventsPerMinute->setup(SECONDS_PER_MINUTE, hours * 60);
    eventsPerMinute->reset();
    pairEvents->events.clear();
    runEvents->events.clear();
    runLength = 0;
}

void TAbnormalBeatAnalysis::processBeat(const TBeat& beat)
{
    const double t = beat.time;
    if (beatTypeCode(beat) == typeCode) {
        if (++runLength == 1)
            runStart = t;
        totalCount->value += 1.0;
        totalCountPerHour->add(t, 1.0);
        return;
    }
    endSequence(t);
}

void TAbnormalBeatAnalysis::endSequence(double t)
{
    // The event reaches to the first beat after the sequence.
    const double length = t - runStart;
    if (runLength == 2) {
        pairCount->value += 1.0;
        pairCountPerHour->add(runStart, 1.0);
        pairEvents->append(runStart, length, 2.0);
    } else if (runLength > 2) {
        runCount->value += 1.0;
        runCountPerHour->add(runStart, 1.0);
        if (runLength > maxRun->value)
            maxRun->set(runStart, length, runLength);
        runEvents->append(runStart, length, runLength);
    }
    if (runLength >= 1)
        eventsPerMinute->add(runStart, 1.0);
    runLength = 0;
}
