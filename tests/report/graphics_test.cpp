// Filling the graphic objects: trends, histograms, plots, strips, full
// disclosure, logo, conclusion and the SDNN risk scale.
#include "analysis/result.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/dateTime.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/RichView.h"
#include "platform/report/objectRegistry.h"
#include "report/fHolterReport.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"
#include "reportStudy.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysis/stAnalysis.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace holter::rpt;

namespace {

template <class T>
std::unique_ptr<T> made(const char* cls, const char* name)
{
    std::unique_ptr<View> v = createObject(QString::fromLatin1(cls));
    v->name = QString::fromLatin1(name);
    v->setBounds(0, 0, 200, 100);
    return std::unique_ptr<T>(static_cast<T*>(v.release()));
}

struct Graphics : ::testing::Test {
    ReportLocale locale;
    ReportStudy s{120.0, "20090617100000"};
    TFormHolterReport f{&s.db};
    QStringList lines;
    void SetUp() override
    {
        f.study = s.study;
        f.recordingStart = holter::encodeDateTime(2009, 6, 17, 10, 0, 0);
    }
    // Three hours of flat spectra, a peak in the second, as printed.
    std::unique_ptr<TfrPlot3DView> hourlySpectraPeakingInHour2()
    {
        auto& hourly = s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR).values;
        hourly.assign(3 * 256, 0.001);
        hourly[256 + 10] = 0.012;
        auto plot3D = made<TfrPlot3DView>("TfrPlot3DView", "PSD3DPlot");
        f.reportEnterRect(lines, *plot3D);
        return plot3D;
    }
    // NN intervals every `step` seconds over (0, to]: the data the HRV
    // figures of the windows they fall in need.
    void nnUpTo(double to, double step = 1.0)
    {
        TTrend& nn = s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND);
        nn.reset();
        for (double t = step; t <= to; t += step)
            nn.add(t, 0.8);
    }
};

} // namespace

TEST_F(Graphics, TrendsTakeTheirChannelLimitsAndTimeSpan)
{
    // 23 h 10 min of beats: the axis spans 24 hours.
    s.addBeat(23 * 3600.0 + 600.0);
    ReportStudy::setGroups(s.channel<TAvgGroupTrend>(TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_MINUTE, 1), {0.5, -0.25, 0.1}, 60.0);
    auto st = made<TfrTrendView>("TfrTrendView", "STTrendGraphic2");
    f.reportEnterRect(lines, *st);
    EXPECT_EQ(st->style(), 1);
    EXPECT_EQ(st->valueMin(), -2.5);
    EXPECT_EQ(st->valueMax(), 2.5);
    EXPECT_NEAR(st->timeMin(), f.recordingStart, 1e-9);
    EXPECT_NEAR(st->timeMax(), f.recordingStart + 1.0, 1e-9);
    EXPECT_NEAR(st->timeInterval(), 30.0 / 1440.0, 1e-12);
    EXPECT_EQ(st->values(), (std::vector<double>{0.5, -0.25, 0.1}));

    auto bpm = made<TfrTrendView>("TfrTrendView", "BPMTrendGraphic");
    f.reportEnterRect(lines, *bpm);
    EXPECT_EQ(bpm->valueMax(), 200);
    EXPECT_EQ(bpm->valueInterval(), 10);
    EXPECT_EQ(bpm->numberFormat(), QStringLiteral("0"));
}

// The ST charts keep 2.5 mm either way while the levels fit, and widen both
// ways in 1-2-5 steps to the deepest depression or highest elevation, so no
// bar runs off the trend and no level piles at the histogram's edge.
TEST_F(Graphics, STChartsWidenToTheDeepestLevel)
{
    const struct {
        std::vector<double> levels; // minute means, and the beats' levels alike
        double limit;
    } cases[] = {
        {{0.5, -0.25, 2.4}, 2.5},
        {{-2.7, -3.9, -1.0, 0.4}, 5.0},
        {{1.0, 6.2, -0.3}, 10.0},
    };
    for (const auto& c : cases) {
        ReportStudy::setGroups(s.channel<TAvgGroupTrend>(TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_MINUTE, 0), c.levels, 60.0);
        ReportStudy::setPoints(s.channel<TTrend>(TSTAnalysis::NAME, TSTAnalysis::STLEVEL_TREND, 0), c.levels, 1.0);
        auto trend = made<TfrTrendView>("TfrTrendView", "STTrendGraphic1");
        f.reportEnterRect(lines, *trend);
        EXPECT_EQ(trend->valueMin(), -c.limit) << c.limit;
        EXPECT_EQ(trend->valueMax(), c.limit) << c.limit;
        auto histogram = made<TfrHistogramView>("TfrHistogramView", "STHistogramGraphic1");
        f.reportEnterRect(lines, *histogram);
        EXPECT_EQ(histogram->minValue(), -c.limit) << c.limit;
        EXPECT_EQ(histogram->maxValue(), c.limit) << c.limit;
        int counted = 0;
        for (int n : histogram->bins())
            counted += n;
        EXPECT_EQ(counted, int(c.levels.size())) << c.limit;
        EXPECT_EQ(histogram->bins().front(), 0) << c.limit;
    }
}

