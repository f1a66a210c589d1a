#pragma once
// Measuring the ST level and slope of every beat on a running average beat:
// three calipers per channel (offsets in samples from the averager's
// reference sample), a run over the beat list a chunk at a time, and the
// picture of the averages with their calipers.
#include "model/beat.h"

#include <QRect>
#include <QString>

#include <array>
#include <vector>

class QColor;
class QPainter;
class TBeatAverager;
class TBeatClassification;
class TSignal;

namespace holter {

struct TSTCalipers {
    int iso = 0;
    int j = 0;
    int st = 0;
};
using STCaliperSet = std::array<TSTCalipers, TBeat::maxChannels>;

// ISO -0.05 s, J 0.04 s, ST 0.12 s from the reference sample.
STCaliperSet defaultSTCalipers(TSignal& signal);
// The calipers on the points the detector delineated on the beats of the
// average (those it took): ISO in the middle of the flattest 20 ms of the
// 60 ms before the QRS onset (the isoelectric PR segment, as the detector
// takes it), J at the QRS end and ST 60 ms after J (the detector's ST
// point). A channel without a delineated QRS keeps the default calipers.
STCaliperSet delineatedSTCalipers(const TBeatAverager& averager, const std::vector<TBeat>& beats);

// The ST level in mm (10 mm a mV) that a channel's calipers give on its
// current average: at J or at ST, against ISO.
double stLevelMm(const TBeatAverager& averager, int channel, const TSTCalipers& calipers, bool relativeToJ);
// No ST segment lies further than this (mm, either way) from the
// isoelectric line: calipers that give more sit on the QRS or the T wave.
inline constexpr double kPlausibleStLevelMm = 10.0;
// Moves an offset one step, stopping at the ends of the average.
void moveSTCaliper(int& offset, int delta, int preSamples, int windowLength);
// Measures 11 (ST level in sample steps, at J or at ST against ISO) and 12
// (the sign of the ST slope, only while ST lies after J) of every channel.
void measureBeatST(TBeat& beat, const TBeatAverager& averager, const STCaliperSet& calipers, bool relativeToJ);

// One pass over the beat list: each valid beat is averaged, measured and
// written back; deleted beats, and beats met before the averager has taken
// any, are passed over untouched.
class TSTMeasurementRun {
public:
    // What a run changed on one channel, as the ST figures read it: the sums
    // of the levels in mm (10 mm a mV, of the steps the list stores) that
    // the beats the ST analysis counts had and have, and how many had one.
    struct Change {
        double before = 0.0;
        int beforeCount = 0;
        double after = 0.0;
        int afterCount = 0;
    };

    // The classification tells which beats the ST figures count.
    TSTMeasurementRun(TBeatAverager& averager, TBeatList& beats, TBeatClassification* classification);

    // Drops the averages and goes to the first beat.
    void start();
    // Works up to `maxBeats` beats with the calipers and reference as they
    // are now; true when an averaged beat's index is a multiple of 10.
    bool step(int maxBeats, const STCaliperSet& calipers, bool relativeToJ);
    bool finished() const { return !hasBeat; }
    // Percent of the list reached: the current beat's index x 100 / count.
    int progress() const;
    // Per channel, since start().
    const std::array<Change, TBeat::maxChannels>& changes() const { return changed; }
    // Beats measured and written since start().
    int measured() const { return written; }

private:
    TBeatAverager& averager;
    TBeatList& beats;
    TBeatClassification* classification;
    TBeat beat;
    bool hasBeat = false;
    int count = 0;
    int written = 0;
    std::array<Change, TBeat::maxChannels> changed{};
};

// The averages of the signal's channels side by side, each with its three
// calipers, its "ST=J+<ms>" label and, at its top left, the caption given
// for it (its level), in red when `warn` says so, at 1 mV/cm.
struct STColumnCaption {
    QString text;
    bool warn = false;
};
void paintSTAverages(QPainter& painter, const QRect& rect, const TBeatAverager& averager,
                     const STCaliperSet& calipers, const QColor& separator,
                     const std::array<STColumnCaption, TBeat::maxChannels>& captions = {});

} // namespace holter
