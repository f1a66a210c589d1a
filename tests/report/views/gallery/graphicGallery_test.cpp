// The six graphic views in a report of their own, fed from a processed
// two-hour study: prepared by the engine, printed through its printer seam
// to a PDF and shown in the preview.
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "platform/dateTime.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/reportPrinting.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"
#include "support/realisticStudy.h"
#include "support/shots.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace holter::rpt;

namespace {

struct Run {
    int exitCode;
    QByteArray out;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

bool haveTools()
{
    for (const char* tool : {"qpdf", "pdftoppm", "pdfinfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// The study, processed once for the binary.
RealisticStudy& study()
{
    static RealisticStudy s;
    return s;
}

// The time of the first beat labelled ventricular, or -1.
double firstVentricularBeat(THolterStudy& st)
{
    TBeat beat;
    for (bool ok = st.beats->getFirstBeat(beat); ok; ok = st.beats->getNextBeat(beat.index, beat)) {
        const TBeatClass* c = beat.classId > 0 ? st.classification->getClass(beat.classId) : nullptr;
        if (beat.valid && c && !c->label.empty() && c->label[0] == 'V')
            return beat.time;
    }
    return -1;
}

struct Gallery {
    Report report;
    double start = holter::encodeDateTime(2026, 12, 11, 8, 17, 43);

    Gallery()
    {
        registerGraphicViews();
        QFile file(QStringLiteral(":/report/graphicGallery.xml"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("gallery template resource missing");
        report.loadTemplate(file);
        report.setPrintDate(QDate(2026, 12, 12));
        report.setOnEnterRect([this](QStringList&, View& v) { fill(v); });
    }

    void fill(View& v)
    {
        RealisticStudy& s = study();
        THolterStudy& st = *s.study;
        const double hours = RealisticStudy::kSeconds / 3600.0;
        if (auto* trend = dynamic_cast<TfrTrendView*>(&v)) {
            trend->setValues(start, *s.result<TTrend>("HEART_RATE", "BPM_TREND"));
            trend->setTimeLimits(start, start + hours / 24.0);
            trend->setValueLimits(40, 120);
            trend->setNumberFormat(QStringLiteral("0"));
            trend->setStyle(0);
        } else if (auto* histogram = dynamic_cast<TfrHistogramView*>(&v)) {
            histogram->setMaxValue(1.5);
            histogram->setMinValue(0.3);
            histogram->setBinSize(0.02);
            histogram->setScaleInterval(0.1);
            histogram->setNumberFormat(QStringLiteral("0.00"));
            histogram->setValues(*s.result<TTrend>("HEART_RATE", "RR_TREND"));
        } else if (auto* plot = dynamic_cast<TfrPlotView*>(&v)) {
            const TTrend& nn = *s.result<TTrend>("HRV", "NN_TREND");
            std::vector<double> x, y;
            for (int i = 0; i + 1 < nn.count(); ++i) {
                x.push_back(nn.getValue(i));
                y.push_back(nn.getValue(i + 1));
            }
            plot->setValues(int(x.size()), x.data(), y.data());
            plot->setXValueLimits(0.3, 1.5);
            plot->setYValueLimits(0.3, 1.5);
            plot->setScaleInterval(0.1, 0.1);
            plot->setNumberFormat(QStringLiteral("0.0"), QStringLiteral("0.0"));
        } else if (auto* plot3D = dynamic_cast<TfrPlot3DView*>(&v)) {
            // Spectral density in ms² per Hz; the scale stops at the largest
            // value above the lowest bins, which the slow drift of the rate
            // fills, so the bands of the rhythm show.
            const TValueArray& psd = *s.result<TValueArray>("HRV", "PSD_PER_HOUR");
            const int spectrum = 256, nx = 103; // up to 0.2 Hz
            const int ny = int(psd.values.size()) / spectrum;
            std::vector<double> x, y, z;
            double top = 0;
            for (int j = 0; j < nx; ++j)
                x.push_back(j / 512.0);
            for (int i = 0; i < ny; ++i) {
                y.push_back(start + i / 24.0);
                for (int j = 0; j < nx; ++j) {
                    z.push_back(psd.values[std::size_t(i * spectrum + j)] * 1e6);
                    if (j >= 4)
                        top = std::max(top, z.back());
                }
            }
            top = top > 0 ? top * 1.2 : 1;
            for (double& value : z)
                value = std::min(value, top);
            plot3D->setValues(nx, ny, x.data(), y.data(), z.data());
            plot3D->setXValueLimits(0, 0.2);
            plot3D->setYValueLimits(start, start + std::max(1, ny - 1) / 24.0);
            plot3D->setZValueLimits(0, top);
            plot3D->setScaleInterval(0.02, 1 / 24.0, top / 4);
            plot3D->setNumberFormat(QStringLiteral("0.00"), QStringLiteral("hh:mm"), QStringLiteral("0"));
        } else if (auto* strip = dynamic_cast<TfrSignalView*>(&v)) {
            // 25 mm a second.
            const double seconds = v.dx / kUnitsPerMm / 25.0;
            const double at = v.name == QLatin1String("EventStripGraphic") ? RealisticStudy::kPauseAt - 3.0
                                                                           : firstVentricularBeat(st) - 3.0;
            strip->setSignalStart(start);
            strip->setViewTime(seconds);
            strip->setStartTime(std::max(0.0, at));
            strip->setSignal(*st.signal, st.beats, st.classification);
        } else if (auto* page = dynamic_cast<TfrFullDisclosureView*>(&v)) {
            page->setSignalStart(start);
            page->setStartTime(RealisticStudy::kPauseAt - 300);
            page->setLineCount(40);
            page->setLineLength(30);
            page->setHeightFactor(2.5);
            const std::uint8_t mask[2] = {1, 1};
            page->setSignal(*st.signal, mask);
        }
    }
};

struct GraphicGallery : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(GraphicGallery, TheStudyHasWhatTheChartsShow)
{
    RealisticStudy& s = study();
    const int beats = s.study->beats->getCount();
    EXPECT_GT(beats, 8000);
    EXPECT_GT(firstVentricularBeat(*s.study), 0);
    const TTrend* bpm = s.result<TTrend>("HEART_RATE", "BPM_TREND");
    ASSERT_NE(bpm, nullptr);
    EXPECT_GT(bpm->count(), 100);
    ASSERT_NE((s.result<TValueArray>("HRV", "PSD_PER_HOUR")), nullptr);
}

TEST_F(GraphicGallery, PrintsToAValidPdfThatLooksLikeAHolterReport)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf or poppler-utils not installed";
    Gallery gallery;
    gallery.report.prepare();
    ASSERT_EQ(gallery.report.preparedPageCount(), 2);

    TempDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "gallery.pdf").string());
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printPreparedReport(gallery.report, printer, {0, 1});
    }
    EXPECT_EQ(run("qpdf", {"--check", pdf}).exitCode, 0);
    const QByteArray info = run("pdfinfo", {pdf}).out;
    EXPECT_TRUE(info.contains("Pages:           2")) << info.constData();

    const QString prefix = QString::fromStdString((dir.path() / "page").string());
    ASSERT_EQ(run("pdftoppm", {"-r", "100", "-png", pdf, prefix}).exitCode, 0);
    for (int page : {1, 2}) {
        const QImage image(prefix + QStringLiteral("-%1.png").arg(page));
        ASSERT_FALSE(image.isNull()) << page;
        testsupport::saveShot(image, QStringLiteral("reportGallery-page%1").arg(page));
        // Ink in every view's box: an A4 page at 100 dpi is 827 x 1169 pixels,
        // one report unit 100 / 91.44 pixels.
        const double u = 100.0 / kUnitDpi;
        auto inked = [&](int x, int y, int dx, int dy) {
            int n = 0;
            for (int py = int(y * u) + 3; py < int((y + dy) * u) - 3; ++py)
                for (int px = int(x * u) + 3; px < int((x + dx) * u) - 3; ++px)
                    n += qGray(image.pixel(px, py)) < 128;
            return n;
        };
        if (page == 1) {
            for (auto [x, y, dx, dy] : {std::array<int, 4>{36, 78, 684, 180}, {36, 282, 336, 216}, {384, 282, 336, 216},
                                        {36, 522, 684, 230}, {36, 776, 684, 120}, {36, 916, 684, 120}})
                EXPECT_GT(inked(x, y, dx, dy), 300) << x << "," << y;
        } else {
            EXPECT_GT(inked(36, 64, 684, 960), 5000);
        }
    }
}

TEST_F(GraphicGallery, PreviewShowsTheGallery)
{
    Gallery gallery;
    gallery.report.prepare();
    ReportPreview preview;
    preview.resize(1000, 1300);
    preview.setPreparedReport(&gallery.report);
    preview.show();
    preview.onePage();
    QApplication::processEvents();
    preview.renderImage();
    int dark = 0;
    const QImage& image = preview.image();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 2000);
    testsupport::saveShot(preview, QStringLiteral("reportGallery-preview"));
    preview.next();
    QApplication::processEvents();
    testsupport::saveShot(preview, QStringLiteral("reportGallery-preview-page2"));
}
