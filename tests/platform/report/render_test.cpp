#include "demoReport.h"
#include "platform/report/renderer.h"
#include "support/shots.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>


namespace {

QImage renderPage(const rpt::Report& report, int index, double scale, QPoint offset = {})
{
    const auto& page = report.preparedPage(index);
    QImage image(int(rpt::paperUnits(page.paperWidth) * scale) + offset.x() + 4,
                 int(rpt::paperUnits(page.paperHeight) * scale) + offset.y() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    rpt::renderPreparedPage(page, painter, scale, scale, offset, false);
    return image;
}

// Number of pixels of the box that are not white.
int inked(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

} // namespace

TEST(Render, ObjectsLandWhereThePreparedPagePutsThem)
{
    DemoReport demo;
    demo.report.prepare();
    for (const double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        const QPoint off(7, 11);
        const QImage first = renderPage(demo.report, 0, scale, off);
        const QImage second = renderPage(demo.report, 1, scale, off);
        const auto at = [&](double ux, double uy) { return QPoint(off.x() + int(ux * scale), off.y() + int(uy * scale)); };
        // Fill of the institution box (0x00BBGGRR 0xF0E0D0), away from its text.
        EXPECT_EQ(first.pixel(at(690, 130)), qRgb(0xD0, 0xE0, 0xF0));
        // Top frame edge of the first style box, black and solid.
        EXPECT_EQ(first.pixel(at(96, 196)), qRgb(0, 0, 0));
        // The bitmap stretched with its aspect (120 x 80 of the 120 x 90 box):
        // ink near its top-left, none in the box's bottom strip.
        EXPECT_NE(first.pixel(at(58, 40)), qRgb(255, 255, 255));
        EXPECT_EQ(inked(first, QRect(at(60, 120), at(170, 124))), 0);
        // The JPEG at its natural size, 48 x 32 units.
        EXPECT_NE(first.pixel(at(214, 52)), qRgb(255, 255, 255));
        EXPECT_EQ(inked(first, QRect(at(245, 75), at(285, 120))), 0);
        // Text of the first item row.
        EXPECT_GT(inked(first, QRect(at(74, 300), at(140, 316))), 10);
        // Nothing beyond the footer.
        EXPECT_EQ(inked(first, QRect(at(0, 1035), at(750, 1066))), 0);
        // The add-in's cross centre is blue; the ellipse centre is its fill.
        const QRgb centre = second.pixel(at(270, 150));
        EXPECT_GT(qBlue(centre), 200);
        EXPECT_LT(qRed(centre), 60);
        EXPECT_EQ(second.pixel(at(530, 120)), qRgb(0xC0, 0xFF, 0xC0));
        // The rotated memo inks its narrow box.
        EXPECT_GT(inked(second, QRect(at(56, 150), at(76, 215))), 10);
        // The rich text inks the top of its box and leaves its bottom clear.
        const QImage third = renderPage(demo.report, 2, scale, off);
        EXPECT_GT(inked(third, QRect(at(57, 245), at(300, 262))), 20);
        EXPECT_EQ(inked(third, QRect(at(57, 320), at(350, 362))), 0);
        if (scale > 2) {
            testsupport::saveShot(third, "ReportRenderPage3");
            testsupport::saveShot(first, "ReportRenderPage1");
            testsupport::saveShot(second, "ReportRenderPage2");
        }
    }
}

TEST(Render, DrawingLeavesTheViewsInReportUnits)
{
    // The test add-in checks nothing itself; its geometry after a draw must be
    // the prepared one, at any scale.
    rpt::Report report;
    registerTestAddIn();
    loadTemplateText(report, "<report><page><band name='B' kind='masterData' height='100'/>"
                             "<addin name='g' class='TTestAddIn' band='B' x='10' y='20' dx='30' dy='40'/></page></report>");
    report.prepare();
    auto view = report.preparedPage(0).createView(0);
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    view->scaleX = 3.3;
    view->scaleY = 1.7;
    view->offsX = 5;
    view->draw(painter);
    EXPECT_EQ(QRect(view->x, view->y, view->dx, view->dy), QRect(10, 20, 30, 40));
}
