#pragma once
// Heart-rate-variability measures over a time-ordered series of NN intervals
// (times in s from the recording start, values in s). Plain functions, so the
// analysis and the tests share one implementation.
#include "analysis/trendColumn.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hrv {

// Bisection searches over ascending times.
// The first index whose time is later than t; count - 1 when none is, 0 for
// an empty series.
int findFirstAfter(const TTrendColumn& times, double t);
// The last index whose time is earlier than t; 0 when none is or the series
// is empty.
int findLastBefore(const TTrendColumn& times, double t);

// `count` consecutive points from `first`, the walk going on at the first
// point when it reaches `wrapAt` (-1: past the last point). A window of one
// point counts as empty.
struct Window {
    int first = 0;
    int count = 0;
    int wrapAt = -1;
    bool empty() const { return count <= 1; }
};

// The points with from < time < to. When from > to the window wraps: the
// points later than from, then those earlier than to. Both bounds are times
// of day, so the later part ends one day after `to`: a recording longer than
// a day does not put its whole second day into the window.
Window timeWindow(const TTrendColumn& times, double from, double to);

struct MeanSD {
    double mean = 0.0; // ms
    double sd = 0.0;   // ms, population
};
MeanSD meanSD(const TTrendColumn& values, Window w);

struct SuccessiveDiffs {
    double rmssd = 0.0; // ms
    double pnn50 = 0.0; // % of the differences beyond 50 ms
};
// Over a window of successive NN differences (s).
SuccessiveDiffs successiveDiffs(const TTrendColumn& diffs, Window w);

// Population standard deviation of the 5-minute means greater than 0.
double sdannIndex(const std::vector<double>& segmentMeans);
// Mean of the 5-minute standard deviations greater than 0.
double sdnnIndex(const std::vector<double>& segmentDeviations);

constexpr int HISTOGRAM_BINS = 512; // of 1/128 s; NN of 4 s or more left out
using Histogram = std::array<std::int64_t, HISTOGRAM_BINS>;
Histogram nnHistogram(const TTrendColumn& values);
// Lowest bin with the largest count.
int histogramMode(const Histogram& bins);
// floor(nnCount / mode count); 0 for an empty histogram.
double triangularIndex(int nnCount, const Histogram& bins);
// Base width (ms, whole) of the integer triangle with the least squared error
// against the histogram, over every pair n < mode < m; 0 when the mode lies
// in the first or last bin.
double tinn(const Histogram& bins);

// Power spectral density (s²/Hz) of the window's NN intervals: an averaged
// periodogram (mean removed once, consecutive non-overlapping segments of n
// values, the last one zero-filled, no taper), each segment on a hertz axis
// by its own mean interval and weighted by the values it holds. n / 2 points
// written to `out`, point k at k / n Hz; their sum times 1 / n Hz is the
// variance of the values, less what lies above 0.5 Hz. n must be 512; any
// other n and an empty window give zeros.
void computePSD(const TTrendColumn& values, Window w, double* out, int n);

struct BandPowers {
    double ulf = 0.0, vlf = 0.0, lf = 0.0, hf = 0.0, total = 0.0; // s²
};
// The density's integral over each band's points; the total is their sum.
BandPowers computeBandPowers(const double* spectrum, int n);

struct SpectrumValues {
    double total = 0.0, ulf = 0.0, vlf = 0.0, lf = 0.0, hf = 0.0; // ms²
    double lfNorm = 0.0, hfNorm = 0.0;                           // % of LF + HF
    double lfHfRatio = 0.0;
};
SpectrumValues spectrumValues(const BandPowers& p);

} // namespace hrv
