/*
 * Shows the study's heart-rate, RR, ectopy and ST results: histograms in a narrow scroll column on
 * the left of a splitter, trends in a wide one on the right. setStudy creates each chart only
 * while its member pointer is null and binds it to the study's series through value objects that
 * this frame owns. It creates one ST histogram and one ST trend for each study channel. refresh
 * recalculates the histograms, refits the value axes of the ectopy and ST charts to their current
 * data, and redraws everything; study changes reach it through refreshWhenShown.
 */
#include "views/ui/frGraphics.h"

#include "controls/HistogramGraphic.h"
#include "controls/TrendGraphic.h"
#include "platform/ui/formHelpers.h"
#include "platform/uiText.h"
#include "views/studyResults.h"
#include "views/ui/chartValues.h"
#include "views/ui/frameParts.h"
#include "analysis/resultCharts.h"

#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace charts = holter::charts;

namespace {

QScrollArea* chartColumn(QWidget* parent, QVBoxLayout*& layout)
{
    auto* area = new QScrollArea(parent);
    // With a resizable widget, the inner column follows the area's width and only scrolls
    // vertically.
    area->setWidgetResizable(true);
    auto* inner = new QWidget(area);
    layout = holter::createPanelColumn(inner);
    // The trailing stretch keeps the charts packed at the top; charts are inserted before it, at
    // count() - 1.
    layout->addStretch(1);
    area->setWidget(inner);
    return area;
}

} // namespace

TFrameGraphics::TFrameGraphics(QWidget* owner) : TStudyFrame(owner)
{
    QVBoxLayout* layout = holter::createFrameColumn(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(3);
    panelHistograms = chartColumn(splitter, histogramLayout);
    panelTrends = chartColumn(splitter, trendLayout);
    splitter->addWidget(panelHistograms);
    splitter->addWidget(panelTrends);
    // Only the trend column takes extra width when the splitter grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The histograms' titles stay whole in the font in use.
    splitter->setSizes({holter::fontScaled(*this, 185), 800});
    layout->addWidget(splitter, 1);
}

TFrameGraphics::~TFrameGraphics()
{
    holter::deleteFrameCharts(this);
}

void TFrameGraphics::setStudy(THolterStudy* s)
{
    study = s;
    // With a null study, following is skipped, but the start, hours and charts are still computed
    // from the null study.
    if (study)
        followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = holter::studyRecordingStart(study);
    hours = holter::studyBeatHours(study);
    createHeartRateTrend();
    createRRHistogram();
    createRRAverageTrend();
    createVentricularTrend();
    createSupraventricularTrend();
    // Each channel gets an ST histogram and an ST trend, indexed by channel in histogramST and
    // trendST.
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
        createSTHistogram(c);
        createSTTrend(c);
    }
}

TTrendGraphic* TFrameGraphics::makeTrend(const holter::TResultChart& chart, int channel, const QString& title)
{
    auto* t = new TTrendGraphic(panelTrends->widget());
    holter::applyChart(*t, chart);
    // The values object draws lines unless the chart is styled as bars; the vector keeps it alive
    // for as long as the chart points at it.
    trendValues.push_back(std::make_unique<TTrendGraphicValues>(series(chart, channel), recordingStart,
                                                                chart.style != holter::TChartStyle::bars));
    t->setValues(trendValues.back().get());
    // Limits are in days: a 24-hour study spans recordingStart to recordingStart + 1.
    t->setTimeLimits(recordingStart, recordingStart + hours / 24.0);
    t->setTitle(title);
    t->setFixedHeight(200);
    trendLayout->insertWidget(trendLayout->count() - 1, t);
    holter::connectTrend(t, this);
    return t;
}

THistogramGraphic* TFrameGraphics::makeHistogram(const holter::TResultChart& chart, int channel, const QString& title)
{
    auto* h = new THistogramGraphic(panelHistograms->widget());
    // The histogram's values object is kept in histogramValues, which owns it for as long as the
    // chart uses it.
    histogramValues.push_back(std::make_unique<THistogramGraphicValues>(series(chart, channel), recordingStart));
    holter::applyChart(*h, chart);
    h->setValues(histogramValues.back().get());
    h->setTitle(title);
    h->setFixedHeight(150);
    histogramLayout->insertWidget(histogramLayout->count() - 1, h);
    return h;
}

