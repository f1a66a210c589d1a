/*
 * Takes only normal beats. It averages per minute the QT of each channel, the Bazett-corrected QT
 * (QT divided by the square root of RR), the RR, and the number of beats with any QT. At finish, a
 * channel's readings are copied into the reported QT and QTc trends only when that channel has
 * readings for at least half of the counted beats. Unmeasured channels keep the empty trends start
 * left.
 */
#include "analysis/qtAnalysis.h"

#include "model/beat.h"
#include "model/beatClassification.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int CHANNELS = TChannelResult<TAvgGroupTrend>::CHANNELS;

// Sums the group counts, which gives the number of readings added to the trend.
long readingsOf(const TAvgGroupTrend& t)
{
    long n = 0;
    for (int c : t.counts)
        n += c;
    return n;
}

} // namespace

TQTAnalysis::TQTAnalysis()
{
    qtTrend = createResult<TChannelResult<TAvgGroupTrend>>(QT_TREND, figure::finished);
    qtcTrend = createResult<TChannelResult<TAvgGroupTrend>>(QTC_TREND, figure::finished);
    rrTrend = createResult<TAvgGroupTrend>(RR_TREND, figure::spliced);
    qtReadings = createResult<TChannelResult<TAvgGroupTrend>>(QT_READINGS, figure::spliced);
    qtcReadings = createResult<TChannelResult<TAvgGroupTrend>>(QTC_READINGS, figure::spliced);
    qtBeats = createResult<TCountGroupTrend>(QT_BEATS, figure::spliced);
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
        for (TAvgGroupTrend* t :
             {qtTrend->channel(i), qtcTrend->channel(i), qtReadings->channel(i), qtcReadings->channel(i)}) {
            t->reset();
            t->setup(60.0, minutes);
        }
    }
    // Both trends are handled through their common base type, so one loop serves them.
    for (TGroupTrend* t : std::initializer_list<TGroupTrend*>{rrTrend.get(), qtBeats.get()}) {
        t->reset();
        t->setup(60.0, minutes);
    }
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
    // For example, an RR of 0.81 s gives k = 1/0.9; a QT of 0.36 s then gives a QTc of 0.4 s.
    const double k = haveRR ? 1.0 / std::sqrt(rr) : 0.0;
    bool any = false;
    for (int i = 0; i < CHANNELS; ++i) {
        if (!beat.hasChannelValue(i, TChannelMeasure::QT))
            continue;
        const double qt = beat.getChannelValue(i, TChannelMeasure::QT);
        qtReadings->channel(i)->add(t, qt);
        if (haveRR)
            qtcReadings->channel(i)->add(t, qt * k);
        any = true;
    }
    // Counts beats, not readings: a beat with a QT in three channels adds 1.
    if (any)
        qtBeats->add(t, 1.0);
    if (haveRR)
        rrTrend->add(t, rr);
}

bool TQTAnalysis::measuredQT(int channel) const
{
    if (channel < 0 || channel >= CHANNELS)
        return false;
    long beats = 0;
    for (int g = 0; g < qtBeats->count(); ++g)
        beats += static_cast<long>(qtBeats->getValue(g));
    const long own = readingsOf(*qtReadings->channel(channel));
    // Out of 1000 counted beats, 500 readings qualify the channel and 499 do not. With no readings
    // at all, the channel never qualifies.
    return own > 0 && 2 * own >= beats;
}

void TQTAnalysis::finish()
{
    for (int i = 0; i < CHANNELS; ++i) {
        if (!measuredQT(i))
            continue;
        qtTrend->channel(i)->copyGroups(*qtReadings->channel(i), 0, qtReadings->channel(i)->groupCount);
        qtcTrend->channel(i)->copyGroups(*qtcReadings->channel(i), 0, qtcReadings->channel(i)->groupCount);
    }
}
