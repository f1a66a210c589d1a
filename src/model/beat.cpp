#include "model/beat.h"

#include "model/runningRR.h"
#include "model/signal.h"

#include <algorithm>

static_assert(TBeat::globalKinds == static_cast<int>(TGlobalMeasure::HeartRate) + 1);
static_assert(TBeat::channelKinds == static_cast<int>(TChannelMeasure::QT) + 1);

TBeat::TBeat(int index, TSignal* signal)
    : index(index), signal(signal), time(0.0), duration(0.0), classId(0), valid(true), breakBefore(NoBreak)
{
    for (int k = 0; k < globalKinds; ++k) {
        globalValues[k] = -1.0;
        globalPresent[k] = false;
    }
    for (int c = 0; c < maxChannels; ++c) {
        for (int k = 0; k < channelKinds; ++k) {
            channelValues[c][k] = -1.0;
            channelPresent[c][k] = false;
        }
    }
}

double TBeat::getGlobalValue(TGlobalMeasure measure) const
{
    const int kind = static_cast<int>(measure);
    return kind >= 0 && kind < globalKinds ? globalValues[kind] : 0.0;
}

void TBeat::setGlobalValue(TGlobalMeasure measure, double value)
{
    const int kind = static_cast<int>(measure);
    if (kind < 0 || kind >= globalKinds)
        return;
    globalValues[kind] = value;
    globalPresent[kind] = true;
}

bool TBeat::holdsChannel(int channel) const
{
    return signal != nullptr && channel >= 0 && channel < signal->channelCount && channel < maxChannels;
}

bool TBeat::inRange(int channel, int kind) const
{
    return holdsChannel(channel) && kind >= 0 && kind < channelKinds;
}

bool TBeat::hasChannelValue(int channel, TChannelMeasure measure) const
{
    const int kind = static_cast<int>(measure);
    return inRange(channel, kind) && channelPresent[channel][kind];
}

double TBeat::getChannelValue(int channel, TChannelMeasure measure) const
{
    const int kind = static_cast<int>(measure);
    return inRange(channel, kind) ? channelValues[channel][kind] : 0.0;
}

void TBeat::setChannelValue(int channel, TChannelMeasure measure, double value)
{
    const int kind = static_cast<int>(measure);
    if (!inRange(channel, kind))
        return;
    channelValues[channel][kind] = value;
    channelPresent[channel][kind] = true;
}

// The searches read each probed beat into the caller's beat, as callers rely
// on finding the last probed beat there after a miss.
bool TBeatList::findBeatAt(double t, TBeat& beat)
{
    int lo = 0;
    int hi = getCount() - 1;
    while (hi >= lo) {
        const int mid = lo + (hi - lo) / 2;
        getBeat(mid, beat);
        if (t < beat.time)
            hi = mid - 1;
        else if (beat.time + beat.duration > t)
            return true;
        else
            lo = mid + 1;
    }
    return false;
}

bool TBeatList::findBeatAfter(double t, TBeat& beat)
{
    int lo = 0;
    int hi = getCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        getBeat(mid, beat);
        if (t >= beat.time)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo != hi)
        return false;
    getBeat(lo, beat);
    return t < beat.time;
}

bool TBeatList::findBeatBefore(double t, TBeat& beat)
{
    int lo = 0;
    int hi = getCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        getBeat(mid, beat);
        if (t > beat.time)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo != hi)
        return false;
    getBeat(lo, beat);
    return t > beat.time;
}

double TBeatList::getLastBeatTime()
{
    const int count = getCount();
    if (count <= 0)
        return 0.0;
    TBeat beat;
    getBeat(count - 1, beat);
    return beat.time;
}

double TBeatList::wholeRR(const TBeat& beat)
{
    // The field reads back within a hair of its limit.
    constexpr double atLimit = longestKeptRR - 0.0005;
    const double kept = beat.getGlobalValue(TGlobalMeasure::RR);
    if (kept < atLimit || !beat.signal)
        return kept;
    const int channels = std::min(beat.signal->channelCount, TBeat::maxChannels);
    TBeat previous;
    for (int i = beat.index; getPreviousBeat(i, previous); i = previous.index)
        if (previous.valid && previous.classId >= 0)
            return std::max(kept, TRunningRR::interval(previous, beat, channels));
    return kept;
}

void TBeatList::takeWholeRR(TBeat& beat)
{
    const double rr = wholeRR(beat);
    if (rr != beat.getGlobalValue(TGlobalMeasure::RR))
        beat.setGlobalValue(TGlobalMeasure::RR, rr);
}
