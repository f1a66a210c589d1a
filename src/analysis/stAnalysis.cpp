/*
 * Turns the ST measure of each N or S beat into millimetres and builds each channel's ST figures.
 * start sizes the minute and hour groups from the hour count and takes the step size and channel
 * count from the classification's signal. processBeat then feeds each level to a running mean, the
 * per-beat trend and the minute and hour means. finish scans the minute means once for limit
 * crossings and extremes, while averageLevels rebuilds the shared stSum and stCount from the
 * trend.
 */
#include "analysis/stAnalysis.h"

#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/signal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CHANNELS = TChannelResult<TValue>::CHANNELS;

} // namespace

bool stLevelCounts(int typeCode)
{
    return typeCode == typeN || typeCode == typeS;
}

TSTAnalysis::TSTAnalysis(double depressionLimit, double elevationLimit)
    : depressionLimit(depressionLimit), elevationLimit(elevationLimit)
{
    // The mean is the one figure given a callback: averageLevels computes it again from the stored
    // trend.
    stLevelAvg = createResult<TChannelResult<TValue>>(STLEVEL_AVG, figure::derived, [this] { averageLevels(); });
    stLevelTrend = createResult<TChannelResult<TTrend>>(STLEVEL_TREND, figure::spliced);
    stLevelPerMinute = createResult<TChannelResult<TAvgGroupTrend>>(STLEVEL_PER_MINUTE, figure::spliced);
    stLevelPerHour = createResult<TChannelResult<TAvgGroupTrend>>(STLEVEL_PER_HOUR, figure::spliced);
    eventCount = createResult<TChannelResult<TValue>>(EVENT_COUNT, figure::finished);
    eventCountPerHour = createResult<TChannelResult<TCountGroupTrend>>(EVENT_COUNT_PER_HOUR, figure::finished);
    maxElevation = createResult<TChannelResult<TEvent>>(MAX_ELEVATION, figure::finished);
    maxDepression = createResult<TChannelResult<TEvent>>(MAX_DEPRESSION, figure::finished);
    maxElevationPerHour = createResult<TChannelResult<TMaxGroupTrend>>(MAX_ELEVATION_PER_HOUR, figure::finished);
    maxDepressionPerHour = createResult<TChannelResult<TMaxGroupTrend>>(MAX_DEPRESSION_PER_HOUR, figure::finished);
}

TSTAnalysis::~TSTAnalysis() = default;

void TSTAnalysis::start()
{
    // A negative hour count gives no groups rather than a negative size; a 24 h recording gives
    // 1440 minute groups of 60 s and 24 hour groups of 3600 s.
    const int h = std::max(hours, 0);
    for (int i = 0; i < CHANNELS; ++i) {
        stLevelAvg->channel(i)->value = 0.0;
        stLevelTrend->channel(i)->reset();
        stLevelPerMinute->channel(i)->setup(60.0, h * 60);
        stLevelPerMinute->channel(i)->reset();
        stLevelPerHour->channel(i)->setup(3600.0, h);
        stLevelPerHour->channel(i)->reset();
        stSum[i] = 0.0;
        stCount[i] = 0;
        for (TGroupTrend* t : std::initializer_list<TGroupTrend*>{
                 eventCountPerHour->channel(i), maxElevationPerHour->channel(i), maxDepressionPerHour->channel(i)})
            t->setup(3600.0, h);
    }
    resetFinished();
    unplottedLevel = false;
    const TSignal* signal = classification ? classification->signal : nullptr;
    // With an lsb of 0.005 mV, one step reads as 0.05 mm.
    mmPerStep = signal ? 10.0 * signal->lsb : 0.0;
    channelCount = signal ? std::clamp(signal->channelCount, 0, CHANNELS) : 0;
    for (int i = 0; i < channelCount; ++i) {
        // Levels are whole steps of the recording.
        stLevelTrend->channel(i)->values.setUnit(mmPerStep);
        stLevelTrend->channel(i)->reserve(beatsOfPass());
    }
}

std::unique_ptr<THolterAnalysis> TSTAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TSTAnalysis>(depressionLimit, elevationLimit);
    made->setHours(hours);
    return made;
}

void TSTAnalysis::averageLevels()
{
    // Summed again in beat order, as the pass sums them.
    for (int i = 0; i < CHANNELS; ++i) {
        stSum[i] = 0.0;
        stCount[i] = 0;
        // Non-finite levels never reach the trend, so this sum matches the pass's only when none
        // were seen, which is what canResume checks.
        for (double v : stLevelTrend->channel(i)->values) {
            stSum[i] += v;
            stCount[i] += 1;
        }
        stLevelAvg->channel(i)->value = stCount[i] > 0 ? stSum[i] / stCount[i] : 0.0;
    }
}

void TSTAnalysis::processBeat(const TBeat& beat)
{
    // Without a signal, mmPerStep is 0, so returning here also keeps every result empty.
    if (channelCount == 0 || !stLevelCounts(beatTypeCode(beat)))
        return;
    const double t = beat.time;
    for (int i = 0; i < CHANNELS; ++i) {
        if (!beat.hasChannelValue(i, TChannelMeasure::StLevel))
            continue;
        const double v = beat.getChannelValue(i, TChannelMeasure::StLevel) * mmPerStep;
        // A NaN or infinite level still enters the sum and count, but TTrend::add drops it from
        // the trend, so the two no longer agree.
        if (!std::isfinite(v))
            unplottedLevel = true;
        stSum[i] += v;
        stCount[i] += 1;
        stLevelAvg->channel(i)->value = stSum[i] / stCount[i];
        stLevelTrend->channel(i)->add(t, v);
        stLevelPerMinute->channel(i)->add(t, v);
        stLevelPerHour->channel(i)->add(t, v);
    }
}

void TSTAnalysis::finish()
{
    for (int i = 0; i < channelCount; ++i) {
        TEvent& elevation = *maxElevation->channel(i);
        TEvent& depression = *maxDepression->channel(i);
        elevation.set(0.0, 0.0, 0.0);
        depression.set(0.0, 0.0, 0.0);
        const TAvgGroupTrend& minutes = *stLevelPerMinute->channel(i);
        // A minute with no level keeps a mean of exactly 0 and falls in neither branch below.
        for (int j = 0; j < minutes.count(); ++j) {
            const double v = minutes.getValue(j);
            const double t = minutes.getTime(j);
            // With both limits at 1.0 mm, a minute mean of 1.2 or of -1.5 counts as one event,
            // logged in the hour that holds the minute's start time.
            if (v > elevationLimit || v < -depressionLimit) {
                eventCount->channel(i)->value += 1.0;
                eventCountPerHour->channel(i)->add(t, 1.0);
            }
            if (v > 0.0) {
                maxElevationPerHour->channel(i)->add(t, v);
                // The strict comparison keeps the earliest of equal extremes; both start at 0, so
                // a channel with no nonzero minute reports time 0 and value 0.
                if (v > elevation.value)
                    elevation.set(t, 0.0, v);
            } else if (v < 0.0) {
                maxDepressionPerHour->channel(i)->add(t, -v);
                if (-v > depression.value)
                    depression.set(t, 0.0, -v);
            }
        }
    }
}
