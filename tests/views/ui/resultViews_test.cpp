/*
 * Checks that chart value adapters read analysis series correctly and that a study window's result
 * views (graphics, tables, HRV, QT, PR) show those results. The first test builds series by hand
 * and reads them through the adapters, including missing series, out-of-range indices and empty
 * groups. The other tests use a fixture that opens a study in a window, usually with analyses
 * already run. They inspect each view's frame, then delete beats and call holter::updateResults to
 * check that visible and hidden views recount. A frame can only be fetched after openWindow has
 * created the window.
 */
#include "views/ui/ChildWin.h"

#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "controls/HistogramGraphic.h"
#include "controls/LinearEcgDisplay.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/draw/chartScale.h"
#include "platform/draw/tColor.h"
#include "support/qtApp.h"
#include "support/studyFixture.h"
#include "support/studyInWindow.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/studyResults.h"
#include "views/ui/chartPage.h"
#include "views/ui/chartValues.h"
#include "controls/chartFrame.h"
#include "views/ui/frGraphics.h"
#include "views/ui/frHRV.h"
#include "views/ui/frPR.h"
#include "views/ui/frQT.h"
#include "views/ui/frTables.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTableWidget>

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using holter::View;

TEST(ChartValues, ReadTheLiveSeriesAndTreatAMissingOneAsEmpty)
{
    // Trend times are in seconds, while the adapter's start is in days: each point is placed at
    // start + seconds / 86400, so 3600 s lands 1/24 day after 40000.0.
    TTrend t;
    t.add(0.0, 0.8);
    t.add(3600.0, -0.5);
    TTrendGraphicValues trend(&t, 40000.0);
    EXPECT_EQ(trend.count(), 2);
    EXPECT_DOUBLE_EQ(trend.time(0), 40000.0);
    EXPECT_DOUBLE_EQ(trend.time(1), 40000.0 + 3600.0 / 86400.0);
    EXPECT_DOUBLE_EQ(trend.value(1), -0.5);
    t.add(7200.0, 1.0); // no copy: a later point shows at once
    // The histogram adapter, built after the third add, counts all three points of the same live
    // trend.
    EXPECT_EQ(THistogramGraphicValues(&t, 0).count(), 3);

    // The scatter pairs (NN(i), NN(i-1)) for i >= 1 only.
    TLorenzPlotGraphicValues lorenz(&t);
    ASSERT_EQ(lorenz.count(), 2);
    EXPECT_DOUBLE_EQ(lorenz.x(0), -0.5);
    EXPECT_DOUBLE_EQ(lorenz.y(0), 0.8);
    TTrend one;
    one.add(0, 0.9);
    // One point has no predecessor, so it yields no pairs.
    EXPECT_EQ(TLorenzPlotGraphicValues(&one).count(), 0);

    TValueArray spectrum;
    // Two spectra of 256 bins each are stored back to back, so index 3 + 256 is bin 3 of the
    // second spectrum.
    spectrum.values.assign(256 * 2, 0.0);
    spectrum.values[3 + 256] = 0.002;
    TPSDPlotGraphicValues psd(&spectrum);
    // The flat spectrum adapter counts every stored value, here 512.
    EXPECT_EQ(psd.count(), 512);
    TValueArray single;
    single.values.assign(256, 0.0);
    // For one 256-bin spectrum the frequency of bin i is i / 512, so bin 255 gives 255 / 512 =
    // 0.498046875.
    EXPECT_DOUBLE_EQ(TPSDPlotGraphicValues(&single).x(255), 0.498046875);
    // Arguments are 256 bins per spectrum, a start of 40000.0 days and 2 spectra; z(j, i) reads
    // bin j of spectrum i, and spectrum i is placed i hours after the start.
    TPSDPlot3DGraphicValues psd3(&spectrum, 256, 40000.0, 2);
    EXPECT_DOUBLE_EQ(psd3.z(3, 1), 0.002);
    EXPECT_DOUBLE_EQ(psd3.y(1), 40000.0 + 1.0 / 24.0);
    // A bin index of 256 or above, a spectrum index of 2 or above (with 2 spectra) and any
    // negative index all read 0 instead of going outside the values.
    for (auto [j, i] : std::vector<std::pair<int, int>>{{256, 0}, {0, 2}, {-1, 0}, {0, -1}})
        EXPECT_EQ(psd3.z(j, i), 0.0) << j << "," << i;
    // Spectra shorter than the hours they claim read 0 past their end.
    TPSDPlot3DGraphicValues longer(&spectrum, 256, 0, 5);
    // Spectrum 4 would start at value 1024, past the 512 stored, so it reads 0.
    EXPECT_EQ(longer.z(0, 4), 0.0);

    // Minutes 0 with a QT, 1 without beats, 2 with beats but no QT on the
    // channel, 3 with a QTc of exactly 0 (an RR of 0): only 0 and 3 are points.
    TAvgGroupTrend rr, qt, qtc;
    for (TAvgGroupTrend* g : {&rr, &qt, &qtc})
        g->setup(60.0, 4);
    rr.add(0, 0.8);
    qt.add(0, 0.4);
    qtc.add(0, 0.4472);
    // 130 s falls in minute 2 and 190 s in minute 3; minute 1 gets no reading in any series.
    rr.add(130, 0.9);
    rr.add(190, 0.0);
    qtc.add(190, 0.0);
    TQTvsRRPlotGraphicValues qtPlot(&qt, &rr);
    TQTcvsRRPlotGraphicValues qtcPlot(&qtc, &rr);
    // The count covers all four minute groups, including the empty ones, which come back as NaN
    // pairs.
    EXPECT_EQ(qtPlot.count(), 4);
    EXPECT_DOUBLE_EQ(qtPlot.x(0), 0.8);
    EXPECT_DOUBLE_EQ(qtPlot.y(0), 0.4);
    for (int i : {1, 2, 3})
        EXPECT_TRUE(std::isnan(qtPlot.x(i)) && std::isnan(qtPlot.y(i))) << i;
    for (int i : {1, 2})
        EXPECT_TRUE(std::isnan(qtcPlot.x(i)) && std::isnan(qtcPlot.y(i))) << i;
    EXPECT_EQ(qtcPlot.x(3), 0.0);
    EXPECT_EQ(qtcPlot.y(3), 0.0);
    // With no QT series, each y value is NaN rather than 0.
    EXPECT_TRUE(std::isnan(TQTvsRRPlotGraphicValues(nullptr, &rr).y(0)));

    // A group without a reading keeps 0: a line leaves it out, bars keep it.
    TAvgGroupTrend perMinute;
    // Three one-minute groups get readings at 10 s (minute 0) and 130 s (minute 2), which leaves
    // minute 1 empty.
    perMinute.setup(60.0, 3);
    perMinute.add(10.0, 0.16);
    perMinute.add(130.0, 0.18);
    // The third argument set to true gives the line form, where an empty group reads NaN; without
    // it, as for bars, an empty group reads its stored 0.
    TTrendGraphicValues line(&perMinute, 0.0, true), bars(&perMinute, 0.0);
    EXPECT_DOUBLE_EQ(line.value(0), 0.16);
    EXPECT_TRUE(std::isnan(line.value(1)));
    EXPECT_DOUBLE_EQ(line.value(2), 0.18);
    EXPECT_EQ(bars.value(1), 0.0);
    EXPECT_EQ(line.count(), 3);

    // Null series.
    EXPECT_EQ(TTrendGraphicValues(nullptr, 1.0).count(), 0);
    // A null series in line form still reads 0, not NaN, even at index 0.
    EXPECT_EQ(TTrendGraphicValues(nullptr, 1.0, true).value(0), 0.0);
    EXPECT_EQ(THistogramGraphicValues(nullptr, 1.0).count(), 0);
    EXPECT_EQ(TLorenzPlotGraphicValues(nullptr).count(), 0);
    EXPECT_EQ(TPSDPlotGraphicValues(nullptr).count(), 0);
    EXPECT_EQ(TPSDPlot3DGraphicValues(nullptr, 256, 0, 3).z(1, 1), 0.0);
    EXPECT_EQ(TQTcvsRRPlotGraphicValues(nullptr, nullptr).count(), 0);
}

