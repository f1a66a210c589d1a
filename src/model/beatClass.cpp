#include "model/beatClass.h"

#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/textcodec.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncation toward zero, kept within int.
int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN / 2),
                                       static_cast<double>(INT_MAX / 2)));
}

// Sums read from a class file can lie anywhere in int: they saturate
// rather than overflow (only their sign is ever used).
int saturatingAdd(int a, long long b)
{
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

// Stored measures are whole milliseconds: a sum that is off by less than half
// of one is rounding of the running additions and subtractions.
bool sameSum(double held, double expected)
{
    return std::abs(held - expected) <= 5e-4 + 1e-12 * std::abs(expected);
}

} // namespace

TBeatClass::TBeatClass(int id, TSignal* signal, TBeatList* beats)
    : id(id), signal(signal), beats(beats),
      templateLength(templateLengthAt(signal->samplingRate))
{
    for (int c = 0; c < channelCount(); ++c)
        templateSum[c] = Vector(templateLength);
}

int TBeatClass::channelCount() const
{
    return std::min(signal->channelCount, maxChannels);
}

void TBeatClass::setType(int code, const char* sub)
{
    typeCode = code;
    // The class file keeps token, slash and subtype in 63 bytes.
    subtype = holter::text::cutToCharacters(sub ? sub : "", TBeatClassification::maxSubtypeLength);
    std::string text = TBeatClassification::getBasicTypeLabel(code);
    if (!subtype.empty())
        text += "/" + subtype;
    label = std::move(text);
}

Vector TBeatClass::getBeatSegment(const TBeat& beat, int channel) const
{
    Vector segment = readBeatSegment(beat, channel);
    segment.subtractValue(segment.mean());
    return segment;
}

Vector TBeatClass::readBeatSegment(const TBeat& beat, int channel) const
{
    const double t = beat.getChannelValue(channel, TChannelMeasure::Fiducial);
    const int start = truncToInt((t - 0.1) * signal->samplingRate);
    Vector segment(templateLength);
    signal->getSamples(channel, start, templateLength, segment.data);
    return segment;
}

