#include "views/ui/chartPage.h"

#include <algorithm>

TChartPage::TChartPage(QWidget* parent, int h) : QScrollArea(parent), pageHeight(h)
{
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget(this);
    inner->setAutoFillBackground(true);
    setWidget(inner);
    relayout();
}

void TChartPage::place(QWidget* w, int left, int top, int width, int height, int widthMargin)
{
    w->setParent(page());
    slots_.push_back({w, left, top, width, height, widthMargin});
    relayout();
    w->show();
}

void TChartPage::setPageHeight(int h)
{
    pageHeight = h;
    relayout();
}

void TChartPage::relayout()
{
    const int areaWidth = width();
    page()->resize(std::max(1, viewport()->width()), pageHeight);
    for (const Slot& s : slots_) {
        const int w = s.margin > 0 ? std::max(50, areaWidth - s.margin) : s.width;
        s.w->setGeometry(s.left, s.top, w, s.height);
    }
}

void TChartPage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}
