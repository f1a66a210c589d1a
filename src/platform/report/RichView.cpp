#include "platform/report/RichView.h"

#include "platform/pdf/TRTF2PDF.h"
#include "platform/rtf/TRTFPainterCanvas.h"
#include "platform/rtf/TRTFRenderer.h"

#include <QPainter>

#include <cmath>

namespace holter::rpt {

namespace {

// Draws with the painter, measures with the PDF's fonts, in points.
class PdfMetricsCanvas : public rtf::TRTFPainterCanvas {
public:
    explicit PdfMetricsCanvas(QPainter& painter) : TRTFPainterCanvas(painter, 1.0) {}
    double textWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text) override
    {
        return pdf::pdfTextWidth(attributes, text);
    }
    int measureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width) override
    {
        return pdf::pdfMeasureText(attributes, text, width);
    }
};

// Lays out without drawing.
class MeasuringCanvas : public rtf::IRTFCanvas {
public:
    double textWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text) override
    {
        return pdf::pdfTextWidth(attributes, text);
    }
    int measureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width) override
    {
        return pdf::pdfMeasureText(attributes, text, width);
    }
    void setFont(const rtf::TRTFTextAttributes&) override {}
    void beginText(double, double) override {}
    void showText(std::u32string_view) override {}
    void moveToNextLine() override {}
    void endText() override {}
};

} // namespace

RichView::Fit RichView::fit(int width, int height) const
{
    MeasuringCanvas canvas;
    rtf::TRTFRenderer renderer(rtf.toUtf8().toStdString(), canvas, 0, 0, pointsOf(width), pointsOf(height));
    renderer.setLineWindow(firstLine);
    renderer.execute();
    return {renderer.lineCount(), renderer.linesDrawn(),
            static_cast<int>(std::ceil(renderer.usedHeight() * kUnitsPerPoint))};
}

void RichView::draw(QPainter& painter)
{
    calcGaps();
    showBackground(painter);
    if (!rtf.isEmpty() && dx > 0 && dy > 0) {
        painter.save();
        painter.setClipRect(QRect(x, y, dx + 1, dy + 1), Qt::IntersectClip);
        // The layout runs in points over the box's size in report units, as
        // the PDF export's does, whatever the zoom.
        painter.translate(x, y);
        painter.scale(kUnitsPerPoint * scaleX, kUnitsPerPoint * scaleY);
        PdfMetricsCanvas canvas(painter);
        rtf::TRTFRenderer renderer(rtf.toUtf8().toStdString(), canvas, 0, 0, pointsOf(savedDX), pointsOf(savedDY));
        renderer.setLineWindow(firstLine);
        renderer.execute();
        painter.restore();
    }
    showFrame(painter);
    restoreCoord();
}

} // namespace holter::rpt