TEST_F(Graphics, LineTrendsLeaveOutGroupsWithoutBeats)
{
    // Beats in the first and third half minutes only: the groups without
    // beats hold 0, which a line must not draw as 0 bpm; bars keep 0.
    ReportStudy::setGroups(s.result<TGroupTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::BPM_TREND), {72, 0, 75, 0}, 30.0);
    ReportStudy::setGroups(s.result<TGroupTrend>(TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::EVENTS_PER_MINUTE), {2, 0}, 60.0);
    auto bpm = made<TfrTrendView>("TfrTrendView", "BPMTrendGraphic");
    f.reportEnterRect(lines, *bpm);
    ASSERT_EQ(bpm->style(), 0);
    ASSERT_EQ(bpm->count(), 4);
    EXPECT_EQ(bpm->values()[0], 72);
    EXPECT_TRUE(std::isnan(bpm->values()[1]));
    EXPECT_EQ(bpm->values()[2], 75);
    EXPECT_TRUE(std::isnan(bpm->values()[3]));
    auto pvc = made<TfrTrendView>("TfrTrendView", "PVCTrendGraphic");
    f.reportEnterRect(lines, *pvc);
    EXPECT_EQ(pvc->values(), (std::vector<double>{2, 0}));
}

TEST_F(Graphics, HistogramsCountWithTheirBins)
{
    ReportStudy::setPoints(s.result<TTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::RR_TREND), {0.805, 0.805, 0.815, 2.5}, 1.0);
    auto rr = made<TfrHistogramView>("TfrHistogramView", "RRHistogramGraphic");
    f.reportEnterRect(lines, *rr);
    EXPECT_EQ(rr->bins().size(), 200u);
    EXPECT_EQ(rr->bins()[80], 2);
    EXPECT_EQ(rr->bins()[81], 1);
    auto pr = made<TfrHistogramView>("TfrHistogramView", "PRHistogramGraphic3");
    ReportStudy::setPoints(s.channel<TTrend>(TPRAnalysis::NAME, TPRAnalysis::PR_TREND, 2), {0.155}, 1.0);
    f.reportEnterRect(lines, *pr);
    EXPECT_EQ(pr->numberFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(pr->bins().size(), 30u);
    EXPECT_EQ(pr->bins()[15], 1);
}

TEST_F(Graphics, LorenzSpectrumAndPairs)
{
    auto lorenz = made<TfrPlotView>("TfrPlotView", "LorenzPlot");
    f.reportEnterRect(lines, *lorenz);
    EXPECT_EQ(lorenz->count(), 0);
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND), {0.8}, 1.0);
    f.reportEnterRect(lines, *lorenz);
    EXPECT_EQ(lorenz->xValues(), std::vector<double>{0.8});
    EXPECT_EQ(lorenz->yValues(), std::vector<double>{0.0});

    auto psd = made<TfrPlotView>("TfrPlotView", "PSDAwakePlot");
    nnUpTo(86400.0); // the awake window measured
    s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_AWAKE).values.assign(256, 1e-4);
    f.reportEnterRect(lines, *psd);
    ASSERT_EQ(psd->count(), 256);
    EXPECT_EQ(psd->xValues()[1], 0.5 / 256);
    EXPECT_EQ(psd->xValues()[255], 255 * 0.5 / 256);
    EXPECT_EQ(psd->style(), 1);

    ReportStudy::setGroups(s.channel<TAvgGroupTrend>(TQTAnalysis::NAME, TQTAnalysis::QTC_TREND, 0), {0.41, 0.42}, 60.0);
    ReportStudy::setGroups(s.result<TAvgGroupTrend>(TQTAnalysis::NAME, TQTAnalysis::RR_TREND), {0.9, 1.0}, 60.0);
    auto qtc = made<TfrPlotView>("TfrPlotView", "QTcvsRRPlotGraphic1");
    f.reportEnterRect(lines, *qtc);
    EXPECT_EQ(qtc->xValues(), (std::vector<double>{0.9, 1.0}));
    EXPECT_EQ(qtc->yValues(), (std::vector<double>{0.41, 0.42}));
}

