#pragma once
// Beats in memory and the basic type labels for the strip tests.
#include "model/beat.h"
#include "model/beatClassification.h"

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

} // namespace ecgtest
