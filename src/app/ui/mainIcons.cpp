#include "app/ui/mainIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>

namespace {

using holter::View;

const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kTrace(0x1a, 0x6f, 0xb5);
const QColor kAccent(0xc0, 0x39, 0x2b);
const QColor kGreen(0x2e, 0x8b, 0x57);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kGrid(0xf3, 0xc6, 0xc6);

QPen pen(const QColor& c, double w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// One PQRST beat across `r`.
QPainterPath beat(const QRectF& r)
{
    const double x = r.left(), w = r.width(), mid = r.center().y(), h = r.height() / 2;
    QPainterPath p(QPointF(x, mid));
    p.lineTo(x + w * 0.15, mid);
    p.quadTo(x + w * 0.22, mid - h * 0.3, x + w * 0.29, mid);
    p.lineTo(x + w * 0.38, mid);
    p.lineTo(x + w * 0.42, mid + h * 0.25);
    p.lineTo(x + w * 0.48, mid - h * 0.95);
    p.lineTo(x + w * 0.54, mid + h * 0.45);
    p.lineTo(x + w * 0.58, mid);
    p.lineTo(x + w * 0.66, mid);
    p.quadTo(x + w * 0.76, mid - h * 0.45, x + w * 0.86, mid);
    p.lineTo(x + w, mid);
    return p;
}

void trace(QPainter& g, const QRectF& r, int beats, const QColor& c, double width = 1.6)
{
    g.setPen(pen(c, width));
    g.setBrush(Qt::NoBrush);
    const double w = r.width() / beats;
    for (int i = 0; i < beats; ++i)
        g.drawPath(beat(QRectF(r.left() + i * w, r.top(), w, r.height())));
}

void page(QPainter& g, const QRectF& r)
{
    QPainterPath p(r.topLeft());
    p.lineTo(r.right() - 7, r.top());
    p.lineTo(r.right(), r.top() + 7);
    p.lineTo(r.bottomRight());
    p.lineTo(r.bottomLeft());
    p.closeSubpath();
    g.setPen(pen(kInk, 1.4));
    g.setBrush(kPaper);
    g.drawPath(p);
    g.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
    g.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
}

void textLines(QPainter& g, double x, double y, double w, int n, double step = 4)
{
    g.setPen(pen(QColor(0x8a, 0x96, 0xa3), 1.4));
    for (int i = 0; i < n; ++i)
        g.drawLine(QPointF(x, y + i * step), QPointF(x + w - (i % 2) * 4, y + i * step));
}

void label(QPainter& g, const QRectF& r, const QString& text, const QColor& c, int pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    g.setFont(f);
    g.setPen(c);
    g.drawText(r, Qt::AlignCenter, text);
}

void ecgPaper(QPainter& g, const QRectF& r)
{
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xff, 0xf6, 0xf4));
    g.drawRoundedRect(r, 2, 2);
    g.setPen(pen(kGrid, 0.8));
    for (double x = r.left() + 4; x < r.right(); x += 4)
        g.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (double y = r.top() + 4; y < r.bottom(); y += 4)
        g.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    g.setPen(pen(kInk, 1.2));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(r, 2, 2);
}

void waveWithText(QPainter& g, const QString& text)
{
    ecgPaper(g, QRectF(2, 6, 28, 20));
    trace(g, QRectF(3, 8, 26, 16), 1, QColor(0x9c, 0xb7, 0xd1), 1.2);
    label(g, QRectF(0, 6, 32, 20), text, kTrace, text.size() > 2 ? 10 : 12);
}

void circleArrows(QPainter& g, const QColor& c)
{
    g.setPen(pen(c, 2.6));
    g.setBrush(Qt::NoBrush);
    const QRectF r(6, 6, 20, 20);
    g.drawArc(r, 30 * 16, 140 * 16);
    g.drawArc(r, 210 * 16, 140 * 16);
    g.setBrush(c);
    g.setPen(Qt::NoPen);
    g.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(11, 12), QPointF(6, 18)}));
    g.drawPolygon(QPolygonF({QPointF(28, 20), QPointF(21, 20), QPointF(26, 14)}));
}

void gear(QPainter& g, const QPointF& c, double r, const QColor& color)
{
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    for (int i = 0; i < 8; ++i) {
        g.save();
        g.translate(c);
        g.rotate(i * 45);
        g.drawRect(QRectF(-r * 0.22, -r * 1.25, r * 0.44, r * 0.6));
        g.restore();
    }
    g.drawEllipse(c, r, r);
    g.setBrush(kPaper);
    g.drawEllipse(c, r * 0.4, r * 0.4);
}

