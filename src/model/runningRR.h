#pragma once
// A beat's rhythm measures, one rule for detection and for the corrections
// that change which beats are valid: the RR interval from the beat before,
// and the running mean RR and heart rate over the intervals before a beat.
#include <cstddef>
#include <deque>

class TBeat;

class TRunningRR {
public:
    // Intervals before a beat that make its mean RR and heart rate.
    static constexpr std::size_t intervals = 10;

    // The RR of `later` after `earlier` over the first `channels` channels:
    // per channel the R waves' difference when both beats have one (the
    // later's after the recording start), else the fiducial points'; the
    // ordinary median of the positive differences; 0 when none is positive.
    static double interval(const TBeat& earlier, const TBeat& later, int channels);

    // The intervals held without their longest and shortest (once three are
    // held), so that one pause, one missed or one extra beat does not make
    // the next beats look early or late; 0 when none is held.
    double meanRR() const;
    // 60 / the plain mean of the intervals held, pauses included: the beats
    // per minute; 0 when none is held.
    double heartRate() const;
    // Holds an interval above 0 (others are not intervals), forgetting the
    // oldest beyond `intervals`.
    void add(double rr);
    void clear() { recent.clear(); }

private:
    std::deque<double> recent; // oldest first
};
