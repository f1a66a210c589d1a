#include "platform/report/demoReport.h"
#include "platform/report/ui/ReportPreview.h"
#include "support/shots.h"

#include <QApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>


namespace {

// Left and right ends of the white runs of an image row.
std::vector<std::pair<int, int>> whiteRuns(const QImage& image, int y)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool white = x < image.width() && image.pixel(x, y) == qRgb(255, 255, 255);
        if (white && start < 0)
            start = x;
        if (!white && start >= 0) {
            if (x - start > 20)
                runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

} // namespace

TEST(ReportPreview, FitModesShowPaperPages)
{
    DemoReport demo;
    demo.report.prepare();
    rpt::ReportPreview preview;
    preview.resize(900, 700);
    preview.setPreparedReport(&demo.report);
    preview.show();

    preview.pageWidth();
    preview.renderImage();
    const int vw = preview.viewport()->width();
    // The widest sheet (the letter page) spans the viewport less the gaps;
    // the A4 sheet above it is centred.
    preview.last();
    preview.renderImage();
    auto runs = whiteRuns(preview.image(), preview.viewport()->height() / 2);
    ASSERT_FALSE(runs.empty());
    EXPECT_NEAR(runs.front().first, rpt::PreviewLayout::kGap, 1);
    EXPECT_NEAR(runs.back().second, vw - rpt::PreviewLayout::kGap - 1, 1);
    preview.first();
    preview.renderImage();
    runs = whiteRuns(preview.image(), preview.viewport()->height() / 2);
    ASSERT_FALSE(runs.empty());
    EXPECT_NEAR(runs.front().first, vw - 1 - runs.back().second, 1);
    testsupport::saveShot(preview, "ReportPreview_pageWidth");

    TestAddIn::lastDrawPrinting() = true;
    preview.twoPages();
    preview.renderImage();
    EXPECT_FALSE(TestAddIn::lastDrawPrinting());
    // Two sheets side by side, each whole in height.
    const QImage image = preview.image();
    const auto desk = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return c == qRgb(128, 128, 128) || c == qRgb(64, 64, 64);
    };
    int sheets = 0;
    const int row = image.height() / 2;
    for (int x = 1; x < image.width(); ++x)
        sheets += desk(x - 1, row) && !desk(x, row);
    EXPECT_EQ(sheets, 2);
    EXPECT_LT(preview.zoom(), 60);
    EXPECT_EQ(image.pixel(image.width() / 2, 2), qRgb(128, 128, 128));
    testsupport::saveShot(preview, "ReportPreview_twoPages");

    preview.onePage();
    preview.renderImage();
    EXPECT_EQ(preview.image().pixel(preview.image().width() / 2, preview.image().height() - 3), qRgb(128, 128, 128));
}

TEST(ReportPreview, PageMovesAndZoom)
{
    DemoReport demo;
    demo.report.prepare();
    rpt::ReportPreview preview;
    preview.resize(600, 500);
    preview.setPreparedReport(&demo.report);
    QMenu menu;
    preview.setContextMenu(&menu);
    EXPECT_EQ(preview.contextMenu(), &menu);

    preview.setZoom(100);
    EXPECT_DOUBLE_EQ(preview.zoom(), 100);
    std::vector<int> changes;
    QObject::connect(&preview, &rpt::ReportPreview::pageChanged, [&](int p) { changes.push_back(p); });
    preview.last();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.next();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.prev();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.first();
    preview.prev();
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 0}));
    // Scrolling down to a page makes it the current one.
    preview.verticalScrollBar()->setValue(preview.verticalScrollBar()->maximum());
    EXPECT_EQ(preview.currentPage(), 2);

    // In two-page mode moves go by pairs.
    preview.first();
    preview.twoPages();
    preview.next();
    EXPECT_EQ(preview.currentPage(), 2);

    // A report prepared again with fewer pages draws what it has.
    rpt::Report shorter;
    loadTemplateText(shorter, "<report><page><band name='B' kind='masterData' height='10'/></page></report>");
    shorter.prepare();
    preview.setPreparedReport(&shorter);
    loadTemplateText(shorter, "<report/>");
    shorter.prepare();
    preview.renderImage();
    EXPECT_EQ(shorter.preparedPageCount(), 0);

    preview.setPreparedReport(nullptr);
    EXPECT_EQ(preview.pageCount(), 0);
    preview.renderImage();
    EXPECT_EQ(preview.image().pixel(5, 5), qRgb(128, 128, 128));
}

TEST(ReportPreview, PrintDialogOffersCopiesCurrentPageAndPageList)
{
    DemoReport demo;
    demo.report.prepare();
    rpt::ReportPreview preview;
    preview.setPreparedReport(&demo.report);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_EQ(dialog->minPage(), 1);
        EXPECT_EQ(dialog->maxPage(), 3);
        dialog->reject();
    });
    preview.print(nullptr); // cancelled: nothing printed, nothing thrown
    EXPECT_TRUE(seen);
}