// Intervals to the millisecond repeat their pairs: the plot keeps each pair
// once, in order of the pair, and marks the pixels a plot of every pair marks.
TEST_F(Graphics, LorenzPlotKeepsEachPairOnce)
{
    const std::vector<double> nn{0.8, 0.8, 0.8, 0.9, 0.8, 0.9, 0.85, 0.8};
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND), nn, 1.0);
    auto lorenz = made<TfrPlotView>("TfrPlotView", "LorenzPlot");
    f.reportEnterRect(lines, *lorenz);
    EXPECT_EQ(lorenz->xValues(), (std::vector<double>{0.8, 0.8, 0.8, 0.8, 0.85, 0.9}));
    EXPECT_EQ(lorenz->yValues(), (std::vector<double>{0.0, 0.8, 0.85, 0.9, 0.9, 0.8}));

    auto every = made<TfrPlotView>("TfrPlotView", "LorenzPlot");
    f.reportEnterRect(lines, *every);
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < nn.size(); ++i) {
        xs.push_back(nn[i]);
        ys.push_back(i == 0 ? 0.0 : nn[i - 1]);
    }
    every->setValues(int(xs.size()), xs.data(), ys.data());
    QImage kept(200, 100, QImage::Format_RGB32), all(200, 100, QImage::Format_RGB32);
    lorenz->drawToBitmap(kept);
    every->drawToBitmap(all);
    EXPECT_EQ(kept, all);
    // The pairs are on the plot: the first alone marks less.
    every->setValues(1, xs.data(), ys.data());
    QImage first(200, 100, QImage::Format_RGB32);
    every->drawToBitmap(first);
    EXPECT_NE(kept, first);
}

TEST_F(Graphics, SpectraAndBandPowersTakeTheirAxesFromTheValues)
{
    s.addBeat(2 * 3600.0 - 10);
    nnUpTo(86400.0); // every window measured
    auto fill = [&](const char* name) {
        auto view = made<TfrPlotView>("TfrPlotView", name);
        f.reportEnterRect(lines, *view);
        return view;
    };
    // Nothing computed: the smallest axis.
    EXPECT_DOUBLE_EQ(fill("PSDPlot")->yMax(), 0.001);

    // The asleep spectrum's peak sets the axis of all three.
    s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD).values.assign(256, 0.0005);
    auto& asleep = s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_ASLEEP).values;
    asleep.assign(256, 0.0);
    asleep[2] = 0.03;
    for (const char* name : {"PSDPlot", "PSDAwakePlot", "PSDAsleepPlot"}) {
        auto view = fill(name);
        EXPECT_DOUBLE_EQ(view->yMax(), 0.05) << name;
        EXPECT_DOUBLE_EQ(view->yInterval(), 0.005) << name;
        EXPECT_EQ(view->yFormat(), QStringLiteral("0.000")) << name;
    }

    auto plot3D = hourlySpectraPeakingInHour2();
    EXPECT_DOUBLE_EQ(plot3D->zMax(), 0.02);
    EXPECT_DOUBLE_EQ(plot3D->zInterval(), 0.004);

    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::VLF_POWER_5MIN_TREND), {512.0, 4888.0, 0.0}, 300.0);
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::HF_POWER_5MIN_TREND), {300.0, 450.0}, 300.0);
    auto vlf = made<TfrTrendView>("TfrTrendView", "VLFPowerTrend");
    f.reportEnterRect(lines, *vlf);
    EXPECT_DOUBLE_EQ(vlf->valueMax(), 5000);
    EXPECT_DOUBLE_EQ(vlf->valueInterval(), 250);
    auto hf = made<TfrTrendView>("TfrTrendView", "HFPowerTrend");
    f.reportEnterRect(lines, *hf);
    EXPECT_DOUBLE_EQ(hf->valueMax(), 2000);
    EXPECT_DOUBLE_EQ(hf->valueInterval(), 100);
}