void folder(QPainter& g)
{
    g.setPen(pen(QColor(0x9a, 0x6b, 0x12), 1.4));
    g.setBrush(QColor(0xf2, 0xc1, 0x4e));
    QPainterPath p(QPointF(3, 9));
    p.lineTo(12, 9);
    p.lineTo(14, 12);
    p.lineTo(29, 12);
    p.lineTo(29, 27);
    p.lineTo(3, 27);
    p.closeSubpath();
    g.drawPath(p);
}

void badge(QPainter& g, const QString& text, const QColor& color)
{
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawEllipse(QRectF(17, 17, 14, 14));
    label(g, QRectF(17, 17, 14, 14), text, Qt::white, 11);
}

void arrow(QPainter& g, QPointF from, QPointF to, const QColor& c)
{
    g.setPen(pen(c, 3));
    g.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    g.setPen(Qt::NoPen);
    g.setBrush(c);
    g.drawPolygon(QPolygonF({to + d * 4, to - d * 4 + n * 5, to - d * 4 - n * 5}));
}

void recorder(QPainter& g)
{
    g.setPen(pen(kInk, 1.4));
    g.setBrush(QColor(0xd9, 0xe2, 0xea));
    g.drawRoundedRect(QRectF(5, 4, 18, 24), 3, 3);
    g.setBrush(QColor(0x1f, 0x2d, 0x3a));
    g.drawRect(QRectF(8, 7, 12, 8));
    trace(g, QRectF(8, 8, 12, 6), 1, QColor(0x7f, 0xe0, 0x9b), 1);
    g.setPen(pen(kInk, 1.2));
    g.drawLine(QPointF(14, 28), QPointF(14, 31));
}

using Drawer = std::function<void(QPainter&)>;

