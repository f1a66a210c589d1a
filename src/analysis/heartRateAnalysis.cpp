/*
 * Gathers, beat by beat, the 30-s median rate and mean RR, every beat's RR, beat counts and the
 * times of beats after a break. finish then walks the non-empty half minutes in order. It averages
 * all of them, overall and per hour, and takes extremes only from those the beats fully cover and
 * no break cuts.
 */
#include "analysis/heartRateAnalysis.h"

#include "model/beat.h"

#include <algorithm>

THeartRateAnalysis::THeartRateAnalysis()
    : bpmTrend(createResult<TMedianGroupTrend>(BPM_TREND, figure::spliced)),
      avgBpm(createResult<TValue>(AVG_BPM, figure::finished)),
      minBpm(createResult<TEvent>(MIN_BPM, figure::finished)),
      maxBpm(createResult<TEvent>(MAX_BPM, figure::finished)),
      avgBpmPerHour(createResult<TAvgGroupTrend>(AVG_BPM_PER_HOUR, figure::finished)),
      minBpmPerHour(createResult<TMinGroupTrend>(MIN_BPM_PER_HOUR, figure::finished)),
      maxBpmPerHour(createResult<TMaxGroupTrend>(MAX_BPM_PER_HOUR, figure::finished)),
      rrTrend(createResult<TTrend>(RR_TREND, figure::spliced)),
      rrAvgTrend(createResult<TMedianGroupTrend>(RR_AVG_TREND, figure::spliced)),
      totalBeatCount(createResult<TValue>(TOTAL_BEAT_COUNT, figure::counted)),
      beatCountPerHour(createResult<TCountGroupTrend>(BEAT_COUNT_PER_HOUR, figure::spliced))
{
    // Declared so that a resumed pass takes breakEnds up again along with the event lists.
    spliceOwnSeries(breakEnds);
}

void THeartRateAnalysis::start()
{
    for (TMedianGroupTrend* t : {bpmTrend.get(), rrAvgTrend.get()}) {
        // One 30-s group per half minute of the recording, hours × 120 in all.
        t->setup(GROUP_SECONDS, hours * GROUPS_PER_HOUR);
        t->reset();
    }
    for (TGroupTrend* t : std::initializer_list<TGroupTrend*>{avgBpmPerHour.get(), minBpmPerHour.get(),
                                                               maxBpmPerHour.get()})
        t->setup(SECONDS_PER_HOUR, hours);
    // Empties the average, extremes and hourly summaries through the resets their declarations
    // registered, after the hourly grids are set.
    resetFinished();
    beatCountPerHour->setup(SECONDS_PER_HOUR, hours);
    beatCountPerHour->reset();
    rrTrend->reset();
    rrTrend->reserve(beatsOfPass());
    totalBeatCount->value = 0.0;
    breakEnds.clear();
}

std::unique_ptr<THolterAnalysis> THeartRateAnalysis::makeEmpty() const
{
    auto made = std::make_unique<THeartRateAnalysis>();
    made->setHours(hours);
    return made;
}

void THeartRateAnalysis::processBeat(const TBeat& beat)
{
    const double t = beat.time;
    totalBeatCount->value += 1.0;
    beatCountPerHour->add(t, 1.0);
    rrTrend->add(t, beat.getGlobalValue(TGlobalMeasure::RR));
    rrAvgTrend->add(t, beat.getGlobalValue(TGlobalMeasure::MeanRR));
    const double rate = beat.getGlobalValue(TGlobalMeasure::HeartRate);
    // A zero or negative rate adds nothing to the median trend.
    if (rate > 0.0)
        bpmTrend->add(t, rate);
    if (beat.breakBefore != NoBreak)
        breakEnds.push_back(t);
}

void THeartRateAnalysis::finish()
{
    // Every non-empty half minute weighs the same in the averages; only a
    // whole one sets an extreme (ties keep the earliest).
    const double lastBeat = rrTrend->count() > 0 ? rrTrend->getTime(rrTrend->count() - 1) : 0.0;
    const std::vector<Span> cuts = intervalBreaks();
    auto cut = cuts.begin();
    int n = 0;
    bool extremes = false;
    double sum = 0.0;
    for (int i = 0; i < bpmTrend->count(); ++i) {
        const double v = bpmTrend->getValue(i);
        if (v == 0.0)
            continue;
        const double t = bpmTrend->getTime(i);
        sum += v;
        ++n;
        // Running mean over groups with a non-zero value; zero groups count as empty and are
        // skipped.
        avgBpm->value = sum / n;
        avgBpmPerHour->add(t, v);
        // With the last beat at 100 s, the group from 90 s would need a beat near 120 s, so it
        // sets no extreme.
        if (!coversItsWindow(t, lastBeat))
            continue;
        // Nor does one that a break between two beats cuts.
        while (cut != cuts.end() && cut->to <= t)
            ++cut;
        // A remaining span that starts before the group's end overlaps it: span 40–70 s against
        // the group 60–90 s skips that group.
        if (cut != cuts.end() && cut->from < t + GROUP_SECONDS)
            continue;
        // After the first group, min and max start equal, so a value above the max cannot also be
        // below the min.
        if (!extremes) {
            minBpm->set(t, 0.0, v);
            maxBpm->set(t, 0.0, v);
            extremes = true;
        } else if (v > maxBpm->value) {
            maxBpm->set(t, 0.0, v);
        } else if (v < minBpm->value) {
            minBpm->set(t, 0.0, v);
        }
        minBpmPerHour->add(t, v);
        maxBpmPerHour->add(t, v);
    }
}

bool THeartRateAnalysis::coversItsWindow(double groupStart, double lastBeat)
{
    // The tolerance lets a last beat read back as 119.999999999 s still cover the group from 90 s.
    return lastBeat >= groupStart + GROUP_SECONDS - STORED_TIME_TOLERANCE;
}

std::vector<THeartRateAnalysis::Span> THeartRateAnalysis::intervalBreaks() const
{
    // From the beat before each break (the RR trend holds every beat), or
    // from the recording's start for a break before the first beat.
    std::vector<Span> spans;
    const TTrendColumn& times = rrTrend->times;
    for (const double end : breakEnds) {
        // First stored beat time at or after the break's end; the one before it is the beat just
        // before the break.
        const auto at = std::lower_bound(times.begin(), times.end(), end);
        spans.push_back({at != times.begin() ? *(at - 1) : 0.0, end});
    }
    return spans;
}
