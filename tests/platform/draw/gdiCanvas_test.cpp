#include "platform/draw/gdiCanvas.h"
#include "platform/draw/tColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace holter;

namespace {
QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
std::uint32_t at(const QImage& img, int x, int y) { return tColorFromRgb(img.pixel(x, y)); }
int countNonWhite(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}
} // namespace

TEST(TColor, RedInTheLowByte)
{
    EXPECT_EQ(rgbFromTColor(0x0000FF), 0xFFFF0000u);
    EXPECT_EQ(rgbFromTColor(0xFF0000), 0xFF0000FFu);
    EXPECT_EQ(rgbFromTColor(0x00FF00), 0xFF00FF00u);
    EXPECT_EQ(tColorFromRgb(qRgb(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(fromTColor(tColor(10, 20, 30)), QColor(10, 20, 30));
}

TEST(GdiCanvas, LinesLeaveOutTheirEndPixel)
{
    QImage img = whiteImage(20, 20);
    GdiCanvas c(img);
    c.setPen(0);
    c.line(2, 5, 10, 5);
    EXPECT_EQ(at(img, 2, 5), 0u);
    EXPECT_EQ(at(img, 9, 5), 0u);
    EXPECT_EQ(at(img, 10, 5), 0xFFFFFFu);
    EXPECT_EQ(countNonWhite(img), 8);

    img = whiteImage(20, 20);
    GdiCanvas c2(img);
    c2.line(3, 12, 3, 4); // upward: 12 .. 5
    EXPECT_EQ(at(img, 3, 12), 0u);
    EXPECT_EQ(at(img, 3, 5), 0u);
    EXPECT_EQ(at(img, 3, 4), 0xFFFFFFu);
    c2.line(7, 7, 7, 7); // no length, nothing drawn
    EXPECT_EQ(at(img, 7, 7), 0xFFFFFFu);

    // A diagonal: one pixel per step, end left out.
    img = whiteImage(20, 20);
    GdiCanvas c3(img);
    c3.line(0, 0, 4, 4);
    EXPECT_EQ(countNonWhite(img), 4);
    EXPECT_EQ(at(img, 3, 3), 0u);
}

TEST(GdiCanvas, FarEndsAreClippedWithoutWalkingThem)
{
    QImage img = whiteImage(10, 10);
    GdiCanvas c(img);
    c.line(-1000000000, 5, 1000000000, 5);
    EXPECT_EQ(countNonWhite(img), 10);
    c.setClip(2, 0, 5, 10);
    c.line(0, 2, 10, 2);
    EXPECT_EQ(at(img, 1, 2), 0xFFFFFFu);
    EXPECT_EQ(at(img, 2, 2), 0u);
    EXPECT_EQ(at(img, 4, 2), 0u);
    EXPECT_EQ(at(img, 5, 2), 0xFFFFFFu);
}

TEST(GdiCanvas, RectanglesLeaveOutRightAndBottom)
{
    QImage img = whiteImage(20, 20);
    GdiCanvas c(img);
    c.setBrush(0x0000FF);
    c.fillRect(8, 9, 3, 4); // corners in any order
    EXPECT_EQ(countNonWhite(img), 5 * 5);
    EXPECT_EQ(at(img, 3, 4), 0x0000FFu);
    EXPECT_EQ(at(img, 7, 8), 0x0000FFu);
    EXPECT_EQ(at(img, 8, 8), 0xFFFFFFu);

    img = whiteImage(20, 20);
    GdiCanvas c2(img);
    c2.setPen(0x000000);
    c2.setBrush(0x00FF00);
    c2.rectangle(2, 2, 6, 7);
    EXPECT_EQ(at(img, 2, 2), 0u);
    EXPECT_EQ(at(img, 5, 6), 0u);
    EXPECT_EQ(at(img, 3, 3), 0x00FF00u);
    EXPECT_EQ(at(img, 6, 6), 0xFFFFFFu);
    c2.rectangle(10, 10, 10, 15); // empty
    EXPECT_EQ(at(img, 10, 10), 0xFFFFFFu);
}

TEST(GdiCanvas, XorPenAndEllipseAndText)
{
    QImage img = whiteImage(30, 30);
    GdiCanvas c(img);
    c.setXorPen(true);
    c.setPen(0xC0C0C0);
    c.line(5, 0, 5, 10);
    EXPECT_EQ(img.pixel(5, 3), 0xFF3F3F3Fu); // alpha untouched
    c.line(5, 0, 5, 10);
    EXPECT_EQ(img.pixel(5, 3), 0xFFFFFFFFu);
    c.setXorPen(false);

    c.setPen(0);
    c.setBrush(0x0000FF);
    c.ellipse(10, 10, 20, 20);
    EXPECT_EQ(at(img, 15, 15), 0x0000FFu);
    EXPECT_EQ(at(img, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(img, 20, 15), 0xFFFFFFu);

    QImage t = whiteImage(60, 30);
    GdiCanvas ct(t);
    ct.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    ct.textOut(10, 5, QStringLiteral("H"));
    // Top-left anchoring: ink starts at or below y = 5, never above.
    int top = -1;
    for (int y = 0; y < t.height() && top < 0; ++y)
        for (int x = 0; x < t.width(); ++x)
            if ((t.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                top = y;
                break;
            }
    EXPECT_GE(top, 5);
    EXPECT_LT(top, 5 + ct.textHeight(QStringLiteral("H")));
}

TEST(GdiCanvas, RectanglesReachingFarOutsideDrawOnlyTheirVisiblePart)
{
    // Bars of a deeply zoomed chart end a billion pixels away; only the
    // edges inside the image are drawn, and drawing them takes no longer
    // than the image is large.
    struct Case {
        int l, t, r, b;
        int leftEdge, topEdge, rightEdge, bottomEdge; // -1: edge outside
    } cases[] = {
        {-2000000000, 5, 2000000000, 10, -1, 5, -1, 9},
        {3, -2000000000, 8, 2000000000, 3, -1, 7, -1},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, -1, -1, -1, -1},
        {12, 2000000000, 2000000000, 14, 12, 14, -1, -1},
    };
    for (const Case& k : cases) {
        QImage img = whiteImage(20, 20);
        GdiCanvas c(img);
        c.setPen(0x0000FF);
        c.setBrush(0x00FF00);
        c.rectangle(k.l, k.t, k.r, k.b);
        const int l = std::max(std::min(k.l, k.r), 0), r = std::min(std::max(k.l, k.r), 20);
        const int t = std::max(std::min(k.t, k.b), 0), b = std::min(std::max(k.t, k.b), 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= l && x < r && y >= t && y < b;
                const bool edge = inside && (x == k.leftEdge || x == k.rightEdge || y == k.topEdge || y == k.bottomEdge);
                const std::uint32_t want = !inside ? 0xFFFFFFu : edge ? 0x0000FFu : 0x00FF00u;
                ASSERT_EQ(at(img, x, y), want) << k.l << "," << k.t << " at " << x << "," << y;
            }
    }
}

TEST(GdiCanvas, WideAndDottedPens)
{
    QImage img = whiteImage(40, 20);
    GdiCanvas c(img);
    c.setPen(0);
    // Width 2: a 2 x 2 square at every pixel, the end included.
    c.setPenWidth(2);
    c.line(10, 5, 20, 5);
    EXPECT_EQ(countNonWhite(img), 2 * 12);
    EXPECT_EQ(at(img, 9, 4), 0u);
    EXPECT_EQ(at(img, 20, 5), 0u);
    EXPECT_EQ(at(img, 21, 5), 0xFFFFFFu);

    // Dotted, width 1: one pixel on, two off, from the line's start.
    img = whiteImage(40, 20);
    GdiCanvas d(img);
    d.setPen(0);
    d.setPenStyle(GdiCanvas::PenStyle::Dot);
    d.line(30, 10, 0, 10);
    for (int x = 1; x <= 30; ++x)
        EXPECT_EQ(at(img, x, 10) == 0, (30 - x) % 3 == 0) << x;
    EXPECT_EQ(at(img, 0, 10), 0xFFFFFFu); // the end pixel stays out

    // Solid width 1 stays the thin line of the controls.
    img = whiteImage(40, 20);
    GdiCanvas e(img);
    e.setPen(0);
    e.setPenWidth(1);
    e.setPenStyle(GdiCanvas::PenStyle::Solid);
    e.line(0, 0, 10, 0);
    EXPECT_EQ(countNonWhite(img), 10);
}

TEST(GdiCanvas, FilledTriangle)
{
    QImage img = whiteImage(20, 20);
    GdiCanvas c(img);
    c.setPen(0x0000FF);
    c.setBrush(0xFF0000);
    c.polygon({{2, 2}, {10, 10}, {18, 2}});
    EXPECT_EQ(at(img, 10, 5), 0xFF0000u); // inside: brush
    EXPECT_EQ(at(img, 2, 2), 0x0000FFu);  // outline: pen
    EXPECT_EQ(at(img, 10, 10), 0x0000FFu);
    EXPECT_EQ(at(img, 10, 12), 0xFFFFFFu);
    EXPECT_EQ(at(img, 1, 5), 0xFFFFFFu);
    // Far outside the image: nothing, no fault.
    c.polygon({{-100000, -5}, {100000, 30}, {5, 100000}});
    c.polygon({});
}
