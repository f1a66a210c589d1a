#pragma once
// The arithmetic of chart scales, shared by the display charts and the
// report's graphics: decimal splitting, pixel rounding and the placing of
// axis labels.
#include <cmath>

// x = mantissa x 10^exponent with 1 <= |mantissa| < 10; 0 gives (0, 0).
// A value that is not finite comes back unsplit, with exponent 0.
void splitDecimal(double x, double* mantissa, int* exponent);

namespace holter {

// A real coordinate to a pixel: add 0.5 and truncate toward zero. Values far
// outside any image (or not finite) are pinned well outside it.
int chartPixel(double p);
// Truncation toward zero with the same pinning.
int chartTrunc(double p);

// (floor(labelPixels / (pixelsPerUnit * interval)) + 1) * interval, or NaN
// when the inputs do not give a finite positive step.
double chartLabelStep(double labelPixels, double pixelsPerUnit, double interval);
// 2, 5 or 10 x 10^e for the raw step's mantissa m and decimal exponent e
// (m <= 2, m <= 5, else).
double trendValueStep(double rawStep);
// The smallest multiple of step not below min.
double chartFirstLabel(double min, double step);

constexpr int kMaxChartLabels = 1000;
// Calls f(v) for v = first, first + step, ... while f returns true; stops
// when v no longer grows or after kMaxChartLabels values.
template <class F>
void walkChartLabels(double first, double step, F f)
{
    if (!std::isfinite(first) || !std::isfinite(step) || !(step > 0))
        return;
    double v = first;
    for (int i = 0; i < kMaxChartLabels; ++i) {
        if (!f(v))
            return;
        double next = v + step;
        if (!(next > v))
            return;
        v = next;
    }
}

// Finite, increasing range.
inline bool chartSpanUsable(double lo, double hi)
{
    double s = hi - lo;
    return std::isfinite(s) && s > 0;
}

// Smallest and largest finite value(i) for begin <= i < end; false when none.
template <class ValF>
bool chartFiniteRange(int begin, int end, ValF value, double& lo, double& hi)
{
    bool any = false;
    for (int i = begin; i < end; ++i) {
        double v = value(i);
        if (!std::isfinite(v))
            continue;
        if (!any || v > hi)
            hi = v;
        if (!any || v < lo)
            lo = v;
        any = true;
    }
    return any;
}

} // namespace holter
