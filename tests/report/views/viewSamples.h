#pragma once
// Small views of every kind filled with data, for the tests that hold for
// all six.
#include "analysis/trend.h"
#include "model/beat.h"
#include "platform/dateTime.h"
#include "processing/signalGate.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"
#include "support/memoryBeatList.h"
#include "support/memorySignal.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

using namespace holter::rpt;

// Two channels at 250 Hz: a spike every 0.8 s on a slow sine, 40 s long.
inline std::vector<std::vector<signed char>> spikyLeads(int samples = 10000)
{
    std::vector<std::vector<signed char>> leads(2, std::vector<signed char>(std::size_t(samples)));
    for (int i = 0; i < samples; ++i) {
        const int phase = i % 200;
        const int spike = phase < 3 ? 60 : phase < 6 ? -20 : 0;
        leads[0][std::size_t(i)] = static_cast<signed char>(spike + int(8 * std::sin(i * 0.01)));
        leads[1][std::size_t(i)] = static_cast<signed char>(spike / 2 + int(5 * std::sin(i * 0.02)));
    }
    return leads;
}

// Beats every 0.8 s with their fiducial time in channel 0 and RR.
inline void addBeats(MemoryBeatList& list, double seconds, TSignal* signal)
{
    for (int k = 0; k * 0.8 < seconds; ++k) {
        TBeat b(0, signal);
        b.time = k * 0.8 - 0.1;
        b.duration = 0.6;
        b.classId = 1;
        b.setChannelValue(0, TChannelMeasure::Fiducial, k * 0.8);
        b.setGlobalValue(TGlobalMeasure::RR, k == 0 ? 0.0 : 0.8);
        list.addBeat(b);
    }
}

struct Samples {
    TMemorySignal signal{2, 250, spikyLeads()};
    MemoryBeatList beats;
    Samples() { addBeats(beats, 40.0, &signal); }

    std::unique_ptr<TfrTrendView> trend(int style = 0)
    {
        auto v = std::make_unique<TfrTrendView>();
        TTrend t;
        for (int i = 0; i <= 120; ++i)
            t.add(i * 60.0, 70 + 20 * std::sin(i / 10.0) - (i % 17 == 0 ? 90 : 0));
        const double start = holter::encodeDateTime(2026, 12, 11, 8, 0, 0);
        v->setValues(start, t);
        v->setTimeLimits(start, start + 2.0 / 24);
        v->setValueLimits(-40, 120);
        v->setStyle(std::uint8_t(style));
        v->setNumberFormat(QStringLiteral("0"));
        v->setTitle(QStringLiteral("Frecuencia cardíaca"));
        v->setBounds(36, 36, 540, 180);
        return v;
    }
    std::unique_ptr<TfrHistogramView> histogram()
    {
        auto v = std::make_unique<TfrHistogramView>();
        v->setMaxValue(1.6);
        v->setMinValue(0.3);
        v->setBinSize(0.05);
        v->setScaleInterval(0.1);
        v->setNumberFormat(QStringLiteral("0.00"));
        TTrend t;
        for (int i = 0; i < 2000; ++i)
            t.add(i, 0.8 + 0.25 * std::sin(i * 0.37) * std::sin(i * 0.011));
        v->setValues(t);
        v->color_ = 0xA00000;
        v->setBounds(36, 36, 360, 180);
        return v;
    }
    std::unique_ptr<TfrPlotView> plot(int style = 0)
    {
        auto v = std::make_unique<TfrPlotView>();
        std::vector<double> x, y;
        for (int i = 0; i < 600; ++i) {
            x.push_back(0.5 + i / 600.0);
            y.push_back(style == 0 ? 0.5 + std::fmod(i * 0.618, 1.0) : 0.2 + 0.1 * std::sin(i * 0.05));
        }
        v->setValues(int(x.size()), x.data(), y.data());
        v->setXValueLimits(0.3, 1.7);
        v->setYValueLimits(0.0, 1.7);
        v->setScaleInterval(0.1, 0.1);
        v->setNumberFormat(QStringLiteral("0.0"), QStringLiteral("0.0"));
        v->setStyle(std::uint8_t(style));
        v->setBounds(36, 36, 300, 300);
        return v;
    }
    std::unique_ptr<TfrPlot3DView> plot3D(int style = 0)
    {
        auto v = std::make_unique<TfrPlot3DView>();
        const int nx = 40, ny = 6;
        std::vector<double> x, y, z;
        for (int j = 0; j < nx; ++j)
            x.push_back(j * 0.01);
        for (int i = 0; i < ny; ++i) {
            y.push_back(holter::encodeDateTime(2026, 12, 11, 8 + i, 0, 0));
            for (int j = 0; j < nx; ++j)
                z.push_back(1000.0 * std::exp(-j / 8.0) * (1 + 0.2 * i) + 200 * std::exp(-std::pow(j - 25, 2) / 8.0));
        }
        v->setValues(nx, ny, x.data(), y.data(), z.data());
        v->setXValueLimits(0, 0.4);
        v->setYValueLimits(y.front(), y.back());
        v->setZValueLimits(0, 1500);
        v->setScaleInterval(0.05, 1.0 / 24, 250);
        v->setNumberFormat(QStringLiteral("0.00"), QStringLiteral("hh:mm"), QStringLiteral("0"));
        v->setStyle(std::uint8_t(style));
        v->setBounds(36, 36, 576, 360);
        return v;
    }
    std::unique_ptr<TfrSignalView> strip()
    {
        auto v = std::make_unique<TfrSignalView>();
        v->setSignalStart(holter::encodeDateTime(2026, 12, 11, 8, 17, 43));
        v->setViewTime(10);
        v->setStartTime(5);
        v->setSignal(signal, &beats, nullptr);
        v->setBounds(36, 36, 900, 144);
        return v;
    }
    std::unique_ptr<TfrFullDisclosureView> disclosure()
    {
        auto v = std::make_unique<TfrFullDisclosureView>();
        v->setSignalStart(holter::encodeDateTime(2026, 12, 11, 8, 17, 43));
        v->setStartTime(0);
        v->setLineCount(4);
        v->setLineLength(10);
        v->setHeightFactor(2.5);
        const std::uint8_t mask[2] = {1, 1};
        v->setSignal(std::make_shared<TSignalGate>(&signal), mask);
        v->setBounds(36, 36, 700, 300);
        return v;
    }

    // One of each, named.
    std::vector<std::pair<std::string, std::unique_ptr<TfrCustomGraphicView>>> all()
    {
        std::vector<std::pair<std::string, std::unique_ptr<TfrCustomGraphicView>>> v;
        v.emplace_back("trend", trend());
        v.emplace_back("bars", trend(1));
        v.emplace_back("histogram", histogram());
        v.emplace_back("points", plot());
        v.emplace_back("line", plot(1));
        v.emplace_back("plot3D", plot3D());
        v.emplace_back("strip", strip());
        v.emplace_back("disclosure", disclosure());
        return v;
    }
};

} // namespace viewtest
