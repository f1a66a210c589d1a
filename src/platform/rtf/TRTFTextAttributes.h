#pragma once
// The formatting the report's rich text keeps: size, bold and italic.
#include <string_view>

namespace holter::rtf {

class TRTFTextAttributes {
public:
    int fontSize = 24; // half-points
    bool bold = false;
    bool italic = false;

    void reset() { *this = TRTFTextAttributes(); }
    void assign(const TRTFTextAttributes& other) { *this = other; }

    // Whole points, kept within what a PDF font size may be.
    int points() const
    {
        const int p = fontSize / 2;
        return p < 1 ? 1 : (p > 300 ? 300 : p);
    }

    // One of the four sans faces the PDF writer knows.
    std::string_view faceName() const
    {
        if (bold && italic)
            return "Arial-BoldItalic";
        if (bold)
            return "Arial-Bold";
        if (italic)
            return "Arial-Italic";
        return "Arial";
    }

    bool operator==(const TRTFTextAttributes&) const = default;
};

} // namespace holter::rtf
