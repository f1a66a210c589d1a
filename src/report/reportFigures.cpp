#include "report/reportFigures.h"

#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trigeminyAnalysis.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/bandRunner.h"
#include "platform/report/reportErrors.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace holter {

namespace {

using R = TFigureRead;
using F = TFigureFormat;
using V = TReportVariable;

// An analysis figure: the name after its prefix.
V figure(const char* prefix, const std::string& name, const char* analysis, const std::string& result, R read,
         F format, V::Match match = V::Exact)
{
    return {prefix + name, match, read, analysis, result, format};
}

V rowText(const char* name, R read, V::Match match = V::Exact) { return {name, match, read, "", "", F::None}; }

void addHeartRate(std::vector<V>& v)
{
    using H = THeartRateAnalysis;
    const char* p = "HEART_RATE/";
    v.push_back(figure(p, "avgBPMvalue", H::NAME, H::AVG_BPM, R::Value, F::Whole));
    v.push_back(figure(p, "minBPMvalue", H::NAME, H::MIN_BPM, R::EventValue, F::Whole));
    v.push_back(figure(p, "minBPMtimestamp", H::NAME, H::MIN_BPM, R::EventTime, F::Clock));
    v.push_back(figure(p, "maxBPMvalue", H::NAME, H::MAX_BPM, R::EventValue, F::Whole));
    v.push_back(figure(p, "maxBPMtimestamp", H::NAME, H::MAX_BPM, R::EventTime, F::Clock));
    // The report data editor's row; no text of the template prints it.
    v.push_back(figure(p, "totalBeatCount", H::NAME, H::TOTAL_BEAT_COUNT, R::Value, F::Whole));
    v.back().printed = false;
    v.push_back(figure(p, "beatCountPerHour", H::NAME, H::BEAT_COUNT_PER_HOUR, R::Hour, F::Plain));
    v.push_back(figure(p, "minBPMPerHour", H::NAME, H::MIN_BPM_PER_HOUR, R::Hour, F::Whole));
    v.push_back(figure(p, "avgBPMPerHour", H::NAME, H::AVG_BPM_PER_HOUR, R::Hour, F::Whole));
    v.push_back(figure(p, "maxBPMPerHour", H::NAME, H::MAX_BPM_PER_HOUR, R::Hour, F::Whole));
}

void addST(std::vector<V>& v)
{
    using S = TSTAnalysis;
    // The name carries the channel: "ST/STLEVEL_AVG(0)".
    auto st = [&](const char* result, R read, F format) {
        v.push_back(figure("ST/", result, S::NAME, result, read, format, V::Channel));
    };
    st(S::STLEVEL_AVG, R::Value, F::One);
    st(S::STLEVEL_PER_HOUR, R::HourSigned, F::One);
    st(S::EVENT_COUNT_PER_HOUR, R::Hour, F::Plain);
    st(S::MAX_ELEVATION_PER_HOUR, R::Hour, F::One);
    st(S::MAX_DEPRESSION_PER_HOUR, R::Hour, F::One);
}

// The ventricular and supraventricular figures share their names; the
// bigeminy and trigeminy counts print among the ventricular ones.
void addEctopy(std::vector<V>& v, const char* prefix, const char* analysis, bool withGeminy)
{
    using A = TAbnormalBeatAnalysis;
    v.push_back(figure(prefix, "TotalCount", analysis, A::TOTAL_COUNT, R::Value, F::Whole));
    v.push_back(figure(prefix, "PairCount", analysis, A::PAIR_COUNT, R::Value, F::Whole));
    v.push_back(figure(prefix, "RunCount", analysis, A::RUN_COUNT, R::Value, F::Whole));
    v.push_back(figure(prefix, "MaxRunValue", analysis, A::MAX_RUN, R::EventValue, F::Whole));
    v.push_back(figure(prefix, "MaxRunTimestamp", analysis, A::MAX_RUN, R::RunTime, F::Clock));
    if (withGeminy) {
        v.push_back(figure(prefix, "BigeminyCount", TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT, R::Value, F::Whole));
        v.push_back(
            figure(prefix, "TrigeminyCount", TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT, R::Value, F::Whole));
    }
    v.push_back(figure(prefix, "CountPerHour", analysis, A::TOTAL_COUNT_PER_HOUR, R::Hour, F::Plain));
    v.push_back(figure(prefix, "PairCountPerHour", analysis, A::PAIR_COUNT_PER_HOUR, R::Hour, F::Plain));
    v.push_back(figure(prefix, "RunCountPerHour", analysis, A::RUN_COUNT_PER_HOUR, R::Hour, F::Plain));
    if (withGeminy) {
        v.push_back(figure(prefix, "BigeminyCountPerHour", TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT_PER_HOUR,
                           R::Hour, F::Plain));
        v.push_back(figure(prefix, "TrigeminyCountPerHour", TTrigeminyAnalysis::NAME,
                           TTrigeminyAnalysis::COUNT_PER_HOUR, R::Hour, F::Plain));
    }
}

void addBradycardiaAndPauses(std::vector<V>& v)
{
    using A = TArrhythmiaAnalysis;
    using P = TPauseAnalysis;
    v.push_back(figure("ARRHYTHMIA/", "bradyBPMLimit", A::NAME, "", R::BradyLimit, F::Whole));
    v.push_back(figure("ARRHYTHMIA/", "BRADY_COUNT", A::NAME, A::BRADY_EVENTS, R::EventCount, F::Whole));
    v.push_back(figure("ARRHYTHMIA/", A::BRADY_COUNT_PER_HOUR, A::NAME, A::BRADY_COUNT_PER_HOUR, R::Hour, F::Plain));
    v.push_back(figure("ARRHYTHMIA/", A::BRADY_BEAT_COUNT_PER_HOUR, A::NAME, A::BRADY_BEAT_COUNT_PER_HOUR, R::Hour,
                       F::Plain));
    v.push_back(figure("PAUSE/", "pauseInterval", P::NAME, "", R::PauseInterval, F::One));
    v.push_back(figure("PAUSE/", P::PAUSE_COUNT, P::NAME, P::PAUSE_COUNT, R::Value, F::Whole));
    v.push_back(figure("PAUSE/", P::PAUSE_COUNT_PER_HOUR, P::NAME, P::PAUSE_COUNT_PER_HOUR, R::Hour, F::Plain));
}

// The HRV variables carry the names of the results they show.
void addHRV(std::vector<V>& v)
{
    using H = THRVAnalysis;
    auto hrv = [&](const std::string& name, R read, F format) {
        v.push_back(figure("HRV/", name, H::NAME, name, read, format));
    };
    // The whole recording's values print as the HRV view's summary shows
    // them, whatever their value (the summary page prints them too); the
    // awake and asleep columns as its tables do, "-" for no data.
    for (const char* k : {H::SDNN, H::SDNN_IDX, H::SDANN_IDX, H::RMSSD, H::PNN50, H::TINN_INDEX, H::HRV_INDEX})
        hrv(k, R::Value, F::Whole);
    for (const char* k : {H::SDNN_AWAKE, H::RMSSD_AWAKE, H::PNN50_AWAKE, H::SDNN_ASLEEP, H::RMSSD_ASLEEP, H::PNN50_ASLEEP})
        hrv(k, R::Positive, F::Whole);
    hrv(H::NN_COUNT_PER_HOUR, R::Hour, F::Plain);
    for (const char* k : {H::AVGNN_PER_HOUR, H::SDNN_PER_HOUR, H::RMSSD_PER_HOUR, H::PNN50_PER_HOUR})
        hrv(k, R::Hour, F::Whole);
    for (const char* suffix : {"", H::AWAKE_SUFFIX, H::ASLEEP_SUFFIX, H::PER_HOUR_SUFFIX}) {
        const bool perHour = std::strcmp(suffix, H::PER_HOUR_SUFFIX) == 0;
        const R read = perHour ? R::Hour : *suffix ? R::Positive : R::Value;
        for (const char* k : {H::ULF_POWER, H::VLF_POWER, H::LF_POWER, H::LF_NORM, H::HF_POWER, H::HF_NORM,
                              H::LF_HF_RATIO, H::TOTAL_POWER})
            hrv(std::string(k) + suffix, read, k == std::string(H::LF_HF_RATIO) ? F::Two : F::Whole);
    }
}

void addTexts(std::vector<V>& v)
{
    v.push_back(rowText("REPORT_NAME", R::ReportName));
    v.push_back(rowText("demo/", R::StudyProperty, V::Prefix));
    v.push_back(rowText("institution/name", R::InstitutionText));
    v.push_back(rowText("institution/department", R::InstitutionText));
    v.push_back(rowText("institution/data", R::InstitutionData));
    v.push_back(rowText("classification/beatCountPerLabel", R::BeatCountPerLabel));
    v.push_back(rowText("studyDateTime", R::StudyDate));
    v.push_back(rowText("recordingDateTime", R::RecordingDate));
    v.push_back(rowText("hour", R::HourStart));
    v.push_back(rowText("eventDescription", R::EventDescription));
    v.push_back(rowText("fullDisclosurePageStartTime", R::FullDisclosurePageStart));
    v.push_back(rowText("channelName", R::ChannelName, V::Channel));
    v.push_back(rowText("channelCount", R::ChannelCount));
    v.push_back(rowText("hoursCount", R::HoursCount));
    v.push_back(rowText("DATE", R::Engine));
    v.push_back(rowText("PAGE#", R::Engine));
}

// The number of "(%d)" after a channel entry's name; -1 when it does not read.
int channelNumber(const QString& name, qsizetype open)
{
    int n = 0;
    const QByteArray tail = name.mid(open).toLatin1();
    return std::sscanf(tail.constData(), "(%d)", &n) == 1 ? n : -1;
}

struct VariableIndex {
    QHash<QString, const V*> exact;
    QHash<QString, const V*> channel; // by the name before "("
    std::vector<const V*> prefixes;
};

const VariableIndex& variableIndex()
{
    static const VariableIndex index = [] {
        VariableIndex i;
        for (const V& v : reportVariables()) {
            const QString name = QString::fromStdString(v.name);
            switch (v.match) {
            case V::Exact: i.exact.insert(name, &v); break;
            case V::Channel: i.channel.insert(name, &v); break;
            case V::Prefix: i.prefixes.push_back(&v); break;
            }
        }
        return i;
    }();
    return index;
}

} // namespace

