// Filling the report's graphic objects, the logo, the conclusion and the
// SDNN risk scale just before the engine writes them into a prepared page;
// the table of printed figures names each object's kind and chart.
#include "report/fHolterReport.h"

#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/measuredBy.h"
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
#include "report/reportFigures.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/qtAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

using namespace holter::rpt;

namespace {

namespace charts = holter::charts;
using holter::TGraphicKind;
using holter::TReportGraphic;
using holter::TResultChart;

// A format the chart leaves to the view ("0.0").
QString labelFormat(const std::string& format)
{
    // An empty format falls back to one decimal; any other format is passed on unchanged.
    return format.empty() ? QStringLiteral("0.0") : QString::fromStdString(format);
}

// Configures a plot from the chart's x axis and a y axis chosen by the caller. Callers fit the y
// axis to what they draw, or pass a fit with no series. A line chart gets style 1 and every other
// chart style gets 0. Step and format are applied as pairs, x first.
void applyPlot(TfrPlotView& plot, const TResultChart& chart, const holter::ValueAxis& y)
{
    plot.setStyle(chart.style == holter::TChartStyle::line ? 1 : 0);
    plot.setXValueLimits(chart.x.min, chart.x.max);
    plot.setYValueLimits(y.min, y.max);
    plot.setScaleInterval(chart.x.labels.step, y.step);
    // A null x label format becomes an empty string, which labelFormat turns into the one-decimal
    // default.
    plot.setNumberFormat(labelFormat(chart.x.labels.format ? chart.x.labels.format : ""), labelFormat(y.format));
}

// The channel index of a numbered object: its trailing number minus 1.
int channelIndex(const QString& name, const char* prefix)
{
    // Builds a scanf pattern from the prefix followed by %d. For example, prefix "P" and name "P3"
    // read 3 and return channel 2. A name that does not start with the prefix, or has no digits
    // after it, returns -1, and so does a trailing 0.
    const QByteArray format = QByteArray(prefix) + "%d";
    const QByteArray text = name.toLatin1();
    int n = 0;
    // sscanf returns 1 only when the number after the prefix was parsed.
    if (std::sscanf(text.constData(), format.constData(), &n) != 1)
        return -1;
    return n - 1;
}

// A null result, or one that is not a trend, yields the caller's empty trend, so the caller draws
// nothing instead of dereferencing null. The returned reference lives only as long as that empty
// trend.
const TTrend& trendOr(TResult* r, const TTrend& empty)
{
    auto* t = dynamic_cast<TTrend*>(r);
    return t ? *t : empty;
}

// The analysis that measured a chart's result: a figure it has not the data
// for is drawn as nothing, as the tables print "-".
TMeasuredBy measuredBy(const THolterStudy& study, const TResultChart& chart)
{
    // Pairs the analysis found under the chart's analysis name with the chart's result name.
    // Callers ask its refuses() whether the whole result, or one hour of it, lacks data.
    return {study.getAnalysis(chart.analysis), chart.result};
}

} // namespace

// A logo that fails to open on every page adds its message only once.
void TFormHolterReport::warnOnce(const QString& text)
{
    if (!warnings_.contains(text))
        warnings_ << text;
}

// The memo lines are not used. Without a study nothing is filled, and an object whose name is not
// in the graphic table keeps what the template gave it.
void TFormHolterReport::reportEnterRect(QStringList&, View& object)
{
    if (!study)
        return;
    if (const TReportGraphic* figure = holter::findReportGraphic(object.name))
        fillGraphic(*figure, object);
}

