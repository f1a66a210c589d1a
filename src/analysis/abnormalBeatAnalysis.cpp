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
    declareUndoOfFinish([this] { closing.undo(); });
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
    runLast = s.at(2);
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
    runLast = 0.0;
    closing.clear();
}

void TAbnormalBeatAnalysis::processBeat(const TBeat& beat)
{
    const double t = beat.time;
    // No interval runs to a beat after a break (a stretch without signal, a
    // removed pause): a sequence ends at its last beat before it.
    if (beat.breakBefore != NoBreak && runLength > 0) {
        TClosingAtEnd direct(false);
        endSequence(runLast, direct);
        runLength = 0;
    }
    if (beatTypeCode(beat) == typeCode) {
        if (++runLength == 1)
            runStart = t;
        runLast = t;
        totalCount->value += 1.0;
        totalCountPerHour->add(t, 1.0);
        return;
    }
    TClosingAtEnd direct(false);
    endSequence(t, direct);
    runLength = 0;
}

void TAbnormalBeatAnalysis::endSequence(double t, TClosingAtEnd& to)
{
    // The event reaches to the first beat after the sequence, or to its own
    // last beat at the end of the beats.
    const double length = t - runStart;
    if (runLength == 2) {
        to.add(*pairCount, 1.0);
        to.add(*pairCountPerHour, runStart);
        to.append(*pairEvents, runStart, length, 2.0);
    } else if (runLength > 2) {
        to.add(*runCount, 1.0);
        to.add(*runCountPerHour, runStart);
        if (runLength > maxRun->value)
            to.set(*maxRun, runStart, length, runLength);
        to.append(*runEvents, runStart, length, runLength);
    }
    if (runLength >= 1)
        to.add(*eventsPerMinute, runStart);
}

void TAbnormalBeatAnalysis::finish()
{
    // The state stays, for a pass taken up again after an edit; what is
    // added here is taken back first.
    closing.undo();
    endSequence(runLast, closing);
}
