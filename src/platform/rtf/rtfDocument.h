#pragma once
// The rich text of the conclusion as paragraphs of formatted runs, read from
// and written to the RTF subset the editor and the report share.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holter::rtf {

struct RtfCharFormat {
    QString fontName; // empty: the reader's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<uint32_t> color; // 0x00BBGGRR; none: automatic

    bool operator==(const RtfCharFormat&) const = default;
};

// Text holds tabs as '\t' and line breaks within a paragraph as U+2028.
struct RtfRun {
    QString text;
    RtfCharFormat format;

    bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
    std::vector<RtfRun> runs;

    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;

    // Paragraphs joined by '\n'.
    QString plainText() const;
    bool operator==(const RtfDocument&) const = default;
};

// Reads RTF; unknown control words and destinations are skipped, pictures
// dropped. A text that does not start as RTF is read as plain text, a
// paragraph a line. Adjacent runs of one format are merged.
RtfDocument readRtf(std::string_view text);

// Writes "{\rtf1\ansi" first, then the font and colour tables of the fonts
// and colours in use; characters beyond ASCII as \'hh (Windows-1252) and
// \uN? beyond that.
std::string writeRtf(const RtfDocument& document);

// A document of plain paragraphs in the default format.
RtfDocument plainDocument(const QString& text);

} // namespace holter::rtf
