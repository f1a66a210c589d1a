/*
 * Lets the RTF renderer draw on a TPdfDoc. TRTFPdfCanvas forwards font, text and metric calls to
 * the document and its current page, and TRTF2PDF renders its RTF string into a rectangle of that
 * page, optionally from a given line on. The free functions measure text against one shared
 * document that never gets a page.
 */
#include "platform/pdf/TRTF2PDF.h"

#include "platform/pdf/TPdfDoc.h"
#include "platform/rtf/TRTFRenderer.h"

#include <memory>

namespace holter::pdf {

double TRTFPdfCanvas::textWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text)
{
    return doc_.textWidth(attributes.faceName(), attributes.points(), text);
}

int TRTFPdfCanvas::measureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width)
{
    return doc_.measureText(attributes.faceName(), attributes.points(), text, width);
}

void TRTFPdfCanvas::setFont(const rtf::TRTFTextAttributes& attributes)
{
    canvas_.setFont(attributes.faceName(), attributes.points());
    // Text is painted in the fill colour, so each font change resets it to black (0 in the
    // 0x00BBGGRR form).
    canvas_.setRGBFillColor(0);
    // Leading equals the point size, so moveToNextLine steps down exactly one size.
    canvas_.setLeading(attributes.points());
}

void TRTFPdfCanvas::beginText(double left, double top)
{
    canvas_.beginText();
    // top is the line's upper edge and the baseline sits one font size lower: top 700 at 10 points
    // starts text at 690.
    canvas_.moveTextPoint(left, top - canvas_.fontSize());
}

void TRTFPdfCanvas::showText(std::u32string_view text)
{
    if (!text.empty())
        canvas_.showText(text);
}

void TRTFPdfCanvas::moveToNextLine()
{
    canvas_.moveToNextLine();
}

void TRTFPdfCanvas::endText()
{
    canvas_.endText();
}

TRTF2PDF::TRTF2PDF(std::string rtf, TPdfDoc& doc, double left, double top, double width, double height)
    : rtf_(std::move(rtf)), doc_(doc), left_(left), top_(top), width_(width), height_(height)
{
}

TRTF2PDF::~TRTF2PDF() = default;

void TRTF2PDF::setLineWindow(int firstLine)
{
    firstLine_ = firstLine;
}

void TRTF2PDF::execute()
{
    // canvas() raises when no page exists, so addPage must come before execute.
    TRTFPdfCanvas canvas(doc_, doc_.canvas());
    rtf::TRTFRenderer renderer(rtf_, canvas, left_, top_, width_, height_);
    // Only a non-negative first line is passed on.
    if (firstLine_ >= 0)
        renderer.setLineWindow(firstLine_);
    renderer.execute();
}

namespace {
// The standard fonts' metrics need a document but no page.
TPdfDoc& metricsDoc()
{
    // Built on first use and kept for the program's life.
    static TPdfDoc doc;
    return doc;
}
} // namespace

double pdfTextWidth(const rtf::TRTFTextAttributes& attributes, std::u32string_view text)
{
    return metricsDoc().textWidth(attributes.faceName(), attributes.points(), text);
}

int pdfMeasureText(const rtf::TRTFTextAttributes& attributes, std::u32string_view text, double width)
{
    return metricsDoc().measureText(attributes.faceName(), attributes.points(), text, width);
}

rtf::TRTFPainterCanvas::Metrics pdfTextMetrics()
{
    return [](const rtf::TRTFTextAttributes& attributes, std::u32string_view text) {
        return pdfTextWidth(attributes, text);
    };
}

} // namespace holter::pdf