const TTrend* TFrameGraphics::series(const holter::TResultChart& chart, int channel) const
{
    // Channel -1 selects the whole-recording result; any other value selects that channel's
    // result.
    return channel < 0 ? holter::studyTrend(study, chart.analysis, chart.result)
                       : holter::studyChannelTrend(study, chart.analysis, chart.result, channel);
}

void TFrameGraphics::createHeartRateTrend()
{
    if (!trendHeartRate)
        trendHeartRate = makeTrend(charts::heartRateTrend, -1, holter::viewTitle("Frecuencia cardíaca - tendencia %d hs.", hours));
}

void TFrameGraphics::createRRHistogram()
{
    if (!histogramRR)
        histogramRR = makeHistogram(charts::rrHistogram, -1, holter::viewTitle("Intervalo RR - distribución %dhs", hours));
}

void TFrameGraphics::createRRAverageTrend()
{
    if (!trendRRAverage)
        trendRRAverage = makeTrend(charts::rrAverageTrend, -1, holter::viewTitle("Intervalo RR promedio - tendencia %dhs", hours));
}

void TFrameGraphics::createVentricularTrend()
{
    if (!trendVentricular)
        trendVentricular = makeTrend(charts::ventricularTrend, -1, holter::uiText("Cantidad de eventos ventriculares por minuto"));
    // Either ectopy trend's creation refits both, skipping any trend not yet made.
    fitEctopyCharts();
}

void TFrameGraphics::createSupraventricularTrend()
{
    if (!trendSupraventricular)
        trendSupraventricular =
            makeTrend(charts::supraventricularTrend, -1, holter::uiText("Cantidad de eventos supra ventriculares por minuto"));
    fitEctopyCharts();
}

void TFrameGraphics::fitTrend(TTrendGraphic* trend, const holter::TResultChart& chart, int channel)
{
    if (trend)
        holter::applyValueAxis(*trend, holter::fittedAxis(chart, {holter::trendValuesOf(series(chart, channel))}));
}

void TFrameGraphics::fitEctopyCharts()
{
    fitTrend(trendVentricular, charts::ventricularTrend, -1);
    fitTrend(trendSupraventricular, charts::supraventricularTrend, -1);
}

void TFrameGraphics::createSTHistogram(int c)
{
    if (!histogramST[c])
        histogramST[c] = makeHistogram(charts::stHistogram, c,
                                       holter::viewTitle("Desnivel ST - distribución %dhs - %s", hours, holter::studyChannelName(study, c)));
    fitSTCharts(c);
}

void TFrameGraphics::createSTTrend(int c)
{
    if (!trendST[c])
        trendST[c] = makeTrend(charts::stTrend, c, holter::viewTitle("Desnivel ST por minuto - %s", holter::studyChannelName(study, c)));
    fitSTCharts(c);
}

void TFrameGraphics::fitSTCharts(int c)
{
    if (histogramST[c])
        holter::applyValueAxis(*histogramST[c],
                               holter::fittedAxis(charts::stHistogram, {holter::trendValuesOf(series(charts::stHistogram, c))}));
    fitTrend(trendST[c], charts::stTrend, c);
}

void TFrameGraphics::refresh()
{
    if (trendHeartRate)
        trendHeartRate->updateGraphic();
    if (histogramRR) {
        // Histograms are recalculated from their series before redrawing; trends are only redrawn.
        histogramRR->recalculate();
        histogramRR->updateGraphic();
    }
    fitEctopyCharts();
    for (TTrendGraphic* t : {trendRRAverage, trendVentricular, trendSupraventricular})
        if (t)
            t->updateGraphic();
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
        // Axes are refitted before the redraws so each chart draws on its new range.
        fitSTCharts(c);
        if (histogramST[c]) {
            histogramST[c]->recalculate();
            histogramST[c]->updateGraphic();
        }
        if (trendST[c])
            trendST[c]->updateGraphic();
    }
}

void TFrameGraphics::trendSelectTime(QObject* sender)
{
    // Trends are wired to this handler and to trendDblClick by connectTrend in makeTrend.
    holter::selectTrendTime(*this, sender);
}

void TFrameGraphics::trendDblClick(QObject* sender)
{
    holter::resetTrendZoom(sender);
}