const std::vector<TReportVariable>& reportVariables()
{
    static const std::vector<V> table = [] {
        std::vector<V> v;
        addTexts(v);
        addHeartRate(v);
        addST(v);
        addEctopy(v, "PVC/", TAbnormalBeatAnalysis::PVC, true);
        addEctopy(v, "PSVC/", TAbnormalBeatAnalysis::PSVC, false);
        addBradycardiaAndPauses(v);
        addHRV(v);
        return v;
    }();
    return table;
}

const std::vector<TReportGraphic>& reportGraphics()
{
    using K = TGraphicKind;
    namespace c = charts;
    constexpr bool kNumbered = true;
    static const std::vector<TReportGraphic> table = {
        {"PictureLogo", K::Logo},
        {"RichTextConclusion", K::Conclusion},
        {"BPMTrendGraphic", K::Trend, &c::heartRateTrend},
        {"EventStripGraphic", K::EventStrip},
        {"EventStripGraphicExtra", K::EventStripMore},
        {"RRHistogramGraphic", K::Histogram, &c::rrHistogram},
        {"RRAvgTrendGraphic", K::Trend, &c::rrAverageTrend},
        {"PVCTrendGraphic", K::Trend, &c::ventricularTrend},
        {"PSVCTrendGraphic", K::Trend, &c::supraventricularTrend},
        {"STHistogramGraphic", K::Histogram, &c::stHistogram, kNumbered},
        {"STTrendGraphic", K::Trend, &c::stTrend, kNumbered},
        {"NNHist", K::Histogram, &c::nnHistogram},
        {"NNDiffHist", K::Histogram, &c::nnDiffHistogram},
        {"LorenzPlot", K::Lorenz, &c::lorenzPlot},
        {"SDNN24Trend", K::Trend, &c::sdnnHourlyTrend},
        {"RMSSD24Trend", K::Trend, &c::rmssdHourlyTrend},
        {"PNN5024Trend", K::Trend, &c::pnn50HourlyTrend},
        {"AVGNN5Trend", K::Trend, &c::avgNN5Trend},
        {"SDNN5Trend", K::Trend, &c::sdnn5Trend},
        {"PSDPlot", K::Spectrum, &c::spectrumPlot},
        {"PSDAwakePlot", K::Spectrum, &c::spectrumAwakePlot},
        {"PSDAsleepPlot", K::Spectrum, &c::spectrumAsleepPlot},
        {"VLFPowerTrend", K::Trend, &c::vlfPowerTrend},
        {"LFPowerTrend", K::Trend, &c::lfPowerTrend},
        {"HFPowerTrend", K::Trend, &c::hfPowerTrend},
        {"PSD3DPlot", K::HourlySpectra, &c::hourlySpectraPlot},
        {"MemoRiskIndicator", K::RiskIndicator},
        {"MemoRiskHigh", K::RiskLabel, nullptr, false, 0.0, 50.0},
        {"MemoRiskMedium", K::RiskLabel, nullptr, false, 50.0, 100.0},
        {"MemoRiskLow", K::RiskLabel, nullptr, false, 100.0, 150.0},
        {"FullDisclosureGraphic", K::FullDisclosure},
        {"QTvsRRPlotGraphic", K::RatePairs, &c::qtPlot, kNumbered},
        {"QTTrendGraphic", K::Trend, &c::qtTrend, kNumbered},
        {"QTcvsRRPlotGraphic", K::RatePairs, &c::qtcPlot, kNumbered},
        {"QTcTrendGraphic", K::Trend, &c::qtcTrend, kNumbered},
        {"PRHistogramGraphic", K::Histogram, &c::prHistogram, kNumbered},
        {"PRTrendGraphic", K::Trend, &c::prTrend, kNumbered},
    };
    return table;
}

