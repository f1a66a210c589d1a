#include "platform/report/renderer.h"

#include "platform/report/PreparedPage.h"

#include <QPainter>

#include <cmath>

namespace holter::rpt {

void renderPreparedPage(const PreparedPage& page, QPainter& painter, double sx, double sy, QPoint offset,
                        bool printing)
{
    painter.save();
    const QRect paper(offset.x(), offset.y(), int(std::lround(paperUnits(page.paperWidth) * sx)),
                      int(std::lround(paperUnits(page.paperHeight) * sy)));
    painter.setClipRect(paper, Qt::IntersectClip);
    for (int i = 0; i < page.objectCount(); ++i) {
        std::unique_ptr<View> view = page.createView(i);
        view->scaleX = sx;
        view->scaleY = sy;
        view->offsX = offset.x();
        view->offsY = offset.y();
        view->isPrinting = printing;
        painter.save();
        view->draw(painter);
        painter.restore();
    }
    painter.restore();
}

} // namespace holter::rpt
