#pragma once
// The running average beat of every channel of a signal: a fixed window
// around each accepted beat's reference point, blended 0.8 / 0.2 into the
// average. Beats with an unusual RR, RR change, QRS width or QRS energy
// are refused.
#include "model/beat.h"
#include "model/vector.h"

class TSignal;

class TBeatAverager {
public:
    static constexpr int maxChannels = TBeat::maxChannels;

    // Needs a sampling rate of at least 2 Hz (a window of one sample).
    TBeatAverager(TSignal* signal, TBeatList* beats);

    void reset();
    // Another window length (at least one sample) from the same start; the
    // averages start again. defaultWindowLength() is the first one (0.8 s).
    void setWindowLength(int samples);
    int defaultWindowLength() const;
    // windowLength samples of one channel around the beat, mean removed.
    Vector getBeatSegment(const TBeat& beat, int channel) const;
    // The first sample of that segment.
    int segmentStart(const TBeat& beat, int channel) const;
    // True when the beat passed the tests and was blended into every
    // channel's average; a refused beat changes nothing.
    bool addBeat(const TBeat& beat);
    // A copy of the channel's average; a channel the signal lacks has the
    // default ten zeros. ModelError outside the four slots.
    Vector getAverage(int channel) const;

    TSignal* signal; // not owned
    TBeatList* beats; // not owned; kept for the users
    int windowLength;
    int preSamples;
    int count = 0;

private:
    int channels() const;
    Vector averages[maxChannels];
};
