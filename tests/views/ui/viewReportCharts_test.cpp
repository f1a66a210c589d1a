// The study window's views and the printed report draw every result's chart
// by its one definition: each chart of an analysed study, on the screen and
// on the page, against the definition and against each other.
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/qtAnalysis.h"
#include "analysis/resultCharts.h"
#include "analysis/stAnalysis.h"
#include "controls/HistogramGraphic.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/draw/tColor.h"
#include "report/fHolterReport.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrTrendView.h"
#include "support/qtApp.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/ui/frGraphics.h"
#include "views/ui/frHRV.h"
#include "views/ui/frPR.h"
#include "views/ui/chartValues.h"
#include "views/ui/frQT.h"
#include "views/studyResults.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using holter::TChartStyle;
using holter::TResultChart;
using holter::rpt::View;
namespace charts = holter::charts;

namespace {

// What a chart shows of its definition; a side that cannot tell a setting
// leaves it unset.
struct Drawn {
    // Only min and max are filled by every branch of onScreen and onPage; each optional is set
    // only where that side's class reports the setting, so expectDefined skips whatever stays
    // unset.
    double min = 0, max = 0;
    std::optional<double> step, bin, xMin, xMax; // the labels' step: the page's only
    std::optional<TChartStyle> style;
    std::optional<QString> format;
};

// Builds a Drawn with just the value range and every optional unset, for a caller to add what its
// side can tell.
Drawn range(double min, double max)
{
    Drawn d;
    d.min = min;
    d.max = max;
    return d;
}

// Tries the four screen graphic classes in turn. A trend gives its value range and style, a
// histogram its range and bin size, and a plot its y range and x range. A 3D plot gives its z
// range as the value range, plus its x range. Any other frame records a test failure and returns
// an all-zero Drawn.
Drawn onScreen(holter::TChartFrame* chart)
{
    Drawn d;
    if (auto* t = dynamic_cast<TTrendGraphic*>(chart)) {
        d = range(t->valueMin(), t->valueMax());
        // (its label step is the one its height allows once drawn)
        d.style = t->style() == TTrendGraphic::gsBar ? TChartStyle::bars : TChartStyle::line;
    } else if (auto* h = dynamic_cast<THistogramGraphic*>(chart)) {
        d = range(h->minValue(), h->maxValue());
        d.bin = h->binSize();
    } else if (auto* p = dynamic_cast<TPlotGraphic*>(chart)) {
        d = range(p->yMin(), p->yMax());
        // Tying the two optionals to the pair sets xMin and xMax together, so expectDefined can
        // test xMin alone before reading both.
        std::tie(d.xMin, d.xMax) = std::pair(p->xMin(), p->xMax());
    } else if (auto* p3 = dynamic_cast<TPlot3DGraphic*>(chart)) {
        d = range(p3->zMin(), p3->zMax());
        std::tie(d.xMin, d.xMax) = std::pair(p3->xMin(), p3->xMax());
    } else {
        ADD_FAILURE() << "not a chart";
    }
    return d;
}

// Like onScreen, but for report views, and it reads label step and number format as well. An
// unknown view returns an empty Drawn without recording a failure. For a 3D plot view only zMax
// and zInterval are read, so min stays 0.
Drawn onPage(const View& object)
{
    Drawn d;
    if (auto* t = dynamic_cast<const holter::rpt::TfrTrendView*>(&object)) {
        d = range(t->valueMin(), t->valueMax());
        d.step = t->valueInterval();
        // Style 1 means bars for a page trend but a line for a page plot; any other value means
        // line or points respectively.
        d.style = t->style() == 1 ? TChartStyle::bars : TChartStyle::line;
        d.format = t->numberFormat();
    } else if (auto* h = dynamic_cast<const holter::rpt::TfrHistogramView*>(&object)) {
        d = range(h->minValue(), h->maxValue());
        d.step = h->scaleInterval();
        d.bin = h->binSize();
        d.format = h->numberFormat();
    } else if (auto* p = dynamic_cast<const holter::rpt::TfrPlotView*>(&object)) {
        d = range(p->yMin(), p->yMax());
        d.step = p->yInterval();
        std::tie(d.xMin, d.xMax) = std::pair(p->xMin(), p->xMax());
        d.style = p->style() == 1 ? TChartStyle::line : TChartStyle::points;
        d.format = p->yFormat();
    } else if (auto* p3 = dynamic_cast<const holter::rpt::TfrPlot3DView*>(&object)) {
        d.max = p3->zMax();
        d.step = p3->zInterval();
    }
    return d;
}

// The settings both sides take as defined, where the side tells them.
void expectDefined(const Drawn& d, const TResultChart& chart)
{
    // Each setting is compared only where the side reported it. xMax is checked under xMin because
    // onScreen and onPage always set the two together.
    if (d.style) {
        EXPECT_EQ(*d.style, chart.style);
    }
    if (d.bin) {
        EXPECT_EQ(*d.bin, chart.binSize);
    }
    if (d.xMin) {
        EXPECT_EQ(*d.xMin, chart.x.min);
        EXPECT_EQ(*d.xMax, chart.x.max);
    }
}

// Makes an empty report view of the class named by cls; any string but "trend", "histogram" or
// "plot" gives a 3D plot view. It is named as in the report, so reportEnterRect can fill it by
// that name.
std::unique_ptr<View> pageObject(const char* cls, const char* name)
{
    std::unique_ptr<View> v;
    const QString c = QLatin1String(cls);
    if (c == "trend")
        v = std::make_unique<holter::rpt::TfrTrendView>();
    else if (c == "histogram")
        v = std::make_unique<holter::rpt::TfrHistogramView>();
    else if (c == "plot")
        v = std::make_unique<holter::rpt::TfrPlotView>();
    else
        v = std::make_unique<holter::rpt::TfrPlot3DView>();
    v->name = QLatin1String(name);
    // A 200 x 100 box is given before the report fills the view.
    v->setBounds(0, 0, 200, 100);
    return v;
}

class ViewReportCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The study database is copied into the temporary folder first, so edits made by tests
        // never reach the fixture. Analyses are registered and results updated before any frame
        // gets the study, so the frames draw computed results. The report takes its recording
        // start from the graphics frame.
        testApp();
        const fixture::StudyDatabase copy = fixture::copyStudyDatabase(dir.path());
        db = std::make_unique<TRawFileHolterDatabase>(copy.folder, copy.settings);
        study = db->openStudy(fixture::kProcessedStudy);
        ASSERT_NE(study, nullptr);
        analyses = registerAnalyses(*study, *db);
        holter::updateResults(*study, nullptr);
        graphics = std::make_unique<TFrameGraphics>(nullptr);
        hrv = std::make_unique<TFrameHRV>(nullptr);
        qt = std::make_unique<TFrameQT>(nullptr);
        pr = std::make_unique<TFramePR>(nullptr);
        graphics->setStudy(study);
        hrv->setStudy(study);
        qt->setStudy(study);
        pr->setStudy(study);
        report = std::make_unique<TFormHolterReport>(db.get());
        report->study = study;
        report->recordingStart = graphics->recordingStart;
    }
    void TearDown() override
    {
        // The report and frames are released before the analyses are unregistered and the study
        // closed. The study is closed only if SetUp managed to open it.
        report.reset();
        graphics.reset();
        hrv.reset();
        qt.reset();
        pr.reset();
        if (study) {
            unregisterAnalyses(*study, analyses);
            db->closeStudy(study);
        }
    }

    // Members are destroyed in reverse order, so db goes before dir removes the temporary folder
    // that holds the copied database.
    ScopedTypeLabels labels;
    TempDir dir;
    std::unique_ptr<TRawFileHolterDatabase> db;
    // Opened by db in SetUp and closed through db in TearDown.
    THolterStudy* study = nullptr;
    std::vector<std::unique_ptr<THolterAnalysis>> analyses;
    std::unique_ptr<TFrameGraphics> graphics;
    std::unique_ptr<TFrameHRV> hrv;
    std::unique_ptr<TFrameQT> qt;
    std::unique_ptr<TFramePR> pr;
    std::unique_ptr<TFormHolterReport> report;
};

} // namespace

