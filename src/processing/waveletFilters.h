#pragma once
// FIR filters of the four-scale quadratic-spline wavelet transform at 250 Hz:
// the detail filters of scales 2^1..2^4 and the combined band-pass filter
// rebuilt from the weighted detail scales.
#include <array>
#include <vector>

struct WaveletFilters {
    std::array<std::vector<double>, 4> details; // 2, 6, 14 and 30 taps
    std::vector<double> combined;               // 91 taps
};

WaveletFilters buildWaveletFilters();
