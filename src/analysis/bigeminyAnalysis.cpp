#include "analysis/bigeminyAnalysis.h"

namespace {

// States: 0 none, 1 N, 2 N V, 3 N V N, 4 N V N V, 5 episode (last N),
// 6 episode (last V). Columns: N, V, other.
const TPatternAnalysis::Machine bigeminy{
    {{{1, 0, 0}}, {{1, 2, 0}}, {{3, 0, 0}}, {{1, 4, 0}}, {{5, 0, 0}}, {{1, 6, 0}}, {{5, 0, 0}}},
    {-1, -1, -1, -1, -1, TPatternAnalysis::KIND_VENTRICULAR, TPatternAnalysis::KIND_NORMAL},
    1, 1.0, 5};

} // namespace

TBigeminyAnalysis::TBigeminyAnalysis() : TPatternAnalysis({COUNT, COUNT_PER_HOUR, EVENTS}, bigeminy) {}