const TReportVariable* findReportVariable(const QString& name, int& channel)
{
    channel = -1;
    const VariableIndex& index = variableIndex();
    if (const V* v = index.exact.value(name))
        return v;
    if (const qsizetype open = name.indexOf(QLatin1Char('(')); open > 0)
        if (const V* v = index.channel.value(name.left(open))) {
            channel = channelNumber(name, open);
            return v;
        }
    for (const V* v : index.prefixes)
        if (name.startsWith(QLatin1String(v->name.c_str())))
            return v;
    return nullptr;
}

const TReportGraphic* findReportGraphic(const QString& name)
{
    // In the table's order; a numbered name by its prefix.
    for (const TReportGraphic& g : reportGraphics())
        if (g.numbered ? name.startsWith(QLatin1String(g.name)) : name == QLatin1String(g.name))
            return &g;
    return nullptr;
}

const char* graphicClass(TGraphicKind kind)
{
    switch (kind) {
    case TGraphicKind::Logo: return "Picture";
    case TGraphicKind::Conclusion: return "Rich";
    case TGraphicKind::Trend: return "TfrTrendView";
    case TGraphicKind::Histogram: return "TfrHistogramView";
    case TGraphicKind::Lorenz:
    case TGraphicKind::Spectrum:
    case TGraphicKind::RatePairs: return "TfrPlotView";
    case TGraphicKind::HourlySpectra: return "TfrPlot3DView";
    case TGraphicKind::RiskIndicator:
    case TGraphicKind::RiskLabel: return "Memo";
    case TGraphicKind::EventStrip:
    case TGraphicKind::EventStripMore: return "TfrSignalView";
    case TGraphicKind::FullDisclosure: return "TfrFullDisclosureView";
    }
    return "";
}

