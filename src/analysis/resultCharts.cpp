#include "analysis/resultCharts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

namespace holter {

namespace {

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

// The magnitude the range must reach for a series: its largest value (of
// either sign when centred on 0), or the one below which `share` of its
// values lie.
double bulkOf(std::span<const double> s, double share, bool centred)
{
    if (share >= 1.0) {
        double v = largestFinite(s);
        if (centred)
            v = std::fmax(v, -smallestFinite(s));
        return v;
    }
    std::vector<double> m;
    m.reserve(s.size());
    for (double v : s)
        if (std::isfinite(v))
            m.push_back(centred ? std::fabs(v) : v);
    if (m.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto k = std::min(m.size() - 1, std::size_t(std::max(0.0, std::ceil(share * double(m.size())) - 1.0)));
    if (centred)
        return kthSmallestMagnitude(m, k);
    std::nth_element(m.begin(), m.begin() + std::ptrdiff_t(k), m.end());
    return m[k];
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

double kthSmallestMagnitude(std::vector<double>& m, std::size_t k)
{
    constexpr std::size_t FEW = 4096;
    constexpr int SHIFT = 48;
    if (m.size() < FEW) {
        std::nth_element(m.begin(), m.begin() + std::ptrdiff_t(k), m.end());
        return m[k];
    }
    // Such values order as their bits do: a series of a value per beat is
    // counted by its leading 16 bits first, and only the values sharing the
    // k-th's are ordered.
    auto lead = [](double v) { return std::size_t(std::bit_cast<std::uint64_t>(v) >> SHIFT); };
    std::vector<std::uint32_t> counts(std::size_t(1) << (64 - SHIFT), 0);
    for (double v : m)
        ++counts[lead(v)];
    std::size_t below = 0;
    std::size_t bucket = 0;
    for (; below + counts[bucket] <= k; ++bucket)
        below += counts[bucket];
    std::size_t n = 0;
    for (std::size_t i = 0; i < m.size(); ++i)
        if (lead(m[i]) == bucket)
            m[n++] = m[i];
    const auto at = std::ptrdiff_t(k - below);
    std::nth_element(m.begin(), m.begin() + at, m.begin() + std::ptrdiff_t(n));
    return m[std::size_t(at)];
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

double smallestFinite(std::span<const double> values)
{
    double smallest = std::numeric_limits<double>::quiet_NaN();
    for (double v : values) {
        if (std::isfinite(v) && (std::isnan(smallest) || v < smallest))
            smallest = v;
    }
    return smallest;
}

std::vector<double> trendValuesOf(const TTrend* trend)
{
    std::vector<double> v;
    if (trend)
        trend->valuesInto(v);
    return v;
}

ValueAxis fittedAxis(const TResultChart& chart, std::initializer_list<std::span<const double>> values)
{
    const TChartRange& range = chart.values;
    ValueAxis a;
    a.min = range.min;
    if (!chart.fitsValues) {
        a.max = range.max;
        a.step = range.labels.step;
        a.format = range.labels.format ? range.labels.format : "";
        return a;
    }
    // A range centred on 0 holds values of either sign: it grows by their
    // largest magnitude.
    const bool centred = range.min < 0.0 && range.min == -range.max;
    double largest = std::numeric_limits<double>::quiet_NaN();
    for (std::span<const double> s : values) {
        const double v = bulkOf(s, chart.bulkShare, centred);
        if (std::isnan(largest) || v > largest)
            largest = v;
    }
    const double ticks = std::round((range.max - range.min) / range.labels.step);
    a.max = niceCeiling(largest, range.max);
    if (chart.widest > 0.0)
        a.max = std::min(a.max, std::max(chart.widest, range.max));
    a.outliersAtEdges = chart.bulkShare < 1.0;
    if (centred)
        a.min = -a.max;
    a.step = (a.max - a.min) / ticks;
    a.format = labelFormat(a.step);
    return a;
}

ValueAxis printedAxis(const TResultChart& chart, std::initializer_list<std::span<const double>> values)
{
    ValueAxis a = fittedAxis(chart, values);
    if (!chart.fitsValues) {
        const TChartLabels& labels = chart.pageLabels();
        a.step = labels.step;
        a.format = labels.format ? labels.format : "";
    }
    return a;
}

} // namespace holter
