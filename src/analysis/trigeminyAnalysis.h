#pragma once
// "TRIGEMINY": two normal beats, then a ventricular beat, repeating.
#include "analysis/patternAnalysis.h"

class TTrigeminyAnalysis : public TPatternAnalysis {
public:
    TTrigeminyAnalysis();
};