void checkReportFigures(rpt::Report& report, std::span<const TPlacedGraphic> placed)
{
    QStringList faults;

    // Variables: every name the engine will ask for, against the table.
    QSet<const V*> used;
    QStringList unknown;
    report.forEachMemo([&](rpt::MemoView& memo) {
        for (const QString& line : memo.lines)
            rpt::expandVariables(line, [&](const QString& name) {
                int channel = -1;
                if (const V* v = findReportVariable(name, channel))
                    used.insert(v);
                else if (!unknown.contains(name))
                    unknown << name;
                return QString();
            });
    });
    for (const QString& name : unknown)
        faults << QStringLiteral("no figure answers the variable [%1]").arg(name);
    for (const V& v : reportVariables())
        if (v.printed && !used.contains(&v))
            faults << QStringLiteral("no text prints the variable %1").arg(QString::fromStdString(v.name));
        else if (!v.printed && used.contains(&v))
            faults << QStringLiteral("a text prints the variable %1, declared as not printed")
                          .arg(QString::fromStdString(v.name));

    // Graphics: those the layout places, and those filled in the template.
    QSet<const TReportGraphic*> filled;
    for (const TPlacedGraphic& p : placed) {
        const TReportGraphic* g = findReportGraphic(QLatin1String(p.name));
        if (!g || g->numbered != p.numbered)
            faults << QStringLiteral("no figure fills the graphic %1").arg(QLatin1String(p.name));
        else if (std::strcmp(graphicClass(g->kind), p.className) != 0)
            faults << QStringLiteral("the graphic %1 is a %2, placed as a %3")
                          .arg(QLatin1String(p.name), QLatin1String(graphicClass(g->kind)), QLatin1String(p.className));
        else
            filled.insert(g);
    }
    for (const TReportGraphic& g : reportGraphics()) {
        if (filled.contains(&g))
            continue;
        const rpt::View* object = g.numbered ? nullptr : report.findObject(QLatin1String(g.name));
        if (!object)
            faults << QStringLiteral("the graphic %1 is nowhere in the report").arg(QLatin1String(g.name));
        else if (object->className() != QLatin1String(graphicClass(g.kind)))
            faults << QStringLiteral("the graphic %1 is a %2 in the template, filled as a %3")
                          .arg(QLatin1String(g.name), object->className(), QLatin1String(graphicClass(g.kind)));
    }

    if (!faults.isEmpty())
        throw rpt::ReportError("report template and its figures differ: " + faults.join(QStringLiteral("; ")).toStdString());
}

} // namespace holter
