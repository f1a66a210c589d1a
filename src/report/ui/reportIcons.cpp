#include "report/ui/reportIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kBlue(0x1a, 0x6f, 0xb5);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kLines(0x8a, 0x96, 0xa3);

QPen pen(const QColor& c, double w = 1.4)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded corner and a few text lines.
void sheet(QPainter& g, const QRectF& r)
{
    QPainterPath p(r.topLeft());
    p.lineTo(r.right() - 5, r.top());
    p.lineTo(r.right(), r.top() + 5);
    p.lineTo(r.bottomRight());
    p.lineTo(r.bottomLeft());
    p.closeSubpath();
    g.setPen(pen(kInk, 1.2));
    g.setBrush(kPaper);
    g.drawPath(p);
    g.setPen(pen(kLines, 1.0));
    for (double y = r.top() + 5; y < r.bottom() - 2; y += 3)
        g.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

// A filled triangle pointing left (dir -1) or right (dir 1).
void arrow(QPainter& g, double x, double dir)
{
    g.setPen(Qt::NoPen);
    g.setBrush(kBlue);
    g.drawPolygon(QPolygonF({QPointF(x, 12), QPointF(x - 7 * dir, 5), QPointF(x - 7 * dir, 19)}));
}

void bar(QPainter& g, double x)
{
    g.setPen(Qt::NoPen);
    g.setBrush(kBlue);
    g.drawRect(QRectF(x, 5, 2.5, 14));
}

void magnifier(QPainter& g, bool plus)
{
    g.setPen(pen(kInk, 2.6));
    g.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    g.setPen(pen(kInk, 1.6));
    g.setBrush(QColor(0xe3, 0xf0, 0xfb));
    g.drawEllipse(QPointF(10, 10), 7, 7);
    g.setPen(pen(kBlue, 2.0));
    g.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (plus)
        g.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

void label(QPainter& g, const QRectF& r, const QString& text)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(8);
    g.setFont(f);
    g.setPen(kBlue);
    g.drawText(r, Qt::AlignCenter, text);
}

const std::map<QString, std::function<void(QPainter&)>>& painters()
{
    static const std::map<QString, std::function<void(QPainter&)>> table = {
        {"ActionOnePage", [](QPainter& g) { sheet(g, QRectF(6, 3, 12, 18)); }},
        {"ActionPageWidth",
         [](QPainter& g) {
             sheet(g, QRectF(3, 3, 18, 18));
             g.setPen(pen(kBlue, 1.6));
             g.drawLine(QPointF(4, 12), QPointF(20, 12));
             g.drawLine(QPointF(4, 12), QPointF(7, 9));
             g.drawLine(QPointF(4, 12), QPointF(7, 15));
             g.drawLine(QPointF(20, 12), QPointF(17, 9));
             g.drawLine(QPointF(20, 12), QPointF(17, 15));
         }},
        {"ActionZoomOriginal",
         [](QPainter& g) {
             sheet(g, QRectF(4, 3, 16, 18));
             g.setPen(Qt::NoPen);
             g.setBrush(kPaper);
             g.drawRect(QRectF(5, 8, 14, 9));
             label(g, QRectF(2, 7, 20, 11), QStringLiteral("1:1"));
         }},
        {"ActionTwoPages",
         [](QPainter& g) {
             sheet(g, QRectF(1.5, 4, 10, 16));
             sheet(g, QRectF(12.5, 4, 10, 16));
         }},
        {"ActionZoomIn", [](QPainter& g) { magnifier(g, true); }},
        {"ActionZoomOut", [](QPainter& g) { magnifier(g, false); }},
        {"ActionFirst",
         [](QPainter& g) {
             bar(g, 5);
             arrow(g, 8, -1);
             arrow(g, 14, -1);
         }},
        {"ActionPrev", [](QPainter& g) { arrow(g, 8, -1); }},
        {"ActionNext", [](QPainter& g) { arrow(g, 16, 1); }},
        {"ActionLast",
         [](QPainter& g) {
             arrow(g, 10, 1);
             arrow(g, 16, 1);
             bar(g, 16.5);
         }},
        {"ActionEdit",
         [](QPainter& g) {
             sheet(g, QRectF(3, 2, 14, 19));
             g.setPen(pen(QColor(0x9a, 0x6b, 0x12), 3.2));
             g.drawLine(QPointF(10, 19), QPointF(20, 8));
             g.setPen(pen(kInk, 1.2));
             g.drawLine(QPointF(8.5, 21), QPointF(10, 19));
         }},
        {"ActionOptions",
         [](QPainter& g) {
             g.setPen(pen(kInk, 1.4));
             for (int i = 0; i < 3; ++i) {
                 const double y = 6 + i * 6;
                 g.drawLine(QPointF(3, y), QPointF(21, y));
                 g.setBrush(i == 1 ? kBlue : kPaper);
                 g.drawRect(QRectF(i == 1 ? 13 : 6, y - 2.5, 5, 5));
             }
         }},
        {"ActionPrint",
         [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kPaper);
             g.drawRect(QRectF(7, 2.5, 10, 8));
             g.setBrush(QColor(0x9a, 0xa8, 0xb6));
             g.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
             g.setBrush(kPaper);
             g.drawRect(QRectF(7, 14.5, 10, 7));
             g.setPen(pen(kLines, 1.0));
             g.drawLine(QPointF(9, 17.5), QPointF(15, 17.5));
             g.drawLine(QPointF(9, 19.5), QPointF(14, 19.5));
         }},
        {"ActionSave",
         [](QPainter& g) {
             g.setPen(pen(kInk, 1.2));
             g.setBrush(kBlue);
             g.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
             g.setBrush(kPaper);
             g.drawRect(QRectF(6.5, 3, 11, 7));
             g.setBrush(QColor(0xd4, 0xdc, 0xe4));
             g.drawRect(QRectF(6, 13, 12, 8));
         }},
    };
    return table;
}

} // namespace

QIcon reportActionIcon(const QString& actionName)
{
    const auto& table = painters();
    const auto it = table.find(actionName);
    if (it == table.end())
        return {};
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    it->second(g);
    g.end();
    return QIcon(pixmap);
}
