#include "platform/report/ShapeView.h"

#include "platform/draw/tColor.h"

#include <QPainter>

#include <cmath>

namespace holter::rpt {

void ShapeView::draw(QPainter& painter)
{
    if (shape == Shape::Rectangle) {
        View::draw(painter);
        return;
    }
    calcGaps();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(fillColor == clNone ? QBrush(Qt::NoBrush) : QBrush(fromTColor(fillColor)));
    QPen pen(fromTColor(frameColor));
    pen.setWidthF(std::max(1.0, frameWidth * scaleX));
    painter.setPen(frameTyp ? pen : QPen(Qt::NoPen));
    painter.drawEllipse(QRect(x, y, dx, dy));
    painter.restore();
    restoreCoord();
}

} // namespace holter::rpt
