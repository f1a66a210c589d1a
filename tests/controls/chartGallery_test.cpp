// The four charts fed by small synthetic recordings, in one window. With
// HOLTER_SHOTS set to a folder, the window and each chart's image are
// saved there as PNG for a look at what a user sees.
#include "controls/HistogramGraphic.h"
#include "controls/Plot3DGraphic.h"
#include "controls/PlotGraphic.h"
#include "controls/TrendGraphic.h"
#include "platform/dateTime.h"

#include "chartTestUtil.h"
#include "support/shots.h"

#include <gtest/gtest.h>

#include <QGridLayout>

#include <cmath>
#include <random>
#include <vector>

using namespace holter;
using namespace charttest;

namespace {

// A day of RR intervals: slower at night, some variability and noise.
struct Recording {
    double start = encodeDateTime(2026, 3, 14, 9, 30, 0);
    std::vector<double> beatSeconds, rr;
    Recording()
    {
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0, 0.035);
        double t = 0;
        while (t < 24 * 3600.0) {
            double hour = std::fmod(9.5 + t / 3600, 24);
            double night = hour > 23 || hour < 6.5 ? 0.22 : 0.0;
            double r = 0.78 + night + 0.05 * std::sin(t / 40) + noise(gen);
            r = std::clamp(r, 0.35, 1.8);
            rr.push_back(r);
            beatSeconds.push_back(t);
            t += r;
        }
    }
};

struct HeartRate : TTrendGraphic::ITrendValues {
    const Recording& r;
    explicit HeartRate(const Recording& rec) : r(rec) {}
    int count() override { return static_cast<int>(r.rr.size()); }
    double time(int i) override { return r.start + r.beatSeconds[static_cast<size_t>(i)] / 86400; }
    double value(int i) override { return 60 / r.rr[static_cast<size_t>(i)]; }
};

struct RRValues : THistogramGraphic::IHistogramValues {
    const Recording& r;
    explicit RRValues(const Recording& rec) : r(rec) {}
    int count() override { return static_cast<int>(r.rr.size()); }
    double value(int i) override { return r.rr[static_cast<size_t>(i)]; }
};

struct Lorenz : TPlotGraphic::IPlotValues {
    const Recording& r;
    explicit Lorenz(const Recording& rec) : r(rec) {}
    int count() override { return static_cast<int>(r.rr.size()) - 1; }
    double x(int i) override { return r.rr[static_cast<size_t>(i)]; }
    double y(int i) override { return r.rr[static_cast<size_t>(i) + 1]; }
};

// Hourly spectra: a low-frequency and a respiratory peak.
struct Spectra : TPlot3DGraphic::IPlot3DValues {
    int xCount() override { return 256; }
    int yCount() override { return 12; }
    double x(int j) override { return 0.5 * j / 256; }
    double y(int) override { return 0; }
    double z(int j, int i) override
    {
        double f = x(j);
        double lf = 0.0025 * (1 + 0.3 * std::sin(i * 0.7)) * std::exp(-std::pow((f - 0.09) / 0.03, 2));
        double hf = 0.0015 * (1 + 0.5 * std::cos(i * 0.5)) * std::exp(-std::pow((f - 0.27) / 0.04, 2));
        return lf + hf + 0.0004 * std::exp(-f / 0.02);
    }
};

} // namespace

TEST(ChartGallery, FourChartsOfOneRecording)
{
    Recording rec;
    HeartRate hr(rec);
    RRValues rrv(rec);
    Lorenz lorenz(rec);
    Spectra spectra;

    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* trend = new TTrendGraphic;
    trend->setValueLimits(40, 140);
    trend->setScaleInterval(60.0 / 86400, 10);
    trend->setNumberFormat(QStringLiteral("0"));
    trend->setColor(tColor(200, 0, 0));
    trend->setTitle(QStringLiteral("Frecuencia cardíaca (lpm)"));
    trend->setValues(&hr);
    trend->setTimeLimits(rec.start, hr.time(hr.count() - 1));
    trend->setMinimumSize(560, 260);

    auto* histogram = new THistogramGraphic;
    histogram->setMinValue(0);
    histogram->setMaxValue(2);
    histogram->setBinSize(0.01);
    histogram->setNumberFormat(QStringLiteral("0.0"));
    histogram->setScaleInterval(0.1);
    histogram->setColor(tColor(0, 0, 160));
    histogram->setTitle(QStringLiteral("Histograma RR (s)"));
    histogram->setValues(&rrv);
    histogram->setMinimumSize(560, 260);

    auto* plot = new TPlotGraphic;
    plot->setXValueLimits(0, 2);
    plot->setYValueLimits(0, 2);
    plot->setScaleInterval(0.5, 0.5);
    plot->setNumberFormat(QStringLiteral("0.0"), QStringLiteral("0.0"));
    plot->setTitle(QStringLiteral("Diagrama de Lorenz"));
    plot->setValues(&lorenz);
    plot->setMinimumSize(420, 420);

    auto* plot3d = new TPlot3DGraphic;
    plot3d->setXValueLimits(0, 0.5);
    plot3d->setYValueLimits(rec.start, rec.start + 12.0 / 24);
    plot3d->setZValueLimits(0, 0.005);
    plot3d->setScaleInterval(0.05, 1.0 / 24, 0.001);
    plot3d->setNumberFormat(QStringLiteral("0.00"), QStringLiteral("hh:mm"), QStringLiteral("0.000"));
    plot3d->setInteraction(TPlot3DGraphic::giZoom);
    plot3d->setTitle(QStringLiteral("Espectro por hora"));
    plot3d->setValues(&spectra);
    plot3d->setMinimumSize(700, 420);

    grid->addWidget(trend, 0, 0);
    grid->addWidget(histogram, 0, 1);
    grid->addWidget(plot, 1, 0);
    grid->addWidget(plot3d, 1, 1);
    window.show();
    QApplication::processEvents();
    trend->setSelectedTime(rec.start + 14.25 / 24);

    for (holter::TChartFrame* chart :
         std::initializer_list<holter::TChartFrame*>{trend, histogram, plot, plot3d}) {
        EXPECT_FALSE(allWhite(chart->graphic()));
        EXPECT_EQ(chart->graphic().size(), chart->paintBox()->size());
    }
    // The trace, bars and points are in the data colours.
    EXPECT_GT(countColor(trend->graphic(), tColor(200, 0, 0)), 200);
    EXPECT_GT(countColor(plot->graphic(), 0), 100);

    testsupport::saveShot(window, QStringLiteral("charts-window"));
    testsupport::saveShot(trend->graphic(), QStringLiteral("trend"));
    testsupport::saveShot(histogram->graphic(), QStringLiteral("histogram"));
    testsupport::saveShot(plot->graphic(), QStringLiteral("plot"));
    testsupport::saveShot(plot3d->graphic(), QStringLiteral("plot3d"));
}
