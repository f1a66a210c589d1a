#include "views/ui/frameParts.h"

#include "analysis/resultCharts.h"
#include "controls/HistogramGraphic.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "platform/draw/tColor.h"
#include "views/ui/studyFrame.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace holter {

namespace {

void applyColor(TChartFrame& frame, const TResultChart& chart)
{
    if (chart.color)
        frame.setColor(tColor(chart.color->red, chart.color->green, chart.color->blue));
}

// A plot's labels: its own format is "0.0".
QString plotLabels(const char* format)
{
    return format ? QString::fromLatin1(format) : QStringLiteral("0.0");
}

} // namespace

void applyChart(TTrendGraphic& trend, const TResultChart& chart)
{
    if (chart.style == TChartStyle::bars)
        trend.setStyle(TTrendGraphic::gsBar);
    applyValueAxis(trend, fittedAxis(chart, {}));
    applyColor(trend, chart);
}

void applyChart(THistogramGraphic& histogram, const TResultChart& chart)
{
    applyValueAxis(histogram, fittedAxis(chart, {}));
    histogram.setBinSize(chart.binSize);
    applyColor(histogram, chart);
}

void applyChart(TPlotGraphic& plot, const TResultChart& chart)
{
    plot.setXValueLimits(chart.x.min, chart.x.max);
    applyValueAxis(plot, chart, fittedAxis(chart, {}));
    if (chart.style == TChartStyle::line)
        plot.setStyle(TPlotGraphic::gsLine);
    applyColor(plot, chart);
}

void applyChart(TPlot3DGraphic& plot, const TResultChart& chart)
{
    plot.setXValueLimits(chart.x.min, chart.x.max);
    applyValueAxis(plot, chart, fittedAxis(chart, {}));
    // Lines, the only style these plots are drawn in, is the chart's own.
    applyColor(plot, chart);
}

void applyValueAxis(TTrendGraphic& trend, const ValueAxis& axis)
{
    trend.setValueLimits(axis.min, axis.max);
    trend.setScaleInterval(kTrendHalfHour, axis.step);
    if (!axis.format.empty())
        trend.setNumberFormat(QString::fromStdString(axis.format));
}

void applyValueAxis(THistogramGraphic& histogram, const ValueAxis& axis)
{
    // The minimum before the maximum: from the chart's own 0 .. 1, and
    // between two ranges centred on 0, both bounds end where the axis has
    // them.
    histogram.setMinValue(axis.min);
    histogram.setMaxValue(axis.max);
    if (!axis.format.empty())
        histogram.setNumberFormat(QString::fromStdString(axis.format));
    histogram.setScaleInterval(axis.step);
    histogram.setOutliersAtEdges(axis.outliersAtEdges);
}

void applyValueAxis(TPlotGraphic& plot, const TResultChart& chart, const ValueAxis& axis)
{
    plot.setYValueLimits(axis.min, axis.max);
    plot.setScaleInterval(chart.x.labels.step, axis.step);
    plot.setNumberFormat(plotLabels(chart.x.labels.format),
                         plotLabels(axis.format.empty() ? nullptr : axis.format.c_str()));
}

void applyValueAxis(TPlot3DGraphic& plot, const TResultChart& chart, const ValueAxis& axis)
{
    plot.setZValueLimits(axis.min, axis.max);
    plot.setScaleInterval(chart.x.labels.step, charts::kHours.step, axis.step);
    plot.setNumberFormat(plotLabels(chart.x.labels.format),
                         QString::fromLatin1(charts::kHours.format), QString::fromStdString(axis.format));
}

QVBoxLayout* createFrameColumn(QWidget* frame)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QToolBar(frame);
    toolBar->setFixedHeight(29);
    layout->addWidget(toolBar);
    return layout;
}

QHBoxLayout* createFrameRow(QWidget* frame)
{
    QVBoxLayout* column = createFrameColumn(frame);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);
    return body;
}

QHBoxLayout* createControlBar(QWidget* frame, QWidget* body)
{
    auto* bar = new QWidget(frame);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFixedHeight(29);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 1, 4, 1);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);
    return row;
}

QVBoxLayout* createPanelColumn(QWidget* panel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void deleteFrameCharts(QWidget* frame)
{
    for (QObject* chart : frame->findChildren<TChartFrame*>())
        delete chart;
}

void selectTrendTime(TStudyFrame& frame, QObject* sender)
{
    if (auto* t = qobject_cast<TTrendGraphic*>(sender))
        emit frame.selectTime(t->selectedTime());
}

void resetTrendZoom(QObject* sender)
{
    if (auto* t = qobject_cast<TTrendGraphic*>(sender))
        t->reset();
}

std::vector<QTreeWidgetItem*> preOrder(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        items.push_back(top);
        for (int j = 0; j < top->childCount(); ++j)
            items.push_back(top->child(j));
    }
    return items;
}

} // namespace holter
