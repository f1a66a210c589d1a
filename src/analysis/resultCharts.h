#pragma once
// The chart of each analysis result, defined once for the study window's
// views and the printed report: value range, label step and format, style,
// bin width, colour, and for the HRV spectra and band powers the rule by
// which the range follows the values. Plain values: colours are RGB triples
// the views convert (the report prints in black).
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trend.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace holter {

enum class TChartStyle : std::uint8_t { line, bars, points };

struct TChartRgb {
    std::uint8_t red, green, blue;
};

// Ticks and labels every `step`, printed in `format`; a null format keeps
// the chart's own ("0.0").
struct TChartLabels {
    double step;
    const char* format;
};

struct TChartRange {
    double min, max;
    TChartLabels labels;
};

struct TResultChart {
    const char* analysis;
    const char* result;
    TChartStyle style;
    // A trend's or histogram's values, a plot's y, the 3-D plot's z.
    TChartRange values;
    // A plot's x (frequency, or RR interval).
    TChartRange x{};
    double binSize = 0.0; // histograms
    std::optional<TChartRgb> color{}; // none: the chart's own
    // The value range grows from `values` in 1-2-5 steps to hold the largest
    // value, with as many ticks (fittedAxis); a range centred on 0 grows
    // both ways to hold the largest value of either sign.
    bool fitsValues = false;
    // With fitsValues: the share of the values the range must hold, so that
    // a few outliers do not squeeze the rest into a corner (1: all of them);
    // the others are drawn at its edges, where a histogram counts them. And
    // the widest the range grows (0: no bound).
    double bulkShare = 1.0;
    double widest = 0.0;
    // The printed page labels a few charts more coarsely than the screen.
    std::optional<TChartLabels> printedLabels{};

    const TChartLabels& pageLabels() const { return printedLabels ? *printedLabels : values.labels; }
};

namespace charts {

// The same chart of another result of the same analysis.
constexpr TResultChart sameChartOf(const TResultChart& chart, const char* result)
{
    TResultChart c = chart;
    c.result = result;
    return c;
}

inline constexpr TChartRgb kGrey{128, 128, 128};
inline constexpr TChartRange kFrequency{0, 0.5, {0.05, "0.00"}}; // Hz
inline constexpr TChartRange kIntervals{0, 2.0, {0.1, "0.0"}};   // s
// The hour axis of the hourly spectra: a tick an hour (in days), labelled
// as a time of day.
inline constexpr TChartLabels kHours{1.0 / 24.0, "hh:mm"};

// Heart rate, RR, ectopy and ST.
inline constexpr TResultChart heartRateTrend{
    .analysis = THeartRateAnalysis::NAME, .result = THeartRateAnalysis::BPM_TREND, .style = TChartStyle::line,
    .values = {0, 200, {10, nullptr}}, .color = TChartRgb{0, 0, 255}, .printedLabels = TChartLabels{10, "0"}};
inline constexpr TResultChart rrHistogram{
    .analysis = THeartRateAnalysis::NAME, .result = THeartRateAnalysis::RR_TREND, .style = TChartStyle::bars,
    .values = {0, 2.0, {0.1, nullptr}}, .binSize = 0.01, .color = TChartRgb{0, 128, 128}};
inline constexpr TResultChart rrAverageTrend{
    .analysis = THeartRateAnalysis::NAME, .result = THeartRateAnalysis::RR_AVG_TREND, .style = TChartStyle::line,
    .values = {0, 2.0, {0.1, nullptr}}, .color = TChartRgb{0, 128, 128}};
// Ectopic events per minute: 25 a minute, which a frequent ectopy (a
// ventricular bigeminy at 60 bpm gives 30) widens to 50, 100, ...
inline constexpr TResultChart ventricularTrend{
    .analysis = TAbnormalBeatAnalysis::PVC, .result = TAbnormalBeatAnalysis::EVENTS_PER_MINUTE,
    .style = TChartStyle::bars, .values = {0, 25, {5, nullptr}}, .color = TChartRgb{255, 0, 0}, .fitsValues = true};
inline constexpr TResultChart supraventricularTrend{
    .analysis = TAbnormalBeatAnalysis::PSVC, .result = TAbnormalBeatAnalysis::EVENTS_PER_MINUTE,
    .style = TChartStyle::bars, .values = {0, 25, {5, nullptr}}, .color = TChartRgb{128, 0, 0}, .fitsValues = true};
// ST (mm): the range of a level within 2.5 mm either way, which deeper
// levels widen to 5 or 10 mm; 99 % of the levels lie within it, the rest
// at its edges.
inline constexpr TResultChart stHistogram{
    .analysis = TSTAnalysis::NAME, .result = TSTAnalysis::STLEVEL_TREND, .style = TChartStyle::bars,
    .values = {-2.5, 2.5, {0.1, nullptr}}, .binSize = 0.3, .color = TChartRgb{0, 128, 0}, .fitsValues = true,
    .bulkShare = 0.99, .widest = 10.0};
inline constexpr TResultChart stTrend{
    .analysis = TSTAnalysis::NAME, .result = TSTAnalysis::STLEVEL_PER_MINUTE, .style = TChartStyle::bars,
    .values = {-2.5, 2.5, {0.1, nullptr}}, .color = TChartRgb{0, 128, 0}, .fitsValues = true, .bulkShare = 0.99,
    .widest = 10.0};

// HRV, time domain.
inline constexpr TResultChart nnHistogram{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::NN_TREND, .style = TChartStyle::bars,
    .values = kIntervals, .binSize = 0.01, .color = kGrey};
inline constexpr TResultChart nnDiffHistogram{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::NN_DIFF_TREND, .style = TChartStyle::bars,
    .values = {-0.25, 0.25, {0.05, "0.00"}}, .binSize = 0.01, .color = kGrey};
inline constexpr TResultChart lorenzPlot{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::NN_TREND, .style = TChartStyle::points,
    .values = {0, 2.0, {0.5, "0.0"}}, .x = {0, 2.0, {0.5, "0.0"}}, .color = kGrey};
inline constexpr TResultChart sdnnHourlyTrend{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::SDNN_PER_HOUR, .style = TChartStyle::bars,
    .values = {0, 300, {50, "###0"}}, .color = kGrey};
inline constexpr TResultChart rmssdHourlyTrend = sameChartOf(sdnnHourlyTrend, THRVAnalysis::RMSSD_PER_HOUR);
inline constexpr TResultChart pnn50HourlyTrend{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::PNN50_PER_HOUR, .style = TChartStyle::bars,
    .values = {0, 100, {10, "###0"}}, .color = kGrey};
inline constexpr TResultChart avgNN5Trend{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::AVGNN5_TREND, .style = TChartStyle::line,
    .values = {0, 2000, {100, "###0"}}};
inline constexpr TResultChart sdnn5Trend{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::SDNN5_TREND, .style = TChartStyle::line,
    .values = {0, 300, {50, "###0"}}};

// HRV, frequency domain: the ranges of a quiet recording, which the values
// widen. The three spectra share one axis, so they can be compared.
inline constexpr TResultChart spectrumPlot{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::PSD, .style = TChartStyle::line,
    .values = {0, 0.001, {0.0001, "0.0000"}}, .x = kFrequency, .fitsValues = true}; // s²/Hz
inline constexpr TResultChart spectrumAwakePlot = sameChartOf(spectrumPlot, THRVAnalysis::PSD_AWAKE);
inline constexpr TResultChart spectrumAsleepPlot = sameChartOf(spectrumPlot, THRVAnalysis::PSD_ASLEEP);
inline constexpr TResultChart vlfPowerTrend{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::VLF_POWER_5MIN_TREND, .style = TChartStyle::bars,
    .values = {0, 2000, {100, "0"}}, .color = kGrey, .fitsValues = true}; // ms²
inline constexpr TResultChart lfPowerTrend = sameChartOf(vlfPowerTrend, THRVAnalysis::LF_POWER_5MIN_TREND);
inline constexpr TResultChart hfPowerTrend = sameChartOf(vlfPowerTrend, THRVAnalysis::HF_POWER_5MIN_TREND);
// One spectrum per hour; y is the hour, labelled as a time of day.
inline constexpr TResultChart hourlySpectraPlot{
    .analysis = THRVAnalysis::NAME, .result = THRVAnalysis::PSD_PER_HOUR, .style = TChartStyle::line,
    .values = {0, 0.005, {0.001, "0.000"}}, .x = kFrequency, .color = TChartRgb{0, 0, 0}, .fitsValues = true};

// QT: each channel's QT and QTc against the RR interval of the same minute.
inline constexpr TResultChart qtPlot{
    .analysis = TQTAnalysis::NAME, .result = TQTAnalysis::QT_TREND, .style = TChartStyle::points,
    .values = kIntervals, .x = kIntervals, .color = kGrey};
inline constexpr TResultChart qtcPlot = sameChartOf(qtPlot, TQTAnalysis::QTC_TREND);
inline constexpr TResultChart qtTrend{
    .analysis = TQTAnalysis::NAME, .result = TQTAnalysis::QT_TREND, .style = TChartStyle::line,
    .values = {0, 0.8, {0.1, nullptr}}, .color = kGrey};
inline constexpr TResultChart qtcTrend = sameChartOf(qtTrend, TQTAnalysis::QTC_TREND);
inline constexpr TResultChart qtRRTrend{
    .analysis = TQTAnalysis::NAME, .result = TQTAnalysis::RR_TREND, .style = TChartStyle::line,
    .values = {0, 2.0, {0.1, nullptr}}, .color = kGrey};

// PR.
inline constexpr TResultChart prHistogram{
    .analysis = TPRAnalysis::NAME, .result = TPRAnalysis::PR_TREND, .style = TChartStyle::bars,
    .values = {0, 0.3, {0.05, "0.00"}}, .binSize = 0.01, .color = kGrey, .printedLabels = TChartLabels{0.1, "0.0"}};
inline constexpr TResultChart prTrend{
    .analysis = TPRAnalysis::NAME, .result = TPRAnalysis::PR_TREND_PER_MINUTE, .style = TChartStyle::line,
    .values = {0, 0.3, {0.05, "0.00"}}, .color = kGrey, .printedLabels = TChartLabels{0.1, "0.00"}};

} // namespace charts

// The smallest 1, 2 or 5 x 10^e that is not below `largest`, and never
// below `floor` (a positive value: the axis of an empty or flat chart). A
// largest value that is not finite gives the floor.
double niceCeiling(double largest, double floor);

// The largest finite value; NaN when there is none.
double largestFinite(std::span<const double> values);
// The smallest finite value; NaN when there is none.
double smallestFinite(std::span<const double> values);
// The k-th smallest (k < size) of finite values none of which is negative
// or -0, as nth_element finds it; `magnitudes` is left in any order.
double kthSmallestMagnitude(std::vector<double>& magnitudes, std::size_t k);

// The values a trend draws, a point each (a group trend's group values);
// none without a trend.
std::vector<double> trendValuesOf(const TTrend* trend);

// A value axis from `min` to `max`, ticks every `step`, labels in `format`.
struct ValueAxis {
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    std::string format;
    // Values beyond the range are drawn at its edges (a histogram counts
    // them in its end bins) rather than left out.
    bool outliersAtEdges = false;
};

// The value axis of a chart for the values it draws (several series share
// one axis). A chart that fits its values keeps its defined tick count and
// labels with as many decimals as the step needs, and holds the share of
// the values it names; any other keeps its defined range.
ValueAxis fittedAxis(const TResultChart& chart, std::initializer_list<std::span<const double>> values);
// The same on the printed page, with the page's labels.
ValueAxis printedAxis(const TResultChart& chart, std::initializer_list<std::span<const double>> values);

} // namespace holter
