#include "platform/report/RichView.h"

#include "platform/rtf/TRTFPainterCanvas.h"
#include "platform/rtf/TRTFRenderer.h"

#include <QPainter>

namespace holter::rpt {

void RichView::draw(QPainter& painter)
{
    calcGaps();
    showBackground(painter);
    if (!rtf.isEmpty() && dx > 0 && dy > 0) {
        painter.save();
        painter.setClipRect(QRect(x, y, dx + 1, dy + 1), Qt::IntersectClip);
        rtf::TRTFPainterCanvas canvas(painter, kUnitsPerPoint * scaleY);
        rtf::TRTFRenderer(rtf.toUtf8().toStdString(), canvas, x, y, dx, dy).execute();
        painter.restore();
    }
    showFrame(painter);
    restoreCoord();
}

} // namespace holter::rpt
