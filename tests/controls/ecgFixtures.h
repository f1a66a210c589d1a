#pragma once
// Beats in memory and the basic type labels for the strip tests.
#include "model/beat.h"
#include "model/beatClassification.h"
#include "support/memoryBeatList.h"

#include <cstdint>
#include <vector>

namespace ecgtest {

// A beat of class `classId`; -1 is a deleted beat, as stored lists mark it.
inline TBeat makeBeat(double time, double duration, int classId = 0)
{
    TBeat b;
    b.time = time;
    b.duration = duration;
    b.classId = classId;
    b.valid = classId >= 0;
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