namespace {

// Sums a histogram's bin counts, which lets a test see whether the histogram was recounted after
// beats changed.
int binTotal(const THistogramGraphic& h)
{
    return std::accumulate(h.bins().begin(), h.bins().end(), 0);
}

// Fixture that supplies the study and window. Each test opens the window before it reads any
// frame.
class ResultViewsTest : public testsupport::StudyInWindowTest {
protected:
    // Opens the window at 1100 × 760 with the analyses already up to date.
    void openAnalysed() { openWindow(Analyses::Updated, {1100, 760}); }
    template <class T>
    T& frame(View v)
    {
        // Fetches the window's frame for view v as the frame class the test expects.
        auto* f = dynamic_cast<T*>(window->frame(v));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Deletes every tenth beat and runs the analyses again.
    void editBeatsAndUpdate()
    {
        // Indices 5, 15, 25 and so on are collected first and deleted in one call, so removing a
        // beat does not shift the indices still to be removed.
        std::vector<int> gone;
        for (int i = 5; i < study->beats->getCount(); i += 10)
            gone.push_back(i);
        study->deleteBeats(gone.data(), static_cast<int>(gone.size()));
        holter::updateResults(*study, nullptr);
    }

};

} // namespace

TEST_F(ResultViewsTest, GraphicsViewShowsTheResultsAndRecountsAfterAnAnalysisRun)
{
    openAnalysed();
    window->showView(View::Graphics);
    auto& g = frame<TFrameGraphics>(View::Graphics);
    // Titles and the time span of each chart depend on how many hours the study's beats cover.
    const int hours = study->getBeatHours();
    EXPECT_EQ(g.trendHeartRate->title(), QString("Frecuencia cardíaca - tendencia %1 hs.").arg(hours));
    EXPECT_EQ(g.histogramRR->title(), QString("Intervalo RR - distribución %1hs").arg(hours));
    // The heart-rate trend spans exactly hours / 24 days and starts at the frame's recording
    // start.
    EXPECT_NEAR(g.trendHeartRate->timeTo() - g.trendHeartRate->timeFrom(), hours / 24.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.trendHeartRate->timeFrom(), g.recordingStart);
    // The study has three ST channels, each with a histogram and a trend; the fourth slot stays
    // null.
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(g.histogramST[c], nullptr);
        ASSERT_NE(g.trendST[c], nullptr);
        EXPECT_TRUE(g.trendST[c]->title().startsWith("Desnivel ST por minuto - "));
    }
    EXPECT_EQ(g.histogramST[3], nullptr);
    const int before = binTotal(*g.histogramRR);
    EXPECT_GT(before, 0);
    auto& pr = frame<TFramePR>(View::Pr);
    // The PR histogram's total is taken while the PR view is still hidden.
    const int prBefore = binTotal(*pr.histogramPR[0]);

