#include "platform/report/objectRegistry.h"
#include "platform/report/reportErrors.h"
#include "support/shots.h"
#include "viewSamples.h"
#include "viewTestUtil.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace viewtest;

namespace {

struct GraphicViews : ::testing::Test {
    void SetUp() override
    {
        registerGraphicViews();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    Samples samples;
};

// Bounding box of the non-white pixels as fractions of the picture.
QRectF inkBox(const QImage& image)
{
    int l = image.width(), t = image.height(), r = -1, b = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return QRectF(double(l) / image.width(), double(t) / image.height(), double(r - l + 1) / image.width(),
                  double(b - t + 1) / image.height());
}

} // namespace

TEST_F(GraphicViews, PlaceholderIsARedOutlineWithItsDiagonal)
{
    TfrCustomGraphicView view;
    EXPECT_EQ(view.typeCode(), kTypeAddIn);
    view.setBounds(0, 0, 36, 18);
    const QImage image = bitmap(view, 40, 20);
    const QRgb red = 0xFF0000;
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(image.pixel(x, 0) & 0xFFFFFF, red) << x;
        EXPECT_EQ(image.pixel(x, 19) & 0xFFFFFF, red) << x;
    }
    EXPECT_EQ(image.pixel(0, 10) & 0xFFFFFF, red);
    EXPECT_EQ(image.pixel(39, 10) & 0xFFFFFF, red);
    EXPECT_EQ(image.pixel(20, 10) & 0xFFFFFF, red); // the diagonal through the middle
    EXPECT_EQ(image.pixel(20, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GraphicViews, EngineCreatesTheSixByClassName)
{
    registerGraphicViews();
    registerGraphicViews();
    for (const char* name : {"TfrTrendView", "TfrHistogramView", "TfrPlotView", "TfrPlot3DView", "TfrSignalView",
                             "TfrFullDisclosureView"}) {
        auto view = createObject(QString::fromLatin1(name));
        EXPECT_EQ(view->typeCode(), kTypeAddIn) << name;
        EXPECT_EQ(view->className(), QString::fromLatin1(name));
    }
    EXPECT_THROW(createObject(QStringLiteral("TfrCustomGraphicView")), ClassNotFound);
}

TEST_F(GraphicViews, DrawAndDrawToBitmapGiveOnePictureUpToScale)
{
    for (auto& [name, view] : samples.all()) {
        SCOPED_TRACE(name);
        const int x = view->x, y = view->y, w = view->dx, h = view->dy;
        // The engine's path at twice the size, the view's corner at (2x + 7, 2y + 5).
        const QImage page = drawn(*view, 2.0, QPoint(7, 5), QSize(2 * (x + w) + 20, 2 * (y + h) + 20));
        EXPECT_EQ(QRect(view->x, view->y, view->dx, view->dy), QRect(x, y, w, h));
        const QImage onPage = page.copy(2 * x + 7, 2 * y + 5, 2 * w, 2 * h);
        // The same size through drawToBitmap: the same pixels.
        const QImage same = bitmap(*view, 2 * w, 2 * h);
        EXPECT_EQ(QRect(view->x, view->y, view->dx, view->dy), QRect(x, y, w, h));
        EXPECT_NEAR(view->widthMm, w / 3.6, 1e-9);
        EXPECT_EQ(same, onPage.convertToFormat(QImage::Format_RGB32));
        EXPECT_GT(nonWhite(same), 0);

        // At 300 dpi and at the screen's scale: the same drawing, finer.
        const double dpi300 = 300.0 / kUnitDpi;
        const QImage fine = bitmap(*view, int(std::lround(w * dpi300)), int(std::lround(h * dpi300)));
        const QImage coarse = drawn(*view, 1.0, QPoint(0, 0), QSize(x + w, y + h)).copy(x, y, w, h);
        const QRectF a = inkBox(fine), b = inkBox(coarse);
        EXPECT_NEAR(a.left(), b.left(), 0.03);
        EXPECT_NEAR(a.top(), b.top(), 0.03);
        EXPECT_NEAR(a.right(), b.right(), 0.03);
        EXPECT_NEAR(a.bottom(), b.bottom(), 0.03);
        testsupport::saveShot(fine, QString::fromStdString("reportView-" + name));
    }
}

TEST_F(GraphicViews, DrawnInBandsEveryViewGivesItsWholeDrawing)
{
    auto views = samples.all();
    // Full disclosure wider than its rows are long: drawn as lines through
    // the samples instead of min-max columns.
    auto expanded = samples.disclosure();
    views.emplace_back("disclosure expanded", std::move(expanded));
    for (auto& [name, view] : views) {
        SCOPED_TRACE(name);
        const double dpi300 = 300.0 / kUnitDpi;
        QSize size(int(view->dx * dpi300), int(view->dy * dpi300));
        if (name == "disclosure expanded")
            size.setWidth(3000);
        const QImage whole = bitmap(*view, size.width(), size.height());
        const QRect geometry(view->x, view->y, view->dx, view->dy);
        for (int rows : {13, 64, size.height() - 1, size.height() + 5}) {
            SCOPED_TRACE(rows);
            QImage band(size.width() + 3, std::max(rows, 1), QImage::Format_RGB32);
            band.fill(Qt::black); // what a band left over from the last drawing would hold
            QImage joined(size, QImage::Format_RGB32);
            int next = 0;
            view->drawInBands(size, rows, band, [&](const QImage& part, int top) {
                EXPECT_EQ(top, next);
                EXPECT_EQ(part.width(), size.width());
                for (int y = 0; y < part.height(); ++y)
                    std::copy_n(part.constScanLine(y), size.width() * 4, joined.scanLine(top + y));
                next = top + part.height();
            });
            EXPECT_EQ(next, size.height());
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(QRect(view->x, view->y, view->dx, view->dy), geometry); // the view's own again
        }
    }
}

TEST_F(GraphicViews, PrintingRendersAtMostThreeHundredDpiAndFillsTheView)
{
    auto view = samples.trend();
    // 600 dpi: the view's 540 x 180 units are 3543 x 1181 device pixels.
    const double scale = 600.0 / kUnitDpi;
    const QImage page = drawn(*view, scale, QPoint(0, 0), QSize(3800, 1500), true);
    const QRect box(int(std::lround(36 * scale)), int(std::lround(36 * scale)), int(std::lround(540 * scale)),
                    int(std::lround(180 * scale)));
    // The axes reach the right and bottom parts of the view, and nothing is
    // drawn outside it.
    EXPECT_GT(nonWhite(page, box), 1000);
    EXPECT_EQ(nonWhite(page, QRect(box.right() + 3, 0, 3800 - box.right() - 3, 1500)), 0);
    EXPECT_GT(nonWhite(page, QRect(box.right() - 40, box.top(), 40, box.height())), 0);
}

TEST_F(GraphicViews, EmptyViewsAndEmptyBitmapsDrawWhiteOrNothing)
{
    std::vector<std::pair<std::string, std::unique_ptr<TfrCustomGraphicView>>> fresh;
    fresh.emplace_back("trend", std::make_unique<TfrTrendView>());
    fresh.emplace_back("histogram", std::make_unique<TfrHistogramView>());
    fresh.emplace_back("plot", std::make_unique<TfrPlotView>());
    fresh.emplace_back("strip", std::make_unique<TfrSignalView>());
    fresh.emplace_back("disclosure", std::make_unique<TfrFullDisclosureView>());
    for (auto& [name, view] : fresh) {
        SCOPED_TRACE(name);
        view->setBounds(0, 0, 200, 100);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        view->drawToBitmap(image);
        // A full-disclosure page keeps its silver row labels, no trace.
        if (name == "disclosure")
            EXPECT_EQ(countPixels(image, 0x000000), 0);
        else
            EXPECT_EQ(countPixels(image, 0xFFFFFF), 200 * 100);
        QImage none;
        view->drawToBitmap(none); // no size: nothing, no fault
        view->setBounds(0, 0, 0, 100);
        QImage untouched = blank(10, 10);
        untouched.fill(Qt::red);
        view->drawToBitmap(untouched);
        EXPECT_EQ(countPixels(untouched, 0xFF0000), 100);
    }
}

TEST_F(GraphicViews, RecordsRoundTripWithTheirSizes)
{
    auto trend = samples.trend();
    EXPECT_EQ(ownRecord(*trend).size(), 16 * 121 + 107);
    auto histogram = samples.histogram();
    EXPECT_EQ(ownRecord(*histogram).size(), 4 * 26 + 90);
    auto plot = samples.plot();
    EXPECT_EQ(ownRecord(*plot).size(), 16 * 600 + 117);
    auto plot3D = samples.plot3D();
    EXPECT_EQ(ownRecord(*plot3D).size(), 8 * (40 + 6 + 240) + 155);
    auto strip = samples.strip();
    EXPECT_EQ(strip->marks().size(), 13u);
    EXPECT_EQ(ownRecord(*strip).size(), 2 * 2 * 2500 + 24 * 13 + 32 * 2 + 76);
    auto disclosure = samples.disclosure();
    EXPECT_EQ(ownRecord(*disclosure).size(), 2 * 2 * 10000 + 72);

    for (auto& [name, view] : samples.all()) {
        SCOPED_TRACE(name);
        RecordWriter w;
        view->saveToStream(w);
        auto copy = createObject(view->className());
        RecordReader r(w.bytes());
        copy->loadFromStream(r);
        EXPECT_TRUE(r.atEnd());
        RecordWriter again;
        copy->saveToStream(again);
        EXPECT_EQ(again.bytes(), w.bytes());
        // The clone (the engine's Assign) draws what the original draws.
        auto clone = view->clone();
        EXPECT_EQ(bitmap(static_cast<TfrCustomGraphicView&>(*clone), 300, 120), bitmap(*view, 300, 120));
        EXPECT_EQ(bitmap(static_cast<TfrCustomGraphicView&>(*copy), 300, 120), bitmap(*view, 300, 120));

        // Cut short anywhere in its own part, the record is refused.
        const QByteArray bytes = w.bytes();
        for (qsizetype cut : {qsizetype(1), qsizetype(9), bytes.size() / 2})
            EXPECT_THROW(
                {
                    auto victim = createObject(view->className());
                    RecordReader shortReader(bytes.left(bytes.size() - cut));
                    victim->loadFromStream(shortReader);
                },
                ReportError)
                << cut;
    }
}

TEST_F(GraphicViews, RecordsWithImpossibleCountsAreRefused)
{
    for (auto& [name, view] : samples.all()) {
        SCOPED_TRACE(name);
        RecordWriter engine;
        view->View::saveToStream(engine);
        const qsizetype at = engine.bytes().size();
        RecordWriter w;
        view->saveToStream(w);
        for (std::int32_t count : {-1, 0x7FFFFFFF, 0x40000000}) {
            QByteArray bytes = w.bytes();
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((std::uint32_t(count) >> (8 * i)) & 0xFF);
            auto victim = createObject(view->className());
            RecordReader r(bytes);
            EXPECT_THROW(victim->loadFromStream(r), ReportError) << count;
        }
    }
}

TEST_F(GraphicViews, LongTextsAreCutToTheirFields)
{
    auto trend = samples.trend();
    trend->setNumberFormat(QStringLiteral("0.000000000")); // 11 characters
    trend->setTitle(QString(50, QLatin1Char('x')));
    auto copy = reloaded(*trend);
    EXPECT_EQ(copy->numberFormat(), QStringLiteral("0.0000000"));
    EXPECT_EQ(copy->title(), QString(39, QLatin1Char('x')));
    trend->setNumberFormat(QStringLiteral("000000000"));
    EXPECT_EQ(reloaded(*trend)->numberFormat(), QStringLiteral("000000000"));
}

TEST_F(GraphicViews, AbsurdSettingsEndQuickly)
{
    // A strip of 30 000 years, a page of two billion rows, a spectrum with
    // holes: each draws in bounded time.
    auto strip = samples.strip();
    strip->setViewTime(1e12);
    (void)bitmap(*strip, 400, 100);
    auto page = samples.disclosure();
    page->setLineCount(2000000000);
    EXPECT_EQ(countPixels(bitmap(*page, 400, 300), 0x000000), 0);

    TfrPlot3DView holes;
    const std::vector<double> x{0, 0.5, 1}, y{0, 1};
    const double nan = std::nan("");
    const std::vector<double> z{0.2, nan, 0.2, 0.3, 0.6, std::numeric_limits<double>::infinity()};
    holes.setValues(3, 2, x.data(), y.data(), z.data());
    holes.setXValueLimits(0, 1);
    holes.setYValueLimits(0, 1);
    holes.setZValueLimits(0, 1);
    holes.color_ = 0x0000FF;
    holes.setBounds(0, 0, 576, 360);
    const QImage image = bitmap(holes, 576, 360);
    // Left: the front series' first segment (half the graph wide) and the
    // cross line of the first point; nothing runs off toward the holes.
    const int red = countPixels(image, 0xFF0000);
    EXPECT_GT(red, 150);
    EXPECT_LT(red, 400);
}

TEST_F(GraphicViews, RecordsHoldTheirFieldsInOrder)
{
    {
        TfrHistogramView h; // 0 .. 1 by 0.1: ten empty bins
        h.setNumberFormat(QStringLiteral("0.00"));
        h.setTitle(QStringLiteral("RR"));
        h.color_ = 0x123456;
        RecordReader r(ownRecord(h));
        EXPECT_EQ(r.getI32(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.getI32(), 0);
        for (double v : {0.0, 1.0, 0.1, 0.1})
            EXPECT_DOUBLE_EQ(r.getF64(), v);
        EXPECT_EQ(r.getFixedText(10), QStringLiteral("0.00"));
        EXPECT_EQ(r.getFixedText(40), QStringLiteral("RR"));
        EXPECT_EQ(r.getU32(), 0x123456u);
        EXPECT_TRUE(r.atEnd());
    }
    {
        auto strip = samples.strip();
        RecordReader r(ownRecord(*strip));
        EXPECT_EQ(r.getI32(), 2);
        EXPECT_EQ(r.getI32(), 2500);
        EXPECT_EQ(r.getI16(), strip->samples()[0][0]);
        for (int i = 1; i < 2 * 2500; ++i)
            r.getI16();
        EXPECT_EQ(r.getI32(), 13);
        EXPECT_DOUBLE_EQ(r.getF64(), strip->marks()[0].time);
        EXPECT_DOUBLE_EQ(r.getF64(), 0.8);
        EXPECT_DOUBLE_EQ(r.getF64(), 0.0); // reserved
        for (int i = 3; i < 13 * 3; ++i)
            r.getF64();
        EXPECT_EQ(r.getI32(), 250);
        EXPECT_EQ(r.getI32(), 8);
        EXPECT_DOUBLE_EQ(r.getF64(), -1.0);
        EXPECT_DOUBLE_EQ(r.getF64(), 1.0);
        r.getFixedText(32);
        r.getFixedText(32);
        for (double v : {5.0, 10.0, 0.0, 1.0, strip->signalStart()})
            EXPECT_DOUBLE_EQ(r.getF64(), v);
        EXPECT_TRUE(r.atEnd());
    }
    {
        auto page = samples.disclosure();
        RecordReader r(ownRecord(*page));
        EXPECT_EQ(r.getI32(), 2);
        EXPECT_EQ(r.getI32(), 10000);
        for (int i = 0; i < 2 * 10000; ++i)
            r.getI16();
        EXPECT_EQ(r.getI32(), 250);
        EXPECT_EQ(r.getI32(), 8);
        for (double v : {-1.0, 1.0, 0.0, 10.0})
            EXPECT_DOUBLE_EQ(r.getF64(), v);
        EXPECT_EQ(r.getI32(), 4);
        EXPECT_DOUBLE_EQ(r.getF64(), 2.5);
        EXPECT_DOUBLE_EQ(r.getF64(), page->signalStart());
        EXPECT_EQ(r.getI32(), 10000); // all recorded
        EXPECT_TRUE(r.atEnd());
    }
}
