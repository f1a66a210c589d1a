/*
 * Shows the study's heart-rate variability. A fixed-width left panel holds seven summary values
 * and four buttons, which switch a stacked layout between a time-domain table, time-domain charts,
 * a frequency-domain table and frequency-domain charts. The constructor creates every chart once,
 * at fixed positions on two chart pages. setStudy binds the charts to the study's HRV results
 * through value objects this frame owns, titles them with the hour count and shows the time table.
 * refresh fills the summary, redraws both pages, refits frequency axes whose tops changed, and
 * refills both tables.
 */
#include "views/ui/frHRV.h"

#include "analysis/holterAnalysis.h"
#include "analysis/resultCharts.h"
#include "analysis/trend.h"
#include "controls/HistogramGraphic.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "views/hourTables.h"
#include "views/studyResults.h"
#include "views/ui/chartPage.h"
#include "views/ui/chartValues.h"
#include "views/ui/frameParts.h"
#include "views/ui/frameTableView.h"
#include "analysis/hrvAnalysis.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using holter::i18n::pluralId;
using holter::i18n::textId;
using holter::uiText;
using holter::viewTitle;
namespace charts = holter::charts;

namespace {

// The points of each hour's spectrum, one after the other in their result.
constexpr int kHourSpectrumPoints = 256;

} // namespace

TFrameHRV::TFrameHRV(QWidget* owner) : TStudyFrame(owner)
{
    QHBoxLayout* body = holter::createFrameRow(this);

    auto* panel1 = new QWidget(this);
    QFont bold = font();
    bold.setBold(true);
    const char* captions[] = {textId("SDNN"),  textId("SDNN index"), textId("SDANN index"), textId("RMSSD"),
                              textId("PNN50"), textId("HRV index"),  textId("TINN index")};
    // The captions' column widens to the longest translated caption.
    int captionWidth = 90;
    // Each caption adds its width in the bold font plus 2 px, and the widest one sets the column,
    // never below 90 px.
    for (const char* caption : captions)
        captionWidth = std::max(captionWidth, QFontMetrics(bold).horizontalAdvance(uiText(caption)) + 2);
    // The value label spans captionWidth + 8 to captionWidth + 59, so the panel is 4 px wider than
    // its right edge.
    const int panelWidth = captionWidth + 63;
    panel1->setFixedWidth(panelWidth);
    for (int i = 0; i < 7; ++i) {
        auto* caption = new QLabel(uiText(captions[i]), panel1);
        caption->setFont(bold);
        // Rows are 20 px apart from y = 8, so the seventh ends at 146, just above the first button
        // at 152.
        caption->setGeometry(6, 8 + 20 * i, captionWidth, 18);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* value = new QLabel(panel1);
        value->setGeometry(captionWidth + 8, 8 + 20 * i, 51, 18);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setAutoFillBackground(true);
        QPalette p = value->palette();
        p.setColor(QPalette::Window, Qt::white);
        value->setPalette(p);
        // summary[i] is the value label beside caption i; refresh fills it by the same index.
        summary[static_cast<std::size_t>(i)] = value;
    }
    buttons = new QButtonGroup(this);
    btTableTime = holter::createViewButton(uiText("Tabla (tiempo)"), *buttons, panel1, panelWidth);
    btGraphicsTime = holter::createViewButton(uiText("Gráficos (tiempo)"), *buttons, panel1, panelWidth);
    btTableFreq = holter::createViewButton(uiText("Tabla (frec.)"), *buttons, panel1, panelWidth);
    btGraphicsFreq = holter::createViewButton(uiText("Gráficos (frec.)"), *buttons, panel1, panelWidth);
    int top = 152;
    // The buttons stack 40 px apart, at 152, 192, 232 and 272.
    for (QAbstractButton* b : {btTableTime, btGraphicsTime, btTableFreq, btGraphicsFreq}) {
        b->move(0, top);
        top += 40;
    }
    body->addWidget(panel1);

    auto* panelRight = new QWidget(this);
    panes = new QStackedLayout(panelRight);
    tableTime = holter::createReportTable(panelRight);
    tableFreq = holter::createReportTable(panelRight);
    scrollBoxTime = new TChartPage(panelRight, 880);
    scrollBoxFreq = new TChartPage(panelRight, 880);
    // The pages are shown by widget, through showOnly, so their order in the stack does not
    // matter.
    for (QWidget* w : {static_cast<QWidget*>(tableTime), static_cast<QWidget*>(scrollBoxTime),
                       static_cast<QWidget*>(tableFreq), static_cast<QWidget*>(scrollBoxFreq)})
        panes->addWidget(w);
    body->addWidget(panelRight, 1);

    // The charts and tables exist before any study is set, and the tables are first filled with a
    // null study.
    createCharts();
    fillTableTime();
    fillTableFreq();

    // These clicks go straight to their handlers, with no HandlerGuard.
    connect(btTableTime, &QAbstractButton::clicked, this, &TFrameHRV::btTableTimeClick);
    connect(btGraphicsTime, &QAbstractButton::clicked, this, &TFrameHRV::btGraphicsTimeClick);
    connect(btTableFreq, &QAbstractButton::clicked, this, &TFrameHRV::btTableFreqClick);
    connect(btGraphicsFreq, &QAbstractButton::clicked, this, &TFrameHRV::btGraphicsFreqClick);
}

