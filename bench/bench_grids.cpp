// Drawing cost of the compressed ECG page and the two grids over a study in
// a temporary folder. A page of 10 lines of 30 s on 4 channels spans more
// blocks than the signal cache holds, so the page's trace data is kept
// between drawings: "loads/draw" shows the block loads of one redraw.
#include "controls/BeatClassDisplay.h"
#include "controls/BeatSelectionDisplay.h"
#include "controls/CompressedEcgDisplay.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "qtBenchMain.h"

#include "../tests/support/tempDir.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Counts the blocks read from the file.
class CountingSignal : public TRawFileSignal<signed char> {
public:
    using TRawFileSignal<signed char>::TRawFileSignal;
    void* loadBlock(int channel, int block) override
    {
        ++loads;
        return TRawFileSignal<signed char>::loadBlock(channel, block);
    }
    long long loads = 0;
};

// Two hours on 4 channels at 250 Hz, a beat every 0.8 s in 12 classes.
struct Study {
    TempDir dir;
    std::unique_ptr<CountingSignal> signal;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classes;
    Study()
    {
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        const int rate = 250, channels = 4, seconds = 7200;
        signal = std::make_unique<CountingSignal>((dir.path() / "s.ecg").string(), channels, rate, 0, 1);
        std::vector<signed char> frames(static_cast<size_t>(rate) * channels * 60);
        for (int minute = 0; minute < seconds / 60; ++minute) {
            for (int i = 0; i < rate * 60; ++i) {
                const double t = std::fmod(i / static_cast<double>(rate), 0.8) - 0.1;
                const int v = static_cast<int>(90 * std::exp(-t * t / 0.0003) + 5 * std::sin(i * 0.01));
                for (int c = 0; c < channels; ++c)
                    frames[static_cast<size_t>(i * channels + c)] = static_cast<signed char>(v);
            }
            signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        }
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                (dir.path() / "s.class").string(), 1);
        for (int i = 0; i * 0.8 < seconds - 1; ++i) {
            TBeat b(0, signal.get());
            b.time = i * 0.8;
            b.duration = 0.4;
            for (int c = 0; c < channels; ++c)
                b.setChannelValue(c, TChannelMeasure::Fiducial, b.time + 0.1);
            b.setGlobalValue(TGlobalMeasure::RR, 0.8);
            b.setGlobalValue(TGlobalMeasure::MeanRR, 0.8);
            const int index = beats->addBeat(b);
            const int id = 1 + (i % 97 == 0 ? 1 + i % 11 : 0);
            TBeatClass* cls = classes->getClass(id);
            if (!cls) {
                cls = classes->createClass(id);
                cls->setType(id == 1 ? 0 : 1, nullptr);
            }
            cls->addBeat(index);
        }
    }
};

Study& study()
{
    static Study s;
    return s;
}

// A 1200 x 800 page of 10 lines of 30 s over the whole study.
void openPage(TCompressedEcgDisplay& page, Study& s)
{
    page.resize(1220, 800);
    page.show();
    page.setSignal(s.signal.get());
    page.setBeatList(s.beats.get());
    page.setBeatClassification(s.classes.get());
    page.setColorCode("V", 255);
    page.setLineLength(30);
}

// range(0) 1: the page's trace data is kept; 0: read again at every draw.
void BM_CompressedPageRedraw(benchmark::State& state)
{
    Study& s = study();
    TCompressedEcgDisplay page;
    openPage(page, s);
    page.setStartTime(3600);
    const long long before = s.signal->loads;
    for (auto _ : state) {
        if (state.range(0) == 0)
            page.traces.invalidate();
        page.updateGraphic();
    }
    state.counters["loads/draw"] =
        static_cast<double>(s.signal->loads - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CompressedPageRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Moving through the recording page by page: every draw reads a new page.
void BM_CompressedPageDown(benchmark::State& state)
{
    TCompressedEcgDisplay page;
    openPage(page, study());
    double t = 0;
    for (auto _ : state) {
        t = t + 300 < 6900 ? t + 300 : 0;
        page.setStartTime(t);
    }
}
BENCHMARK(BM_CompressedPageDown)->Unit(benchmark::kMillisecond);

void BM_ClassGridDraw(benchmark::State& state)
{
    TBeatClassDisplay grid;
    grid.resize(620, 420);
    grid.show();
    grid.setBeatClassification(study().classes.get());
    for (auto _ : state)
        grid.updateGraphic();
}
BENCHMARK(BM_ClassGridDraw)->Unit(benchmark::kMillisecond);

void BM_BeatGridDraw(benchmark::State& state)
{
    TBeatSelectionDisplay grid;
    grid.resize(1220, 820);
    grid.show();
    grid.setBeatClassification(study().classes.get());
    grid.setSelectedClassId(1);
    for (auto _ : state)
        grid.updateGraphic();
}
BENCHMARK(BM_BeatGridDraw)->Unit(benchmark::kMillisecond);

} // namespace

HOLTER_QT_BENCHMARK_MAIN()
