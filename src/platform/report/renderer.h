#pragma once
// Draws a prepared page on any painter (screen image, printer, raster).
#include <QPoint>

class QPainter;

namespace holter::rpt {

class PreparedPage;

// `pixelsPerUnitX/Y` device pixels per report unit; `offset` is where the
// paper's top-left corner lies on the device; `printing` tells the views
// that they draw on a printer. Nothing is drawn outside the paper.
void renderPreparedPage(const PreparedPage& page, QPainter& painter, double pixelsPerUnitX, double pixelsPerUnitY,
                        QPoint offset, bool printing);

} // namespace holter::rpt