TFrameHRV::~TFrameHRV()
{
    holter::deleteFrameCharts(this);
}

TTrendGraphic* TFrameHRV::makeTrend(TChartPage* page, int left, int top, int margin, int height,
                                    const holter::TResultChart& chart, const char* title)
{
    auto* t = new TTrendGraphic(page->page());
    holter::applyChart(*t, chart);
    t->setTitle(uiText(title));
    page->place(t, left, top, 0, height, margin);
    // The trend reports clicks and double-clicks to trendSelectTime and trendDblClick.
    holter::connectTrend(t, this);
    return t;
}

TPlotGraphic* TFrameHRV::makePSDPlot(int top, const holter::TResultChart& chart, const char* title)
{
    auto* p = new TPlotGraphic(scrollBoxFreq->page());
    holter::applyChart(*p, chart);
    p->setTitle(uiText(title));
    scrollBoxFreq->place(p, 0, top, 240, 160);
    return p;
}

void TFrameHRV::createCharts()
{
    auto histogram = [this](int top, const holter::TResultChart& chart, const char* title) {
        auto* h = new THistogramGraphic(scrollBoxTime->page());
        holter::applyChart(*h, chart);
        h->setTitle(uiText(title));
        // Time-page histograms are 160 by 160 at the left edge, stacked by their top offset.
        scrollBoxTime->place(h, 0, top, 160, 160);
        return h;
    };
    // On the time page, the left column holds the two histograms and the Lorenz plot at tops 0,
    // 160 and 320, with the hourly trends beside them at left 160. The two 5-minute trends sit
    // below at tops 480 and 680.
    histogramNN = histogram(0, charts::nnHistogram, textId("Intervalos NN"));
    histogramNNDiff = histogram(160, charts::nnDiffHistogram, textId("Diferencia NN(i) - NN(i-1)"));

    plotLorenz = new TPlotGraphic(scrollBoxTime->page());
    holter::applyChart(*plotLorenz, charts::lorenzPlot);
    plotLorenz->setTitle(uiText("Lorenz - NN(i)/NN(i-1)"));
    scrollBoxTime->place(plotLorenz, 0, 320, 160, 160);

    trendSDNN = makeTrend(scrollBoxTime, 160, 0, 180, 160, charts::sdnnHourlyTrend, textId("SDNN - 24 horas"));
    trendRMSSD = makeTrend(scrollBoxTime, 160, 160, 180, 160, charts::rmssdHourlyTrend, textId("RMSSD - 24 horas"));
    trendPNN50 = makeTrend(scrollBoxTime, 160, 320, 180, 160, charts::pnn50HourlyTrend, textId("PNN50 - 24 horas"));
    trendAVGNN5 = makeTrend(scrollBoxTime, 0, 480, 20, 200, charts::avgNN5Trend, textId("NN promedio - segmentos 5 min."));
    trendSDNN5 = makeTrend(scrollBoxTime, 0, 680, 20, 200, charts::sdnn5Trend, textId("SDNN - segmentos 5 min."));

    // On the frequency page, the three spectra are 240 wide at tops 0, 160 and 320, with the
    // band-power trends beside them at left 240. The hourly 3D spectra sit below at 480.
    plotPSD = makePSDPlot(0, charts::spectrumPlot, textId("Espectro de potencia - 24 horas"));
    plotPSDAwake = makePSDPlot(160, charts::spectrumAwakePlot, textId("Espectro de potencia - vigilia"));
    plotPSDAsleep = makePSDPlot(320, charts::spectrumAsleepPlot, textId("Espectro de potencia - sueño"));
    trendVLFPower = makeTrend(scrollBoxFreq, 240, 0, 260, 160, charts::vlfPowerTrend,
                              textId("Potencia VLF - tendencia 24 horas"));
    trendLFPower = makeTrend(scrollBoxFreq, 240, 160, 260, 160, charts::lfPowerTrend,
                             textId("Potencia LF - tendencia 24 horas"));
    trendHFPower = makeTrend(scrollBoxFreq, 240, 320, 260, 160, charts::hfPowerTrend,
                             textId("Potencia HF - tendencia 24 horas"));

    plot3DPSD = new TPlot3DGraphic(scrollBoxFreq->page());
    holter::applyChart(*plot3DPSD, charts::hourlySpectraPlot);
    plot3DPSD->setInteraction(TPlot3DGraphic::giZoom);
    plot3DPSD->setTitle(uiText("Espectro de potencia - 24 horas"));
    scrollBoxFreq->place(plot3DPSD, 0, 480, 0, 400, 20);
}

