#pragma once
// Helpers of the report view tests: pictures, pixel counts, records.
#include "platform/report/viewRecord.h"
#include "report/views/TfrCustomGraphicView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace viewtest {

using namespace holter::rpt;

inline QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

inline int countPixels(const QImage& image, QRgb color, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

inline int nonWhite(const QImage& image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    return area.width() * area.height() - countPixels(image, 0xFFFFFF, area);
}

// The view drawn through the engine's path at `scale` pixels per unit, the
// page's corner at `offset`.
inline QImage drawn(View& view, double scale, QPoint offset, QSize size, bool printing = false)
{
    QImage image = blank(size.width(), size.height());
    QPainter painter(&image);
    view.scaleX = view.scaleY = scale;
    view.offsX = offset.x();
    view.offsY = offset.y();
    view.isPrinting = printing;
    view.draw(painter);
    return image;
}

inline QImage bitmap(TfrCustomGraphicView& view, int w, int h)
{
    QImage image = blank(w, h);
    view.drawToBitmap(image);
    return image;
}

// The view's own record: what follows the engine's record.
inline QByteArray ownRecord(const View& view)
{
    RecordWriter all;
    view.saveToStream(all);
    RecordWriter engine;
    view.View::saveToStream(engine);
    return all.bytes().mid(engine.bytes().size());
}

template <class T>
std::unique_ptr<T> reloaded(const T& view)
{
    RecordWriter w;
    view.saveToStream(w);
    auto copy = std::make_unique<T>();
    RecordReader r(w.bytes());
    copy->loadFromStream(r);
    EXPECT_TRUE(r.atEnd());
    return copy;
}

} // namespace viewtest