// A view's toggle by its View: every view has one.
const std::map<View, Drawer>& viewDrawers()
{
    static const std::map<View, Drawer> table = {
        {View::Ecg, [](QPainter& g) {
             ecgPaper(g, QRectF(1, 6, 30, 20));
             trace(g, QRectF(2, 8, 28, 16), 2, kTrace);
         }},
        {View::Data, [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(kPaper);
             g.drawRoundedRect(QRectF(3, 3, 26, 26), 2, 2);
             trace(g, QRectF(5, 5, 22, 12), 1, kTrace);
             textLines(g, 7, 20, 18, 3, 3);
         }},
        {View::CompressedEcg, [](QPainter& g) {
             ecgPaper(g, QRectF(1, 2, 30, 28));
             for (int i = 0; i < 3; ++i)
                 trace(g, QRectF(2, 4 + i * 8.5, 28, 7), 3, kTrace, 1.1);
         }},
        {View::Classification, [](QPainter& g) {
             const QColor colours[] = {kTrace, kAccent, kGreen, QColor(0x8e, 0x44, 0xad)};
             for (int i = 0; i < 4; ++i) {
                 const QRectF r(2 + (i % 2) * 15, 2 + (i / 2) * 15, 13, 13);
                 g.setPen(pen(kInk, 1));
                 g.setBrush(kPaper);
                 g.drawRect(r);
                 trace(g, r.adjusted(1, 2, -1, -2), 1, colours[i], 1.2);
             }
         }},
        {View::Arrhythmia, [](QPainter& g) {
             ecgPaper(g, QRectF(1, 6, 30, 20));
             g.setPen(pen(kTrace, 1.4));
             g.drawPath(beat(QRectF(2, 8, 8, 16)));
             g.drawPath(beat(QRectF(10, 8, 6, 16)));
             g.setPen(pen(kAccent, 1.6));
             g.drawPath(beat(QRectF(16, 8, 14, 16)));
         }},
        {View::Average, [](QPainter& g) {
             ecgPaper(g, QRectF(2, 2, 28, 28));
             for (int i = 0; i < 4; ++i)
                 trace(g, QRectF(3, 6 + i * 1.2, 26, 20), 1, QColor(0xa9, 0xbc, 0xcf), 1);
             trace(g, QRectF(3, 7, 26, 20), 1, kAccent, 2);
         }},
        {View::Graphics, [](QPainter& g) {
             g.setPen(pen(kInk, 1.6));
             g.drawLine(QPointF(4, 3), QPointF(4, 28));
             g.drawLine(QPointF(4, 28), QPointF(30, 28));
             g.setPen(Qt::NoPen);
             g.setBrush(QColor(0x9c, 0xc3, 0xe6));
             const double heights[] = {8, 14, 10, 18, 12};
             for (int i = 0; i < 5; ++i)
                 g.drawRect(QRectF(7 + i * 4.6, 27 - heights[i], 3.4, heights[i]));
             g.setPen(pen(kAccent, 1.8));
             g.drawPolyline(QPolygonF({QPointF(6, 16), QPointF(11, 9), QPointF(16, 13), QPointF(21, 6),
                                       QPointF(28, 10)}));
         }},
        {View::Tables, [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kPaper);
             g.drawRect(QRectF(3, 4, 26, 24));
             g.setBrush(QColor(0xcf, 0xdf, 0xee));
             g.drawRect(QRectF(3, 4, 26, 6));
             for (int y = 16; y < 28; y += 6)
                 g.drawLine(QPointF(3, y), QPointF(29, y));
             for (int x = 11; x < 29; x += 9)
                 g.drawLine(QPointF(x, 4), QPointF(x, 28));
         }},
        {View::Events, [](QPainter& g) {
             g.setPen(pen(kInk, 2));
             g.drawLine(QPointF(8, 4), QPointF(8, 29));
             g.setPen(Qt::NoPen);
             g.setBrush(kAccent);
             QPainterPath p(QPointF(9, 5));
             p.cubicTo(14, 2, 19, 9, 26, 5);
             p.lineTo(26, 16);
             p.cubicTo(19, 20, 14, 13, 9, 16);
             p.closeSubpath();
             g.drawPath(p);
         }},
        {View::Conclusion, [](QPainter& g) {
             page(g, QRectF(4, 2, 20, 27));
             textLines(g, 8, 9, 12, 5);
             g.setPen(pen(QColor(0x6b, 0x4a, 0x1f), 3));
             g.drawLine(QPointF(18, 27), QPointF(29, 14));
             g.setPen(pen(kInk, 1.2));
             g.drawLine(QPointF(16, 30), QPointF(18, 27));
         }},
        {View::Pr, [](QPainter& g) { waveWithText(g, QStringLiteral("PR")); }},
        {View::Hrv, [](QPainter& g) { waveWithText(g, QStringLiteral("HRV")); }},
        {View::Qt, [](QPainter& g) { waveWithText(g, QStringLiteral("QT")); }},
        {View::Report, [](QPainter& g) {
             page(g, QRectF(5, 2, 22, 28));
             g.setPen(pen(kTrace, 1.2));
             g.drawPath(beat(QRectF(8, 6, 14, 7)));
             textLines(g, 9, 16, 14, 4);
         }},
    };
    return table;
}

