#include "views/ui/frQT.h"

#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "views/studyResults.h"
#include "views/ui/chartPage.h"
#include "views/ui/chartValues.h"
#include "views/ui/frameParts.h"
#include "views/ui/frameTableView.h"
#include "analysis/qtAnalysis.h"
#include "analysis/resultCharts.h"
#include "platform/uiText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

TFrameQT::TFrameQT(QWidget* owner) : TStudyFrame(owner)
{
    QHBoxLayout* body = holter::createFrameRow(this);

    auto* panel1 = new QWidget(this);
    panel1->setFixedWidth(153);
    QVBoxLayout* column = holter::createPanelColumn(panel1);
    buttons = new QButtonGroup(this);
    btGraphicsQT = holter::createViewButton(holter::uiText("Gráficos QT"), *buttons, panel1, 153);
    btGraphicsQTc = holter::createViewButton(holter::uiText("Gráficos QTc"), *buttons, panel1, 153);
    column->addWidget(btGraphicsQT);
    column->addWidget(btGraphicsQTc);
    column->addStretch(1);
    body->addWidget(panel1);

    auto* panelRight = new QWidget(this);
    pages = new QStackedLayout(panelRight);
    scrollBoxQT = new TChartPage(panelRight, 0);
    scrollBoxQTc = new TChartPage(panelRight, 0);
    pages->addWidget(scrollBoxQT);
    pages->addWidget(scrollBoxQTc);
    body->addWidget(panelRight, 1);

    connect(btGraphicsQT, &QAbstractButton::clicked, this, &TFrameQT::btGraphicsQTClick);
    connect(btGraphicsQTc, &QAbstractButton::clicked, this, &TFrameQT::btGraphicsQTcClick);
}

TFrameQT::~TFrameQT()
{
    holter::deleteFrameCharts(this);
}

TPlotGraphic* TFrameQT::makePlot(TChartPage* page, int c, const holter::TResultChart& chart, const QString& title)
{
    auto* p = new TPlotGraphic(page->page());
    holter::applyChart(*p, chart);
    p->setTitle(title);
    page->place(p, 0, 240 * c, 240, 240);
    return p;
}

TTrendGraphic* TFrameQT::makeTrend(TChartPage* page, int top, const holter::TResultChart& chart, const QString& title)
{
    auto* t = new TTrendGraphic(page->page());
    holter::applyChart(*t, chart);
    t->setTitle(title);
    page->place(t, 240, top, 0, 180, 260);
    holter::connectTrend(t, this);
    return t;
}

void TFrameQT::bindTrend(TTrendGraphic* t, const TTrend* series)
{
    trendValues.push_back(
        std::make_unique<TTrendGraphicValues>(series, recordingStart, t->style() == TTrendGraphic::gsLine));
    t->setValues(trendValues.back().get());
    t->setTimeLimits(recordingStart, recordingStart + holter::studyBeatHours(study) / 24.0);
}

void TFrameQT::setStudy(THolterStudy* s)
{
    study = s;
    if (study)
        followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = holter::studyRecordingStart(study);
    const int hours = holter::studyBeatHours(study);
    const int channels = holter::studyChannelCount(study);
    const TTrend* rr = holter::studyTrend(study, TQTAnalysis::NAME, TQTAnalysis::RR_TREND);

    for (int c = 0; c < channels; ++c) {
        const std::string name = holter::studyChannelName(study, c);
        if (!plotQT[c])
            plotQT[c] = makePlot(scrollBoxQT, c, holter::charts::qtPlot, holter::viewTitle("QT vs. RR - %s", name));
        qtValues.push_back(std::make_unique<TQTvsRRPlotGraphicValues>(
            holter::studyChannelTrend(study, TQTAnalysis::NAME, TQTAnalysis::QT_TREND, c), rr));
        plotQT[c]->setValues(qtValues.back().get());
    }
    for (int c = 0; c < channels; ++c) {
        if (!trendQT[c])
            trendQT[c] = makeTrend(scrollBoxQT, 180 * c, holter::charts::qtTrend,
                                   holter::viewTitle("Tendencia QT %d hs. - %s", hours, holter::studyChannelName(study, c)));
        bindTrend(trendQT[c], holter::studyChannelTrend(study, TQTAnalysis::NAME, TQTAnalysis::QT_TREND, c));
    }
    if (!trendRRQT)
        trendRRQT = makeTrend(scrollBoxQT, 180 * channels, holter::charts::qtRRTrend, holter::viewTitle("Tendencia RR normal %d hs.", hours));
    bindTrend(trendRRQT, rr);

    for (int c = 0; c < channels; ++c) {
        const std::string name = holter::studyChannelName(study, c);
        if (!plotQTc[c])
            plotQTc[c] = makePlot(scrollBoxQTc, c, holter::charts::qtcPlot, holter::viewTitle("QTc vs. RR - %s", name));
        qtcValues.push_back(std::make_unique<TQTcvsRRPlotGraphicValues>(
            holter::studyChannelTrend(study, TQTAnalysis::NAME, TQTAnalysis::QTC_TREND, c), rr));
        plotQTc[c]->setValues(qtcValues.back().get());
    }
    for (int c = 0; c < channels; ++c) {
        if (!trendQTc[c])
            trendQTc[c] = makeTrend(scrollBoxQTc, 180 * c, holter::charts::qtcTrend,
                                    holter::viewTitle("Tendencia QTc %d hs. - %s", hours, holter::studyChannelName(study, c)));
        bindTrend(trendQTc[c], holter::studyChannelTrend(study, TQTAnalysis::NAME, TQTAnalysis::QTC_TREND, c));
    }
    if (!trendRRQTc)
        trendRRQTc = makeTrend(scrollBoxQTc, 180 * channels, holter::charts::qtRRTrend, holter::viewTitle("Tendencia RR normal %d hs.", hours));
    bindTrend(trendRRQTc, rr);

    const int pageHeight = std::max(240 * channels, 180 * (channels + 1));
    scrollBoxQT->setPageHeight(pageHeight);
    scrollBoxQTc->setPageHeight(pageHeight);
    refresh();
    btGraphicsQTClick();
    btGraphicsQT->setChecked(true);
}

void TFrameQT::refresh()
{
    for (int c = 0; c < holter::studyChannelCount(study); ++c) {
        for (holter::TChartFrame* chart : std::initializer_list<holter::TChartFrame*>{plotQT[c], trendQT[c], plotQTc[c], trendQTc[c]})
            if (chart)
                chart->updateGraphic();
    }
    for (TTrendGraphic* t : {trendRRQT, trendRRQTc})
        if (t)
            t->updateGraphic();
}

void TFrameQT::btGraphicsQTClick() { pages->setCurrentWidget(scrollBoxQT); }
void TFrameQT::btGraphicsQTcClick() { pages->setCurrentWidget(scrollBoxQTc); }

void TFrameQT::trendSelectTime(QObject* sender)
{
    holter::selectTrendTime(*this, sender);
}

void TFrameQT::trendDblClick(QObject* sender)
{
    holter::resetTrendZoom(sender);
}
