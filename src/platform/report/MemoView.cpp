/*
 * Lays out and draws text objects in report units. layOut measures with fonts on a one-pixel image
 * whose resolution makes one pixel one report unit, wraps the lines greedily, and stores each
 * placed line at an absolute position. draw then scales those positions and the font onto whatever
 * painter it is given, so it depends on placed having been filled by layOut beforehand. qtFont
 * maps two family names onto installed faces, so that measuring and drawing use the same outlines.
 */
#include "platform/report/MemoView.h"

#include "platform/draw/tColor.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace holter::rpt {

QFont qtFont(const MemoFont& f, double pointSize)
{
    QString family = f.family;
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Sans");
    else if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("DejaVu Sans");
    QFont font(family);
    // A non-positive size falls back to 1 point.
    font.setPointSizeF(pointSize > 0 ? pointSize : 1.0);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Unhinted outlines keep the widths proportional at every scale, so the
    // lines laid out in report units fit on screen, paper and PDF alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

namespace {

// A device on which one pixel is one report unit, for measuring text.
QPaintDevice& unitDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // Setting dots per metre to units per millimetre times 1000 makes Qt size a point-sized
        // font in report units on this image.
        const int dpm = int(std::lround(kUnitsPerMm * 1000.0));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

QFontMetricsF unitMetrics(const MemoFont& f)
{
    return QFontMetricsF(qtFont(f, f.size), &unitDevice());
}

int widthOf(const QFontMetricsF& fm, const QString& s)
{
    // Rounds up so that a line measured within the width really fits.
    return int(std::ceil(fm.horizontalAdvance(s)));
}

// Greedy wrap at blanks; a word wider than the line is cut by characters.
void wrapLine(const QString& line, const QFontMetricsF& fm, int width, QStringList& out)
{
    // A non-positive width, as in a box narrower than its two gaps, leaves the line unwrapped.
    if (width <= 0 || widthOf(fm, line) <= width) {
        out << line;
        return;
    }
    QString current;
    // Runs of blanks give empty words, and joining them back with blanks keeps those blanks inside
    // a line.
    const QStringList words = line.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        QString word = words[i];
        const QString trial = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (widthOf(fm, trial) <= width) {
            current = trial;
            continue;
        }
        if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
        // Cuts an overlong word into pieces, each the longest prefix that fits and at least one
        // character long, so the loop always advances. For example, if four characters fit, a
        // ten-character word emits two pieces of 4, and the last 2 characters start the next line.
        while (widthOf(fm, word) > width && word.size() > 1) {
            int n = 1;
            while (n < word.size() && widthOf(fm, word.left(n + 1)) <= width)
                ++n;
            out << word.left(n);
            word = word.mid(n);
        }
        current = word;
    }
    // Always emits the final line, even when it is empty.
    out << current;
}

} // namespace

int MemoView::lineHeight() const
{
    return std::max(1, int(std::lround(unitMetrics(font).lineSpacing())));
}

void MemoView::layOut(const QStringList& text)
{
    placed.clear();
    const QFontMetricsF fm = unitMetrics(font);
    const int lh = std::max(1, int(std::lround(fm.lineSpacing())));
    // Rotated text runs along the height; the usable length loses a gap at each end.
    const int along = (rotated() ? dy : dx) - 2 * kGap;
    const int across = rotated() ? dx : dy;
    QStringList wrapped;
    for (const QString& line : text) {
        if (wordWrap)
            wrapLine(line, fm, along, wrapped);
        else
            wrapped << line;
    }
    const int align = adjust & kAlignMask;
    for (int i = 0; i < wrapped.size(); ++i) {
        const int offset = kGap + i * lh;
        // Lines that would start past the object's far edge are not printed.
        if (i > 0 && offset >= across)
            break;
        const int w = widthOf(fm, wrapped[i]);
        PlacedLine pl;
        pl.text = wrapped[i];
        if (!rotated()) {
            pl.y = y + offset;
            // Right alignment ends the line a gap inside the right edge; centring splits the spare
            // width and ignores the gap.
            pl.x = align == kAlignRight ? x + dx - kGap - w : align == kAlignCenter ? x + (dx - w) / 2 : x + kGap;
        } else {
            pl.x = x + offset;
            // Rotated lines run upward from pl.y. Left alignment starts a gap above the bottom,
            // and right alignment starts low enough (y + kGap + w) that the text ends a gap below
            // the top.
            pl.y = align == kAlignRight ? y + kGap + w : align == kAlignCenter ? y + (dy + w) / 2 : y + dy - kGap;
        }
        placed.push_back(std::move(pl));
    }
}

void MemoView::draw(QPainter& painter)
{
    calcGaps();
    showBackground(painter);
    if (!placed.empty()) {
        painter.save();
        painter.setClipRect(QRect(x, y, dx + 1, dy + 1), Qt::IntersectClip);
        // Without a device, 96 dpi is assumed.
        const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
        // The font is sized so that one point spans kUnitsPerPoint units.
        const double sizeUnits = font.size * kUnitsPerPoint;
        // The line's size in device pixels is sizeUnits times scaleY, and points are pixels times
        // 72 over dpi. For example, 48 pixels at 96 dpi gives a 36-point font.
        painter.setFont(qtFont(font, sizeUnits * scaleY * 72.0 / dpi));
        painter.setPen(fromTColor(font.color));
        for (const PlacedLine& line : placed) {
            // The baseline lies one font size below the line's top, as in
            // the PDF export.
            if (!rotated()) {
                painter.drawText(QPointF(offsX + line.x * scaleX, offsY + (line.y + sizeUnits) * scaleY), line.text);
            } else {
                painter.save();
                // Moves the origin to the line's start with the baseline one font size to its
                // right; the -90 degree rotation then runs the text upward.
                painter.translate(offsX + (line.x + sizeUnits) * scaleX, offsY + line.y * scaleY);
                painter.rotate(-90.0);
                painter.drawText(QPointF(0, 0), line.text);
                painter.restore();
            }
        }
        painter.restore();
    }
    showFrame(painter);
    restoreCoord();
}

} // namespace holter::rpt