// A figure short of the NN intervals it needs is drawn as nothing, as the
// tables print "-", and the axes fit what is drawn: 150 intervals in the
// first 5 minutes measure that segment, the first hour and the whole
// recording, not the second hour, the next segments or the awake window.
TEST_F(Graphics, HrvChartsDrawNothingForAFigureWithoutItsData)
{
    using H = THRVAnalysis;
    s.addBeat(2 * 3600.0 - 10);
    nnUpTo(300.0, 2.0);
    const THolterAnalysis* hrv = s.study->getAnalysis(H::NAME);
    ASSERT_TRUE(hrv->hasData(H::SDNN_PER_HOUR, 0));
    ASSERT_FALSE(hrv->hasData(H::SDNN_PER_HOUR, 1));
    ASSERT_TRUE(hrv->hasData(H::PSD));
    ASSERT_FALSE(hrv->hasData(H::PSD_AWAKE));

    const struct {
        const char* object;
        const char* result;
        std::vector<double> values;
        double step;
        double top; // the axis of the first value alone
    } trends[] = {
        {"SDNN24Trend", H::SDNN_PER_HOUR, {40.0, 55.0}, 3600.0, 300.0},
        {"VLFPowerTrend", H::VLF_POWER_5MIN_TREND, {512.0, 4888.0, 30.0}, 300.0, 2000.0},
    };
    for (const auto& c : trends) {
        ReportStudy::setPoints(s.result<TTrend>(H::NAME, c.result), c.values, c.step);
        auto view = made<TfrTrendView>("TfrTrendView", c.object);
        f.reportEnterRect(lines, *view);
        ASSERT_EQ(view->count(), int(c.values.size())) << c.object;
        EXPECT_EQ(view->values()[0], c.values[0]) << c.object;
        for (std::size_t i = 1; i < c.values.size(); ++i)
            EXPECT_TRUE(std::isnan(view->values()[i])) << c.object << " " << i;
        EXPECT_DOUBLE_EQ(view->valueMax(), c.top) << c.object;
    }

    // The awake spectrum is not drawn and does not widen the others' axis.
    s.result<TValueArray>(H::NAME, H::PSD).values.assign(256, 0.0005);
    s.result<TValueArray>(H::NAME, H::PSD_AWAKE).values.assign(256, 0.03);
    auto awake = made<TfrPlotView>("TfrPlotView", "PSDAwakePlot");
    f.reportEnterRect(lines, *awake);
    EXPECT_EQ(awake->count(), 0);
    auto whole = made<TfrPlotView>("TfrPlotView", "PSDPlot");
    f.reportEnterRect(lines, *whole);
    EXPECT_EQ(whole->count(), 256);
    EXPECT_DOUBLE_EQ(whole->yMax(), 0.001);

    // The hourly spectra: the first hour's, not the second's peak.
    auto plot3D = hourlySpectraPeakingInHour2();
    ASSERT_EQ(plot3D->seriesCount(), 2);
    EXPECT_EQ(plot3D->zValues()[10], 0.001);
    EXPECT_TRUE(std::isnan(plot3D->zValues()[256 + 10]));
    EXPECT_DOUBLE_EQ(plot3D->zMax(), 0.005);
}

TEST_F(Graphics, QTPlotsLeaveOutMinutesWithoutAReading)
{
    // Minute 0 with a QT, 1 without beats, 2 with beats but no QT on the
    // channel, 3 with a QTc of exactly 0 from a beat whose RR was 0.
    auto& rr = s.result<TAvgGroupTrend>(TQTAnalysis::NAME, TQTAnalysis::RR_TREND);
    auto& qt = s.channel<TAvgGroupTrend>(TQTAnalysis::NAME, TQTAnalysis::QT_TREND, 0);
    auto& qtc = s.channel<TAvgGroupTrend>(TQTAnalysis::NAME, TQTAnalysis::QTC_TREND, 0);
    for (TAvgGroupTrend* t : {&rr, &qt, &qtc})
        t->setup(60.0, 4);
    rr.add(10, 0.8);
    qt.add(10, 0.4);
    qtc.add(10, 0.4472);
    rr.add(130, 0.9);
    rr.add(190, 0.0);
    qtc.add(190, 0.0);
    auto qtPlot = made<TfrPlotView>("TfrPlotView", "QTvsRRPlotGraphic1");
    f.reportEnterRect(lines, *qtPlot);
    EXPECT_EQ(qtPlot->xValues(), std::vector<double>{0.8});
    EXPECT_EQ(qtPlot->yValues(), std::vector<double>{0.4});
    auto qtcPlot = made<TfrPlotView>("TfrPlotView", "QTcvsRRPlotGraphic1");
    f.reportEnterRect(lines, *qtcPlot);
    EXPECT_EQ(qtcPlot->xValues(), (std::vector<double>{0.8, 0.0}));
    EXPECT_EQ(qtcPlot->yValues(), (std::vector<double>{0.4472, 0.0}));
    // A channel without any reading: no point at all.
    auto empty = made<TfrPlotView>("TfrPlotView", "QTvsRRPlotGraphic2");
    f.reportEnterRect(lines, *empty);
    EXPECT_EQ(empty->count(), 0);
}