void TFrameHRV::setStudy(THolterStudy* s)
{
    study = s;
    if (study)
        followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = holter::studyRecordingStart(study);
    const int hours = holter::studyBeatHours(study);
    // The end is in days: an 18-hour study gives recordingStart + 0.75.
    const double end = recordingStart + hours / 24.0;
    auto trend = [&](const char* name) { return holter::studyTrend(study, THRVAnalysis::NAME, name); };
    // A figure short of its data is drawn as nothing, as the tables print "-".
    const THolterAnalysis* hrv = study ? study->getAnalysis(THRVAnalysis::NAME) : nullptr;

    auto bindHistogram = [&](THistogramGraphic* h, const char* name) {
        // Each setStudy appends new values objects; the vectors keep the older ones alive, so no
        // chart is left pointing at a freed one.
        histogramValues.push_back(std::make_unique<THistogramGraphicValues>(trend(name), recordingStart));
        h->setValues(histogramValues.back().get());
    };
    auto bindTrend = [&](TTrendGraphic* t, const char* name, holter::i18n::PluralId title) {
        trendValues.push_back(std::make_unique<TTrendGraphicValues>(trend(name), recordingStart,
                                                                    t->style() == TTrendGraphic::gsLine,
                                                                    TMeasuredBy{hrv, name}));
        t->setValues(trendValues.back().get());
        t->setTimeLimits(recordingStart, end);
        // A title is replaced only when a plural id is given; the two 5-minute trends keep the
        // titles from createCharts.
        if (title.one)
            t->setTitle(viewTitle(title, hours));
    };
    auto bindPSD = [&](TPlotGraphic* p, const char* name) {
        psdValues.push_back(std::make_unique<TPSDPlotGraphicValues>(
            holter::studyValueArray(study, THRVAnalysis::NAME, name), TMeasuredBy{hrv, name}));
        p->setValues(psdValues.back().get());
    };

    bindHistogram(histogramNN, THRVAnalysis::NN_TREND);
    bindHistogram(histogramNNDiff, THRVAnalysis::NN_DIFF_TREND);
    // The Lorenz plot is built from the same NN series as the NN histogram.
    lorenzValues.push_back(std::make_unique<TLorenzPlotGraphicValues>(trend(THRVAnalysis::NN_TREND)));
    plotLorenz->setValues(lorenzValues.back().get());
    bindTrend(trendSDNN, THRVAnalysis::SDNN_PER_HOUR, pluralId("SDNN - %d hora", "SDNN - %d horas"));
    bindTrend(trendRMSSD, THRVAnalysis::RMSSD_PER_HOUR, pluralId("RMSSD - %d hora", "RMSSD - %d horas"));
    bindTrend(trendPNN50, THRVAnalysis::PNN50_PER_HOUR, pluralId("PNN50 - %d hora", "PNN50 - %d horas"));
    bindTrend(trendAVGNN5, THRVAnalysis::AVGNN5_TREND, {});
    bindTrend(trendSDNN5, THRVAnalysis::SDNN5_TREND, {});
    bindPSD(plotPSD, THRVAnalysis::PSD);
    // Only the 24-hour spectrum's title carries the hour count; the awake and asleep titles stay
    // as created.
    plotPSD->setTitle(viewTitle(pluralId("Espectro de potencia - %d hora", "Espectro de potencia - %d horas"), hours));
    bindPSD(plotPSDAwake, THRVAnalysis::PSD_AWAKE);
    bindPSD(plotPSDAsleep, THRVAnalysis::PSD_ASLEEP);
    bindTrend(trendVLFPower, THRVAnalysis::VLF_POWER_5MIN_TREND, pluralId("Potencia VLF - tendencia %d hora", "Potencia VLF - tendencia %d horas"));
    bindTrend(trendLFPower, THRVAnalysis::LF_POWER_5MIN_TREND, pluralId("Potencia LF - tendencia %d hora", "Potencia LF - tendencia %d horas"));
    bindTrend(trendHFPower, THRVAnalysis::HF_POWER_5MIN_TREND, pluralId("Potencia HF - tendencia %d hora", "Potencia HF - tendencia %d horas"));
    // The hourly spectra are read 256 points per hour over the analysis' hours, or zero hours
    // without an analysis. Their Y axis spans the recording's clock times.
    psd3DValues.push_back(std::make_unique<TPSDPlot3DGraphicValues>(
        holter::studyValueArray(study, THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR), kHourSpectrumPoints, recordingStart,
        hrv ? hrv->getHours() : 0, TMeasuredBy{hrv, THRVAnalysis::PSD_PER_HOUR}));
    plot3DPSD->setValues(psd3DValues.back().get());
    plot3DPSD->setYValueLimits(recordingStart, end);
    plot3DPSD->setTitle(viewTitle(pluralId("Espectro de potencia - %d hora", "Espectro de potencia - %d horas"), hours));

    refresh();
    // The click handler is called directly because setChecked does not emit clicked.
    btTableTimeClick();
    btTableTime->setChecked(true);
}

