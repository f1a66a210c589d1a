#include "views/ui/frPR.h"

#include "controls/HistogramGraphic.h"
#include "controls/TrendGraphic.h"
#include "platform/draw/tColor.h"
#include "views/studyResults.h"
#include "views/ui/chartPage.h"
#include "views/ui/chartValues.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr double kHalfHour = 30.0 / (24.0 * 60.0);
const std::uint32_t kGrey = holter::tColor(128, 128, 128);

} // namespace

void TFramePRHolterStudyObserver::resultsUpdated(THolterStudy*)
{
    frame->refresh();
}

TFramePR::TFramePR(QWidget* owner) : TStudyFrame(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QToolBar(this);
    toolBar->setFixedHeight(29);
    layout->addWidget(toolBar);
    scrollBox = new TChartPage(this, 0);
    layout->addWidget(scrollBox, 1);
}

TFramePR::~TFramePR()
{
    // The charts go before the adapters they read.
    for (QObject* chart : findChildren<holter::TChartFrame*>())
        delete chart;
}

void TFramePR::setStudy(THolterStudy* s)
{
    study = s;
    if (study) {
        observer = std::make_unique<TFramePRHolterStudyObserver>(this);
        study->addObserver(observer.get());
    }
    recordingStart = holter::studyRecordingStart(study);
    const int hours = holter::studyBeatHours(study);
    const int channels = holter::studyChannelCount(study);
    for (int c = 0; c < channels; ++c) {
        if (!histogramPR[c]) {
            auto* h = new THistogramGraphic(scrollBox->page());
            h->setColor(kGrey);
            h->setMinValue(0);
            h->setMaxValue(0.3);
            h->setBinSize(0.01);
            h->setNumberFormat(QStringLiteral("0.00"));
            h->setScaleInterval(0.05);
            h->setTitle(holter::viewTitle("Distribución PR %d hs. - %s", hours, holter::studyChannelName(study, c)));
            scrollBox->place(h, 0, 200 * c, 200, 200);
            histogramPR[c] = h;
        }
        histogramValues.push_back(std::make_unique<THistogramGraphicValues>(
            holter::studyChannelTrend(study, "PR", "PR_TREND", c), recordingStart));
        histogramPR[c]->setValues(histogramValues.back().get());
    }
    for (int c = 0; c < channels; ++c) {
        if (!trendPR[c]) {
            auto* t = new TTrendGraphic(scrollBox->page());
            t->setColor(kGrey);
            t->setValueLimits(0, 0.3);
            t->setScaleInterval(kHalfHour, 0.05);
            t->setNumberFormat(QStringLiteral("0.00"));
            t->setTitle(holter::viewTitle("Tendencia PR %d hs. (promedio por minuto) - %s", hours,
                                          holter::studyChannelName(study, c)));
            scrollBox->place(t, 200, 200 * c, 0, 200, 220);
            connect(t, &TTrendGraphic::OnDblClick, this, &TFramePR::trendDblClick);
            connect(t, &TTrendGraphic::OnSelectTime, this, &TFramePR::trendSelectTime);
            trendPR[c] = t;
        }
        trendValues.push_back(std::make_unique<TTrendGraphicValues>(
            holter::studyChannelTrend(study, "PR", "PR_TREND_PER_MINUTE", c), recordingStart));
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
    if (auto* t = qobject_cast<TTrendGraphic*>(sender)) {
        selectedTime = t->selectedTime();
        emit selectTime(this);
    }
}

void TFramePR::trendDblClick(QObject* sender)
{
    if (auto* t = qobject_cast<TTrendGraphic*>(sender))
        t->reset();
}
