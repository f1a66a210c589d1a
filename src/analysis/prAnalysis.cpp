/*
 * Adds each beat's PR interval, channel by channel, both to a plain trend and to an average per
 * one-minute group. Groups cover the pass's hours, and only the signal's leads get room reserved
 * for the pass's beats.
 */
#include "analysis/prAnalysis.h"

#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/signal.h"

#include <algorithm>

namespace {

constexpr int CHANNELS = TChannelResult<TTrend>::CHANNELS;

} // namespace

TPRAnalysis::TPRAnalysis()
{
    prTrend = createResult<TChannelResult<TTrend>>(PR_TREND, figure::spliced);
    prTrendPerMinute = createResult<TChannelResult<TAvgGroupTrend>>(PR_TREND_PER_MINUTE, figure::spliced);
}

TPRAnalysis::~TPRAnalysis() = default;

std::unique_ptr<THolterAnalysis> TPRAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TPRAnalysis>();
    made->setHours(hours);
    return made;
}

void TPRAnalysis::start()
{
    // A negative hour count gives zero minute groups. For example, 24 hours give 1440 groups.
    const int minutes = std::max(hours, 0) * 60;
    for (int i = 0; i < CHANNELS; ++i) {
        prTrend->channel(i)->reset();
        prTrendPerMinute->channel(i)->reset();
        prTrendPerMinute->channel(i)->setup(60.0, minutes);
    }
    // Only the signal's leads hold a PR.
    const TSignal* signal = classification ? classification->signal : nullptr;
    // The count is clamped to the result's channel range; with no signal, no channel is reserved.
    const int leads = signal ? std::clamp(signal->channelCount, 0, CHANNELS) : 0;
    for (int i = 0; i < leads; ++i)
        prTrend->channel(i)->reserve(beatsOfPass());
}

void TPRAnalysis::processBeat(const TBeat& beat)
{
    const double t = beat.time;
    for (int i = 0; i < CHANNELS; ++i) {
        // Channels without a PR on this beat are skipped, so a beat can feed some channels and not
        // others.
        if (!beat.hasChannelValue(i, TChannelMeasure::PR))
            continue;
        const double pr = beat.getChannelValue(i, TChannelMeasure::PR);
        prTrend->channel(i)->add(t, pr);
        prTrendPerMinute->channel(i)->add(t, pr);
    }
}