    editBeatsAndUpdate();
    // With every tenth beat deleted, fewer RR intervals fall into the visible histogram.
    EXPECT_LT(binTotal(*g.histogramRR), before);
    // A hidden view is brought up to date as it is shown.
    EXPECT_FALSE(window->isViewVisible(View::Pr));
    window->showView(View::Pr);
    EXPECT_NE(binTotal(*pr.histogramPR[0]), prBefore);

    // A trend click selects the point at or before it and tells the window.
    int told = 0;
    double selected = 0.0;
    QObject::connect(&g, &TStudyFrame::selectTime, [&](double time) {
        ++told;
        selected = time;
    });
    const double t = g.recordingStart + (3600.0 + 15.0) / 86400.0; // 30-s points
    g.trendHeartRate->setSelectedTime(t);
    // 15 s past the one-hour point falls between points, so the selection goes back to the point
    // at exactly 3600 s.
    EXPECT_NEAR(selected, g.recordingStart + 3600.0 / 86400.0, 1e-9);
    EXPECT_EQ(told, 1);
}

// A chart's whole title shows, in a smaller font where the chart is narrow
// (the ST histograms beside each other in a small window).
TEST_F(ResultViewsTest, EveryChartTitleShowsWhole)
{
    // Uses a smaller window than the other tests so that some charts are narrow.
    openWindow(Analyses::Updated, {900, 640});
    for (View v : {View::Graphics, View::Hrv, View::Qt, View::Pr}) {
        window->showView(v);
        // Processing events lets the layout run, so the chart widths are final before they are
        // measured.
        QApplication::processEvents();
        for (const holter::TChartFrame* chart : window->frame(v)->findChildren<holter::TChartFrame*>()) {
            if (!chart->isVisible() || chart->title().isEmpty())
                continue;
            // The title's pixel width in the chart's title font must fit the chart width less a
            // 10-pixel margin.
            EXPECT_LE(QFontMetrics(chart->titleFont()).horizontalAdvance(chart->title()), chart->width() - 10)
                << chart->title().toStdString() << " in " << chart->width() << " px";
        }
    }
}