void TFrameHRV::refresh()
{
    const QStringList values = holter::hrvSummary(study);
    for (std::size_t i = 0; i < summary.size(); ++i)
        summary[i]->setText(values.value(static_cast<int>(i)));
    updateGraphicsTime();
    fillTableTime();
    updateGraphicsFreq();
    fillTableFreq();
}

void TFrameHRV::updateGraphicsTime()
{
    for (THistogramGraphic* h : {histogramNN, histogramNNDiff}) {
        // Histograms are recalculated from their series before they are redrawn.
        h->recalculate();
        h->updateGraphic();
    }
    plotLorenz->updateGraphic();
    for (TTrendGraphic* t : {trendSDNN, trendRMSSD, trendPNN50, trendAVGNN5, trendSDNN5})
        t->updateGraphic();
}

void TFrameHRV::fitFreqAxes()
{
    // The axes fit what is drawn: a figure without its data is not.
    const THolterAnalysis* hrv = study ? study->getAnalysis(THRVAnalysis::NAME) : nullptr;
    auto spectra = [&](const char* name, int pointsEach = 0) {
        return drawnSpectra(holter::studyValueArray(study, THRVAnalysis::NAME, name), pointsEach, {hrv, name});
    };
    auto powers = [&](const char* name) {
        return drawnValues(holter::studyTrend(study, THRVAnalysis::NAME, name), {hrv, name});
    };
    // freqAxisTops[0] is shared by the three spectra, [1] is the 3D plot, and [2] to [4] are the
    // VLF, LF and HF trends. Only the top is compared, and an axis is applied again only when its
    // top differs.
    auto changed = [this](std::size_t i, const holter::ValueAxis& axis) {
        if (freqAxisTops[i] == axis.max)
            return false;
        freqAxisTops[i] = axis.max;
        return true;
    };
    // One axis is fitted over all three spectra, so the 24-hour, awake and asleep plots share a
    // scale.
    const holter::ValueAxis spectrum = holter::fittedAxis(
        charts::spectrumPlot, {spectra(THRVAnalysis::PSD), spectra(THRVAnalysis::PSD_AWAKE), spectra(THRVAnalysis::PSD_ASLEEP)});
    if (changed(0, spectrum)) {
        const std::pair<TPlotGraphic*, const holter::TResultChart*> plots[] = {
            {plotPSD, &charts::spectrumPlot}, {plotPSDAwake, &charts::spectrumAwakePlot}, {plotPSDAsleep, &charts::spectrumAsleepPlot}};
        for (const auto& [plot, chart] : plots)
            holter::applyValueAxis(*plot, *chart, spectrum);
    }
    const holter::ValueAxis hourly =
        holter::fittedAxis(charts::hourlySpectraPlot, {spectra(THRVAnalysis::PSD_PER_HOUR, kHourSpectrumPoints)});
    if (changed(1, hourly))
        holter::applyValueAxis(*plot3DPSD, charts::hourlySpectraPlot, hourly);
    const std::pair<TTrendGraphic*, const holter::TResultChart*> bands[] = {{trendVLFPower, &charts::vlfPowerTrend},
                                                                            {trendLFPower, &charts::lfPowerTrend},
                                                                            {trendHFPower, &charts::hfPowerTrend}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Each band's axis is fitted to the trend named by its chart's result.
        const holter::ValueAxis power = holter::fittedAxis(*bands[i].second, {powers(bands[i].second->result)});
        if (changed(2 + i, power))
            holter::applyValueAxis(*bands[i].first, power);
    }
}

