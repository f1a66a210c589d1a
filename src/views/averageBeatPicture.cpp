#include "views/averageBeatPicture.h"

#include "platform/formatPattern.h"
#include "platform/numtext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace holter {

namespace {

const QColor kSilver(192, 192, 192);

void paintGrid(QPainter& p, int L, int T, int w, int h, double pxBox)
{
    if (pxBox < 10)
        return;
    const double small = pxBox * 0.2;
    if (pxBox >= 50) {
        p.setPen(QPen(QColor(224, 224, 224), 1, Qt::DotLine));
        for (int j = 0; j * small < w; ++j) {
            const int x = L + static_cast<int>(j * small + 0.5);
            p.drawLine(x, T, x, T + h - 1);
        }
        for (int j = 0; j * small < h; ++j) {
            const int y = T + static_cast<int>(j * small + 0.5);
            p.drawLine(L, y, L + w - 1, y);
        }
    } else if (pxBox >= 20) {
        p.setPen(QPen(kSilver, 1));
        for (int i = 0; i * small < w; ++i)
            for (int j = 0; j * small < h; ++j)
                p.drawPoint(L + static_cast<int>(i * small + 0.5), T + static_cast<int>(j * small + 0.5));
    }
    p.setPen(QPen(kSilver, 1, Qt::SolidLine));
    for (int j = 0; j * pxBox < w; ++j) {
        const int x = L + static_cast<int>(j * pxBox + 0.5);
        p.drawLine(x, T, x, T + h - 1);
    }
    for (int j = 0; j * pxBox < h; ++j) {
        const int y = T + static_cast<int>(j * pxBox + 0.5);
        p.drawLine(L, y, L + w - 1, y);
    }
}

} // namespace

QString averageMeasureText(const TAverageBeatPicture& pic, int measure)
{
    if (!pic.averaged)
        return QStringLiteral("---");
    // A value that cannot be is not shown as one.
    if (!std::isfinite(pic.measures[measure].value))
        return QStringLiteral("–");
    // Only the separator follows the language: no grouping, three decimals.
    QString value = QString::fromStdString(numtext::formatFixed(pic.measures[measure].value, 3));
    value.replace(QLatin1Char('.'), localeNumberSymbols().decimalPoint);
    return value + QLatin1Char(' ') + pic.measures[measure].unit;
}

TAveragePanelLayout averagePanelLayout(const TAverageBeatPicture& pic, const QRect& r, const QFontMetrics& bold,
                                       const QFontMetrics& regular)
{
    const int margin = 5, gap = 8;
    int names = 0, values = 0;
    for (int i = 0; i < kAverageMeasureCount; ++i) {
        names = std::max(names, bold.horizontalAdvance(pic.measures[i].name));
        // Room for the longest value the line may show, so that the panel
        // keeps its size while a cursor is dragged.
        const QString widest = QStringLiteral("-00%1000 ").arg(localeNumberSymbols().decimalPoint) + pic.measures[i].unit;
        values = std::max({values, regular.horizontalAdvance(widest), regular.horizontalAdvance(averageMeasureText(pic, i))});
    }
    TAveragePanelLayout out;
    out.lineHeight = std::max(15, regular.height());
    const int nameColumn = std::max(65, names + gap);
    // Never narrower than it always was, never wider than the room beside the plot.
    const int width = std::clamp(2 * margin + nameColumn + values, 156, kAveragePanelWidth - 2 * margin);
    const int right = r.right() - margin;
    out.box = QRect(right - width + 1, r.top() + margin, width, 2 * margin + 1 + out.lineHeight * kAverageMeasureCount);
    out.nameX = out.box.left() + margin;
    out.valueX = out.nameX + nameColumn;
    out.firstBaseline = out.box.top() + margin + regular.ascent();
    return out;
}