// For each result chart, the test checks that its analysis makes the result and that the screen
// frame's colour, range, style, bin and x range match the definition. Unless the chart is not
// printed, the report then fills a page object, which must show the screen's range and the defined
// settings.
TEST_F(ViewReportCharts, EveryResultIsDrawnByItsDefinitionOnScreenAndOnThePage)
{
    // Numbered views and objects: channel 1 (slot 0).
    struct Row {
        const TResultChart& chart;
        // A lambda, so the frame member is read only when the row is checked, after SetUp has
        // built the frames.
        std::function<holter::TChartFrame*()> screen;
        const char* pageClass; // null: not printed
        const char* pageObject;
    };
    const Row rows[] = {
        {charts::heartRateTrend, [&] { return graphics->trendHeartRate; }, "trend", "BPMTrendGraphic"},
        {charts::rrHistogram, [&] { return graphics->histogramRR; }, "histogram", "RRHistogramGraphic"},
        {charts::rrAverageTrend, [&] { return graphics->trendRRAverage; }, "trend", "RRAvgTrendGraphic"},
        {charts::ventricularTrend, [&] { return graphics->trendVentricular; }, "trend", "PVCTrendGraphic"},
        {charts::supraventricularTrend, [&] { return graphics->trendSupraventricular; }, "trend", "PSVCTrendGraphic"},
        {charts::stHistogram, [&] { return graphics->histogramST[0]; }, "histogram", "STHistogramGraphic1"},
        {charts::stTrend, [&] { return graphics->trendST[0]; }, "trend", "STTrendGraphic1"},
        {charts::nnHistogram, [&] { return hrv->histogramNN; }, "histogram", "NNHist"},
        {charts::nnDiffHistogram, [&] { return hrv->histogramNNDiff; }, "histogram", "NNDiffHist"},
        {charts::lorenzPlot, [&] { return hrv->plotLorenz; }, "plot", "LorenzPlot"},
        {charts::sdnnHourlyTrend, [&] { return hrv->trendSDNN; }, "trend", "SDNN24Trend"},
        {charts::rmssdHourlyTrend, [&] { return hrv->trendRMSSD; }, "trend", "RMSSD24Trend"},
        {charts::pnn50HourlyTrend, [&] { return hrv->trendPNN50; }, "trend", "PNN5024Trend"},
        {charts::avgNN5Trend, [&] { return hrv->trendAVGNN5; }, "trend", "AVGNN5Trend"},
        {charts::sdnn5Trend, [&] { return hrv->trendSDNN5; }, "trend", "SDNN5Trend"},
        {charts::spectrumPlot, [&] { return hrv->plotPSD; }, "plot", "PSDPlot"},
        {charts::spectrumAwakePlot, [&] { return hrv->plotPSDAwake; }, "plot", "PSDAwakePlot"},
        {charts::spectrumAsleepPlot, [&] { return hrv->plotPSDAsleep; }, "plot", "PSDAsleepPlot"},
        {charts::vlfPowerTrend, [&] { return hrv->trendVLFPower; }, "trend", "VLFPowerTrend"},
        {charts::lfPowerTrend, [&] { return hrv->trendLFPower; }, "trend", "LFPowerTrend"},
        {charts::hfPowerTrend, [&] { return hrv->trendHFPower; }, "trend", "HFPowerTrend"},
        {charts::hourlySpectraPlot, [&] { return hrv->plot3DPSD; }, "plot3D", "PSD3DPlot"},
        {charts::qtPlot, [&] { return qt->plotQT[0]; }, "plot", "QTvsRRPlotGraphic1"},
        {charts::qtcPlot, [&] { return qt->plotQTc[0]; }, "plot", "QTcvsRRPlotGraphic1"},
        {charts::qtTrend, [&] { return qt->trendQT[0]; }, "trend", "QTTrendGraphic1"},
        {charts::qtcTrend, [&] { return qt->trendQTc[0]; }, "trend", "QTcTrendGraphic1"},
        {charts::qtRRTrend, [&] { return qt->trendRRQT; }, nullptr, nullptr},
        {charts::prHistogram, [&] { return pr->histogramPR[0]; }, "histogram", "PRHistogramGraphic1"},
        {charts::prTrend, [&] { return pr->trendPR[0]; }, "trend", "PRTrendGraphic1"},
    };
    // Passed to every reportEnterRect call; its contents are never checked.
    QStringList lines;
    for (const Row& row : rows) {
        const TResultChart& chart = row.chart;
        // Failures are labelled with the chart's analysis and result name.
        SCOPED_TRACE(std::string(chart.analysis) + "/" + chart.result);
        THolterAnalysis* analysis = study->getAnalysis(chart.analysis);
        ASSERT_NE(analysis, nullptr);
        // EXPECT rather than ASSERT, so a missing result still lets the row's drawing checks run.
        EXPECT_NE(analysis->getResult(chart.result), nullptr) << "a result the analysis does not make";

        holter::TChartFrame* frame = row.screen();
        ASSERT_NE(frame, nullptr);
        const Drawn screen = onScreen(frame);
        // A chart without a colour expects 0 from the frame; otherwise the three components are
        // packed by tColor.
        const std::uint32_t colour =
            chart.color ? holter::tColor(chart.color->red, chart.color->green, chart.color->blue) : 0;
        EXPECT_EQ(frame->color(), colour);
        // A fitted chart may widen past its defined top but must still reach it. For example, a
        // defined -5..5 fitted to a top of 10 must draw -10..10; a defined minimum of 0 or more is
        // kept as it is.
        if (chart.fitsValues) {
            EXPECT_GE(screen.max, chart.values.max);
            // A range centred on 0 stays centred.
            EXPECT_EQ(screen.min, chart.values.min < 0 ? -screen.max : chart.values.min);
        } else {
            EXPECT_EQ(screen.min, chart.values.min);
            EXPECT_EQ(screen.max, chart.values.max);
        }
        expectDefined(screen, chart);
        // Rows with no page class, such as qtRRTrend, are checked on the screen only.
        if (!row.pageClass)
            continue;

        std::unique_ptr<View> object = pageObject(row.pageClass, row.pageObject);
        report->reportEnterRect(lines, *object);
        // The range is compared against the screen rather than the definition, so fitted charts
        // are covered too.
        const Drawn page = onPage(*object);
        // The same range on the page as on the screen, fitted or not.
        EXPECT_EQ(page.min, screen.min);
        EXPECT_EQ(page.max, screen.max);
        // Step and format are compared with the definition's page labels only for charts that do
        // not fit their values. A missing format is expected as "0.0".
        if (page.step && !chart.fitsValues) {
            EXPECT_EQ(*page.step, chart.pageLabels().step);
        }
        if (page.format && !chart.fitsValues) {
            EXPECT_EQ(*page.format, QLatin1String(chart.pageLabels().format ? chart.pageLabels().format : "0.0"));
        }
        expectDefined(page, chart);
    }
}

