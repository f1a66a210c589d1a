// The study window on a processed 24-hour, three-channel recording: opening
// it (study, analyses registered, window with its frames bound, first
// paint), the analysis run beside it, switching between the main views
// (first paint included), and the results update after a beat edit.
#include "benchSize.h"
#include "qtBenchMain.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "app/ui/analysisProgress.h"
#include "app/ui/studyWorkflow.h"
#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "support/studyFixture.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "views/ui/ChildWin.h"
#include "controls/CompressedEcgDisplay.h"
#include "controls/LinearEcgDisplay.h"
#include "views/ui/frCompressedECG.h"
#include "views/ui/frECG.h"

#include <QCheckBox>
#include <QComboBox>

#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One processed day, made once per run, and a main window to show it in.
struct Bench {
    Bench()
    {
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        const auto t = Clock::now();
        const fixture::StudyDatabase copy = fixture::processedDay(dir.path(), holter::bench::sized(24.0, 0.25));
        makeSeconds = since(t);
        db = std::make_unique<TRawFileHolterDatabase>(copy.folder, copy.settings);
        services = std::make_unique<testsupport::StudyWindowServices>(*db, dir.path() / "user.ini");
        main.resize(1280, 900);
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        panel = new QFrame(&main);
        panel->setFixedSize(201, 47);
        bar = new QProgressBar(panel);
        panel->hide();
        main.show();
        workflow = std::make_unique<holter::TStudyWorkflow>(
            *db, [this] { return services->context; }, *area, &main, holter::WorkflowDialogs{},
            [this](THolterStudy* s) { update(s); });
    }
    void update(THolterStudy* s) { holter::updateStudyResults(main, *panel, *bar, *s); }

