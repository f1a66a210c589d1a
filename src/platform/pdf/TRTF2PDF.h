#pragma once
// Rich text laid out on the current page of a PDF document, in the four sans
// faces, from the box's top-left corner.
#include "platform/rtf/IRTFCanvas.h"
#include "platform/rtf/TRTFPainterCanvas.h"

#include <memory>
#include <string>

namespace holter::pdf {

class TPdfDoc;
class TPdfCanvas;

// The PDF page as a canvas for the rich-text layout (points, y upwards).
class TRTFPdfCanvas : public rtf::IRTFCanvas {
public:
    TRTFPdfCanvas(TPdfDoc& doc, TPdfCanvas& canvas) : doc_(doc), canvas_(canvas) {}

    double textWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text) override;
    int measureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width) override;
    void setFont(const rtf::TRTFTextAttributes& attributes) override;
    void beginText(double left, double top) override;
    void showText(std::u32string_view text) override;
    void moveToNextLine() override;
    void endText() override;

private:
    TPdfDoc& doc_;
    TPdfCanvas& canvas_;
};

class TRTF2PDF {
public:
    // The box in points: left edge, top ordinate, width and height.
    TRTF2PDF(std::string rtf, TPdfDoc& doc, double left, double top, double width, double height);
    ~TRTF2PDF();

    // Only the lines from `firstLine` on that fit in the box's height.
    void setLineWindow(int firstLine);
    void execute();

private:
    std::string rtf_;
    TPdfDoc& doc_;
    double left_, top_, width_, height_;
    int firstLine_ = -1;
};

// Text widths in points as the PDF's fonts give them, for layouts elsewhere
// (preview, print, page breaks) that must break lines where the PDF does.
double pdfTextWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text);
int pdfMeasureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width);

// The PDF's font metrics for the painter canvas, so that preview and print
// break rich text where the PDF breaks it.
rtf::TRTFPainterCanvas::Metrics pdfTextMetrics();

} // namespace holter::pdf