void TBeatClass::accumulate(const TBeat& beat, int sign)
{
    // getBeatSegment of every channel, normalised, with the channels' sums
    // taken side by side.
    const int channels = channelCount();
    std::vector<Vector> segments;
    segments.reserve(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
        segments.push_back(readBeatSegment(beat, c));
    double mean[maxChannels];
    means(segments, mean);
    for (int c = 0; c < channels; ++c) {
        Vector& segment = segments[static_cast<size_t>(c)];
        segment.subtractValue(mean[c]);
    }
    normalizeAll(segments);
    for (int c = 0; c < channels; ++c) {
        const Vector& segment = segments[static_cast<size_t>(c)];
        if (sign > 0)
            templateSum[c].add(segment);
        else
            templateSum[c].subtract(segment);
        const int beatPolarity = truncToInt(beat.getChannelValue(c, TChannelMeasure::QrsPolarity));
        polaritySum[c] = saturatingAdd(polaritySum[c], static_cast<long long>(sign) * beatPolarity);
        if (beat.hasChannelValue(c, TChannelMeasure::QrsWidth))
            qrsWidthSum[c] += sign * beat.getChannelValue(c, TChannelMeasure::QrsWidth);
    }
    accumulateRR(beat, sign);
}

void TBeatClass::accumulateRR(const TBeat& beat, int sign)
{
    const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
    const double mean = beat.getGlobalValue(TGlobalMeasure::MeanRR);
    rrSum += sign * rr;
    rrDeviationSum += sign * (rr - mean);
}

void TBeatClass::MeasureSums::add(const TBeat& beat, int channels)
{
    for (int c = 0; c < std::min(channels, maxChannels); ++c) {
        polarity[c] += truncToInt(beat.getChannelValue(c, TChannelMeasure::QrsPolarity));
        if (beat.hasChannelValue(c, TChannelMeasure::QrsWidth))
            qrsWidth[c] += beat.getChannelValue(c, TChannelMeasure::QrsWidth);
    }
    rr += beat.getGlobalValue(TGlobalMeasure::RR);
    rrDeviation += beat.getGlobalValue(TGlobalMeasure::RR) - beat.getGlobalValue(TGlobalMeasure::MeanRR);
}

bool TBeatClass::holdsMeasureSums(const MeasureSums& sums) const
{
    for (int c = 0; c < channelCount(); ++c)
        if (polaritySum[c] != saturatingAdd(0, sums.polarity[c]) || !sameSum(qrsWidthSum[c], sums.qrsWidth[c]))
            return false;
    return sameSum(rrSum, sums.rr) && sameSum(rrDeviationSum, sums.rrDeviation);
}

void TBeatClass::setMeasureSums(const MeasureSums& sums)
{
    for (int c = 0; c < channelCount(); ++c) {
        polaritySum[c] = saturatingAdd(0, sums.polarity[c]);
        qrsWidthSum[c] = sums.qrsWidth[c];
    }
    rrSum = sums.rr;
    rrDeviationSum = sums.rrDeviation;
}

void TBeatClass::recount(const std::vector<int>& indices)
{
    beatIndices.clear();
    for (int c = 0; c < channelCount(); ++c) {
        templateSum[c] = Vector(templateLength);
        polaritySum[c] = 0;
        qrsWidthSum[c] = 0.0;
    }
    rrSum = 0.0;
    rrDeviationSum = 0.0;
    TBeat beat;
    for (const int index : indices) {
        if (!beats->getBeat(index, beat))
            continue;
        beatIndices.push_back(index);
        accumulate(beat, +1);
    }
}

void TBeatClass::updateRR(const TBeat& before, const TBeat& after)
{
    accumulateRR(before, -1);
    accumulateRR(after, +1);
}

void TBeatClass::addBeat(int index)
{
    TBeat beat;
    // An index that names no beat must not write an unread beat over beat 0.
    if (!beats->getBeat(index, beat))
        return;
    beatIndices.push_back(index);
    accumulate(beat, +1);
    beat.classId = id;
    beats->updateBeat(beat);
}

void TBeatClass::removeBeat(int index)
{
    const auto it = std::find(beatIndices.begin(), beatIndices.end(), index);
    if (it == beatIndices.end())
        return;
    beatIndices.erase(it);
    TBeat beat;
    if (beats->getBeat(index, beat))
        accumulate(beat, -1);
}

bool TBeatClass::getBeat(int i, TBeat& beat) const
{
    if (i < 0 || i >= getBeatCount())
        return false;
    return beats->getBeat(beatIndices[static_cast<size_t>(i)], beat);
}

void TBeatClass::merge(const TBeatClass& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < other.getBeatCount(); ++i) {
        TBeat beat;
        if (!other.getBeat(i, beat))
            continue;
        beatIndices.push_back(beat.index);
        beat.classId = id;
        beats->updateBeat(beat);
    }
    for (int c = 0; c < channelCount(); ++c) {
        templateSum[c].add(other.templateSum[c]);
        polaritySum[c] = saturatingAdd(polaritySum[c], other.polaritySum[c]);
        qrsWidthSum[c] += other.qrsWidthSum[c];
    }
    rrSum += other.rrSum;
    rrDeviationSum += other.rrDeviationSum;
}

Vector TBeatClass::getTemplate(int channel) const
{
    if (beatIndices.empty())
        return Vector(templateLength);
    Vector result = scaleVector(1.0 / getBeatCount(), templateSum[channel]);
    result.normalize();
    return result;
}

double TBeatClass::getMeanRR() const
{
    return beatIndices.empty() ? 0.0 : rrSum / getBeatCount();
}

double TBeatClass::getMeanRRDeviation() const
{
    return beatIndices.empty() ? 0.0 : rrDeviationSum / getBeatCount();
}

int TBeatClass::getPolarity(int channel) const
{
    return polaritySum[channel] > 0 ? 1 : polaritySum[channel] < 0 ? -1 : 0;
}

double TBeatClass::getMeanQRSWidth(int channel) const
{
    return beatIndices.empty() ? 0.0 : qrsWidthSum[channel] / getBeatCount();
}

int TBeatClass::getBeatIndices(int* out) const
{
    std::copy(beatIndices.begin(), beatIndices.end(), out);
    return getBeatCount();
}

void TBeatClass::getTemplateSum(int channel, double* out) const
{
    std::copy(templateSum[channel].data, templateSum[channel].data + templateLength, out);
}

void TBeatClass::setBeatIndices(int count, const int* indices)
{
    beatIndices.assign(indices, indices + std::max(count, 0));
}

void TBeatClass::setTemplateSum(int channel, const double* values)
{
    templateSum[channel] = Vector(templateLength, values);
}