TEST_F(ResultViewsTest, LineTrendsStopWithTheBeatsInsteadOfFallingToZero)
{
    // The beats of the last ten minutes are deleted, so the last hour is only
    // partly covered, as when a recording ends mid-hour. The heart-rate and
    // mean-RR lines must not fall to the axis there (a rate of 0 bpm);
    // nothing real lies in the lowest tenth of either chart.
    openAnalysed();
    // Beats in the last 600 s of the covered hours are removed.
    const double end = study->getBeatHours() * 3600.0 - 600.0;
    std::vector<int> gone;
    TBeat beat;
    for (int i = 0; i < study->beats->getCount(); ++i)
        if (study->beats->getBeat(i, beat) && beat.time >= end)
            gone.push_back(i);
    ASSERT_FALSE(gone.empty());
    study->deleteBeats(gone.data(), static_cast<int>(gone.size()));
    holter::updateResults(*study, nullptr);

    const TTrend* bpm = holter::studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::BPM_TREND);
    ASSERT_NE(bpm, nullptr);
    // Walks back from the end past zero values; the two asserts confirm that the bpm trend really
    // ends in zeros, so the drawing check below covers that case.
    int last = bpm->count() - 1;
    while (last >= 0 && bpm->getValue(last) == 0.0)
        --last;
    ASSERT_GE(last, 0);
    ASSERT_LT(last, bpm->count() - 1);

    auto& g = frame<TFrameGraphics>(View::Graphics);
    struct Case {
        TTrendGraphic* chart;
        std::uint32_t color;
    };
    // Each trend is identified by the colour of its line: blue for heart rate, teal for mean RR.
    for (const Case& c : {Case{g.trendHeartRate, holter::tColor(0, 0, 255)},
                          Case{g.trendRRAverage, holter::tColor(0, 128, 128)}}) {
        c.chart->updateGraphic();
        const QImage& img = c.chart->graphic();
        const holter::TChartArea& p = c.chart->areas().plot;
        // Image rows grow downward, so any row below `low` lies in the lowest tenth of the plot
        // area.
        const int low = p.bottom + holter::chartPixel(0.1 * (p.top - p.bottom));
        int traced = 0, nearAxis = 0;
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
                if (holter::tColorFromRgb(img.pixel(x, y)) == c.color)
                    (y > low ? nearAxis : traced) += 1;
        EXPECT_GT(traced, 0) << c.chart->title().toStdString();
        EXPECT_EQ(nearAxis, 0) << c.chart->title().toStdString();
    }
}

TEST_F(ResultViewsTest, TablesViewFillsHourRowsAndARowMovesTheStrip)
{
    openAnalysed();
    window->showView(View::Tables);
    auto& t = frame<TFrameTables>(View::Tables);
    const int hours = study->getBeatHours();
    // The general table has one row per covered hour, and the first row is labelled with the
    // recording's start time.
    ASSERT_EQ(t.table->rowCount(), hours);
    EXPECT_EQ(t.table->columnCount(), 13);
    EXPECT_EQ(t.tableBrady->columnCount(), 5);
    EXPECT_EQ(t.tableST->columnCount(), 13);
    EXPECT_EQ(t.table->item(0, 0)->text(), "10:30");
    EXPECT_TRUE(t.table->isVisibleTo(&t));
    EXPECT_TRUE(t.btTable->isChecked());
    // Column 1 holds the beat count of the hour, kept here to check that it changes after the
    // edit.
    const QString beats = t.table->item(0, 1)->text();

    // The ST button shows the ST table and hides the general one.
    t.btTableST->click();
    EXPECT_TRUE(t.tableST->isVisibleTo(&t));
    EXPECT_FALSE(t.table->isVisibleTo(&t));

    editBeatsAndUpdate();
    EXPECT_NE(t.table->item(0, 1)->text(), beats);
    EXPECT_TRUE(t.tableST->isVisibleTo(&t)); // the chosen table stays

    int told = 0;
    double selected = 0.0;
    QObject::connect(&t, &TStudyFrame::selectTime, [&](double time) {
        ++told;
        selected = time;
    });
    t.table->selectRow(1);
    // Row 1 is the second hour, so it selects the recording start plus 1/24 day.
    EXPECT_DOUBLE_EQ(selected, t.recordingStart + 1.0 / 24.0);
    EXPECT_EQ(told, 1);
    t.table->clearSelection(); // losing the selection tells nothing
    EXPECT_EQ(told, 1);
}