TEST_F(Graphics, SpectrumIn3DReadsNoFurtherThanItsArray)
{
    s.addBeat(5 * 3600.0 - 10); // five beat hours
    auto& psd = s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR);
    psd.values.assign(3 * 256, 0.001); // registered when the study had three hours
    auto view = made<TfrPlot3DView>("TfrPlot3DView", "PSD3DPlot");
    f.reportEnterRect(lines, *view);
    EXPECT_EQ(view->pointCount(), 256);
    EXPECT_EQ(view->seriesCount(), 3);
    EXPECT_EQ(view->zValues().size(), 3u * 256u);
}

TEST_F(Graphics, EveryStripOfAnEventFollowsTheFilterFlag)
{
    THolterEvent* e = s.study->events->addEvent();
    e->start = 20.0;
    e->length = 25.0;
    f.eventIndex = 0;
    f.stripSeconds = 10.0;
    f.stripSegment = 2;
    // A notch-free low-pass chain changes the samples visibly.
    s.db.setConfig("filter/noise", "lowpass35hz");
    auto plain = made<TfrSignalView>("TfrSignalView", "EventStripGraphic");
    f.reportEnterRect(lines, *plain);
    EXPECT_EQ(plain->startTime(), 20.0);
    EXPECT_EQ(plain->viewTime(), 10.0);
    f.setFilteredECG(true);
    auto filtered = made<TfrSignalView>("TfrSignalView", "EventStripGraphic");
    f.reportEnterRect(lines, *filtered);
    ASSERT_EQ(filtered->channelCount(), 2);
    EXPECT_NE(filtered->samples(), plain->samples());
    auto extra = made<TfrSignalView>("TfrSignalView", "EventStripGraphicExtra");
    f.reportEnterRect(lines, *extra);
    EXPECT_EQ(extra->startTime(), 40.0);
    f.setFilteredECG(false);
    auto extraPlain = made<TfrSignalView>("TfrSignalView", "EventStripGraphicExtra");
    f.reportEnterRect(lines, *extraPlain);
    EXPECT_EQ(extraPlain->startTime(), 40.0);
    // The continuation is filtered with the first strip, raw without it.
    EXPECT_NE(extra->samples(), extraPlain->samples());
    // Continuation 0 would be the first strip: the same samples either way.
    f.stripSegment = 0;
    f.setFilteredECG(true);
    auto extraAtStart = made<TfrSignalView>("TfrSignalView", "EventStripGraphicExtra");
    f.reportEnterRect(lines, *extraAtStart);
    EXPECT_EQ(extraAtStart->samples(), filtered->samples());
}

TEST_F(Graphics, FullDisclosurePageTakesTheOptions)
{
    f.fullDisclosurePageStart = 30;
    f.fullDisclosureRowsPerPage = 2;
    f.fullDisclosureSecondsPerRow = 40;
    f.fullDisclosureHeightFactor = 4;
    f.fullDisclosureChannels[1] = true;
    auto page = made<TfrFullDisclosureView>("TfrFullDisclosureView", "FullDisclosureGraphic");
    f.reportEnterRect(lines, *page);
    EXPECT_EQ(page->startTime(), 30);
    EXPECT_EQ(page->lineCount(), 2);
    EXPECT_EQ(page->lineLength(), 40);
    EXPECT_EQ(page->heightFactor(), 4);
    EXPECT_EQ(page->channelCount(), 1);
    EXPECT_EQ(page->sampleCount(), 80 * 250);
}

