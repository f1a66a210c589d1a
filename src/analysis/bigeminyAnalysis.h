#pragma once
// "BIGEMINY": normal and ventricular beats alternating.
#include "analysis/patternAnalysis.h"

class TBigeminyAnalysis : public TPatternAnalysis {
public:
    static constexpr const char* NAME = "BIGEMINY";
    // Its results, as the views and the report look them up.
    static constexpr const char* COUNT = "BIGEMINY_COUNT";
    static constexpr const char* COUNT_PER_HOUR = "BIGEMINY_COUNT_PER_HOUR";
    static constexpr const char* EVENTS = "BIGEMINY_EVENTS";

    TBigeminyAnalysis();
};