    // Opens the study into its window; the analysis run's seconds apart.
    TMDIChild* open(double& analysisSeconds)
    {
        TStudyHandle study = TStudyHandle::open(*db, fixture::kProcessedStudy);
        attachAnalyses(study, *db);
        const auto t = Clock::now();
        update(study.get());
        analysisSeconds = since(t);
        TMDIChild* w = workflow->openStudyWindow(std::move(study));
        w->repaint();
        QApplication::processEvents();
        return w;
    }
    void closeAll()
    {
        for (QMdiSubWindow* s : area->subWindowList())
            s->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempDir dir;
    double makeSeconds = 0;
    std::unique_ptr<TRawFileHolterDatabase> db;
    std::unique_ptr<testsupport::StudyWindowServices> services;
    QMainWindow main;
    QMdiArea* area = nullptr;
    QFrame* panel = nullptr;
    QProgressBar* bar = nullptr;
    std::unique_ptr<holter::TStudyWorkflow> workflow;
};

Bench& bench()
{
    static Bench* b = [] {
        auto* made = new Bench;
        holter::bench::atEnd().push_back([made] { delete made; });
        return made;
    }();
    return *b;
}

void BM_OpenStudyWindow(benchmark::State& state)
{
    Bench& b = bench();
    double analysis = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        double a = 0;
        b.open(a);
        state.SetIterationTime(since(t) - a);
        analysis += a;
        state.PauseTiming();
        b.closeAll();
        state.ResumeTiming();
    }
    state.counters["analysis_s"] = benchmark::Counter(analysis / static_cast<double>(state.iterations()));
    state.counters["fixture_s"] = b.makeSeconds;
    THolterStudy* s = b.db->openStudy(fixture::kProcessedStudy);
    state.counters["beats"] = s->beats->getCount();
    b.db->closeStudy(s);
}
BENCHMARK(BM_OpenStudyWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SwitchMainView(benchmark::State& state)
{
    Bench& b = bench();
    double a = 0;
    TMDIChild* w = b.open(a);
    const char* views[] = {"compressedEcg", "classification", "arrhythmia", "average", "graphics", "tables",
                           "events",        "conclusion",     "pr",         "hrv",     "qt",     "report"};
    size_t i = 0;
    for (auto _ : state) {
        w->showView(views[i++ % std::size(views)]);
        w->repaint();
    }
    b.closeAll();
}
BENCHMARK(BM_SwitchMainView)->Unit(benchmark::kMillisecond);

void BM_UpdateAfterBeatEdit(benchmark::State& state)
{
    Bench& b = bench();
    double a = 0;
    TMDIChild* w = b.open(a);
    w->showView("graphics");
    int n = 0;
    for (auto _ : state) {
        if (n++ % 2)
            w->study->undeleteBeat(1000);
        else
            w->study->deleteBeat(1000);
        b.update(w->study);
        w->repaint();
    }
    b.closeAll();
}
BENCHMARK(BM_UpdateAfterBeatEdit)->Iterations(5)->Unit(benchmark::kMillisecond);

// The class file written alone, as every beat edit now does before the
// update above: its share of an edit.
void BM_ClassFileSaveOfAnEdit(benchmark::State& state)
{
    Bench& b = bench();
    double a = 0;
    TMDIChild* w = b.open(a);
    for (auto _ : state)
        w->study->classification->save();
    state.counters["classes"] = w->study->classification->getClassCount();
    b.closeAll();
}
BENCHMARK(BM_ClassFileSaveOfAnEdit)->Iterations(5)->Unit(benchmark::kMillisecond);

// A beat edit as it is stored, without the results update: the beat
// deleted or given back, the beats file synced and the class file replaced.
void BM_BeatEditSaved(benchmark::State& state)
{
    Bench& b = bench();
    THolterStudy* s = b.db->openStudy(fixture::kProcessedStudy);
    int n = 0;
    for (auto _ : state) {
        if (n++ % 2)
            s->undeleteBeat(1000);
        else
            s->deleteBeat(1000);
    }
    b.db->closeStudy(s);
}
BENCHMARK(BM_BeatEditSaved)->Iterations(20)->Unit(benchmark::kMillisecond);

// Every valid beat's ST level written, as the manual ST measurement stores
// its levels: the largest in-place write of an edit.
void BM_STLevelsSaved(benchmark::State& state)
{
    Bench& b = bench();
    THolterStudy* s = b.db->openStudy(fixture::kProcessedStudy);
    int n = 0;
    for (auto _ : state) {
        ++n;
        TBeat beat;
        for (int i = 0; s->beats->getBeat(i, beat); ++i) {
            if (!beat.valid)
                continue;
            beat.setChannelValue(0, TChannelMeasure::StLevel, 0.01 * ((i + n) % 7));
            s->beats->updateBeat(beat);
        }
        s->beats->flush();
    }
    state.counters["beats"] = s->beats->getCount();
    b.db->closeStudy(s);
}
BENCHMARK(BM_STLevelsSaved)->Iterations(5)->Unit(benchmark::kMillisecond);

// One redraw of the strip filling a 1920 x 1080 window, raw and filtered
// (arg 1), at start times spread over the day.
void BM_StripRedraw(benchmark::State& state)
{
    Bench& b = bench();
    double a = 0;
    TMDIChild* w = b.open(a);
    TFrameECG frame(nullptr, TECGFilterSettings::fromConfig(*b.db), holter::configuredBeatColors(*b.db));
    frame.resize(1920, 1080);
    frame.setStudy(w->study);
    frame.show();
    frame.checkFilteredECG->setChecked(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) {
        frame.display->setStartTime(((i++ * 7919) % 1440) * 60.0);
        frame.display->repaint();
    }
    frame.hide();
    frame.leaveStudy();
    frame.studyClosing();
    b.closeAll();
}
BENCHMARK(BM_StripRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One redraw of a full compressed page: the defaults (arg 0) and the
// densest layout, 10 lines of 30 s.
void BM_CompressedPageRedraw(benchmark::State& state)
{
    Bench& b = bench();
    double a = 0;
    TMDIChild* w = b.open(a);
    TFrameCompressedECG frame(nullptr, holter::configuredBeatColors(*b.db));
    frame.resize(1920, 1080);
    frame.setStudy(w->study);
    frame.show();
    if (state.range(0)) {
        frame.cbLines->setCurrentText(QStringLiteral("10"));
        frame.cbSecsLine->setCurrentText(QStringLiteral("30"));
    }
    int i = 0;
    for (auto _ : state) {
        frame.display->setStartTime(((i++ * 7919) % 1440) * 60.0);
        frame.display->repaint();
    }
    frame.leaveStudy();
    frame.studyClosing();
    b.closeAll();
}
BENCHMARK(BM_CompressedPageRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

HOLTER_QT_BENCHMARK_MAIN()