// Dispatches on the figure's kind. An object of a view class other than the one expected is left
// untouched.
void TFormHolterReport::fillGraphic(const TReportGraphic& figure, View& object)
{
    switch (figure.kind) {
    case TGraphicKind::Logo: {
        auto* picture = dynamic_cast<PictureView*>(&object);
        const std::string path = config("institution/logo");
        // When no logo is configured, the picture keeps the template's visibility and no warning
        // is raised.
        if (!picture || path.empty())
            return;
        if (picture->loadFromFile(QString::fromStdString(path))) {
            picture->visible = true;
        } else {
            // A logo that cannot be loaded is hidden, and the translated message is stored with
            // the path appended.
            picture->visible = false;
            warnOnce(QString::fromStdString(texts().translate(
                         holter::i18n::kReportDomain,
                         "Advertencia: no se pudo abrir el archivo con el logo de la institución: ")) +
                     QString::fromStdString(path));
        }
        return;
    }
    case TGraphicKind::Conclusion:
        if (auto* rich = dynamic_cast<RichView*>(&object)) {
            // Variable expansion is turned off, so the engine does not expand variables inside the
            // stored conclusion text.
            rich->expandVariables = false;
            const auto it = study->properties.find("conclusion");
            // A study without a "conclusion" property prints an empty text.
            rich->rtf = it == study->properties.end() ? QString() : QString::fromStdString(it->second);
        }
        return;
    case TGraphicKind::RiskIndicator:
    case TGraphicKind::RiskLabel: fillRiskScale(figure, object); return;
    case TGraphicKind::Trend:
    case TGraphicKind::Histogram: fillChart(figure, object); return;
    case TGraphicKind::Lorenz:
    case TGraphicKind::Spectrum:
    case TGraphicKind::RatePairs: fillPlot(figure, object); return;
    case TGraphicKind::HourlySpectra: {
        auto* p3 = dynamic_cast<TfrPlot3DView*>(&object);
        if (!p3)
            return;
        // Each hour's spectrum holds 256 points. x runs from 0 in steps of 0.5/256, so the last
        // point is about 0.498.
        const TResultChart& chart = *figure.chart;
        const double hours = beatHours();
        // The static_cast takes a non-null result of this figure to be a value array.
        const auto* a = static_cast<TValueArray*>(holter::graphicResult(*study, figure, -1));
        const TMeasuredBy measured = measuredBy(*study, chart);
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
        // An hour without its data has no spectrum (NaN is left out).
        for (int i = 0; i < ny; ++i)
            if (measured.refuses(i))
                std::fill_n(zs.begin() + std::ptrdiff_t(i) * 256, 256, std::nan(""));
        // The z axis is fitted only to the spectra actually drawn, so a refused hour does not
        // stretch it.
        const holter::ValueAxis axis = holter::fittedAxis(chart, {drawnSpectra(a, 256, measured)});
        p3->setStyle(0);
        p3->setXValueLimits(chart.x.min, chart.x.max);
        p3->setZValueLimits(axis.min, axis.max);
        // The y axis is in days, from the recording's start to start plus hours/24. For example,
        // 12 hours gives start + 0.5.
        p3->setYValueLimits(recordingStart, recordingStart + hours / 24.0);
        p3->setScaleInterval(chart.x.labels.step, charts::kHours.step, axis.step);
        p3->setNumberFormat(QString::fromLatin1(chart.x.labels.format), QString::fromLatin1(charts::kHours.format),
                            QString::fromStdString(axis.format));
        p3->setValues(256, ny, xs.data(), ys.data(), zs.data());
        return;
    }
    case TGraphicKind::EventStrip:
    case TGraphicKind::EventStripMore: {
        auto* s = dynamic_cast<TfrSignalView*>(&object);
        THolterEvent* event = study->events ? study->events->getEvent(eventIndex) : nullptr;
        if (!s || !event || !study->signal)
            return;
        // The first strip starts at the event itself. Each continuation starts stripSegment strip
        // widths later, and the data set counts stripSegment from 1. For example, 10 s strips and
        // segment 2 start 20 s into the event.
        const bool first = figure.kind == TGraphicKind::EventStrip;
        s->setSignalStart(recordingStart);
        s->setViewTime(stripSeconds);
        s->setStartTime(first ? event->start : event->start + stripSegment * stripSeconds);
        // Every strip of the event shows the ECG the user chose to see.
        if (filteredECG) {
            // A filter is built each time a strip is filled. It uses the workstation's filter
            // settings, or default settings when there is no database.
            TECGFilter filter(study->signal, database_ ? TECGFilterSettings::fromConfig(*database_) : TECGFilterSettings());
            s->setSignal(*filter.output, study->beats, study->classification);
        } else {
            s->setSignal(*study->signal, study->beats, study->classification);
        }
        return;
    }
    case TGraphicKind::FullDisclosure: {
        auto* f = dynamic_cast<TfrFullDisclosureView*>(&object);
        if (!f || !study->signal)
            return;
        f->setSignalStart(recordingStart);
        // A page shows fullDisclosureRowsPerPage rows of fullDisclosureSecondsPerRow seconds each,
        // starting at the page cursor that the data set advances.
        f->setStartTime(fullDisclosurePageStart);
        f->setLineCount(fullDisclosureRowsPerPage);
        f->setLineLength(fullDisclosureSecondsPerRow);
        f->setHeightFactor(fullDisclosureHeightFactor);
        // The channel mask has 1 for each of the four channels selected in the options and 0 for
        // the others.
        std::uint8_t mask[4];
        for (int i = 0; i < 4; ++i)
            mask[i] = fullDisclosureChannels[i] ? 1 : 0;
        // The gate is reused from page to page while the study's signal stays the same, and
        // rebuilt when the signal changes. It is shared with every view that receives it.
        if (!recordingGate || recordingGate->signal != study->signal)
            recordingGate = std::make_shared<TSignalGate>(study->signal);
        f->setSignal(recordingGate, mask);
        return;
    }
    }
}

