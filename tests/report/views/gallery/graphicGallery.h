#pragma once
// The graphic views' gallery report (template resource
// ":/report/graphicGallery.xml") with every view fed from a processed
// two-hour study, as the engine prepares it.
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "platform/dateTime.h"
#include "platform/report/Report.h"
#include "processing/signalGate.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"
#include "support/realisticStudy.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace gallery {

using namespace holter::rpt;

// The study, processed once for the binary.
inline RealisticStudy& study()
{
    static RealisticStudy s;
    return s;
}

// The time of the first beat labelled ventricular, or -1.
inline double firstVentricularBeat(THolterStudy& st)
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
            trend->setValues(start, *s.result<TTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::BPM_TREND));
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
            histogram->setValues(*s.result<TTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::RR_TREND));
        } else if (auto* plot = dynamic_cast<TfrPlotView*>(&v)) {
            const TTrend& nn = *s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND);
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
            const TValueArray& psd = *s.result<TValueArray>(THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR);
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
            page->setSignal(std::make_shared<TSignalGate>(st.signal), mask);
        }
    }
};

} // namespace gallery
