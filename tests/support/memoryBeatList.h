#pragma once
// Beats kept in memory in the order added, as the stored list keeps them:
// the valid flag follows the class (-1 deleted), deleting stores class -1
// and undeleting class 0 (unclassified), as the raw-file list does.
#include "model/beat.h"

#include <cstddef>
#include <vector>

class MemoryBeatList : public TBeatList {
public:
    int getCount() override { return static_cast<int>(beats.size()); }
    bool getBeat(int index, TBeat& beat) override
    {
        if (index < 0 || index >= getCount())
            return false;
        beat = beats[static_cast<std::size_t>(index)];
        beat.index = index;
        beat.valid = beat.classId >= 0;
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
    void updateBeat(const TBeat& beat) override { beats.at(static_cast<std::size_t>(beat.index)) = beat; }
    void markDeleted(int index) override { beats.at(static_cast<std::size_t>(index)).classId = -1; }
    void markUndeleted(int index) override { beats.at(static_cast<std::size_t>(index)).classId = 0; }

    std::vector<TBeat> beats;
};