void TFrameHRV::updateGraphicsFreq()
{
    fitFreqAxes();
    for (TPlotGraphic* p : {plotPSD, plotPSDAwake, plotPSDAsleep})
        p->updateGraphic();
    for (TTrendGraphic* t : {trendVLFPower, trendLFPower, trendHFPower})
        t->updateGraphic();
    plot3DPSD->updateGraphic();
}

void TFrameHRV::shadeRows(QTableWidget& table)
{
    // Each row's cells get hrvRowBackground of the row index; empty cells are skipped.
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (QTableWidgetItem* item = table.item(r, c))
                item->setBackground(holter::hrvRowBackground(r));
}

void TFrameHRV::fillTableTime()
{
    // Shading is applied after each refill, since the fill rebuilds the table's items.
    holter::fillReportTable(*tableTime, holter::hrvTimeTable(study, recordingStart));
    shadeRows(*tableTime);
}

void TFrameHRV::fillTableFreq()
{
    holter::fillReportTable(*tableFreq, holter::hrvFreqTable(study, recordingStart));
    shadeRows(*tableFreq);
}

void TFrameHRV::showOnly(QWidget* shown)
{
    // The stacked layout shows only the chosen pane.
    panes->setCurrentWidget(shown);
}

void TFrameHRV::btTableTimeClick() { showOnly(tableTime); }
void TFrameHRV::btGraphicsTimeClick() { showOnly(scrollBoxTime); }
void TFrameHRV::btTableFreqClick() { showOnly(tableFreq); }
void TFrameHRV::btGraphicsFreqClick() { showOnly(scrollBoxFreq); }

void TFrameHRV::trendSelectTime(QObject* sender)
{
    holter::selectTrendTime(*this, sender);
}

void TFrameHRV::trendDblClick(QObject* sender)
{
    holter::resetTrendZoom(sender);
}
