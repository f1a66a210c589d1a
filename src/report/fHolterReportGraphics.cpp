// Filling the report's graphic objects, the logo, the conclusion and the
// SDNN risk scale just before the engine writes them into a prepared page.
#include "report/fHolterReport.h"

#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/result.h"
#include "analysis/resultCharts.h"
#include "analysis/trend.h"
#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/RichView.h"
#include "processing/ecgFilter.h"
#include "processing/signalGate.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrPlot3DView.h"
#include "report/views/TfrPlotView.h"
#include "report/views/TfrSignalView.h"
#include "report/views/TfrTrendView.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysis/stAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

using namespace holter::rpt;

namespace {

namespace charts = holter::charts;
using holter::TResultChart;

// The trend and histogram objects and the chart each draws (a histogram's
// has a bin width); a numbered object draws its channel.
struct ChartObject {
    const char* name;
    const TResultChart& chart;
    bool numbered;
};

const ChartObject kCharts[] = {
    {"BPMTrendGraphic", charts::heartRateTrend, false},
    {"RRAvgTrendGraphic", charts::rrAverageTrend, false},
    {"PVCTrendGraphic", charts::ventricularTrend, false},
    {"PSVCTrendGraphic", charts::supraventricularTrend, false},
    {"STTrendGraphic", charts::stTrend, true},
    {"SDNN24Trend", charts::sdnnHourlyTrend, false},
    {"RMSSD24Trend", charts::rmssdHourlyTrend, false},
    {"PNN5024Trend", charts::pnn50HourlyTrend, false},
    {"AVGNN5Trend", charts::avgNN5Trend, false},
    {"SDNN5Trend", charts::sdnn5Trend, false},
    {"VLFPowerTrend", charts::vlfPowerTrend, false},
    {"LFPowerTrend", charts::lfPowerTrend, false},
    {"HFPowerTrend", charts::hfPowerTrend, false},
    {"QTTrendGraphic", charts::qtTrend, true},
    {"QTcTrendGraphic", charts::qtcTrend, true},
    {"PRTrendGraphic", charts::prTrend, true},
    {"RRHistogramGraphic", charts::rrHistogram, false},
    {"STHistogramGraphic", charts::stHistogram, true},
    {"NNHist", charts::nnHistogram, false},
    {"NNDiffHist", charts::nnDiffHistogram, false},
    {"PRHistogramGraphic", charts::prHistogram, true},
};

// A format the chart leaves to the view ("0.0").
QString labelFormat(const std::string& format)
{
    return format.empty() ? QStringLiteral("0.0") : QString::fromStdString(format);
}

void applyPlot(TfrPlotView& plot, const TResultChart& chart, const holter::ValueAxis& y)
{
    plot.setStyle(chart.style == holter::TChartStyle::line ? 1 : 0);
    plot.setXValueLimits(chart.x.min, chart.x.max);
    plot.setYValueLimits(y.min, y.max);
    plot.setScaleInterval(chart.x.labels.step, y.step);
    plot.setNumberFormat(labelFormat(chart.x.labels.format ? chart.x.labels.format : ""), labelFormat(y.format));
}

// The names in the order they are told apart; numbered ones by prefix.
struct Name {
    const char* text;
    bool prefix;
};
const Name kDispatch[] = {
    {"PictureLogo", false},     {"RichTextConclusion", false}, {"BPMTrendGraphic", false},
    {"EventStripGraphic", false}, {"EventStripGraphicExtra", false}, {"RRHistogramGraphic", false},
    {"RRAvgTrendGraphic", false}, {"PVCTrendGraphic", false},  {"PSVCTrendGraphic", false},
    {"STHistogramGraphic", true}, {"STTrendGraphic", true},    {"NNHist", false},
    {"NNDiffHist", false},      {"LorenzPlot", false},         {"SDNN24Trend", false},
    {"RMSSD24Trend", false},    {"PNN5024Trend", false},       {"AVGNN5Trend", false},
    {"SDNN5Trend", false},      {"PSDPlot", false},            {"PSDAwakePlot", false},
    {"PSDAsleepPlot", false},   {"VLFPowerTrend", false},      {"LFPowerTrend", false},
    {"HFPowerTrend", false},    {"PSD3DPlot", false},          {"MemoRiskIndicator", false},
    {"MemoRiskHigh", false},    {"MemoRiskMedium", false},     {"MemoRiskLow", false},
    {"FullDisclosureGraphic", false}, {"QTvsRRPlotGraphic", true}, {"QTTrendGraphic", true},
    {"QTcvsRRPlotGraphic", true}, {"QTcTrendGraphic", true},   {"PRHistogramGraphic", true},
    {"PRTrendGraphic", true},
};

// The channel index of a numbered object: its trailing number minus 1.
int channelIndex(const QString& name, const char* prefix)
{
    const QByteArray format = QByteArray(prefix) + "%d";
    const QByteArray text = name.toLatin1();
    int n = 0;
    if (std::sscanf(text.constData(), format.constData(), &n) != 1)
        return -1;
    return n - 1;
}

const TTrend& trendOr(TResult* r, const TTrend& empty)
{
    auto* t = dynamic_cast<TTrend*>(r);
    return t ? *t : empty;
}

std::span<const double> arrayValues(TResult* r)
{
    auto* a = dynamic_cast<TValueArray*>(r);
    return a ? std::span<const double>(a->values) : std::span<const double>();
}

} // namespace

