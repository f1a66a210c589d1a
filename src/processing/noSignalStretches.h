#pragma once
// Stretches in which every lead of a recording holds one value: electrodes
// off or an amplifier at its limit, whatever level the recorder wrote (zero
// or full scale). No heart was recorded there, so no RR interval runs
// across one.
//
// The rule: every lead keeps one sample value, each lead's runs of one value
// read by its TLeadStillness, for at least `railSeconds` where every lead
// holds a rail (the recorder's no-signal value or the other end of the
// range: no ECG was written), else for at least `leastSeconds`. A recorded
// ECG rarely holds one value long: noise and breathing move its baseline by
// a step (31 uV at the usual +-4 mV) many times a second. On every lead of
// the 62 reference records, at 250 Hz, the longest such stretch lasts 0.60 s
// (a quiet baseline at zero, sel51). But a sinus arrest on a quiet amplifier
// keeps its baseline still as long as the arrest lasts, at any level within
// the range: 2 s there, so that a real pause is lost only where its baseline
// holds perfectly still for 2 s or more, while a dropout at such a level
// shorter than that may still list a pause. At a rail 1 s is short enough
// that no dropout of 1 s or more makes a pause: the interval across one is
// the dropout and the time to the beats on either side of it, which alone
// can pass the 2 s a pause needs. A run of n samples stands for up to n + 1
// sample periods without signal (it may have begun anywhere in the period
// before its first sample), so that a dropout found a sample shorter by
// resampling still counts.
#include "processing/leadStillness.h"

#include <cstdint>
#include <vector>

class TNoSignalStretches {
public:
    static constexpr double leastSeconds = 2.0;
    static constexpr double railSeconds = 1.0;
    using Stretch = TLeadStillness::Stretch;

    // Samples of one value the shortest run that may count needs at
    // `samplingRate` (one at a rail).
    static int leastSamples(int samplingRate);

    void start(int leads, int samplingRate);
    // The next part of each lead's runs, every lead read as far as the others.
    void take(const TLeadStillness::Part* parts);
    // Whether a stretch long enough for its levels, of the samples read,
    // lies between the sample indices `after` and `before` (exclusive).
    bool liesBetween(std::int64_t after, std::int64_t before) const;

    // The stretches ended so far, in order.
    const std::vector<Stretch>& found() const { return stretches; }

private:
    // The samples a stretch needs.
    std::int64_t needs(const Stretch& s) const { return s.railed ? railLeast : least; }

    int leads = 0;
    std::int64_t least = 0;
    std::int64_t railLeast = 0;
    // Each lead's runs not yet passed, the last one its run under way (up to
    // `read`).
    std::vector<std::vector<Stretch>> runs;
    std::int64_t read = 0;
    std::vector<Stretch> stretches;
    Stretch underWay; // every lead's run under way, where long enough
};
