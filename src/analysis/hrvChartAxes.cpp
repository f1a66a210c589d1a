#include "analysis/hrvChartAxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hrv {

namespace {

// Floors: the ranges these charts had before their values were densities,
// so an empty or quiet recording keeps the axis it always had.
constexpr double kSpectrumFloor = 0.001;       // s²/Hz
constexpr double kHourlySpectrumFloor = 0.005; // s²/Hz
constexpr double kBandPowerFloor = 2000.0;     // ms²

// "0" followed by as many decimals as the step needs to print exactly.
std::string labelFormat(double step)
{
    int decimals = 0;
    double scaled = step;
    while (decimals < 9 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, scaled)) {
        ++decimals;
        scaled *= 10.0;
    }
    return decimals == 0 ? std::string("0") : "0." + std::string(std::size_t(decimals), '0');
}

ValueAxis axis(double largest, double floor, int ticks, bool wholeLabels)
{
    ValueAxis a;
    a.max = niceCeiling(largest, floor);
    a.step = a.max / ticks;
    a.format = wholeLabels ? std::string("0") : labelFormat(a.step);
    return a;
}

} // namespace

double niceCeiling(double largest, double floor)
{
    if (!std::isfinite(largest) || !(largest > floor))
        return floor;
    const double decade = std::pow(10.0, std::floor(std::log10(largest)));
    // A value a rounding error above a step (0.002 read as 0.0020000000000000005)
    // stays on that step.
    const double target = largest * (1.0 - 1e-12);
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        const double top = m * decade;
        if (top >= target)
            return std::isfinite(top) ? top : largest;
    }
    return largest;
}

double largestFinite(std::span<const double> values)
{
    double largest = std::numeric_limits<double>::quiet_NaN();
    for (double v : values) {
        if (std::isfinite(v) && (std::isnan(largest) || v > largest))
            largest = v;
    }
    return largest;
}

ValueAxis spectrumAxis(std::initializer_list<std::span<const double>> spectra)
{
    double largest = std::numeric_limits<double>::quiet_NaN();
    for (std::span<const double> s : spectra) {
        const double v = largestFinite(s);
        if (std::isnan(largest) || v > largest)
            largest = v;
    }
    return axis(largest, kSpectrumFloor, 10, false);
}

ValueAxis hourlySpectrumAxis(std::span<const double> spectra)
{
    return axis(largestFinite(spectra), kHourlySpectrumFloor, 5, false);
}

ValueAxis bandPowerAxis(std::span<const double> powers)
{
    return axis(largestFinite(powers), kBandPowerFloor, 20, true);
}

} // namespace hrv