void TFormHolterReport::warnOnce(const QString& text)
{
    if (!warnings_.contains(text))
        warnings_ << text;
}

void TFormHolterReport::reportEnterRect(QStringList&, View& object)
{
    if (!study)
        return;
    const QString& name = object.name;
    for (const Name& n : kDispatch) {
        if (n.prefix ? name.startsWith(QLatin1String(n.text)) : name == QLatin1String(n.text)) {
            fillGraphic(QLatin1String(n.text), object);
            return;
        }
    }
}

void TFormHolterReport::fillGraphic(const QString& key, View& object)
{
    const double hours = beatHours();
    const TTrend empty;

    if (key == QLatin1String("PictureLogo")) {
        auto* picture = dynamic_cast<PictureView*>(&object);
        const std::string path = config("institution/logo");
        if (!picture || path.empty())
            return;
        if (picture->loadFromFile(QString::fromStdString(path))) {
            picture->visible = true;
        } else {
            picture->visible = false;
            warnOnce(QString::fromStdString(texts().translate(
                         holter::i18n::kReportDomain,
                         "Advertencia: no se pudo abrir el archivo con el logo de la institución: ")) +
                     QString::fromStdString(path));
        }
        return;
    }
    if (key == QLatin1String("RichTextConclusion")) {
        if (auto* rich = dynamic_cast<RichView*>(&object)) {
            rich->expandVariables = false;
            const auto it = study->properties.find("conclusion");
            rich->rtf = it == study->properties.end() ? QString() : QString::fromStdString(it->second);
        }
        return;
    }
    if (key.startsWith(QLatin1String("MemoRisk"))) {
        fillRiskScale(key, object);
        return;
    }

    for (const ChartObject& o : kCharts) {
        if (key != QLatin1String(o.name))
            continue;
        const int channel = o.numbered ? channelIndex(object.name, o.name) : -1;
        const bool channelKnown = !o.numbered || (channel >= 0 && channel < 4);
        if (o.chart.binSize > 0) {
            if (auto* h = dynamic_cast<TfrHistogramView*>(&object)) {
                const TTrend& trend =
                    trendOr(channelKnown ? findResult(o.chart.analysis, o.chart.result, channel) : nullptr, empty);
                const holter::ValueAxis axis = holter::printedAxis(o.chart, {holter::trendValuesOf(&trend)});
                // The bounds, then the bin width, before the values are counted.
                h->setMinValue(axis.min);
                h->setMaxValue(axis.max);
                h->setBinSize(o.chart.binSize);
                h->setScaleInterval(axis.step);
                if (!axis.format.empty())
                    h->setNumberFormat(QString::fromStdString(axis.format));
                h->setValues(trend);
            }
            return;
        }
        auto* view = dynamic_cast<TfrTrendView*>(&object);
        if (!view || !channelKnown)
            return;
        view->setStyle(o.chart.style == holter::TChartStyle::bars ? 1 : 0);
        view->setTimeLimits(recordingStart, recordingStart + hours / 24.0);
        const TTrend& trend = trendOr(findResult(o.chart.analysis, o.chart.result, channel), empty);
        const holter::ValueAxis axis = holter::printedAxis(o.chart, {holter::trendValuesOf(&trend)});
        view->setValueLimits(axis.min, axis.max);
        view->setScaleInterval(30.0 / 1440.0, axis.step);
        if (!axis.format.empty())
            view->setNumberFormat(QString::fromStdString(axis.format));
        view->setValues(recordingStart, trend, view->style() == 0);
        return;
    }

    if (auto* p = dynamic_cast<TfrPlotView*>(&object)) {
        std::vector<double> xs, ys;
        const bool lorenz = key == QLatin1String("LorenzPlot");
        const bool spectrum = key.startsWith(QLatin1String("PSD"));
        if (lorenz) {
            applyPlot(*p, charts::lorenzPlot, holter::fittedAxis(charts::lorenzPlot, {}));
            const TTrend& nn = trendOr(findResult(THRVAnalysis::NAME, THRVAnalysis::NN_TREND), empty);
            const int n = nn.count();
            if (n <= 0)
                return;
            for (int i = 0; i < n; ++i) {
                xs.push_back(nn.getValue(i));
                ys.push_back(i == 0 ? 0.0 : nn.getValue(i - 1));
            }
        } else if (spectrum) {
            // The three spectra share one axis, as in the HRV view.
            const TResultChart& chart = key == QLatin1String("PSDAwakePlot")    ? charts::spectrumAwakePlot
                                        : key == QLatin1String("PSDAsleepPlot") ? charts::spectrumAsleepPlot
                                                                               : charts::spectrumPlot;
            applyPlot(*p, chart,
                      holter::fittedAxis(chart, {arrayValues(findResult(THRVAnalysis::NAME, THRVAnalysis::PSD)),
                                                 arrayValues(findResult(THRVAnalysis::NAME, THRVAnalysis::PSD_AWAKE)),
                                                 arrayValues(findResult(THRVAnalysis::NAME, THRVAnalysis::PSD_ASLEEP))}));
            if (auto* a = dynamic_cast<TValueArray*>(findResult(chart.analysis, chart.result))) {
                const int n = int(a->values.size());
                for (int i = 0; i < n; ++i) {
                    xs.push_back(i * 0.5 / n);
                    ys.push_back(a->values[std::size_t(i)]);
                }
            }
        } else {
            const bool qtc = key == QLatin1String("QTcvsRRPlotGraphic");
            const int c = channelIndex(object.name, qtc ? "QTcvsRRPlotGraphic" : "QTvsRRPlotGraphic");
            const TResultChart& chart = qtc ? charts::qtcPlot : charts::qtPlot;
            applyPlot(*p, chart, holter::fittedAxis(chart, {}));
            const TTrend& q = trendOr(c >= 0 && c < 4 ? findResult(chart.analysis, chart.result, c) : nullptr, empty);
            const TTrend& r = trendOr(findResult(TQTAnalysis::NAME, TQTAnalysis::RR_TREND), empty);
            // A minute without beats, or without a QT on the channel, is
            // no point rather than a QT of 0.
            for (int i = 0; i < q.count(); ++i) {
                if (!trendHasReading(q, i) || !trendHasReading(r, i))
                    continue;
                xs.push_back(r.getValue(i));
                ys.push_back(q.getValue(i));
            }
        }
        p->setValues(int(xs.size()), xs.data(), ys.data());
        return;
    }

    if (auto* p3 = dynamic_cast<TfrPlot3DView*>(&object)) {
        const auto* a = dynamic_cast<TValueArray*>(findResult(THRVAnalysis::NAME, THRVAnalysis::PSD_PER_HOUR));
        // No more hours than the spectra held: they were sized when the
        // analysis was registered.
        const int ny = a ? std::min(int(hours), int(a->values.size() / 256)) : 0;
        std::vector<double> xs(256), ys(std::size_t(std::max(ny, 0))), zs;
        for (int j = 0; j < 256; ++j)
            xs[std::size_t(j)] = j * 0.5 / 256;
        for (int i = 0; i < ny; ++i)
            ys[std::size_t(i)] = i;
        if (ny > 0)
            zs.assign(a->values.begin(), a->values.begin() + std::ptrdiff_t(ny) * 256);
        const TResultChart& chart = charts::hourlySpectraPlot;
        const holter::ValueAxis axis = holter::fittedAxis(chart, {zs});
        p3->setStyle(0);
        p3->setXValueLimits(chart.x.min, chart.x.max);
        p3->setZValueLimits(axis.min, axis.max);
        p3->setYValueLimits(recordingStart, recordingStart + hours / 24.0);
        p3->setScaleInterval(chart.x.labels.step, charts::kHours.step, axis.step);
        p3->setNumberFormat(QString::fromLatin1(chart.x.labels.format), QString::fromLatin1(charts::kHours.format),
                            QString::fromStdString(axis.format));
        p3->setValues(256, ny, xs.data(), ys.data(), zs.data());
        return;
    }

    if (auto* s = dynamic_cast<TfrSignalView*>(&object)) {
        THolterEvent* event = study->events ? study->events->getEvent(eventIndex) : nullptr;
        if (!event || !study->signal)
            return;
        const bool first = key == QLatin1String("EventStripGraphic");
        s->setSignalStart(recordingStart);
        s->setViewTime(stripSeconds);
        s->setStartTime(first ? event->start : event->start + stripSegment * stripSeconds);
        // Every strip of the event shows the ECG the user chose to see.
        if (filteredECG) {
            TECGFilter filter(study->signal, database_ ? TECGFilterSettings::fromConfig(*database_) : TECGFilterSettings());
            s->setSignal(*filter.output, study->beats, study->classification);
        } else {
            s->setSignal(*study->signal, study->beats, study->classification);
        }
        return;
    }

    if (auto* f = dynamic_cast<TfrFullDisclosureView*>(&object)) {
        if (!study->signal)
            return;
        f->setSignalStart(recordingStart);
        f->setStartTime(fullDisclosurePageStart);
        f->setLineCount(fullDisclosureRowsPerPage);
        f->setLineLength(fullDisclosureSecondsPerRow);
        f->setHeightFactor(fullDisclosureHeightFactor);
        std::uint8_t mask[4];
        for (int i = 0; i < 4; ++i)
            mask[i] = fullDisclosureChannels[i] ? 1 : 0;
        if (!recordingGate || recordingGate->signal != study->signal)
            recordingGate = std::make_shared<TSignalGate>(study->signal);
        f->setSignal(recordingGate, mask);
    }
}

void TFormHolterReport::fillRiskScale(const QString& key, View& object)
{
    auto* sdnn = dynamic_cast<TValue*>(findResult(THRVAnalysis::NAME, THRVAnalysis::SDNN));
    auto* memo = dynamic_cast<MemoView*>(&object);
    if (!sdnn || !memo)
        return;
    const double s = std::min(sdnn->value, 150.0);
    if (key == QLatin1String("MemoRiskIndicator")) {
        // Placed from the area's top each time: a second run of the engine
        // (before the PDF export) must not move it again.
        const View* area = report.findObject(QStringLiteral("MemoRiskIndicatorArea"));
        if (area)
            object.y = area->y + int(std::trunc(area->dy * (1.0 - s / 150.0)));
        return;
    }
    const bool emphasise = key == QLatin1String("MemoRiskHigh")     ? s < 50
                           : key == QLatin1String("MemoRiskMedium") ? s >= 50 && s < 100
                           : key == QLatin1String("MemoRiskLow")    ? s >= 100 && s < 150
                                                                    : false;
    if (emphasise) {
        memo->font.bold = true;
        memo->font.italic = false;
        memo->font.underline = false;
        memo->frameWidth = 2;
    }
}