// A minute of 27 ventricular events (a frequent ectopy) is not cut at the
// top of the axis: the chart widens to 50 on the screen and on the page, a
// supraventricular run of 130 to 200, and both narrow again to 25 once the
// counts are small.
TEST_F(ViewReportCharts, EctopyChartsHoldTheirBusiestMinuteOnScreenAndOnThePage)
{
    // The busiest minute is written straight into each analysis's own per-minute events, with no
    // recomputation, and the charts are then redrawn from them.
    auto* pvc = dynamic_cast<TAbnormalBeatAnalysis*>(study->getAnalysis(TAbnormalBeatAnalysis::PVC));
    auto* psvc = dynamic_cast<TAbnormalBeatAnalysis*>(study->getAnalysis(TAbnormalBeatAnalysis::PSVC));
    ASSERT_NE(pvc, nullptr);
    ASSERT_NE(psvc, nullptr);
    std::vector<double>& ventricular = pvc->eventsPerMinute->groupValues;
    std::vector<double>& supraventricular = psvc->eventsPerMinute->groupValues;
    // At least 11 minutes each, so indices 7 and 9 exist.
    ASSERT_GT(ventricular.size(), 10u);
    ASSERT_GT(supraventricular.size(), 10u);
    // Shown at a fixed size so the trends are laid out and drawn before they are read.
    graphics->resize(1000, 700);
    graphics->show();
    struct Case {
        double ventricularMinute, supraventricularMinute;
        double ventricularTop, supraventricularTop;
    };
    // The cases run in order. The first pushes the tops to 50 and 200; the second lowers the same
    // minutes (3 and 0) and expects both back at 25, which tests narrowing after widening.
    for (const Case& c : {Case{27, 130, 50, 200}, Case{3, 0, 25, 25}}) {
        SCOPED_TRACE(c.ventricularMinute);
        ventricular[7] = c.ventricularMinute;
        supraventricular[9] = c.supraventricularMinute;
        // Pending drawing is run before either side is read.
        graphics->refresh();
        QApplication::processEvents();
        QStringList lines;
        for (const auto& [screen, object, top] :
             {std::tuple{graphics->trendVentricular, "PVCTrendGraphic", c.ventricularTop},
              std::tuple{graphics->trendSupraventricular, "PSVCTrendGraphic", c.supraventricularTop}}) {
            // A fresh page object each pass, filled from the minutes as they now are.
            const std::unique_ptr<View> page = pageObject("trend", object);
            report->reportEnterRect(lines, *page);
            // The screen and the page must agree: bottom at 0 and the case's top.
            for (const Drawn& d : {onScreen(screen), onPage(*page)}) {
                EXPECT_EQ(d.min, 0.0) << object;
                EXPECT_EQ(d.max, top) << object;
            }
        }
    }
}