// The general table counts the beats of the first hour, a first beat that
// starts before the recording (its window reaches back past the first
// sample) among them, the same after an edit and its update (F5) as when
// the study is opened again.
TEST_F(ResultViewsTest, TheGeneralTableCountsTheSameAfterAnUpdateAsAfterReopening)
{
    TBeat first;
    ASSERT_TRUE(study->beats->getBeat(0, first));
    // Moving the first beat to -0.03 s puts it before the recording's first sample; the loop below
    // still counts it, because it walks beats in order and stops only at 3600 s.
    first.time = -0.03;
    study->beats->updateBeat(first);
    auto validInFirstHour = [this] {
        int n = 0;
        TBeat b;
        for (bool more = study->beats->getFirstBeat(b); more && b.time < 3600.0;
             more = study->beats->getNextBeat(b.index, b))
            n += b.valid ? 1 : 0;
        return std::to_string(n);
    };
    // Reads column 1 (the beat count) of every hour row in the general table.
    auto hourCounts = [this] {
        auto& t = frame<TFrameTables>(View::Tables);
        std::vector<std::string> out;
        for (int r = 0; r < t.table->rowCount(); ++r)
            out.push_back(t.table->item(r, 1)->text().toStdString());
        return out;
    };

    openAnalysed();
    window->showView(View::Tables);
    // Beats 5, 6 and 7 are deleted and the results updated while the tables view is shown.
    const int gone[] = {5, 6, 7};
    study->deleteBeats(gone, 3);
    holter::updateResults(*study, nullptr);
    const std::vector<std::string> updated = hourCounts();
    ASSERT_FALSE(updated.empty());
    EXPECT_EQ(updated.front(), validInFirstHour());

    // The window, database and study are reopened and the window opened again, and the hour counts
    // must match those shown after the update.
    closeWindow();
    openDatabase();
    openStudy();
    openAnalysed();
    window->showView(View::Tables);
    EXPECT_EQ(hourCounts(), updated);
}

