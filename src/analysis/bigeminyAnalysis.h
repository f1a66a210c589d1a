#pragma once
// "BIGEMINY": normal and ventricular beats alternating.
#include "analysis/patternAnalysis.h"

class TBigeminyAnalysis : public TPatternAnalysis {
public:
    TBigeminyAnalysis();
};
