#pragma once
// Where rich text is laid out: the PDF page or a QPainter. Widths and
// positions are in the canvas's own units; the canvas knows which way is down.
#include "platform/rtf/TRTFTextAttributes.h"

#include <string_view>

namespace holter::rtf {

class IRTFCanvas {
public:
    virtual ~IRTFCanvas() = default;

    // Width of a text in the face and size of `attributes`, without changing
    // what is drawn next.
    virtual double textWidth(const TRTFTextAttributes& attributes, std::u32string_view text) = 0;
    // Leading characters of the text whose width together is at most `width`.
    virtual int measureText(const TRTFTextAttributes& attributes, std::u32string_view text, double width) = 0;

    // Face and size of the following text, black; the line spacing becomes
    // the size.
    virtual void setFont(const TRTFTextAttributes& attributes) = 0;
    // Starts the text with the first baseline one font size below `top`.
    virtual void beginText(double left, double top) = 0;
    // Draws at the text position and moves it past the text.
    virtual void showText(std::u32string_view text) = 0;
    // Back to the left edge, one line spacing lower.
    virtual void moveToNextLine() = 0;
    virtual void endText() = 0;
};

} // namespace holter::rtf