TEST_F(ResultViewsTest, HrvSpectraAndBandTrendsFitTheirValues)
{
    openAnalysed();
    auto& h = frame<TFrameHRV>(View::Hrv);
    // Returns 0 for an empty sequence, so max_element is never called on one.
    auto largest = [&](const auto& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    using H = THRVAnalysis;
    auto spectrum = [&](const char* name) { return largest(holter::studyValueArray(study, H::NAME, name)->values); };
    auto power = [&](const char* name) { return largest(holter::studyTrend(study, H::NAME, name)->values); };
    // The highest value over the whole, awake and asleep spectra is the value each PSD plot's y
    // range is checked against.
    const double top = std::max({spectrum(H::PSD), spectrum(H::PSD_AWAKE), spectrum(H::PSD_ASLEEP)});
    ASSERT_GT(top, 0.001); // the study's spectra run above the smallest axis
    for (TPlotGraphic* p : {h.plotPSD, h.plotPSDAwake, h.plotPSDAsleep}) {
        // Each plot's top must reach the highest spectrum value without passing 2.5 times it.
        EXPECT_GE(p->yMax(), top);
        EXPECT_LE(p->yMax(), 2.5 * top);
    }
    EXPECT_GE(h.plot3DPSD->zMax(), spectrum(THRVAnalysis::PSD_PER_HOUR));
    const std::pair<TTrendGraphic*, const char*> bands[] = {{h.trendVLFPower, THRVAnalysis::VLF_POWER_5MIN_TREND},
                                                            {h.trendLFPower, THRVAnalysis::LF_POWER_5MIN_TREND},
                                                            {h.trendHFPower, THRVAnalysis::HF_POWER_5MIN_TREND}};
    for (const auto& [chart, name] : bands) {
        EXPECT_GE(chart->valueMax(), power(name)) << name;
        // A band-power trend's axis keeps a top of at least 2000 even when its values are smaller.
        EXPECT_GE(chart->valueMax(), 2000.0) << name;
    }

    // A refresh that leaves the tops where they are keeps the range the user set.
    h.plotPSD->normalize();
    const double shown = h.plotPSD->yMax();
    // The normalized top differs from the awake plot's top, so the check after refresh can show
    // that the normalized range was kept.
    ASSERT_NE(shown, h.plotPSDAwake->yMax());
    h.refresh();
    EXPECT_EQ(h.plotPSD->yMax(), shown);
}

// A figure short of the NN intervals it needs is drawn as nothing, as the
// tables print "-": the second hour keeps 60 beats, all in the awake window,
// so its hourly figures and spectrum and the awake spectrum have no data.
TEST_F(ResultViewsTest, HrvChartsDrawNothingForAFigureWithoutItsData)
{
    openAnalysed();
    // The study covers two hours: hour 1 keeps its beats, and hour 2 keeps only 60 beats.
    ASSERT_EQ(study->getBeatHours(), 2);
    using H = THRVAnalysis;
    const auto* hrv = dynamic_cast<const H*>(study->getAnalysis(H::NAME));
    ASSERT_NE(hrv, nullptr);
    std::vector<int> gone;
    int kept = 0;
    TBeat beat;
    for (int i = 0; i < study->beats->getCount(); ++i)
        if (study->beats->getBeat(i, beat) && beat.time >= 3600.0) {
            // A second-hour beat is kept only if it lies at least 600 s past awakeStart and fewer
            // than 60 have been kept; every other beat in the second hour is deleted.
            if (beat.time >= hrv->awakeStart + 600.0 && kept < 60)
                ++kept;
            else
                gone.push_back(i);
        }
    study->deleteBeats(gone.data(), static_cast<int>(gone.size()));
    holter::updateResults(*study, nullptr);
    window->showView(View::Hrv);
    auto& h = frame<TFrameHRV>(View::Hrv);
    h.btGraphicsTime->click();
    ASSERT_TRUE(hrv->hasData(H::SDNN_PER_HOUR, 0));
    ASSERT_FALSE(hrv->hasData(H::SDNN_PER_HOUR, 1));
    ASSERT_FALSE(hrv->hasData(H::PSD_AWAKE));
    ASSERT_TRUE(hrv->hasData(H::PSD));
    // Rows 0 to 2 are summary rows, so row 4 is hour 2, and its column 3 shows "-".
    EXPECT_EQ(h.tableTime->item(4, 3)->text(), "-");

    // Computed all the same.
    ASSERT_GT(holter::studyTrend(study, H::NAME, H::SDNN_PER_HOUR)->getValue(1), 0.0);
    const std::pair<TTrendGraphic*, const char*> hourly[] = {
        {h.trendSDNN, H::SDNN_PER_HOUR}, {h.trendRMSSD, H::RMSSD_PER_HOUR}, {h.trendPNN50, H::PNN50_PER_HOUR}};
    for (const auto& [chart, name] : hourly) {
        const TTrend* series = holter::studyTrend(study, H::NAME, name);
        chart->setSelectedTime(h.recordingStart + 0.5 / 24.0);
        EXPECT_DOUBLE_EQ(chart->selectedValue(), series->getValue(0)) << name;
        // Halfway through hour 2 the chart reads NaN, although the stored value is positive.
        chart->setSelectedTime(h.recordingStart + 1.5 / 24.0);
        EXPECT_TRUE(std::isnan(chart->selectedValue())) << name;
    }

    // The band powers of the 5-minute segment holding the 60 beats: none.
    h.btGraphicsFreq->click();
    // The kept beats start 600 s after awakeStart, so +610 s falls in their 5-minute segment.
    const double keptAt = h.recordingStart + (hrv->awakeStart + 610.0) / 86400.0;
    for (TTrendGraphic* chart : {h.trendVLFPower, h.trendLFPower, h.trendHFPower}) {
        // 310 s is in the second 5-minute segment of hour 1, which has full data.
        chart->setSelectedTime(h.recordingStart + 310.0 / 86400.0);
        EXPECT_TRUE(std::isfinite(chart->selectedValue()));
        chart->setSelectedTime(keptAt);
        EXPECT_TRUE(std::isnan(chart->selectedValue()));
    }

    // The awake spectrum draws as a plot without values would.
    ASSERT_GT(*std::max_element(holter::studyValueArray(study, H::NAME, H::PSD_AWAKE)->values.begin(),
                                holter::studyValueArray(study, H::NAME, H::PSD_AWAKE)->values.end()),
              0.0);
    h.plotPSDAwake->updateGraphic();
    // A copy is kept so it can be compared with the image drawn from an empty adapter.
    const QImage drawn = h.plotPSDAwake->graphic().copy();
    TPSDPlotGraphicValues none(nullptr);
    h.plotPSDAwake->setValues(&none);
    h.plotPSDAwake->updateGraphic();
    EXPECT_EQ(drawn, h.plotPSDAwake->graphic());
    // The hourly spectra: the first hour's, not the second's.
    const TValueArray* spectra = holter::studyValueArray(study, H::NAME, H::PSD_PER_HOUR);
    // With the analysis and figure name passed in, the adapter asks the analysis whether each hour
    // has data: hour 0 reads the raw spectrum and hour 1 reads NaN, not 0.
    TPSDPlot3DGraphicValues shown(spectra, 256, h.recordingStart, 2, TMeasuredBy{hrv, H::PSD_PER_HOUR});
    for (int j : {3, 40}) {
        EXPECT_EQ(shown.z(j, 0), spectra->values[static_cast<std::size_t>(j)]);
        EXPECT_TRUE(std::isnan(shown.z(j, 1)));
    }
    // Binds the frame to the study again, so the awake plot no longer uses the local empty
    // adapter.
    h.setStudy(study);
}

TEST_F(ResultViewsTest, HrvQtAndPrViewsBindTheirChartsWithTheHourCount)
{
    openAnalysed();
    const int hours = study->getBeatHours();
    auto& h = frame<TFrameHRV>(View::Hrv);
    EXPECT_EQ(h.trendSDNN->title(), QString("SDNN - %1 horas").arg(hours));
    EXPECT_EQ(h.plotPSD->title(), QString("Espectro de potencia - %1 horas").arg(hours));
    EXPECT_EQ(h.histogramNN->title(), "Intervalos NN");
    // Three summary rows (whole recording, awake, asleep) are followed by one row per hour.
    EXPECT_EQ(h.tableTime->rowCount(), 3 + hours);
    EXPECT_EQ(h.tableFreq->columnCount(), 11);
    EXPECT_EQ(h.tableTime->item(0, 0)->text(), QString("%1 hs.").arg(hours));
    // Summary rows have a light grey background.
    EXPECT_EQ(h.tableTime->item(0, 0)->background().color(), QColor(221, 221, 221));
    EXPECT_TRUE(h.summary[0]->text().endsWith(" ms."));
    EXPECT_TRUE(h.btTableTime->isChecked());
    EXPECT_TRUE(h.tableTime->isVisibleTo(&h));
    h.btGraphicsFreq->click();
    EXPECT_TRUE(h.scrollBoxFreq->isVisibleTo(&h));
    EXPECT_FALSE(h.tableTime->isVisibleTo(&h));
    EXPECT_GT(binTotal(*h.histogramNN), 0);

    auto& q = frame<TFrameQT>(View::Qt);
    // The QT and PR charts sit at fixed vertical positions inside their pages.
    EXPECT_EQ(q.plotQT[1]->geometry().top(), 240);
    EXPECT_EQ(q.trendQT[1]->geometry().top(), 180);
    EXPECT_EQ(q.trendRRQT->geometry().top(), 540);
    EXPECT_EQ(q.trendRRQT->title(), QString("Tendencia RR normal %1 hs.").arg(hours));
    EXPECT_TRUE(q.btGraphicsQT->isChecked());
    q.btGraphicsQTc->click();
    EXPECT_TRUE(q.scrollBoxQTc->isVisibleTo(&q));
    EXPECT_FALSE(q.scrollBoxQT->isVisibleTo(&q));

    auto& p = frame<TFramePR>(View::Pr);
    EXPECT_EQ(p.histogramPR[2]->geometry().top(), 400);
    // The PR histogram has one bin per 0.01 step from 0 to 0.3, as histogramBinCount computes.
    EXPECT_EQ(static_cast<int>(p.histogramPR[0]->bins().size()), holter::histogramBinCount(0, 0.3, 0.01));
    EXPECT_NEAR(p.trendPR[0]->timeTo() - p.trendPR[0]->timeFrom(), hours / 24.0, 1e-9);
}

// A summary row counts the NN intervals it holds: the whole recording those
// of its hour rows, the awake row those of its window (12:00 to 18:00 takes
// the end of a recording from 10:30), the asleep row none (00:00 to 06:00).
TEST_F(ResultViewsTest, HrvSummaryRowsCountTheIntervalsTheirRowsHold)
{
    openAnalysed();
    window->showView(View::Hrv);
    auto& h = frame<TFrameHRV>(View::Hrv);
    const auto* hrv = dynamic_cast<const THRVAnalysis*>(study->getAnalysis(THRVAnalysis::NAME));
    ASSERT_NE(hrv, nullptr);
    const TTrend* nn = holter::studyTrend(study, THRVAnalysis::NAME, THRVAnalysis::NN_TREND);
    ASSERT_NE(nn, nullptr);
    int awake = 0;
    for (int i = 0; i < nn->count(); ++i)
        awake += nn->getTime(i) > hrv->awakeStart && nn->getTime(i) < hrv->awakeEnd;
    // The awake window must hold some, but not all, of the intervals, so rows 0 and 1 differ.
    ASSERT_GT(awake, 1);
    ASSERT_LT(awake, nn->count());
    for (QTableWidget* table : {h.tableTime, h.tableFreq}) {
        ASSERT_GT(table->rowCount(), 3);
        long long hours = 0;
        // Hour rows start at row 3, and their column-1 counts add up to the figure in row 0.
        for (int r = 3; r < table->rowCount(); ++r)
            hours += table->item(r, 1)->text().toLongLong();
        EXPECT_GT(hours, 0);
        EXPECT_EQ(table->item(0, 1)->text(), QString::number(hours));
        EXPECT_EQ(table->item(1, 1)->text(), QString::number(awake));
        // Row 2, the asleep window, holds no intervals, so its count and first figure show "-".
        EXPECT_EQ(table->item(2, 1)->text(), "-");
        EXPECT_EQ(table->item(2, 2)->text(), "-");
    }
}

TEST_F(ResultViewsTest, WithoutAnalysesTheViewsShowEmptyChartsAndDashes)
{
    // Opens the study without running any analyses.
    openWindow(Analyses::None, {900, 600});
    auto& g = frame<TFrameGraphics>(View::Graphics);
    EXPECT_TRUE(g.histogramRR->bins().empty() || binTotal(*g.histogramRR) == 0);
    // Refreshing each frame with no results must still complete, leaving empty charts and dashes.
    g.refresh();
    auto& t = frame<TFrameTables>(View::Tables);
    EXPECT_EQ(t.table->rowCount(), 0);
    auto& h = frame<TFrameHRV>(View::Hrv);
    h.refresh();
    EXPECT_EQ(h.summary[0]->text(), "-");
    // The three summary rows remain even with no hour rows.
    EXPECT_EQ(h.tableTime->rowCount(), 3);
    EXPECT_EQ(h.tableTime->item(1, 2)->text(), "-");
    frame<TFrameQT>(View::Qt).refresh();
    frame<TFramePR>(View::Pr).refresh();
    // Views can also be shown by name, including every view left empty above.
    for (const char* v : {"graphics", "tables", "hrv", "qt", "pr"})
        window->showView(v);
}
