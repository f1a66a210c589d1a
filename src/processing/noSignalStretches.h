#pragma once
// Stretches in which every lead of a recording holds one level: electrodes
// off or an amplifier at its limit, whatever level the recorder wrote (zero
// or full scale). No heart was recorded there, so no RR interval runs
// across one.
//
// The rule: every lead keeps one sample value (within half a step, which
// resampling leaves) for at least `leastSeconds`. A recorded ECG never does,
// even in asystole: the baseline's own noise and breathing move it by a
// step (31 uV at the usual +-4 mV) many times a second, and P waves go on
// in a ventricular pause; on the twelve MIT-BIH reference records the
// longest stretch of one value on every lead lasts 0.16 s. 2 s is the
// shortest pause the analyses list by default, so a flat stretch that alone
// could make a pause is always found.
#include <cstdint>
#include <vector>

class TSignal;

class TNoSignalStretches {
public:
    static constexpr double leastSeconds = 2.0;

    // Samples are read from `signal`, in raw steps.
    void start(TSignal* signal);
    // Takes the samples [from, to) of every lead; calls follow each other
    // along the recording (a gap between calls starts afresh).
    void scan(int from, int to);
    // Whether a stretch of at least leastSeconds of the scanned samples lies
    // between the sample indices `after` and `before` (exclusive).
    bool liesBetween(std::int64_t after, std::int64_t before) const;

    // One stretch, sample indices [first, end).
    struct Stretch {
        std::int64_t first = 0;
        std::int64_t end = 0;
    };
    const std::vector<Stretch>& found() const { return stretches; }

private:
    // The run under way: every lead within its own level since runStart.
    void restartRun(std::int64_t at, const double* values);
    void closeRun(std::int64_t end);

    TSignal* signal = nullptr;
    int leads = 0;
    std::int64_t least = 0;
    std::int64_t runStart = 0;
    std::int64_t scanned = 0; // the next sample expected
    double low[4] = {};
    double high[4] = {};
    std::vector<Stretch> stretches;
};