void TFormHolterReport::fillChart(const TReportGraphic& figure, View& object)
{
    const TResultChart& chart = *figure.chart;
    const TTrend empty;
    // A numbered figure takes its channel from the object's name. A channel outside 0..3 draws an
    // empty histogram and leaves a trend view unfilled.
    const int channel = figure.numbered ? channelIndex(object.name, figure.name) : -1;
    const bool channelKnown = !figure.numbered || (channel >= 0 && channel < 4);
    if (figure.kind == TGraphicKind::Histogram) {
        if (auto* h = dynamic_cast<TfrHistogramView*>(&object)) {
            const TTrend& trend =
                trendOr(channelKnown ? holter::graphicResult(*study, figure, channel) : nullptr, empty);
            // The histogram's axis comes from all values of the trend. No refusal is applied to
            // it, unlike the trend view below.
            const holter::ValueAxis axis = holter::printedAxis(chart, {holter::trendValuesOf(&trend)});
            // The bounds, then the bin width, before the values are counted.
            h->setMinValue(axis.min);
            h->setMaxValue(axis.max);
            h->setBinSize(chart.binSize);
            h->setScaleInterval(axis.step);
            h->setOutliersAtEdges(axis.outliersAtEdges);
            // An empty axis format keeps the view's own number format.
            if (!axis.format.empty())
                h->setNumberFormat(QString::fromStdString(axis.format));
            h->setValues(trend);
        }
        return;
    }
    auto* view = dynamic_cast<TfrTrendView*>(&object);
    if (!view || !channelKnown)
        return;
    view->setStyle(chart.style == holter::TChartStyle::bars ? 1 : 0);
    // The time axis spans beatHours/24 days from the recording's start. For example, 18 hours
    // gives start + 0.75.
    view->setTimeLimits(recordingStart, recordingStart + beatHours() / 24.0);
    const TTrend& trend = trendOr(holter::graphicResult(*study, figure, channel), empty);
    const TMeasuredBy measured = measuredBy(*study, chart);
    // The value axis is fitted to the values drawn, leaving out those the analysis has no data
    // for.
    const holter::ValueAxis axis = holter::printedAxis(chart, {drawnValues(&trend, measured)});
    view->setValueLimits(axis.min, axis.max);
    // On the time axis, 30/1440 of a day puts a tick every 30 minutes.
    view->setScaleInterval(30.0 / 1440.0, axis.step);
    if (!axis.format.empty())
        view->setNumberFormat(QString::fromStdString(axis.format));
    view->setValues(recordingStart, trend, view->style() == 0, measured);
}

