#pragma once
// One cluster of beats of like shape and rhythm, built on line: the mean of
// its beats' normalised wavelet segments, its mean RR, prematurity and QRS
// widths, and the lead presence and polarities of its first beat.
#include "model/vector.h"

#include <vector>

class TBeat;
class TSignal;
class TWaveletTransform;

class TBeatCluster {
public:
    static constexpr int maxChannels = 4;
    // Width difference given when only one side has a width.
    static constexpr double noWidth = 9999.9;
    // The transform's scale the segments come from: 2^3 carries the QRS
    // energy best.
    static constexpr int segmentScale = 2;

    TBeatCluster(int id, TSignal* signal, TWaveletTransform* transform, double preFiducial,
                 double postFiducial);

    // The beat's raw segment of one channel of the transform's scale 2^3.
    Vector getBeatSegment(const TBeat& beat, int channel) const;
    // The same, normalised, for every channel of the signal.
    std::vector<Vector> getNormalisedSegments(const TBeat& beat) const;

    bool matchesLeadPresence(const TBeat& beat) const;
    bool matchesPolarity(const TBeat& beat) const;
    bool sameLeadPresence(const TBeatCluster& other) const;
    bool samePolarity(const TBeatCluster& other) const;
    double rrDifference(const TBeat& beat) const;
    double rrDifference(const TBeatCluster& other) const;
    double prematurityDifference(const TBeat& beat) const;
    double prematurityDifference(const TBeatCluster& other) const;
    double qrsWidthDifference(const TBeat& beat, int channel) const;
    double qrsWidthDifference(const TBeatCluster& other, int channel) const;
    double correlation(const TBeat& beat, int channel) const;
    // Cosine with a segment already normalised.
    double correlation(const Vector& normalisedSegment, int channel) const;
    double templateCorrelation(const TBeatCluster& other, int channel) const;

    void addBeat(const TBeat& beat);
    // With the beat's normalised segments (getNormalisedSegments) at hand.
    void addBeat(const TBeat& beat, const std::vector<Vector>& normalisedSegments);
    void merge(const TBeatCluster& other);

    int channelCount() const { return channels; }

    int id;
    TSignal* signal;              // not owned
    TWaveletTransform* transform; // not owned
    double preFiducial;
    double postFiducial;
    int segmentLength;
    int beatCount = 0;
    bool leadPresent[maxChannels] = {};
    int qrsPolarity[maxChannels] = {};
    Vector templates[maxChannels];
    Vector templateSums[maxChannels];
    double meanRR = 0.0;
    double rrSum = 0.0;
    double meanPrematurity = 0.0;
    double prematuritySum = 0.0;
    double meanQRSWidth[maxChannels] = {};
    double qrsWidthSums[maxChannels] = {};
    int lastBeatIndex = -1;
    // Every beat the cluster holds, its own and those of clusters it merged,
    // so that dropping it can hand all of them back.
    std::vector<int> memberBeats;

private:
    int channels;
};
