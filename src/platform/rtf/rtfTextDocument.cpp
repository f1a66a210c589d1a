/*
 * Copies the RTF model into a QTextDocument and back, one block per paragraph and one inserted
 * text per run. Two local helpers translate a run's format in each direction: colours between the
 * model's 0x00BBGGRR value and QColor, and sizes between half points and points. Reading back
 * merges adjacent fragments whose translated formats compare equal, so Qt splitting text into
 * several fragments does not multiply the runs.
 */
#include "platform/rtf/rtfTextDocument.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace holter::rtf {

namespace {

// Sets only the properties the model holds. An empty font name leaves the family unset, so the
// document's default font applies. Example: halfPoints 21 gives 10.5 points.
QTextCharFormat charFormat(const RtfCharFormat& f)
{
    QTextCharFormat format;
    if (!f.fontName.isEmpty())
        format.setFontFamilies({f.fontName});
    format.setFontPointSize(f.halfPoints / 2.0);
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    if (f.color) {
        const uint32_t c = *f.color;
        // Red is the low byte: 0x000080FF gives red 255, green 128, blue 0.
        format.setForeground(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                    static_cast<int>((c >> 16) & 0xFF)));
    }
    return format;
}

RtfCharFormat modelFormat(const QTextCharFormat& format, const QFont& defaultFont)
{
    RtfCharFormat f;
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family is kept in the model.
    f.fontName = families.isEmpty() ? QString() : families.first();
    double points = format.fontPointSize();
    // A fragment with no size of its own takes the document's default font size, or 12 points (24
    // half points) when that is unset too.
    if (points <= 0)
        points = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12.0;
    // Rounds to the nearest half point: 10.3 points gives 20.6, which is stored as 21.
    f.halfPoints = static_cast<int>(std::lround(points * 2));
    // Weights from DemiBold up count as bold, so a semibold fragment comes back as bold and is
    // then set at full Bold by charFormat.
    f.bold = format.fontWeight() >= QFont::DemiBold;
    f.italic = format.fontItalic();
    f.underline = format.fontUnderline();
    // Only an explicit brush produces a colour; without one, the run stays automatic.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QColor c = format.foreground().color();
        f.color = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                  (static_cast<uint32_t>(c.blue()) << 16);
    }
    return f;
}

} // namespace

void toTextDocument(const RtfDocument& source, QTextDocument& target)
{
    target.clear();
    QTextCursor cursor(&target);
    // Groups the insertions into one edit operation.
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& p : source.paragraphs) {
        // After clear() the document holds one empty block, which the first paragraph fills; each
        // later paragraph opens a new block.
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const RtfRun& r : p.runs)
            cursor.insertText(r.text, charFormat(r.format));
    }
    cursor.endEditBlock();
}

RtfDocument fromTextDocument(const QTextDocument& source)
{
    RtfDocument document;
    // An empty editor holds one empty block: no paragraphs.
    if (source.isEmpty())
        return document;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        RtfParagraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const RtfCharFormat f = modelFormat(fragment.charFormat(), source.defaultFont());
            // Fragments with equal model formats are joined, since Qt may split text whose formats
            // differ only in properties the model drops.
            if (!paragraph.runs.empty() && paragraph.runs.back().format == f)
                paragraph.runs.back().text += fragment.text();
            else
                paragraph.runs.push_back({fragment.text(), f});
        }
        document.paragraphs.push_back(std::move(paragraph));
    }
    return document;
}

} // namespace holter::rtf