TEST_F(Graphics, LogoAndConclusion)
{
    auto logo = std::make_unique<PictureView>();
    logo->name = QStringLiteral("PictureLogo");
    f.reportEnterRect(lines, *logo);
    EXPECT_TRUE(logo->visible);
    EXPECT_TRUE(f.warnings().isEmpty());

    const QString missing = QString::fromStdString((s.dir.path() / "nada.png").string());
    s.db.setConfig("institution/logo", missing.toStdString());
    f.reportEnterRect(lines, *logo);
    f.reportEnterRect(lines, *logo);
    EXPECT_FALSE(logo->visible);
    ASSERT_EQ(f.warnings().size(), 1);
    EXPECT_TRUE(f.warnings()[0].endsWith(QStringLiteral(": ") + missing)) << f.warnings()[0].toStdString();

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString good = QString::fromStdString((s.dir.path() / "logo.png").string());
    ASSERT_TRUE(image.save(good));
    s.db.setConfig("institution/logo", good.toStdString());
    f.reportEnterRect(lines, *logo);
    EXPECT_TRUE(logo->visible);
    EXPECT_EQ(logo->image().size(), QSize(8, 8));

    auto rich = std::make_unique<RichView>();
    rich->name = QStringLiteral("RichTextConclusion");
    rich->rtf = QStringLiteral("{\\rtf1 plantilla}");
    f.reportEnterRect(lines, *rich);
    EXPECT_TRUE(rich->rtf.isEmpty());
    s.study->properties["conclusion"] = "{\\rtf1 SDNN [HRV/SDNN]\\par}";
    f.reportEnterRect(lines, *rich);
    EXPECT_FALSE(rich->expandVariables);
    EXPECT_EQ(rich->rtf, QStringLiteral("{\\rtf1 SDNN [HRV/SDNN]\\par}"));
}

TEST_F(Graphics, OtherNamesAreLeftAlone)
{
    auto memo = std::make_unique<MemoView>();
    memo->name = QStringLiteral("memoBPMTrend");
    memo->lines = QStringList{QStringLiteral("x")};
    memo->y = 17;
    f.reportEnterRect(lines, *memo);
    EXPECT_EQ(memo->y, 17);
    EXPECT_EQ(memo->lines, QStringList{QStringLiteral("x")});
}

// An SDNN without the NN intervals it needs (the first case) puts the
// marker above the scale and emphasises no band, whatever its value.
TEST(RiskScale, IndicatorAndEmphasisFollowSDNN)
{
    ReportStudy s;
    const struct {
        double sdnn;
        const char* emphasised; // null: none
    } cases[] = {{-1, nullptr},          {160, nullptr},          {150, nullptr},         {149.9, "MemoRiskLow"},
                 {100, "MemoRiskLow"},   {99.9, "MemoRiskMedium"}, {50, "MemoRiskMedium"}, {49.9, "MemoRiskHigh"},
                 {0, "MemoRiskHigh"}};
    for (const auto& c : cases) {
        const bool measured = c.sdnn >= 0;
        if (measured && s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND).count() == 0)
            for (int i = 1; i <= 200; ++i)
                s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND).add(i * 10.0, 0.8);
        s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::SDNN).value = measured ? c.sdnn : 0.0;
        TFormHolterReport f(nullptr);
        f.study = s.study;
        const View* area = f.report.findObject(QStringLiteral("MemoRiskIndicatorArea"));
        ASSERT_NE(area, nullptr);
        QStringList lines;
        for (int run = 0; run < 2; ++run)
            for (const char* n : {"MemoRiskIndicator", "MemoRiskHigh", "MemoRiskMedium", "MemoRiskLow"})
                f.reportEnterRect(lines, *f.report.findObject(QString::fromLatin1(n)));
        const double s150 = std::min(c.sdnn, 150.0);
        const View* marker = f.report.findObject(QStringLiteral("MemoRiskIndicator"));
        EXPECT_EQ(marker->y, measured ? area->y + int(std::trunc(area->dy * (1 - s150 / 150))) : area->y - marker->dy)
            << c.sdnn;
        for (const char* n : {"MemoRiskHigh", "MemoRiskMedium", "MemoRiskLow"}) {
            auto* m = static_cast<MemoView*>(f.report.findObject(QString::fromLatin1(n)));
            const bool on = c.emphasised && std::string(n) == c.emphasised;
            EXPECT_EQ(m->font.bold, on) << c.sdnn << " " << n;
            EXPECT_EQ(m->frameWidth, on ? 2.0f : 1.0f) << c.sdnn << " " << n;
        }
    }
}
