#include "views/ui/frGraphics.h"

#include "controls/HistogramGraphic.h"
#include "controls/TrendGraphic.h"
#include "platform/draw/tColor.h"
#include "platform/ui/formHelpers.h"
#include "views/studyResults.h"
#include "views/ui/chartValues.h"
#include "views/ui/frameParts.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/stAnalysis.h"

#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

using holter::tColor;

namespace {

QScrollArea* chartColumn(QWidget* parent, QVBoxLayout*& layout)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    auto* inner = new QWidget(area);
    layout = holter::createPanelColumn(inner);
    layout->addStretch(1);
    area->setWidget(inner);
    return area;
}

} // namespace

void TFrameGraphicsHolterStudyObserver::resultsUpdated(THolterStudy*)
{
    frame->refresh();
}

TFrameGraphics::TFrameGraphics(QWidget* owner) : TStudyFrame(owner)
{
    QVBoxLayout* layout = holter::createFrameColumn(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(3);
    panelHistograms = chartColumn(splitter, histogramLayout);
    panelTrends = chartColumn(splitter, trendLayout);
    splitter->addWidget(panelHistograms);
    splitter->addWidget(panelTrends);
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
    if (study) {
        observer = std::make_unique<TFrameGraphicsHolterStudyObserver>(this);
        study->addObserver(observer.get());
    }
    recordingStart = holter::studyRecordingStart(study);
    hours = holter::studyBeatHours(study);
    createHeartRateTrend();
    createRRHistogram();
    createRRAverageTrend();
    createVentricularTrend();
    createSupraventricularTrend();
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
        createSTHistogram(c);
        createSTTrend(c);
    }
}

TTrendGraphic* TFrameGraphics::makeTrend(const TTrend* series, double low, double high, double valueStep,
                                         bool bars, const QString& title, std::uint32_t color)
{
    auto* t = new TTrendGraphic(panelTrends->widget());
    if (bars)
        t->setStyle(TTrendGraphic::gsBar);
    t->setValueLimits(low, high);
    t->setScaleInterval(holter::kTrendHalfHour, valueStep);
    trendValues.push_back(std::make_unique<TTrendGraphicValues>(series, recordingStart, !bars));
    t->setValues(trendValues.back().get());
    t->setTimeLimits(recordingStart, recordingStart + hours / 24.0);
    t->setTitle(title);
    t->setColor(color);
    t->setFixedHeight(200);
    trendLayout->insertWidget(trendLayout->count() - 1, t);
    holter::connectTrend(t, this);
    return t;
}

THistogramGraphic* TFrameGraphics::makeHistogram(const TTrend* series, const QString& title, std::uint32_t color)
{
    auto* h = new THistogramGraphic(panelHistograms->widget());
    histogramValues.push_back(std::make_unique<THistogramGraphicValues>(series, recordingStart));
    h->setTitle(title);
    h->setColor(color);
    h->setFixedHeight(150);
    histogramLayout->insertWidget(histogramLayout->count() - 1, h);
    return h;
}

void TFrameGraphics::createHeartRateTrend()
{
    if (trendHeartRate)
        return;
    trendHeartRate = makeTrend(holter::studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::BPM_TREND), 0, 200, 10, false,
                               holter::viewTitle("Frecuencia cardíaca - tendencia %d hs.", hours), tColor(0, 0, 255));
}

void TFrameGraphics::createRRHistogram()
{
    if (histogramRR)
        return;
    histogramRR = makeHistogram(holter::studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::RR_TREND),
                                holter::viewTitle("Intervalo RR - distribución %dhs", hours), tColor(0, 128, 128));
    histogramRR->setMinValue(0);
    histogramRR->setMaxValue(2);
    histogramRR->setBinSize(0.01);
    histogramRR->setValues(histogramValues.back().get());
}

void TFrameGraphics::createRRAverageTrend()
{
    if (trendRRAverage)
        return;
    trendRRAverage = makeTrend(holter::studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::RR_AVG_TREND), 0, 2, 0.1, false,
                               holter::viewTitle("Intervalo RR promedio - tendencia %dhs", hours),
                               tColor(0, 128, 128));
}

void TFrameGraphics::createVentricularTrend()
{
    if (trendVentricular)
        return;
    trendVentricular = makeTrend(holter::studyTrend(study, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::EVENTS_PER_MINUTE), 0, 25, 5, true,
                                 holter::viewText("Cantidad de eventos ventriculares por minuto"), tColor(255, 0, 0));
}

void TFrameGraphics::createSupraventricularTrend()
{
    if (trendSupraventricular)
        return;
    trendSupraventricular =
        makeTrend(holter::studyTrend(study, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::EVENTS_PER_MINUTE), 0, 25, 5, true,
                  holter::viewText("Cantidad de eventos supra ventriculares por minuto"), tColor(128, 0, 0));
}

void TFrameGraphics::createSTHistogram(int c)
{
    if (histogramST[c])
        return;
    const std::string name = holter::studyChannelName(study, c);
    THistogramGraphic* h = makeHistogram(holter::studyChannelTrend(study, TSTAnalysis::NAME, TSTAnalysis::STLEVEL_TREND, c),
                                         holter::viewTitle("Desnivel ST - distribución %dhs - %s", hours, name),
                                         tColor(0, 128, 0));
    h->setMinValue(-2.5);
    h->setMaxValue(2.5);
    h->setScaleInterval(0.1);
    h->setBinSize(0.3);
    h->setValues(histogramValues.back().get());
    histogramST[c] = h;
}

void TFrameGraphics::createSTTrend(int c)
{
    if (trendST[c])
        return;
    const QString title = holter::viewTitle("Desnivel ST por minuto - %s", holter::studyChannelName(study, c));
    trendST[c] = makeTrend(holter::studyChannelTrend(study, TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_MINUTE, c), -2.5, 2.5, 0.1, true,
                           title, tColor(0, 128, 0));
}

void TFrameGraphics::refresh()
{
    if (trendHeartRate)
        trendHeartRate->updateGraphic();
    if (histogramRR) {
        histogramRR->recalculate();
        histogramRR->updateGraphic();
    }
    for (TTrendGraphic* t : {trendRRAverage, trendVentricular, trendSupraventricular})
        if (t)
            t->updateGraphic();
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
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
    holter::selectTrendTime(*this, sender);
}

void TFrameGraphics::trendDblClick(QObject* sender)
{
    holter::resetTrendZoom(sender);
}
