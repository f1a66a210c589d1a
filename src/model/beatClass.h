#pragma once
// One class of like-shaped beats: its member beats and running sums from
// which the template and the class means are answered without reading the
// members again.
#include "model/vector.h"

#include <string>
#include <vector>

class TBeat;
class TBeatList;
class TSignal;

class TBeatClass {
public:
    static constexpr int maxChannels = 4;

    // The signal's sampling rate must be at least 2 (template length >= 1).
    TBeatClass(int id, TSignal* signal, TBeatList* beats);
    // The samples of a template at that rate: 0.1 s before the fiducial
    // point and 0.4 s after it.
    static int templateLengthAt(int samplingRate) { return static_cast<int>(samplingRate * (0.1 + 0.4)); }

    // Type 0..4 and subtype (null or empty for none); the label becomes the
    // basic type label, with "/" and the subtype when there is one.
    void setType(int typeCode, const char* subtype);

    // The beat's window of one channel (0.1 s before its fiducial point,
    // 0.4 s after), raw samples with the mean removed.
    Vector getBeatSegment(const TBeat& beat, int channel) const;

    // Adds a member beat and writes it back with this class's id; an index
    // that names no beat changes nothing.
    void addBeat(int index);
    // Removes the first entry of the index and subtracts the contributions
    // of the beat as it is stored now.
    void removeBeat(int index);
    // A member beat's RR interval or mean RR changed from `before` to `after`
    // (both as stored): it leaves and rejoins the RR sums, and stays where it
    // is among the members.
    void updateRR(const TBeat& before, const TBeat& after);
    // The i-th member beat, read from the beat list.
    bool getBeat(int i, TBeat& beat) const;
    // Takes over every beat and sum of another class.
    void merge(const TBeatClass& other);

    Vector getTemplate(int channel) const;
    double getMeanRR() const;
    double getMeanRRDeviation() const;
    int getPolarity(int channel) const;
    double getMeanQRSWidth(int channel) const;
    int getBeatCount() const { return static_cast<int>(beatIndices.size()); }

    // Stored fields, for the class file.
    int getBeatIndices(int* out) const;
    int getTemplateLength() const { return templateLength; }
    void getTemplateSum(int channel, double* out) const;
    double getRRSum() const { return rrSum; }
    double getRRDeviationSum() const { return rrDeviationSum; }
    double getPolaritySum(int channel) const { return polaritySum[channel]; }
    double getQRSWidthSum(int channel) const { return qrsWidthSum[channel]; }
    void setBeatIndices(int count, const int* indices);
    // Takes templateLength values.
    void setTemplateSum(int channel, const double* values);
    void setRRSum(double value) { rrSum = value; }
    void setRRDeviationSum(double value) { rrDeviationSum = value; }
    void setPolaritySum(int channel, int value) { polaritySum[channel] = value; }
    void setQRSWidthSum(int channel, double value) { qrsWidthSum[channel] = value; }

    // The sums that come from the beats' measures (all but the template
    // sums, which come from the samples), gathered beat by beat: what a class
    // holding those beats must hold.
    struct MeasureSums {
        double rr = 0.0;
        double rrDeviation = 0.0;
        long long polarity[maxChannels] = {};
        double qrsWidth[maxChannels] = {};
        void add(const TBeat& beat, int channels);
    };
    // Whether the class's measure sums are those, up to rounding.
    bool holdsMeasureSums(const MeasureSums& sums) const;
    void setMeasureSums(const MeasureSums& sums);
    // The members become these beats, and every sum is computed again from
    // them as they are stored; no beat is written.
    void recount(const std::vector<int>& indices);

    // Read directly by the classification, views and reports.
    int id;
    TSignal* signal;   // not owned
    TBeatList* beats;  // not owned
    int templateLength;
    std::vector<int> beatIndices;
    int typeCode = -1; // -1 no type yet
    std::string subtype;
    std::string label;

private:
    int channelCount() const;
    // getBeatSegment before its mean is taken off.
    Vector readBeatSegment(const TBeat& beat, int channel) const;
    // Adds (sign +1) or subtracts (-1) the contributions of one beat.
    void accumulate(const TBeat& beat, int sign);
    void accumulateRR(const TBeat& beat, int sign);

    Vector templateSum[maxChannels];
    double rrSum = 0.0;
    double rrDeviationSum = 0.0;
    int polaritySum[maxChannels] = {};
    double qrsWidthSum[maxChannels] = {};
};
