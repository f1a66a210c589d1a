#pragma once
// The value axes of the HRV charts (spectra and band-power trends), sized
// from the values they draw so that no curve or bar runs off the top. One
// rule for the HRV view and the report.
#include <initializer_list>
#include <span>
#include <string>

namespace hrv {

// The smallest 1, 2 or 5 x 10^e that is not below `largest`, and never
// below `floor` (a positive value: the axis of an empty or flat chart). A
// largest value that is not finite gives the floor.
double niceCeiling(double largest, double floor);

// The largest finite value; NaN when there is none.
double largestFinite(std::span<const double> values);

// A value axis from 0 to `max`, ticks every `step`, labels in `format`.
struct ValueAxis {
    double max = 0.0;
    double step = 0.0;
    std::string format;
};

// The whole-recording, awake and asleep spectra (s²/Hz) share one axis, so
// they can be compared.
ValueAxis spectrumAxis(std::initializer_list<std::span<const double>> spectra);
// The hourly spectra of the 3-D plot.
ValueAxis hourlySpectrumAxis(std::span<const double> spectra);
// A band's power per five minutes (ms²).
ValueAxis bandPowerAxis(std::span<const double> powers);

} // namespace hrv
