// Redraw cost of the ECG strip over a one-hour three-lead recording on disk,
// from a close-up (expanded traces) to ten minutes (column envelopes).
#include "benchSize.h"
#include "qtBenchMain.h"
#include "controls/LinearEcgDisplay.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 250;
// Whole 4096-sample blocks only, evaluated left to right: 3600*250 = 900000, divided by 4096 gives
// 219, times 4096 gives 897024 samples (about 3588 s).
const int kSamples = holter::bench::sized(3600, 600) * kRate / 4096 * 4096;

struct Recording {
    std::filesystem::path dir;
    std::unique_ptr<TRawFileSignal<int8_t>> signal;
    std::unique_ptr<TRawFileBeatList> beats;

    // Writes the recording into a randomly named temp directory. All three leads share one
    // synthetic lead, and a beat list is built to match it.
    Recording()
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("holter-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        signal = std::make_unique<TRawFileSignal<int8_t>>((dir / "b.ecg").string(), 3, kRate, 4096, 1);
        signal->setResolution(8);
        signal->setRange(-2.56, 2.56);
        std::vector<int8_t> lead(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            // A Gaussian spike of height 60 every 0.8 s, peaking 0.4 s into each period.
            const double phase = std::fmod(i / double(kRate), 0.8) - 0.4;
            lead[static_cast<size_t>(i)] = static_cast<int8_t>(60 * std::exp(-phase * phase / 0.0003));
        }
        const void* data[3] = {lead.data(), lead.data(), lead.data()};
        signal->appendChannels(data, kSamples);
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir / "b.beats").string(), 1);
        // A beat every 0.8 s from 0.35 s, with its fiducial at t+0.05, which falls on a spike
        // peak.
        for (double t = 0.35; t < kSamples / double(kRate) - 1; t += 0.8) {
            TBeat b(0, signal.get());
            b.time = t;
            b.duration = 0.1;
            b.setGlobalValue(TGlobalMeasure::RR, 0.8);
            b.setGlobalValue(TGlobalMeasure::MeanRR, 0.8);
            b.setChannelValue(0, TChannelMeasure::Fiducial, t + 0.05);
            beats->addBeat(b);
        }
    }
    // The beats and the signal are released before their directory is removed.
    ~Recording()
    {
        beats.reset();
        signal.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Recording& recording()
{
    // Built on first use and shared by every benchmark argument.
    static Recording r;
    return r;
}

// state.range(0): the view in tenths of a second.
void BM_StripRedraw(benchmark::State& state)
{
    // A fresh, shown strip per run, so each redraw actually paints.
    TLinearEcgDisplay strip;
    strip.resize(1200, 320);
    strip.show();
    strip.setSignal(recording().signal.get());
    strip.setBeatList(recording().beats.get());
    strip.setViewTime(state.range(0) / 10.0);
    double start = 0;
    for (auto _ : state) {
        // A new stretch each time, so the block cache is exercised as when
        // the user scrolls.
        start = std::fmod(start + 37.3, holter::bench::sized(3000.0, 300.0));
        strip.setStartTime(start); // redraws once
    }
}
// Views of 4 s, 10 s, 60 s and 600 s.
BENCHMARK(BM_StripRedraw)->Arg(40)->Arg(100)->Arg(600)->Arg(6000);

} // namespace

HOLTER_QT_BENCHMARK_MAIN()
