#include "views/ui/frameParts.h"

#include "platform/draw/tColor.h"
#include "views/ui/studyFrame.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace holter {

std::uint32_t chartGrey()
{
    return tColor(128, 128, 128);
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
    if (auto* t = qobject_cast<TTrendGraphic*>(sender)) {
        frame.selectedTime = t->selectedTime();
        emit frame.selectTime(&frame);
    }
}

void resetTrendZoom(QObject* sender)
{
    if (auto* t = qobject_cast<TTrendGraphic*>(sender))
        t->reset();
}

} // namespace holter
