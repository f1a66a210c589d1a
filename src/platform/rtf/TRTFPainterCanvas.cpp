/*
 * Draws rich text through a QPainter by building an Arial face at a fixed 100-pixel design size
 * and scaling the painter to the wanted point size times unitsPerPoint. Widths come from the
 * injected metrics when they are set, otherwise from the design font's advance scaled down by
 * points / 100. setFont only stores the attributes that later calls use. beginText, showText and
 * moveToNextLine move a pen position whose y is the baseline.
 */
#include "platform/rtf/TRTFPainterCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

namespace holter::rtf {

namespace {

// Fonts are drawn at 100 pixels and scaled, so fractional sizes stay exact
// and hinting does not change widths from size to size.
constexpr double kDesignSize = 100.0;

} // namespace

QFont rtfScreenFont(const TRTFTextAttributes& attributes)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(kDesignSize));
    font.setBold(attributes.bold);
    font.setItalic(attributes.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

TRTFPainterCanvas::TRTFPainterCanvas(QPainter& painter, double unitsPerPoint)
    : painter_(painter), unitsPerPoint_(unitsPerPoint)
{
}

double TRTFPainterCanvas::pointWidth(const TRTFTextAttributes& attributes, std::u32string_view text) const
{
    if (metrics_)
        return metrics_(attributes, text);
    const QFontMetricsF fm(rtfScreenFont(attributes));
    // E.g. an advance of 250 at 100 pixels in a 12-point face gives 30 points.
    return fm.horizontalAdvance(QString::fromStdU32String(std::u32string(text))) * attributes.points() / kDesignSize;
}

double TRTFPainterCanvas::textWidth(const TRTFTextAttributes& attributes, std::u32string_view text)
{
    return pointWidth(attributes, text) * unitsPerPoint_;
}

int TRTFPainterCanvas::measureText(const TRTFTextAttributes& attributes, std::u32string_view text, double width)
{
    int count = 0;
    // Prefixes are measured from one character up, and the count stops at the first that is too
    // wide, so a first character wider than width gives 0.
    for (size_t i = 1; i <= text.size(); ++i) {
        if (textWidth(attributes, text.substr(0, i)) > width)
            break;
        count = static_cast<int>(i);
    }
    return count;
}

void TRTFPainterCanvas::setFont(const TRTFTextAttributes& attributes)
{
    attributes_ = attributes;
}

void TRTFPainterCanvas::beginText(double left, double top)
{
    lineLeft_ = x_ = left;
    y_ = top + attributes_.points() * unitsPerPoint_;
}

void TRTFPainterCanvas::showText(std::u32string_view text)
{
    if (text.empty())
        return;
    // E.g. 12 points at 2 units per point gives 0.24, so the 100-pixel glyphs come out 24 units
    // tall.
    const double scale = attributes_.points() * unitsPerPoint_ / kDesignSize;
    painter_.save();
    painter_.translate(x_, y_);
    painter_.scale(scale, scale);
    painter_.setFont(rtfScreenFont(attributes_));
    painter_.setPen(Qt::black);
    painter_.drawText(QPointF(0, 0), QString::fromStdU32String(std::u32string(text)));
    painter_.restore();
    // The pen moves by the same width the layout measured, so the next run starts where the line
    // breaking expected it.
    x_ += textWidth(attributes_, text);
}

void TRTFPainterCanvas::moveToNextLine()
{
    x_ = lineLeft_;
    y_ += attributes_.points() * unitsPerPoint_;
}

void TRTFPainterCanvas::endText() {}

} // namespace holter::rtf
