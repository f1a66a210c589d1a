// The HRV measures of a 24-hour recording (about 100,000 NN intervals): the
// geometric fit and the spectra over the whole recording, each hour and each
// 5-minute segment, the work the HRV analysis does after a pass.
#include "analysis/hrvMeasures.h"

#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct Series {
    TTrendColumn times, values;
};

const Series& day()
{
    static const Series series = [] {
        Series s;
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0.0, 0.03);
        double t = 0.0;
        while (t < holter::bench::sized(24, 1) * 3600.0) {
            const double nn = 0.85 + 0.05 * std::sin(t / 3000.0) + noise(rng);
            t += nn;
            s.times.push_back(t);
            s.values.push_back(nn);
        }
        return s;
    }();
    return series;
}

void BM_Tinn(benchmark::State& state)
{
    const hrv::Histogram bins = hrv::nnHistogram(day().values);
    for (auto _ : state)
        benchmark::DoNotOptimize(hrv::tinn(bins));
}
BENCHMARK(BM_Tinn)->Unit(benchmark::kMillisecond);

void BM_DaySpectra(benchmark::State& state)
{
    const Series& s = day();
    std::vector<double> out(256);
    for (auto _ : state) {
        hrv::computePSD(s.values, hrv::timeWindow(s.times, 0.0, 86400.0), out.data(), 512);
        for (int h = 0; h < 24; ++h)
            hrv::computePSD(s.values, hrv::timeWindow(s.times, 3600.0 * h, 3600.0 * h + 3600.0), out.data(), 512);
        for (int i = 0; i < 288; ++i)
            hrv::computePSD(s.values, hrv::timeWindow(s.times, 300.0 * i, 300.0 * i + 300.0), out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DaySpectra)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