// A channel whose ST goes deeper than 5 mm on more than a few beats: its
// trend and histogram widen to 10 mm on the screen and on the page alike (the
// widest range, with the widest labels), and narrow
// again with the next run. One level far off (measured on noise) does not
// widen them: it is counted in the histogram's end bin. No axis label
// overlaps another, on the screen or on the page.
TEST_F(ViewReportCharts, STChartsFollowTheBulkOfTheLevelsAndTheirLabelsNeverOverlap)
{
    auto* st = dynamic_cast<TSTAnalysis*>(study->getAnalysis(TSTAnalysis::NAME));
    ASSERT_NE(st, nullptr);
    // Channel 0's per-minute average levels and its per-beat levels; both are edited in place.
    TAvgGroupTrend& minutes = *st->stLevelPerMinute->channel(0);
    TTrend& beats = *st->stLevelTrend->channel(0);
    ASSERT_GT(minutes.count(), 100);
    // About one minute in twenty is set deeper than -5: with 200 minutes, 10 of them. Minute 7
    // gets a single far level of -48.
    for (int i = 0; i < minutes.count(); i += 20)
        minutes.groupValues[std::size_t(i)] = -7.9;
    minutes.groupValues[7] = -48.0;
    const int ordinary = beats.count();
    // Adds a twentieth as many beats again at -8.2, timed from 200 on, plus one far beat at -48 at
    // 199.
    for (int i = 0; i < ordinary / 20; ++i)
        beats.add(200.0 + i, -8.2);
    beats.add(199.0, -48.0);
    graphics->resize(1000, 700);
    graphics->show();
    graphics->refresh();
    QApplication::processEvents();
    QStringList lines;
    std::vector<std::unique_ptr<View>> objects;
    // Each page object is kept alive in objects, so the last one filled (the histogram, since the
    // braced list below is evaluated left to right) can be read afterwards.
    auto page = [&](const char* cls, const char* name) {
        objects.push_back(pageObject(cls, name));
        report->reportEnterRect(lines, *objects.back());
        return onPage(*objects.back());
    };
    const Drawn trend = onScreen(graphics->trendST[0]), histogram = onScreen(graphics->histogramST[0]);
    for (const Drawn& d : {trend, histogram, page("trend", "STTrendGraphic1"), page("histogram", "STHistogramGraphic1")}) {
        // All four charts show -10..10 despite the single -48 level.
        EXPECT_EQ(d.min, -10.0);
        EXPECT_EQ(d.max, 10.0);
    }
    // Every level is counted, the far one in the first bin.
    for (const std::vector<int>& bins :
         {graphics->histogramST[0]->bins(),
          std::vector<int>(dynamic_cast<holter::rpt::TfrHistogramView&>(*objects.back()).bins().begin(),
                           dynamic_cast<holter::rpt::TfrHistogramView&>(*objects.back()).bins().end())}) {
        // The bins from both sides must sum to every beat, added ones included. The first bin must
        // hold at least the far -48 level.
        int counted = 0;
        for (int n : bins)
            counted += n;
        EXPECT_EQ(counted, beats.count());
        EXPECT_GE(bins.front(), 1);
    }
    // Saves a screenshot of the frame as drawn.
    testsupport::saveShot(*graphics, QStringLiteral("FrameGraphics-deepST"));

    // The labels as drawn: on the screen, and on the page at the chart's
    // size (116 x 112 points) on the screen and in print, and wider.
    auto expectApart = [](const std::vector<holter::AxisLabel>& labels, int right, const char* where) {
        // At least three labels, each inside 0..right, and each starting strictly after the
        // previous one ends.
        ASSERT_GE(labels.size(), 3u) << where;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_GE(labels[i].left, 0) << where;
            EXPECT_LE(labels[i].left + labels[i].width, right) << where;
            if (i > 0) {
                EXPECT_GT(labels[i].left, labels[i - 1].left + labels[i - 1].width)
                    << where << ": " << labels[i - 1].text.toStdString() << " " << labels[i].text.toStdString();
            }
        }
    };
    // The screen histogram's labels are checked against its own width.
    expectApart(graphics->histogramST[0]->drawnLabels(), graphics->histogramST[0]->width(), "screen");
    auto& onPaper = dynamic_cast<holter::rpt::TfrHistogramView&>(*objects.back());
    // The page histogram is drawn at its chart size, at a print size, and at two wider sizes. Its
    // labels are read after each draw.
    for (QSize size : {QSize(116, 112), QSize(484, 467), QSize(700, 250), QSize(2400, 800)}) {
        QImage bitmap(size, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        onPaper.drawToBitmap(bitmap);
        expectApart(onPaper.drawnLabels(), size.width(), "page");
    }
    graphics->hide();

    // Results are recomputed from the study. The expected axis is then derived by fittedAxis from
    // channel 0's per-minute values, and the redrawn screen trend's minimum and a new page trend's
    // maximum must match it.
    holter::updateResults(*study, nullptr);
    graphics->refresh();
    const holter::ValueAxis levels =
        holter::fittedAxis(charts::stTrend, {holter::trendValuesOf(st->stLevelPerMinute->channel(0))});
    EXPECT_EQ(onScreen(graphics->trendST[0]).min, levels.min);
    EXPECT_EQ(page("trend", "STTrendGraphic1").max, levels.max);
}