void paintAverageBeat(QPainter& p, const QRect& r, TAverageBeatPicture& pic)
{
    p.save();
    p.fillRect(r, Qt::white);
    const int L = r.left(), T = r.top(), Rr = r.right(), B = r.bottom();
    const QRect plot(QPoint(L, T), QPoint(Rr - kAveragePanelWidth, B));
    const int w = plot.width();
    const int h = B - T + 1;
    const double dur = pic.duration();
    const double pxBox = w / dur * 0.2;
    const double pxCm = 2 * pxBox;

    p.setClipRect(plot);
    paintGrid(p, L, T, w, h, pxBox);

    // The trace: 1 mV is pxCm pixels at 1 mV/cm, positive up.
    p.setPen(QPen(Qt::black, 1));
    const int n = pic.average.size;
    const double f = pxCm * pic.range / pic.scale;
    QPolygon line;
    line.reserve(n);
    for (int i = 0; i < n; ++i) {
        const long long v = static_cast<long long>(f * pic.average.data[i]);
        const int y = T + h / 2 - static_cast<int>(v >> pic.resolutionBits);
        line.append(QPoint(L + static_cast<int>(static_cast<long long>(i) * w / n), y));
    }
    p.drawPolyline(line);

    // Cursors, the ST one named after its distance from J.
    pic.cursors[ST].name = stCursorName(pic.cursors);
    QFont font = p.font();
    for (int c = 0; c < kAverageCursorCount; ++c) {
        const TAverageCursor& k = pic.cursors[c];
        if (!k.visible || !k.known)
            continue;
        const bool hot = c == pic.hotCursor;
        const int x = L + static_cast<int>(w * k.position / dur);
        p.setPen(QPen(k.color, hot ? 2 : 1));
        p.drawLine(x, T + h, x, T);
        font.setBold(hot);
        p.setFont(font);
        p.drawText(QPoint(x + 2, T + h - 20 + p.fontMetrics().ascent()), k.name);
    }

    // The measurement panel.
    p.setClipping(false);
    QFont bold = p.font();
    bold.setBold(true);
    QFont regular = bold;
    regular.setBold(false);
    const TAveragePanelLayout panel = averagePanelLayout(pic, r, QFontMetrics(bold), QFontMetrics(regular));
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 2));
    p.drawRoundedRect(panel.box, 5, 5);
    for (int i = 0; i < kAverageMeasureCount; ++i) {
        const int y = panel.firstBaseline + panel.lineHeight * i;
        p.setFont(bold);
        p.drawText(QPoint(panel.nameX, y), pic.measures[i].name);
        p.setFont(regular);
        p.drawText(QPoint(panel.valueX, y), averageMeasureText(pic, i));
    }
    p.restore();
}

double fittingAverageScale(const TAverageBeatPicture& pic, const QSize& size)
{
    static const double kScales[] = {1.0, 2.0, 5.0, 10.0, 20.0};
    const int w = size.width() - kAveragePanelWidth;
    const int half = size.height() / 2 - 4; // the trace's room above and below the middle row
    double peak = 0.0;
    for (int i = 0; i < pic.average.size; ++i)
        peak = std::max(peak, std::abs(pic.average.data[i]));
    if (w <= 0 || half <= 0)
        return kScales[0];
    // As the trace is drawn: pxCm pixels per mV at 1 mV/cm.
    const double pxCm = 2 * (w / pic.duration() * 0.2);
    for (double scale : kScales)
        if (pxCm * pic.range / scale * peak / std::ldexp(1.0, pic.resolutionBits) <= half)
            return scale;
    return kScales[std::size(kScales) - 1];
}

int averageCursorAt(const std::array<TAverageCursor, kAverageCursorCount>& cursors, int x, int width,
                    double duration)
{
    const int plot = width - kAveragePanelWidth;
    for (int c = 0; c < kAverageCursorCount; ++c) {
        if (!cursors[c].visible || !cursors[c].known)
            continue;
        const int cx = static_cast<int>(plot * cursors[c].position / duration);
        if (std::abs(cx - x) < 4)
            return c;
    }
    return -1;
}

double averageCursorPosition(int x, int width, double duration)
{
    const int plot = width - kAveragePanelWidth;
    if (plot <= 0)
        return 0.0;
    return duration * std::clamp(x, 0, plot - 1) / plot;
}

} // namespace holter
