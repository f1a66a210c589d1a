// Drawing cost of the charts with a whole recording's worth of points.
#include "benchSize.h"
#include "qtBenchMain.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One point per beat over 24 hours.
struct Beats : TTrendGraphic::ITrendValues, TPlotGraphic::IPlotValues {
    std::vector<double> t, rr;
    Beats()
    {
        double s = 0;
        const double span = holter::bench::sized(86400.0, 3600.0);
        for (int i = 0; s < span; ++i) {
            double r = 0.8 + 0.1 * std::sin(i * 0.01) + 0.05 * std::sin(i * 1.3);
            t.push_back(s / 86400);
            rr.push_back(r);
            s += r;
        }
    }
    int count() override { return static_cast<int>(t.size()); }
    double time(int i) override { return t[static_cast<size_t>(i)]; }
    double value(int i) override { return 60 / rr[static_cast<size_t>(i)]; }
    double x(int i) override { return rr[static_cast<size_t>(i)]; }
    double y(int i) override { return rr[static_cast<size_t>(i + 1) % rr.size()]; }
};

Beats& beats()
{
    static Beats b;
    return b;
}

void BM_TrendDayOfBeats(benchmark::State& state)
{
    TTrendGraphic chart;
    chart.resize(static_cast<int>(state.range(0)), 300);
    chart.show();
    chart.setValueLimits(40, 140);
    chart.setValues(static_cast<TTrendGraphic::ITrendValues*>(&beats()));
    for (auto _ : state)
        chart.updateGraphic();
    state.SetItemsProcessed(state.iterations() * beats().count());
}
BENCHMARK(BM_TrendDayOfBeats)->Arg(300)->Arg(1200);

void BM_LorenzDayOfBeats(benchmark::State& state)
{
    TPlotGraphic chart;
    chart.resize(600, 600);
    chart.show();
    chart.setXValueLimits(0, 2);
    chart.setYValueLimits(0, 2);
    chart.setScaleInterval(0.5, 0.5);
    chart.setValues(static_cast<TPlotGraphic::IPlotValues*>(&beats()));
    for (auto _ : state)
        chart.updateGraphic();
    state.SetItemsProcessed(state.iterations() * beats().count());
}
BENCHMARK(BM_LorenzDayOfBeats);

} // namespace

HOLTER_QT_BENCHMARK_MAIN()
