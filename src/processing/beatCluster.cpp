#include "processing/beatCluster.h"

#include "model/beat.h"
#include "model/signal.h"
#include "platform/check.h"
#include "processing/waveletTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN / 2),
                                       static_cast<double>(INT_MAX / 2)));
}

bool leadIsPresent(const TBeat& beat, int channel)
{
    return beat.getChannelValue(channel, TChannelMeasure::QrsEnergy) > 0.0;
}

double prematurity(const TBeat& beat)
{
    return beat.getGlobalValue(TGlobalMeasure::RR) - beat.getGlobalValue(TGlobalMeasure::MeanRR);
}

} // namespace

TBeatCluster::TBeatCluster(int id, TSignal* signal, TWaveletTransform* transform, double preFiducial,
                           double postFiducial)
    : id(id), signal(signal), transform(transform), preFiducial(preFiducial), postFiducial(postFiducial),
      segmentLength(static_cast<int>(signal->samplingRate * (preFiducial + postFiducial))),
      channels(std::min(signal->channelCount, maxChannels))
{
    for (int c = 0; c < channels; ++c) {
        templates[c] = Vector(segmentLength);
        templateSums[c] = Vector(segmentLength);
    }
}

Vector TBeatCluster::getBeatSegment(const TBeat& beat, int channel) const
{
    Vector segment(segmentLength);
    TSignal* scale = transform->getScale(segmentScale);
    if (scale == nullptr)
        return segment;
    const int start = truncToInt((beat.getChannelValue(channel, TChannelMeasure::Fiducial) - preFiducial) * signal->samplingRate);
    scale->getSamples(channel, start, segmentLength, segment.data);
    return segment;
}

std::vector<Vector> TBeatCluster::getNormalisedSegments(const TBeat& beat) const
{
    std::vector<Vector> segments;
    segments.reserve(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
        segments.push_back(getBeatSegment(beat, c));
    normalizeAll(segments);
    return segments;
}

bool TBeatCluster::matchesLeadPresence(const TBeat& beat) const
{
    for (int c = 0; c < channels; ++c)
        if (leadIsPresent(beat, c) != leadPresent[c])
            return false;
    return true;
}

bool TBeatCluster::matchesPolarity(const TBeat& beat) const
{
    for (int c = 0; c < channels; ++c)
        if (truncToInt(beat.getChannelValue(c, TChannelMeasure::QrsPolarity)) != qrsPolarity[c])
            return false;
    return true;
}

bool TBeatCluster::sameLeadPresence(const TBeatCluster& other) const
{
    for (int c = 0; c < channels; ++c)
        if (leadPresent[c] != other.leadPresent[c])
            return false;
    return true;
}

bool TBeatCluster::samePolarity(const TBeatCluster& other) const
{
    for (int c = 0; c < channels; ++c)
        if (qrsPolarity[c] != other.qrsPolarity[c])
            return false;
    return true;
}

double TBeatCluster::rrDifference(const TBeat& beat) const
{
    return std::abs(meanRR - beat.getGlobalValue(TGlobalMeasure::RR));
}

double TBeatCluster::rrDifference(const TBeatCluster& other) const
{
    return std::abs(meanRR - other.meanRR);
}

double TBeatCluster::prematurityDifference(const TBeat& beat) const
{
    return std::abs(meanPrematurity - prematurity(beat));
}

double TBeatCluster::prematurityDifference(const TBeatCluster& other) const
{
    return std::abs(meanPrematurity - other.meanPrematurity);
}

double TBeatCluster::qrsWidthDifference(const TBeat& beat, int channel) const
{
    const bool hasWidth = beat.hasChannelValue(channel, TChannelMeasure::QrsWidth);
    if (meanQRSWidth[channel] > 0.0)
        return hasWidth ? std::abs(meanQRSWidth[channel] - beat.getChannelValue(channel, TChannelMeasure::QrsWidth)) : noWidth;
    return hasWidth ? noWidth : 0.0;
}

double TBeatCluster::qrsWidthDifference(const TBeatCluster& other, int channel) const
{
    const bool mine = meanQRSWidth[channel] > 0.0;
    const bool theirs = other.meanQRSWidth[channel] > 0.0;
    if (mine && theirs)
        return std::abs(meanQRSWidth[channel] - other.meanQRSWidth[channel]);
    return mine != theirs ? noWidth : 0.0;
}

double TBeatCluster::correlation(const TBeat& beat, int channel) const
{
    Vector segment = getBeatSegment(beat, channel);
    segment.normalize();
    return correlation(segment, channel);
}

double TBeatCluster::correlation(const Vector& normalisedSegment, int channel) const
{
    return dotProduct(normalisedSegment, templates[channel]);
}

double TBeatCluster::templateCorrelation(const TBeatCluster& other, int channel) const
{
    return dotProduct(templates[channel], other.templates[channel]);
}

void TBeatCluster::addBeat(const TBeat& beat)
{
    addBeat(beat, getNormalisedSegments(beat));
}

void TBeatCluster::addBeat(const TBeat& beat, const std::vector<Vector>& normalisedSegments)
{
    lastBeatIndex = beat.index;
    memberBeats.push_back(beat.index);
    if (beatCount == 0) {
        for (int c = 0; c < channels; ++c) {
            leadPresent[c] = leadIsPresent(beat, c);
            qrsPolarity[c] = truncToInt(beat.getChannelValue(c, TChannelMeasure::QrsPolarity));
        }
    }
    ++beatCount;
    const double w = 1.0 / beatCount;
    for (int c = 0; c < channels; ++c) {
        templateSums[c].add(normalisedSegments[static_cast<size_t>(c)]);
        templates[c].setScaled(w, templateSums[c]);
    }
    normalizeAll(std::span(templates, static_cast<size_t>(channels)));
    for (int c = 0; c < channels; ++c) {
        if (beat.hasChannelValue(c, TChannelMeasure::QrsWidth))
            qrsWidthSums[c] += beat.getChannelValue(c, TChannelMeasure::QrsWidth);
        // Beats without a width still count in the divisor.
        meanQRSWidth[c] = w * qrsWidthSums[c];
    }
    rrSum += beat.getGlobalValue(TGlobalMeasure::RR);
    meanRR = w * rrSum;
    prematuritySum += prematurity(beat);
    meanPrematurity = w * prematuritySum;
}

void TBeatCluster::merge(const TBeatCluster& other)
{
    if (&other == this || other.beatCount == 0)
        return;
    HOLTER_CHECK(other.segmentLength == segmentLength && other.channels == channels, "beatCluster");
    memberBeats.insert(memberBeats.end(), other.memberBeats.begin(), other.memberBeats.end());
    beatCount += other.beatCount;
    const double w = 1.0 / beatCount;
    for (int c = 0; c < channels; ++c) {
        templateSums[c].add(other.templateSums[c]);
        templates[c].setScaled(w, templateSums[c]);
        templates[c].normalize();
        qrsWidthSums[c] += other.qrsWidthSums[c];
        meanQRSWidth[c] = w * qrsWidthSums[c];
    }
    rrSum += other.rrSum;
    meanRR = w * rrSum;
    prematuritySum += other.prematuritySum;
    meanPrematurity = w * prematuritySum;
}
