#pragma once
// "TRIGEMINY": two normal beats, then a ventricular beat, repeating.
#include "analysis/patternAnalysis.h"

class TTrigeminyAnalysis : public TPatternAnalysis {
public:
    static constexpr const char* NAME = "TRIGEMINY";
    // Its results, as the views and the report look them up.
    static constexpr const char* COUNT = "TRIGEMINY_COUNT";
    static constexpr const char* COUNT_PER_HOUR = "TRIGEMINY_COUNT_PER_HOUR";
    static constexpr const char* EVENTS = "TRIGEMINY_EVENTS";

    TTrigeminyAnalysis();
};
