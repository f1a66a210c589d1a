#include "platform/report/View.h"

#include "platform/draw/tColor.h"
#include "platform/report/viewRecord.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace holter::rpt {

void View::draw(QPainter& painter)
{
    calcGaps();
    showBackground(painter);
    showFrame(painter);
    restoreCoord();
}

void View::saveToStream(RecordWriter& out) const
{
    out.putString(name);
    out.putI32(typeCode_);
    out.putI32(x);
    out.putI32(y);
    out.putI32(dx);
    out.putI32(dy);
    out.putU8(visible ? 1 : 0);
    out.putI32(frameTyp);
    out.putF32(frameWidth);
    out.putU32(frameColor);
    out.putI32(frameStyle);
    out.putU32(fillColor);
    out.putI32(flags);
}

void View::loadFromStream(RecordReader& in)
{
    name = in.getString();
    in.getI32(); // the type is the class's own
    x = in.getI32();
    y = in.getI32();
    dx = in.getI32();
    dy = in.getI32();
    visible = in.getU8() != 0;
    frameTyp = in.getI32();
    frameWidth = in.getF32();
    frameColor = in.getU32();
    frameStyle = in.getI32();
    fillColor = in.getU32();
    flags = in.getI32();
}

void View::setBounds(int left, int top, int width, int height)
{
    x = left;
    y = top;
    dx = width;
    dy = height;
}

void View::calcGaps()
{
    savedX = x;
    savedY = y;
    savedDX = dx;
    savedDY = dy;
    const long left = std::lround(x * scaleX);
    const long top = std::lround(y * scaleY);
    x = offsX + int(left);
    y = offsY + int(top);
    dx = int(std::lround((savedX + savedDX) * scaleX) - left);
    dy = int(std::lround((savedY + savedDY) * scaleY) - top);
}

void View::restoreCoord()
{
    x = savedX;
    y = savedY;
    dx = savedDX;
    dy = savedDY;
}

namespace {
int penPixels(float width, double scale)
{
    return std::max(1, int(std::lround(width * scale)));
}
} // namespace

QRect View::clipRect() const
{
    const int w = frameTyp ? penPixels(frameWidth, std::max(scaleX, scaleY)) : 0;
    const int half = w / 2 + 1;
    return QRect(x - half, y - half, dx + 2 * half + 1, dy + 2 * half + 1);
}

void View::showBackground(QPainter& painter) const
{
    if (fillColor == clNone || dx <= 0 || dy <= 0)
        return;
    painter.fillRect(QRect(x, y, dx, dy), fromTColor(fillColor));
}

void View::showFrame(QPainter& painter) const
{
    if ((frameTyp & 15) == 0)
        return;
    const int w = penPixels(frameWidth, std::max(scaleX, scaleY));
    QPen pen(fromTColor(frameColor));
    pen.setWidth(w);
    pen.setCapStyle(Qt::SquareCap);
    switch (frameStyle) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    const bool twice = frameStyle == 5;
    if (twice)
        pen.setWidth(std::max(1, w / 2));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int l = x, t = y, r = x + dx, b = y + dy;
    // A double frame is two thin lines, the second inside the first.
    const int gap = twice ? std::max(2, w) : 0;
    auto edges = [&](int inset) {
        if (frameTyp & 1)
            painter.drawLine(r - inset, t + inset, r - inset, b - inset);
        if (frameTyp & 4)
            painter.drawLine(l + inset, t + inset, l + inset, b - inset);
        if (frameTyp & 8)
            painter.drawLine(l + inset, t + inset, r - inset, t + inset);
        if (frameTyp & 2)
            painter.drawLine(l + inset, b - inset, r - inset, b - inset);
    };
    edges(0);
    if (twice)
        edges(gap);
    painter.restore();
}

} // namespace holter::rpt
