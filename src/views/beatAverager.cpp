#include "views/beatAverager.h"

#include "model/signal.h"
#include "platform/errors.h"

#include <cmath>
#include <string>

namespace {

int truncated(double x)
{
    return static_cast<int>(x);
}

// The largest whole number strictly below rate x tenths / 10: the window
// keeps the deficit of its floating start (199 samples at 250 Hz, not 200).
int strictlyBelow(int rate, int tenths)
{
    return (rate * tenths + 9) / 10 - 1;
}

} // namespace

TBeatAverager::TBeatAverager(TSignal* signal, TBeatList* beats)
    : signal(signal)
    , beats(beats)
    , windowLength(strictlyBelow(signal->samplingRate, 8))
    , preSamples(strictlyBelow(signal->samplingRate, 3))
{
    if (windowLength < 1)
        throw holter::ModelError("TBeatAverager : frecuencia de muestreo demasiado baja");
    reset();
}

int TBeatAverager::defaultWindowLength() const
{
    return strictlyBelow(signal->samplingRate, 8);
}

void TBeatAverager::setWindowLength(int samples)
{
    if (samples < 1)
        throw holter::ModelError("TBeatAverager : ventana vacía");
    windowLength = samples;
    reset();
}

int TBeatAverager::channels() const
{
    return signal->channelCount < maxChannels ? signal->channelCount : maxChannels;
}

void TBeatAverager::reset()
{
    count = 0;
    for (int c = 0; c < channels(); ++c)
        averages[c] = Vector(windowLength);
}

int TBeatAverager::segmentStart(const TBeat& beat, int channel) const
{
    double t = beat.getChannelValue(channel, TChannelMeasure::Fiducial);
    if (beat.hasChannelValue(channel, TChannelMeasure::RWave))
        t = beat.getChannelValue(channel, TChannelMeasure::RWave);
    else if (beat.hasChannelValue(channel, TChannelMeasure::SWave))
        t = beat.getChannelValue(channel, TChannelMeasure::SWave);
    else if (beat.hasChannelValue(channel, TChannelMeasure::QWave))
        t = beat.getChannelValue(channel, TChannelMeasure::QWave);
    return truncated((t - 0.3) * signal->samplingRate);
}

Vector TBeatAverager::getBeatSegment(const TBeat& beat, int channel) const
{
    const int s0 = segmentStart(beat, channel);
    Vector segment(windowLength);
    signal->getSamples(channel, s0, windowLength, segment.data);
    segment.subtractValue(segment.mean());
    return segment;
}

bool TBeatAverager::addBeat(const TBeat& beat)
{
    const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
    if (rr < 0.2 || rr > 2.0)
        return false;
    const double meanRR = beat.getGlobalValue(TGlobalMeasure::MeanRR);
    if (meanRR > 0 && std::fabs(rr - meanRR) / meanRR > 0.5)
        return false;
    double widthSum = 0;
    int widths = 0;
    for (int c = 0; c < channels(); ++c)
        if (beat.hasChannelValue(c, TChannelMeasure::QrsWidth)) {
            widthSum += beat.getChannelValue(c, TChannelMeasure::QrsWidth);
            ++widths;
        }
    if (widths > 0) {
        const double w = widthSum / widths;
        if (w < 0.04 || w > 0.12)
            return false;
    }
    for (int c = 0; c < channels(); ++c) {
        const double recent = beat.getChannelValue(c, TChannelMeasure::MeanQrsEnergy);
        if (recent > 0 && std::fabs(beat.getChannelValue(c, TChannelMeasure::QrsEnergy) - recent) / recent > 0.5)
            return false;
    }
    for (int c = 0; c < channels(); ++c) {
        Vector segment = getBeatSegment(beat, c);
        if (count == 0)
            averages[c] = std::move(segment);
        else
            averages[c] = addVectors(scaleVector(0.8, averages[c]), scaleVector(0.2, segment));
    }
    ++count;
    return true;
}

Vector TBeatAverager::getAverage(int channel) const
{
    if (channel < 0 || channel >= maxChannels)
        throw holter::ModelError("TBeatAverager::getAverage : canal " + std::to_string(channel) + " fuera de rango");
    return averages[channel];
}
