#include "analysis/trigeminyAnalysis.h"

namespace {

// States: 0 none, 1 N, 2 N N, 3 N N V, 4 N N V N, 5 N N V N N,
// 6 N N V N N V, 7 episode (last N), 8 episode (last N N), 9 episode
// (last V). Columns: N, V, other.
const TPatternAnalysis::Machine trigeminy{
    {{{1, 0, 0}}, {{2, 0, 0}}, {{2, 3, 0}}, {{4, 0, 0}}, {{5, 0, 0}},
     {{2, 6, 0}}, {{7, 0, 0}}, {{8, 0, 0}}, {{2, 9, 0}}, {{7, 0, 0}}},
    {-1, -1, -1, -1, -1, -1, -1, TPatternAnalysis::KIND_NORMAL, TPatternAnalysis::KIND_VENTRICULAR,
     TPatternAnalysis::KIND_NORMAL},
    2, 2.0, 7};

} // namespace

TTrigeminyAnalysis::TTrigeminyAnalysis() : TPatternAnalysis({COUNT, COUNT_PER_HOUR, EVENTS}, trigeminy) {}
