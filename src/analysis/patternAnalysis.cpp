#include "analysis/patternAnalysis.h"

#include "model/beat.h"
#include "model/beatClassification.h"

TPatternAnalysis::TPatternAnalysis(const Names& names, const Machine& machine)
    : count(createResult<TValue>(names.count, figure::counted)),
      countPerHour(createResult<TCountGroupTrend>(names.countPerHour, figure::spliced)),
      events(createResult<TEventList>(names.events, figure::spliced)),
      names(names),
      machine(machine)
{
    declareUndoOfFinish([this] { closing.undo(); });
}

std::unique_ptr<THolterAnalysis> TPatternAnalysis::makeEmpty() const
{
    auto made = std::unique_ptr<THolterAnalysis>(new TPatternAnalysis(names, machine));
    made->setHours(hours);
    return made;
}

std::vector<double> TPatternAnalysis::streamState() const
{
    // The last beat's time matters only to an episode still running.
    return {static_cast<double>(state), episodeStart, episodeEnd, episodeRunning() ? lastBeatTime : 0.0};
}

void TPatternAnalysis::setStreamState(const std::vector<double>& s)
{
    state = static_cast<std::uint8_t>(s.at(0));
    episodeStart = s.at(1);
    episodeEnd = s.at(2);
    lastBeatTime = s.at(3);
}

void TPatternAnalysis::start()
{
    events->events.clear();
    count->value = 0.0;
    countPerHour->setup(SECONDS_PER_HOUR, hours);
    countPerHour->reset();
    state = 0;
    lastBeatTime = 0.0;
    closing.clear();
}

void TPatternAnalysis::finish()
{
    // As an episode closed by a beat, from its start to its last beat; the
    // state stays, for a pass taken up again after an edit, and what is
    // added here is taken back first.
    closing.undo();
    if (episodeRunning())
        closeEpisode(lastBeatTime, closing);
}

void TPatternAnalysis::closeEpisode(double end, TClosingAtEnd& to)
{
    to.append(*events, episodeStart, end - episodeStart, 0.0);
    to.add(*count, 1.0);
    to.add(*countPerHour, episodeStart);
}

void TPatternAnalysis::processBeat(const TBeat& beat)
{
    // No interval runs to a beat after a break (a stretch without signal, a
    // removed pause): an episode ends at its last beat before it, and the
    // pattern is sought afresh.
    if (beat.breakBefore != NoBreak && state != 0) {
        if (episodeRunning()) {
            TClosingAtEnd direct(false);
            closeEpisode(lastBeatTime, direct);
        }
        state = 0;
    }
    const int type = beatTypeCode(beat);
    beatKind = type == typeN ? KIND_NORMAL : type == typeV ? KIND_VENTRICULAR : KIND_OTHER;

    if (state == machine.startState)
        episodeStart = beat.time - machine.startBeats * beat.duration;
    if (state == machine.endState)
        episodeEnd = beat.time;

    const std::int8_t keep = machine.keepsOpen[state];
    if (keep != NO_CLOSE && beatKind != keep) {
        TClosingAtEnd direct(false);
        closeEpisode(episodeEnd, direct);
    }
    state = machine.next[state][beatKind];
    lastBeatTime = beat.time;
}
