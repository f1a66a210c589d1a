#pragma once
// Measuring the ST level and slope of every beat on a running average beat:
// three calipers per channel (offsets in samples from the averager's
// reference sample), a run over the beat list a chunk at a time, and the
// picture of the averages with their calipers.
#include "model/beat.h"

#include <QRect>

#include <array>

class QColor;
class QPainter;
class TBeatAverager;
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
// Moves an offset one step, stopping at the ends of the average.
void moveSTCaliper(int& offset, int delta, int preSamples, int windowLength);
// Measures 11 (ST level in sample steps, at J or at ST against ISO) and 12
// (the sign of the ST slope, only while ST lies after J) of every channel.
void measureBeatST(TBeat& beat, const TBeatAverager& averager, const STCaliperSet& calipers, bool relativeToJ);

// One pass over the beat list: each valid beat is averaged, measured and
// written back; deleted beats are passed over untouched.
class TSTMeasurementRun {
public:
    TSTMeasurementRun(TBeatAverager& averager, TBeatList& beats);

    // Drops the averages and goes to the first beat.
    void start();
    // Works up to `maxBeats` beats with the calipers and reference as they
    // are now; true when an averaged beat's index is a multiple of 10.
    bool step(int maxBeats, const STCaliperSet& calipers, bool relativeToJ);
    bool finished() const { return !hasBeat; }
    // Percent of the list reached: the current beat's index x 100 / count.
    int progress() const;

private:
    TBeatAverager& averager;
    TBeatList& beats;
    TBeat beat;
    bool hasBeat = false;
    int count = 0;
};

// The averages of the signal's channels side by side, each with its three
// calipers and its "ST=J+<ms>" label, at 1 mV/cm.
void paintSTAverages(QPainter& painter, const QRect& rect, const TBeatAverager& averager,
                     const STCaliperSet& calipers, const QColor& separator);

} // namespace holter