// A lead that measured its QT on fewer than half of the normal beats (here
// lead 0 on one in four) shows no QT or QTc of its own: its QTc plot and
// trend draw nothing on the screen, and on the page its QTc trend has no
// reading and its plot no point; the other lead's QTc is drawn as the
// analysis read it.
TEST_F(ViewReportCharts, ALeadThatDidNotMeasureItsQTcShowsNoneOnTheScreenOrThePage)
{
    auto* qtAnalysis = dynamic_cast<TQTAnalysis*>(study->getAnalysis(TQTAnalysis::NAME));
    ASSERT_NE(qtAnalysis, nullptr);
    // Both leads count as measured before the beats are edited.
    ASSERT_TRUE(qtAnalysis->measuredQT(0));
    ASSERT_TRUE(qtAnalysis->measuredQT(1));
    constexpr int qtKind = static_cast<int>(TChannelMeasure::QT);
    TBeat b;
    int kept = 0;
    // Walks every beat and clears lead 0's QT flag on each beat whose index is not a multiple of
    // 4. kept counts the flags left, so at most about one in four remains.
    for (bool more = study->beats->getFirstBeat(b); more; more = study->beats->getNextBeat(b.index, b)) {
        if (b.channelPresent[0][qtKind] && b.index % 4 != 0) {
            b.channelPresent[0][qtKind] = false;
            study->beats->updateBeat(b);
        }
        kept += b.channelPresent[0][qtKind];
    }
    // Some QT readings must remain, so the lead is dropped for measuring too few rather than none.
    ASSERT_GT(kept, 0);
    holter::updateResults(*study, nullptr);
    EXPECT_FALSE(qtAnalysis->measuredQT(0));
    ASSERT_TRUE(qtAnalysis->measuredQT(1));

    // The frame is given the study again so it takes the recomputed results; the QTc button
    // handler runs before it is shown.
    qt->setStudy(study);
    qt->resize(1000, 800);
    qt->btGraphicsQTcClick();
    qt->show();
    QApplication::processEvents();
    // Each chart drawn as it is, and again with a series of the same minutes
    // that holds no reading: lead 0's are the same, lead 1's are not.
    TAvgGroupTrend none;
    // An empty series grouped like lead 0's QTc trend, with no values added.
    none.setup(60.0, qtAnalysis->qtcTrend->channel(0)->groupCount);
    const TTrend* rr = holter::studyTrend(study, TQTAnalysis::NAME, TQTAnalysis::RR_TREND);
    // Draws lead c's QTc plot and trend as computed and keeps copies. It then swaps in empty
    // values, with time limits spanning the recording, and redraws. It returns true only if both
    // images are unchanged. Setting the study again restores the frame's own values before the
    // next call.
    auto drawsNothing = [&](int c) {
        qt->plotQTc[c]->updateGraphic();
        qt->trendQTc[c]->updateGraphic();
        const QImage plot = qt->plotQTc[c]->graphic().copy(), trend = qt->trendQTc[c]->graphic().copy();
        TQTcvsRRPlotGraphicValues noPoints(&none, rr);
        TTrendGraphicValues noLine(&none, qt->recordingStart, true);
        qt->plotQTc[c]->setValues(&noPoints);
        qt->trendQTc[c]->setValues(&noLine);
        // The study's beat hours are divided by 24 to give the end in the same day units as
        // recordingStart.
        qt->trendQTc[c]->setTimeLimits(qt->recordingStart, qt->recordingStart + holter::studyBeatHours(study) / 24.0);
        qt->plotQTc[c]->updateGraphic();
        qt->trendQTc[c]->updateGraphic();
        const bool same = plot == qt->plotQTc[c]->graphic() && trend == qt->trendQTc[c]->graphic();

        qt->setStudy(study);
        return same;
    };
    EXPECT_TRUE(drawsNothing(0));
    EXPECT_FALSE(drawsNothing(1));
    qt->hide();

    QStringList lines;
    auto plot = pageObject("plot", "QTcvsRRPlotGraphic1");
    report->reportEnterRect(lines, *plot);
    // Slot 0's page plot holds no point, and every value of its page trend is NaN.
    EXPECT_EQ(dynamic_cast<holter::rpt::TfrPlotView&>(*plot).count(), 0);
    auto trend0 = pageObject("trend", "QTcTrendGraphic1");
    report->reportEnterRect(lines, *trend0);
    for (double v : dynamic_cast<holter::rpt::TfrTrendView&>(*trend0).values())
        EXPECT_TRUE(std::isnan(v));
    // The page trend named with 2 shows lead 1.
    auto trend1 = pageObject("trend", "QTcTrendGraphic2");
    report->reportEnterRect(lines, *trend1);
    const TAvgGroupTrend& lead1 = *qtAnalysis->qtcTrend->channel(1);
    const std::vector<double>& printed = dynamic_cast<holter::rpt::TfrTrendView&>(*trend1).values();
    // The page trend has one value per lead 1 minute. Minutes without a reading are skipped; the
    // rest must be printed exactly as the analysis read them.
    ASSERT_EQ(int(printed.size()), lead1.count());
    int readings = 0;
    for (int i = 0; i < lead1.count(); ++i) {
        if (!trendHasReading(lead1, i))
            continue;
        ++readings;
        EXPECT_EQ(printed[std::size_t(i)], lead1.getValue(i));
    }
    // More than 60 readings, so the comparison covers a real series.
    EXPECT_GT(readings, 60);
}