const std::map<QString, Drawer>& drawers()
{
    static const std::map<QString, Drawer> table = {
        {QStringLiteral("StudyRecalcST"), [](QPainter& g) { waveWithText(g, QStringLiteral("ST")); }},
        {QStringLiteral("StudyData"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(kPaper);
             g.drawRoundedRect(QRectF(2, 6, 28, 21), 3, 3);
             g.setPen(Qt::NoPen);
             g.setBrush(QColor(0x6f, 0x8f, 0xaf));
             g.drawEllipse(QRectF(6, 10, 7, 7));
             g.drawChord(QRectF(4, 17, 11, 10), 0, 180 * 16);
             textLines(g, 17, 12, 10, 3);
         }},
        {QStringLiteral("StudyUpdateResults"), [](QPainter& g) { circleArrows(g, kGreen); }},
        {QStringLiteral("ConfigAutoUpdateResults"), [](QPainter& g) {
             circleArrows(g, kGreen);
             label(g, QRectF(6, 6, 20, 20), QStringLiteral("A"), kGreen, 11);
         }},
        {QStringLiteral("StudyReprocess"), [](QPainter& g) {
             gear(g, QPointF(16, 16), 8, QColor(0x5d, 0x6d, 0x7e));
         }},
        {QStringLiteral("FileNew"), [](QPainter& g) {
             page(g, QRectF(5, 2, 20, 27));
             badge(g, QStringLiteral("+"), kGreen);
         }},
        {QStringLiteral("FileOpen"), [](QPainter& g) {
             folder(g);
             trace(g, QRectF(6, 15, 20, 10), 1, kTrace, 1.4);
         }},
        {QStringLiteral("FileClose"), [](QPainter& g) {
             page(g, QRectF(5, 2, 20, 27));
             badge(g, QString(QChar(0x00d7)), kAccent);
         }},
        {QStringLiteral("FileSaveReport"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0x3b, 0x5f, 0x8a));
             g.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
             g.setBrush(kPaper);
             g.drawRect(QRectF(8, 4, 16, 9));
             g.setBrush(QColor(0xd5, 0xdb, 0xe1));
             g.drawRect(QRectF(9, 18, 14, 10));
         }},
        {QStringLiteral("FilePrintReport"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(kPaper);
             g.drawRect(QRectF(9, 3, 14, 10));
             g.setBrush(QColor(0x9a, 0xa6, 0xb2));
             g.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
             g.setBrush(kPaper);
             g.drawRect(QRectF(9, 19, 14, 10));
             textLines(g, 11, 23, 10, 2, 3);
         }},
        {QStringLiteral("FileOrganizer"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0xc8, 0xa9, 0x7e));
             g.drawRect(QRectF(4, 3, 24, 12));
             g.drawRect(QRectF(4, 16, 24, 12));
             g.setPen(pen(kInk, 2));
             g.drawLine(QPointF(13, 9), QPointF(19, 9));
             g.drawLine(QPointF(13, 22), QPointF(19, 22));
         }},
        {QStringLiteral("FileImport"), [](QPainter& g) {
             recorder(g);
             arrow(g, QPointF(30, 6), QPointF(22, 14), kGreen);
         }},
        {QStringLiteral("FileImportLegacy"), [](QPainter& g) {
             recorder(g);
             arrow(g, QPointF(30, 6), QPointF(22, 14), QColor(0x9a, 0x6b, 0x12));
         }},
        {QStringLiteral("FileExit"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0xb9, 0x83, 0x4f));
             g.drawRect(QRectF(5, 3, 14, 26));
             arrow(g, QPointF(14, 16), QPointF(27, 16), kAccent);
         }},
        {QStringLiteral("ConfigAnalysis"), [](QPainter& g) {
             gear(g, QPointF(12, 12), 6, QColor(0x5d, 0x6d, 0x7e));
             trace(g, QRectF(10, 18, 20, 10), 1, kTrace);
         }},
        {QStringLiteral("ConfigInstitutionData"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0xe8, 0xed, 0xf2));
             g.drawRect(QRectF(6, 9, 20, 19));
             g.setBrush(kAccent);
             g.setPen(Qt::NoPen);
             g.drawRect(QRectF(14, 2, 4, 10));
             g.drawRect(QRectF(11, 5, 10, 4));
             g.setBrush(QColor(0x6f, 0x8f, 0xaf));
             for (int i = 0; i < 3; ++i)
                 g.drawRect(QRectF(9 + i * 5.5, 15, 3, 4));
             g.drawRect(QRectF(14, 22, 4, 6));
         }},
        {QStringLiteral("ConfigRecordingSource"), [](QPainter& g) {
             recorder(g);
             gear(g, QPointF(25, 24), 4, QColor(0x5d, 0x6d, 0x7e));
         }},
        {QStringLiteral("ConfigECGGain"), [](QPainter& g) {
             ecgPaper(g, QRectF(1, 3, 22, 26));
             trace(g, QRectF(2, 5, 20, 22), 1, kTrace);
             arrow(g, QPointF(28, 22), QPointF(28, 8), kAccent);
         }},
        {QStringLiteral("ConfigECGLeads"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0xd9, 0xe2, 0xea));
             g.drawRoundedRect(QRectF(11, 20, 10, 9), 2, 2);
             const QColor colours[] = {kAccent, kGreen, kTrace};
             for (int i = 0; i < 3; ++i) {
                 g.setPen(pen(colours[i], 1.6));
                 const QPointF end(5 + i * 11, 6);
                 g.drawLine(QPointF(14 + i * 2, 20), end);
                 g.setBrush(colours[i]);
                 g.drawEllipse(end, 3, 3);
             }
         }},
        {QStringLiteral("ConfigFilter"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             g.setBrush(QColor(0xcf, 0xdf, 0xee));
             g.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(29, 4), QPointF(19, 16), QPointF(19, 27),
                                      QPointF(13, 24), QPointF(13, 16)}));
         }},
        {QStringLiteral("ConfigColorCode"), [](QPainter& g) {
             const QColor colours[] = {kTrace, kAccent, kGreen, QColor(0xf3, 0x9c, 0x12)};
             g.setPen(pen(kInk, 1));
             for (int i = 0; i < 4; ++i) {
                 g.setBrush(colours[i]);
                 g.drawRect(QRectF(3 + (i % 2) * 14, 3 + (i / 2) * 14, 12, 12));
             }
         }},
        {QStringLiteral("ConfigLanguage"), [](QPainter& g) {
             g.setPen(pen(kTrace, 1.4));
             g.setBrush(QColor(0xe6, 0xf0, 0xfa));
             g.drawEllipse(QRectF(3, 3, 26, 26));
             g.setBrush(Qt::NoBrush);
             g.drawEllipse(QRectF(10, 3, 12, 26));
             g.drawLine(QPointF(3, 16), QPointF(29, 16));
             g.drawLine(QPointF(6, 9), QPointF(26, 9));
             g.drawLine(QPointF(6, 23), QPointF(26, 23));
         }},
        {QStringLiteral("UtilClearRecorder"), [](QPainter& g) {
             recorder(g);
             badge(g, QString(QChar(0x00d7)), kAccent);
         }},
        {QStringLiteral("UtilDumpRecorderEvents"), [](QPainter& g) {
             recorder(g);
             arrow(g, QPointF(22, 14), QPointF(29, 24), kGreen);
         }},
        {QStringLiteral("ActionNextView"), [](QPainter& g) { arrow(g, QPointF(5, 16), QPointF(25, 16), kTrace); }},
        {QStringLiteral("ActionPreviousView"), [](QPainter& g) { arrow(g, QPointF(27, 16), QPointF(7, 16), kTrace); }},
        {QStringLiteral("WindowNext"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kPaper);
             g.drawRect(QRectF(3, 4, 18, 14));
             g.drawRect(QRectF(11, 12, 18, 14));
             arrow(g, QPointF(6, 24), QPointF(14, 16), kTrace);
         }},
        {QStringLiteral("WindowPrevious"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kPaper);
             g.drawRect(QRectF(11, 12, 18, 14));
             g.drawRect(QRectF(3, 4, 18, 14));
             arrow(g, QPointF(26, 8), QPointF(18, 16), kTrace);
         }},
        {QStringLiteral("ActionShowToolbar"), [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kPaper);
             g.drawRect(QRectF(2, 5, 28, 22));
             g.setBrush(QColor(0xcf, 0xdf, 0xee));
             g.drawRect(QRectF(2, 5, 28, 7));
             g.setBrush(kTrace);
             for (int i = 0; i < 4; ++i)
                 g.drawRect(QRectF(5 + i * 6, 7, 4, 3));
         }},
        {QStringLiteral("HelpContents"), [](QPainter& g) {
             g.setPen(Qt::NoPen);
             g.setBrush(kTrace);
             g.drawEllipse(QRectF(3, 3, 26, 26));
             label(g, QRectF(3, 3, 26, 26), QStringLiteral("?"), Qt::white, 19);
         }},
        {QStringLiteral("HelpIndex"), [](QPainter& g) {
             page(g, QRectF(6, 2, 20, 27));
             textLines(g, 10, 9, 12, 5);
         }},
        {QStringLiteral("HelpAbout"), [](QPainter& g) {
             g.setPen(Qt::NoPen);
             g.setBrush(kGreen);
             g.drawEllipse(QRectF(3, 3, 26, 26));
             label(g, QRectF(3, 3, 26, 26), QStringLiteral("i"), Qt::white, 19);
         }},
    };
    return table;
}

QPixmap draw(const Drawer& drawer, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(size / 32.0, size / 32.0);
    drawer(g);
    return pixmap;
}

QIcon iconOf(const Drawer& drawer)
{
    QIcon icon;
    icon.addPixmap(draw(drawer, 32));
    icon.addPixmap(draw(drawer, 16));
    return icon;
}

} // namespace

QIcon actionIcon(const QString& actionName)
{
    const auto& table = drawers();
    const auto it = table.find(actionName);
    return it == table.end() ? QIcon() : iconOf(it->second);
}

QIcon viewIcon(holter::View view)
{
    const auto& table = viewDrawers();
    const auto it = table.find(view);
    return it == table.end() ? QIcon() : iconOf(it->second);
}
