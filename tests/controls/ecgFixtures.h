#pragma once
// Beats in memory and a synthetic ECG for the strip tests.
#include "model/beat.h"
#include "model/beatClassification.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ecgtest {

// Beats kept in a vector, ordered by time as the stored lists are.
class VectorBeatList : public TBeatList {
public:
    int getCount() override { return static_cast<int>(beats.size()); }
    bool getBeat(int index, TBeat& beat) override
    {
        if (index < 0 || index >= getCount())
            return false;
        beat = beats[static_cast<size_t>(index)];
        beat.index = index;
        return true;
    }
    bool getNextBeat(int index, TBeat& beat) override { return getBeat(index + 1, beat); }
    bool getPreviousBeat(int index, TBeat& beat) override { return getBeat(index - 1, beat); }
    bool getFirstBeat(TBeat& beat) override { return getBeat(0, beat); }
    bool getLastBeat(TBeat& beat) override { return getBeat(getCount() - 1, beat); }
    int addBeat(const TBeat& beat) override
    {
        beats.push_back(beat);
        beats.back().index = getCount() - 1;
        return getCount() - 1;
    }
    void updateBeat(const TBeat& beat) override { beats.at(static_cast<size_t>(beat.index)) = beat; }
    void markDeleted(int index) override
    {
        beats.at(static_cast<size_t>(index)).valid = false;
        beats.at(static_cast<size_t>(index)).classId = -1;
    }
    void markUndeleted(int index) override { beats.at(static_cast<size_t>(index)).valid = true; }

    std::vector<TBeat> beats;
};

inline TBeat makeBeat(double time, double duration, int classId = 0, bool valid = true)
{
    TBeat b;
    b.time = time;
    b.duration = duration;
    b.classId = classId;
    b.valid = valid;
    return b;
}

inline void useTokenLabels()
{
    TBeatClassification::clearBasicTypeLabels();
    const char* labels[] = {"N", "V", "F", "S", "U"};
    for (int code = 0; code < 5; ++code)
        TBeatClassification::setBasicTypeLabel(code, labels[code]);
}

// One heartbeat of an ECG-like lead at time t (s) from its R peak, in raw
// steps: P and T waves as bumps around a narrow QRS, or for a ventricular
// beat no P, a wide QRS and an inverted T. gain scales the lead.
inline double beatShape(double t, double gain, bool ventricular = false)
{
    auto bump = [](double t, double centre, double width, double height) {
        const double u = (t - centre) / width;
        return height * std::exp(-u * u);
    };
    if (ventricular)
        return gain * (bump(t, 0.0, 0.035, 70) + bump(t, 0.07, 0.03, -30) + bump(t, 0.3, 0.07, -18));
    return gain * (bump(t, -0.17, 0.035, 8) + bump(t, -0.035, 0.008, -8) + bump(t, 0.0, 0.012, 60)
                   + bump(t, 0.03, 0.01, -15) + bump(t, 0.25, 0.06, 14));
}

// Samples of a lead at the rate from the R peaks; the peaks listed in
// `ventricular` get the ventricular shape.
inline std::vector<int8_t> ecgLead(const std::vector<double>& peaks, const std::vector<bool>& ventricular,
                                   int rate, int samples, double gain)
{
    std::vector<int8_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (size_t k = 0; k < peaks.size(); ++k)
            if (std::fabs(t - peaks[k]) < 0.6)
                v += beatShape(t - peaks[k], gain, k < ventricular.size() && ventricular[k]);
        out[static_cast<size_t>(i)] = static_cast<int8_t>(std::lround(std::fmax(-128, std::fmin(127, v))));
    }
    return out;
}

} // namespace ecgtest