// Three kinds are handled. Lorenz pairs each value with the one before it, Spectrum draws the HRV
// spectrum, and every other kind plots a channel's QT trend against RR minute by minute.
void TFormHolterReport::fillPlot(const TReportGraphic& figure, View& object)
{
    auto* p = dynamic_cast<TfrPlotView*>(&object);
    if (!p)
        return;
    const TResultChart& chart = *figure.chart;
    const TTrend empty;
    std::vector<double> xs, ys;
    if (figure.kind == TGraphicKind::Lorenz) {
        // The Lorenz axis is fitted with no series, so only the chart's own settings decide it.
        applyPlot(*p, chart, holter::fittedAxis(chart, {}));
        const TTrend& nn = trendOr(holter::graphicResult(*study, figure, -1), empty);
        const int n = nn.count();
        // With no intervals the function returns before setValues, so the plot keeps only its axis
        // settings.
        if (n <= 0)
            return;
        // The plot marks each pixel a pair falls on, whatever the order, so
        // a repeated pair adds nothing: intervals held to the millisecond
        // make a few thousand distinct pairs in a day, not one per beat.
        // Pairs that cannot be placed are kept as they are.
        std::set<std::pair<double, double>> pairs;
        std::vector<std::pair<double, double>> unplaced;
        for (int i = 0; i < n; ++i) {
            // Each point is (interval, previous interval), and the first interval is paired with
            // 0. For example, 800, 810, 800, 810 give (800,0), (810,800), (800,810), (810,800);
            // the duplicate leaves three pairs.
            const std::pair<double, double> point{nn.getValue(i), i == 0 ? 0.0 : nn.getValue(i - 1)};
            if (std::isfinite(point.first) && std::isfinite(point.second))
                pairs.insert(point);
            else
                unplaced.push_back(point);
        }
        // Finite pairs come first in the set's sorted order, followed by the non-finite ones in
        // beat order.
        xs.reserve(pairs.size() + unplaced.size());
        ys.reserve(pairs.size() + unplaced.size());
        for (const auto& [x, y] : pairs) {
            xs.push_back(x);
            ys.push_back(y);
        }
        for (const auto& [x, y] : unplaced) {
            xs.push_back(x);
            ys.push_back(y);
        }
    } else if (figure.kind == TGraphicKind::Spectrum) {
        // The three spectra share one axis, as in the HRV view, fitted to
        // those drawn: a spectrum without its data is not.
        const THolterAnalysis* hrv = study->getAnalysis(THRVAnalysis::NAME);
        auto drawn = [&](const char* name) {
            return drawnSpectra(dynamic_cast<TValueArray*>(findResult(THRVAnalysis::NAME, name)), 0, {hrv, name});
        };
        applyPlot(*p, chart,
                  holter::fittedAxis(chart, {drawn(THRVAnalysis::PSD), drawn(THRVAnalysis::PSD_AWAKE),
                                             drawn(THRVAnalysis::PSD_ASLEEP)}));
        // n values are spread over frequencies i*0.5/n. For example, 256 values step by about
        // 0.00195 up to just under 0.5. Nothing is drawn when the analysis refuses the whole
        // result.
        auto* a = static_cast<TValueArray*>(holter::graphicResult(*study, figure, -1));
        if (a && !measuredBy(*study, chart).refuses()) {
            const int n = int(a->values.size());
            for (int i = 0; i < n; ++i) {
                xs.push_back(i * 0.5 / n);
                ys.push_back(a->values[std::size_t(i)]);
            }
        }
    } else {
        const int c = channelIndex(object.name, figure.name);
        applyPlot(*p, chart, holter::fittedAxis(chart, {}));
        // A channel outside 0..3 reads an empty trend, so no points are plotted.
        const TTrend& q = trendOr(c >= 0 && c < 4 ? holter::graphicResult(*study, figure, c) : nullptr, empty);
        // The RR trend belongs to the QT analysis. It is shared by every channel and indexed by
        // the same minute as the QT trend.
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
}

void TFormHolterReport::fillRiskScale(const TReportGraphic& figure, View& object)
{
    // Both the indicator and the band labels use SDNN capped at 150.
    auto* sdnn = dynamic_cast<TValue*>(findResult(THRVAnalysis::NAME, THRVAnalysis::SDNN));
    auto* memo = dynamic_cast<MemoView*>(&object);
    if (!sdnn || !memo)
        return;
    // Without the data SDNN needs the marker reads "-" above the scale, and
    // no band is emphasised.
    const THolterAnalysis* hrv = study->getAnalysis(THRVAnalysis::NAME);
    const bool measured = hrv && hrv->hasData(THRVAnalysis::SDNN);
    const double s = std::min(sdnn->value, 150.0);
    if (figure.kind == TGraphicKind::RiskIndicator) {
        // Placed from the area's top each time: a second run of the engine
        // (before the PDF export) must not move it again.
        const View* area = report.findObject(QStringLiteral("MemoRiskIndicatorArea"));
        if (area)
            object.y = measured ? area->y + int(std::trunc(area->dy * (1.0 - s / 150.0))) : area->y - object.dy;
        return;
    }
    if (!measured)
        return;
    // A band includes its lower bound and excludes its upper one. Only the label whose band holds
    // the capped SDNN is made bold with a frame width of 2; the other labels keep the template's
    // style.
    if (s >= figure.riskFrom && s < figure.riskTo) {
        memo->font.bold = true;
        memo->font.italic = false;
        memo->font.underline = false;
        memo->frameWidth = 2;
    }
}
