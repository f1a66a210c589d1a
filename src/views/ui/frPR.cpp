#include "views/ui/frPR.h"

#include "controls/HistogramGraphic.h"
#include "controls/TrendGraphic.h"
#include "views/studyResults.h"
#include "views/ui/chartPage.h"
#include "views/ui/chartValues.h"
#include "views/ui/frameParts.h"
#include "analysis/prAnalysis.h"
#include "analysis/resultCharts.h"

#include <QVBoxLayout>

TFramePR::TFramePR(QWidget* owner) : TStudyFrame(owner)
{
    QVBoxLayout* layout = holter::createFrameColumn(this);
    scrollBox = new TChartPage(this, 0);
    layout->addWidget(scrollBox, 1);
}

TFramePR::~TFramePR()
{
    holter::deleteFrameCharts(this);
}

void TFramePR::setStudy(THolterStudy* s)
{
    study = s;
    if (study)
        followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = holter::studyRecordingStart(study);
    const int hours = holter::studyBeatHours(study);
    const int channels = holter::studyChannelCount(study);
    for (int c = 0; c < channels; ++c) {
        if (!histogramPR[c]) {
            auto* h = new THistogramGraphic(scrollBox->page());
            holter::applyChart(*h, holter::charts::prHistogram);
            h->setTitle(holter::viewTitle("Distribución PR %d hs. - %s", hours, holter::studyChannelName(study, c)));
            scrollBox->place(h, 0, 200 * c, 200, 200);
            histogramPR[c] = h;
        }
        histogramValues.push_back(std::make_unique<THistogramGraphicValues>(
            holter::studyChannelTrend(study, TPRAnalysis::NAME, TPRAnalysis::PR_TREND, c), recordingStart));
        histogramPR[c]->setValues(histogramValues.back().get());
    }
    for (int c = 0; c < channels; ++c) {
        if (!trendPR[c]) {
            auto* t = new TTrendGraphic(scrollBox->page());
            holter::applyChart(*t, holter::charts::prTrend);
            t->setTitle(holter::viewTitle("Tendencia PR %d hs. (promedio por minuto) - %s", hours,
                                          holter::studyChannelName(study, c)));
            scrollBox->place(t, 200, 200 * c, 0, 200, 220);
            holter::connectTrend(t, this);
            trendPR[c] = t;
        }
        trendValues.push_back(std::make_unique<TTrendGraphicValues>(
            holter::studyChannelTrend(study, TPRAnalysis::NAME, TPRAnalysis::PR_TREND_PER_MINUTE, c), recordingStart,
            trendPR[c]->style() == TTrendGraphic::gsLine));
        trendPR[c]->setValues(trendValues.back().get());
        trendPR[c]->setTimeLimits(recordingStart, recordingStart + hours / 24.0);
    }
    scrollBox->setPageHeight(200 * channels);
}

void TFramePR::refresh()
{
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
        // Recounted, so a new analysis run shows its own distribution.
        if (histogramPR[c]) {
            histogramPR[c]->recalculate();
            histogramPR[c]->updateGraphic();
        }
        if (trendPR[c])
            trendPR[c]->updateGraphic();
    }
}

void TFramePR::trendSelectTime(QObject* sender)
{
    holter::selectTrendTime(*this, sender);
}

void TFramePR::trendDblClick(QObject* sender)
{
    holter::resetTrendZoom(sender);
}
