#include "analysis/qtAnalysis.h"

#include "model/beat.h"
#include "model/beatClassification.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int CHANNELS = TChannelResult<TAvgGroupTrend>::CHANNELS;

} // namespace

TQTAnalysis::TQTAnalysis()
{
    qtTrend = createResult<TChannelResult<TAvgGroupTrend>>(QT_TREND, figure::spliced);
    qtcTrend = createResult<TChannelResult<TAvgGroupTrend>>(QTC_TREND, figure::spliced);
    rrTrend = createResult<TAvgGroupTrend>(RR_TREND, figure::spliced);
}

TQTAnalysis::~TQTAnalysis() = default;

std::unique_ptr<THolterAnalysis> TQTAnalysis::makeEmpty() const
{
    auto made = std::make_unique<TQTAnalysis>();
    made->setHours(hours);
    return made;
}

void TQTAnalysis::start()
{
    const int minutes = std::max(hours, 0) * 60;
    for (int i = 0; i < CHANNELS; ++i) {
        for (TAvgGroupTrend* t : {qtTrend->channel(i), qtcTrend->channel(i)}) {
            t->reset();
            t->setup(60.0, minutes);
        }
    }
    rrTrend->reset();
    rrTrend->setup(60.0, minutes);
}

void TQTAnalysis::processBeat(const TBeat& beat)
{
    if (beatTypeCode(beat) != typeN)
        return;
    const double t = beat.time;
    const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
    // Without a positive RR there is no corrected QT, and the RR itself is
    // no interval to average.
    const bool haveRR = rr > 0.0;
    const double k = haveRR ? 1.0 / std::sqrt(rr) : 0.0;
    for (int i = 0; i < CHANNELS; ++i) {
        if (!beat.hasChannelValue(i, TChannelMeasure::QT))
            continue;
        const double qt = beat.getChannelValue(i, TChannelMeasure::QT);
        qtTrend->channel(i)->add(t, qt);
        if (haveRR)
            qtcTrend->channel(i)->add(t, qt * k);
    }
    if (haveRR)
        rrTrend->add(t, rr);
}
