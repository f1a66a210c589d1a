/*
 * Builds the fixed tables a Holter report template is filled from: its variables (named figures
 * and texts), the columns of its hourly tables and its graphics. It then resolves template names
 * and study data against those tables. findReportVariable maps a template name to a table entry by
 * exact name, then by a "name(n)" channel form, then by prefix. figureSource, findStudyResult and
 * graphicResult locate the study analysis or result that entry reads, checking its type.
 * reportDataRows and reportDataKey give the report data editor its rows and stored keys.
 * checkReportFigures checks a template against all of these and raises one error listing every
 * mismatch.
 */
#include "report/reportFigures.h"

#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/channelResult.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trend.h"
#include "analysis/trigeminyAnalysis.h"
#include "model/holterStudy.h"
#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/bandRunner.h"
#include "platform/report/reportErrors.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace holter {

namespace {

using i18n::textId;
using R = TFigureRead;
using F = TFigureFormat;
using V = TReportVariable;

// An analysis figure: the name after its prefix.
V figure(const char* prefix, const std::string& name, const char* analysis, const std::string& result, R read,
         F format, V::Match match = V::Exact)
{
    // The full name is the prefix joined to name, e.g. "HEART_RATE/" + "avgBPMvalue" gives
    // "HEART_RATE/avgBPMvalue"; result is passed separately and may differ from the name, as it
    // does for the heart-rate figures.
    return {prefix + name, match, read, analysis, result, format};
}

// A text row has no analysis, no result and no number format, so its value depends only on its
// read.
V rowText(const char* name, R read, V::Match match = V::Exact) { return {name, match, read, "", "", F::None}; }

// The report data editor offers the figure just added: the key its value is
// stored under and its label (one per channel for a channel figure).
void offer(std::vector<V>& v, const char* dataKey, std::initializer_list<const char*> labels)
{
    // Acts on v.back(), so it must follow the push_back of the figure it describes; every caller
    // here does so, and the vector is never empty at that point.
    v.back().dataKey = dataKey;
    v.back().labels = labels;
}

void addHeartRate(std::vector<V>& v)
{
    using H = THeartRateAnalysis;
    const char* p = "HEART_RATE/";
    // The min and max entries each read one result twice: with EventRate for the value and with
    // RunTime for the clock time, giving two figures per event.
    v.push_back(figure(p, "avgBPMvalue", H::NAME, H::AVG_BPM, R::Rate, F::Whole));
    offer(v, "HEART_RATE/avgBPMvalue", {textId("Frecuencia cardíaca promedio 24 hs.")});
    v.push_back(figure(p, "minBPMvalue", H::NAME, H::MIN_BPM, R::EventRate, F::Whole));
    offer(v, "HEART_RATE/minBPMvalue", {textId("Mínima frecuencia cardíaca 24 hs.")});
    v.push_back(figure(p, "minBPMtimestamp", H::NAME, H::MIN_BPM, R::RunTime, F::Clock));
    offer(v, "HEART_RATE/minBPMtimestamp", {textId("Instante de mínima frecuencia cardíaca 24 hs.")});
    v.push_back(figure(p, "maxBPMvalue", H::NAME, H::MAX_BPM, R::EventRate, F::Whole));
    offer(v, "HEART_RATE/maxBPMvalue", {textId("Máxima frecuencia cardíaca 24 hs.")});
    v.push_back(figure(p, "maxBPMtimestamp", H::NAME, H::MAX_BPM, R::RunTime, F::Clock));
    offer(v, "HEART_RATE/maxBPMtimestamp", {textId("Instante de máxima frecuencia cardíaca 24 hs.")});
    // The report data editor's row; no text of the template prints it.
    v.push_back(figure(p, "totalBeatCount", H::NAME, H::TOTAL_BEAT_COUNT, R::Value, F::Whole));
    // checkReportFigures reports a fault if any template text uses this entry, just as it does
    // when a printed entry goes unused.
    v.back().printed = false;
    offer(v, "HEART_RATE/totalBeatCount", {textId("Cantidad total de latidos")});
    // The per-hour figures get no offer, so they carry no editor key or labels; hourColumns finds
    // them by full name instead.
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
        // Name and result are the same string, and Channel matching lets findReportVariable
        // resolve "ST/STLEVEL_AVG(2)" through the text before "(".
        v.push_back(figure("ST/", result, S::NAME, result, read, format, V::Channel));
    };
    st(S::STLEVEL_AVG, R::LevelMean, F::One);
    // Three labels make reportDataRows emit three rows, with keys ending "(0)", "(1)" and "(2)".
    offer(v, "ST/STLEVEL_AVG",
          {textId("Nivel ST promedio (canal 1)"), textId("Nivel ST promedio (canal 2)"),
           textId("Nivel ST promedio (canal 3)")});
    st(S::STLEVEL_PER_HOUR, R::HourSigned, F::One);
    st(S::EVENT_COUNT_PER_HOUR, R::Hour, F::Plain);
    st(S::MAX_ELEVATION_PER_HOUR, R::Hour, F::One);
    st(S::MAX_DEPRESSION_PER_HOUR, R::Hour, F::One);
}

// The ventricular and supraventricular figures share their names; the
// bigeminy and trigeminy counts print among the ventricular ones.
// The editor's rows of one of them: the stored keys and labels, whole texts.
struct EctopyOffers {
    // Each pair is the stored key first and the label second, for the five offered figures in the
    // order addEctopy pushes them.
    std::pair<const char*, const char*> total, pairs, runs, maxRun, maxRunTime;
};

// Pushes one ectopy family under the given prefix; MaxRunValue and MaxRunTimestamp read the same
// MAX_RUN result, one as EventValue and one as RunTime.
void addEctopy(std::vector<V>& v, const char* prefix, const char* analysis, const EctopyOffers& offers,
               bool withGeminy)
{
    using A = TAbnormalBeatAnalysis;
    v.push_back(figure(prefix, "TotalCount", analysis, A::TOTAL_COUNT, R::Value, F::Whole));
    offer(v, offers.total.first, {offers.total.second});
    v.push_back(figure(prefix, "PairCount", analysis, A::PAIR_COUNT, R::Value, F::Whole));
    offer(v, offers.pairs.first, {offers.pairs.second});
    v.push_back(figure(prefix, "RunCount", analysis, A::RUN_COUNT, R::Value, F::Whole));
    offer(v, offers.runs.first, {offers.runs.second});
    v.push_back(figure(prefix, "MaxRunValue", analysis, A::MAX_RUN, R::EventValue, F::Whole));
    offer(v, offers.maxRun.first, {offers.maxRun.second});
    v.push_back(figure(prefix, "MaxRunTimestamp", analysis, A::MAX_RUN, R::RunTime, F::Clock));
    offer(v, offers.maxRunTime.first, {offers.maxRunTime.second});
    // The bigeminy and trigeminy figures come from their own analyses, not from the analysis
    // passed in, and their keys are fixed to "PVC/"; reportVariables sets withGeminy only for the
    // "PVC/" call.
    if (withGeminy) {
        v.push_back(figure(prefix, "BigeminyCount", TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT, R::Value, F::Whole));
        offer(v, "PVC/BigeminyCount", {textId("Cantidad total de bigeminismos")});
        v.push_back(
            figure(prefix, "TrigeminyCount", TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT, R::Value, F::Whole));
        offer(v, "PVC/TrigeminyCount", {textId("Cantidad total de trigeminismos")});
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
    // The result is empty because a BradyLimit read takes its value from the arrhythmia analysis
    // object itself (see figureSource), not from a result.
    v.push_back(figure("ARRHYTHMIA/", "bradyBPMLimit", A::NAME, "", R::BradyLimit, F::Whole));
    v.push_back(figure("ARRHYTHMIA/", "BRADY_COUNT", A::NAME, A::BRADY_EVENTS, R::EventCount, F::Whole));
    offer(v, "ARRHYTHMIA/BRADY_COUNT", {textId("Cantidad total de bradicardias")});
    // hourColumns looks this entry up as "ARRHYTHMIA/BRADY_COUNT_PER_HOUR". The prefix plus this
    // constant must spell that name exactly, or hourColumns throws on first use.
    v.push_back(figure("ARRHYTHMIA/", A::BRADY_COUNT_PER_HOUR, A::NAME, A::BRADY_COUNT_PER_HOUR, R::Hour, F::Plain));
    v.push_back(figure("ARRHYTHMIA/", A::BRADY_BEAT_COUNT_PER_HOUR, A::NAME, A::BRADY_BEAT_COUNT_PER_HOUR, R::Hour,
                       F::Plain));
    v.push_back(figure("PAUSE/", "pauseInterval", P::NAME, "", R::PauseInterval, F::One));
    // The name comes from the constant, so hourColumns' "PAUSE/PAUSE_COUNT_PER_HOUR" depends on
    // its value in the same way.
    v.push_back(figure("PAUSE/", P::PAUSE_COUNT, P::NAME, P::PAUSE_COUNT, R::Value, F::Whole));
    offer(v, "PAUSE/PAUSE_COUNT", {textId("Cantidad total de pausas")});
    v.push_back(figure("PAUSE/", P::PAUSE_COUNT_PER_HOUR, P::NAME, P::PAUSE_COUNT_PER_HOUR, R::Hour, F::Plain));
}

// The HRV variables carry the names of the results they show; those the
// report data editor offers come first, in its order.
void addHRV(std::vector<V>& v)
{
    using H = THRVAnalysis;
    // Every HRV figure is an exact-match entry whose name after "HRV/" is the result it reads.
    auto hrv = [&](const std::string& name, R read, F format) {
        v.push_back(figure("HRV/", name, H::NAME, name, read, format));
    };
    // Each prints as the HRV view shows it: "-" for a figure without the
    // data it needs, else whatever its value.
    struct Offered {
        const char* result;
        R read;
        const char* key;
        const char* label;
    };
    // The editor's HRV rows follow this array's order, because reportDataRows walks the table in
    // push order.
    const Offered summary[] = {
        {H::SDNN, R::Measured, "HRV/SDNN", textId("SDNN 24 hs.")},
        {H::SDNN_IDX, R::Measured, "HRV/SDNN_IDX", textId("SDNN index 24 hs.")},
        {H::SDANN_IDX, R::Measured, "HRV/SDANN_IDX", textId("SDANN index 24 hs.")},
        {H::RMSSD, R::Measured, "HRV/RMSSD", textId("RMSSD 24 hs.")},
        {H::PNN50, R::Measured, "HRV/PNN50", textId("PNN50 24 hs.")},
        {H::HRV_INDEX, R::Measured, "HRV/HRV_INDEX", textId("HRV index")},
        {H::TINN_INDEX, R::Measured, "HRV/TINN_INDEX", textId("TINN index")},
        {H::SDNN_AWAKE, R::Measured, "HRV/SDNN_AWAKE", textId("SDNN vigilia")},
        {H::RMSSD_AWAKE, R::Measured, "HRV/RMSSD_AWAKE", textId("RMSSD vigilia")},
        {H::PNN50_AWAKE, R::Measured, "HRV/PNN50_AWAKE", textId("PNN50 vigilia")},
        {H::SDNN_ASLEEP, R::Measured, "HRV/SDNN_ASLEEP", textId("SDNN sueño")},
        {H::RMSSD_ASLEEP, R::Measured, "HRV/RMSSD_ASLEEP", textId("RMSSD sueño")},
        {H::PNN50_ASLEEP, R::Measured, "HRV/PNN50_ASLEEP", textId("PNN50 sueño")},
    };
    // All summary figures print with whole-number format, and each gets exactly one key and one
    // label.
    for (const Offered& o : summary) {
        hrv(o.result, o.read, F::Whole);
        offer(v, o.key, {o.label});
    }

    // The band powers of the whole recording, awake and asleep: the editor
    // offers each, then per hour, which it does not.
    const char* const powers[] = {H::TOTAL_POWER, H::ULF_POWER, H::VLF_POWER, H::LF_POWER,
                                  H::HF_POWER,    H::LF_NORM,   H::HF_NORM,   H::LF_HF_RATIO};
    // keys[k] and labels[k] belong to powers[k]. The arrays hold 8 entries because powers lists 8
    // results; adding a power means extending all three.
    struct Span {
        const char* suffix;
        R read;
        const char* keys[8];
        const char* labels[8];
    };
    const Span spans[] = {
        {"",
         R::Measured,
         {"HRV/TOTAL_POWER", "HRV/ULF_POWER", "HRV/VLF_POWER", "HRV/LF_POWER", "HRV/HF_POWER", "HRV/LF_NORM",
          "HRV/HF_NORM", "HRV/LF_HF_RATIO"},
         {textId("Potencia total 24 hs."), textId("Potencia ULF 24 hs."), textId("Potencia VLF 24 hs."),
          textId("Potencia LF 24 hs."), textId("Potencia HF 24 hs."), textId("LF normalizado 24 hs."),
          textId("HF normalizado 24 hs."), textId("Razón LF/HF 24 hs.")}},
        {H::AWAKE_SUFFIX,
         R::Measured,
         {"HRV/TOTAL_POWER_AWAKE", "HRV/ULF_POWER_AWAKE", "HRV/VLF_POWER_AWAKE", "HRV/LF_POWER_AWAKE",
          "HRV/HF_POWER_AWAKE", "HRV/LF_NORM_AWAKE", "HRV/HF_NORM_AWAKE", "HRV/LF_HF_RATIO_AWAKE"},
         {textId("Potencia total vigilia"), textId("Potencia ULF vigilia"), textId("Potencia VLF vigilia"),
          textId("Potencia LF vigilia"), textId("Potencia HF vigilia"), textId("LF normalizado vigilia"),
          textId("HF normalizado vigilia"), textId("Razón LF/HF vigilia")}},
        {H::ASLEEP_SUFFIX,
         R::Measured,
         {"HRV/TOTAL_POWER_ASLEEP", "HRV/ULF_POWER_ASLEEP", "HRV/VLF_POWER_ASLEEP", "HRV/LF_POWER_ASLEEP",
          "HRV/HF_POWER_ASLEEP", "HRV/LF_NORM_ASLEEP", "HRV/HF_NORM_ASLEEP", "HRV/LF_HF_RATIO_ASLEEP"},
         {textId("Potencia total sueño"), textId("Potencia ULF sueño"), textId("Potencia VLF sueño"),
          textId("Potencia LF sueño"), textId("Potencia HF sueño"), textId("LF normalizado sueño"),
          textId("HF normalizado sueño"), textId("Razón LF/HF sueño")}},
    };
    // Compares by content through std::string, not by pointer; only LF_HF_RATIO gets two decimals,
    // and every other power prints as a whole number.
    auto powerFormat = [&](const char* k) { return k == std::string(H::LF_HF_RATIO) ? F::Two : F::Whole; };
    for (const Span& span : spans)
        for (std::size_t k = 0; k < std::size(powers); ++k) {
            // E.g. TOTAL_POWER plus AWAKE_SUFFIX names both the figure and its result. The empty
            // suffix gives the whole-recording entries, so 3 spans × 8 powers give 24 offered
            // figures.
            hrv(std::string(powers[k]) + span.suffix, span.read, powerFormat(powers[k]));
            offer(v, span.keys[k], {span.labels[k]});
        }

    // Hourly HRV figures carry no offer, so the editor never lists them.
    hrv(H::NN_COUNT_PER_HOUR, R::Hour, F::Plain);
    for (const char* k : {H::AVGNN_PER_HOUR, H::SDNN_PER_HOUR, H::RMSSD_PER_HOUR, H::PNN50_PER_HOUR})
        hrv(k, R::HourMeasured, F::Whole);
    // These read HourMeasured, which hourColumns rejects, so an hourly table cannot use them; only
    // template texts can print them.
    for (const char* k : powers)
        hrv(std::string(k) + H::PER_HOUR_SUFFIX, R::HourMeasured, powerFormat(k));
}

void addTexts(std::vector<V>& v)
{
    // Text rows come first in the table and so lead reportDataRows' walk, though none of them has
    // an editor key.
    v.push_back(rowText("REPORT_NAME", R::ReportName));
    // A prefix entry: any name starting "demo/" that matches nothing exact or channel-shaped
    // resolves here in findReportVariable's last step.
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
    // Channel matching lets the template write "channelName(1)"; the channel number reaches the
    // reader through findReportVariable.
    v.push_back(rowText("channelName", R::ChannelName, V::Channel));
    v.push_back(rowText("channelCount", R::ChannelCount));
    v.push_back(rowText("hoursCount", R::HoursCount));
    // DATE and PAGE# use the Engine read, so figureSource marks them found without consulting the
    // study.
    v.push_back(rowText("DATE", R::Engine));
    v.push_back(rowText("PAGE#", R::Engine));
}

// The number of "(%d)" after a channel entry's name; -1 when it does not read.
int channelNumber(const QString& name, qsizetype open)
{
    // E.g. name "ST/STLEVEL_AVG(2)" with open at the "(" gives tail "(2)" and returns 2. "(x)"
    // returns -1. sscanf counts only the %d conversion, so "(2" without a closing bracket still
    // returns 2.
    int n = 0;
    const QByteArray tail = name.mid(open).toLatin1();
    return std::sscanf(tail.constData(), "(%d)", &n) == 1 ? n : -1;
}

// Splits the table by match kind so exact and channel names are hash lookups, while prefix entries
// are kept in table order for a linear scan.
struct VariableIndex {
    QHash<QString, const V*> exact;
    QHash<QString, const V*> channel; // by the name before "("
    std::vector<const V*> prefixes;
};

const VariableIndex& variableIndex()
{
    // Built once on first call. The pointers aim into reportVariables' static vector, which is
    // never modified, so they stay valid. With duplicate names, QHash::insert keeps the later
    // entry.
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

// Whether a result is of the type a read takes.
bool readTakes(R read, TResult* r)
{
    // Guards every read against a result of the wrong class, so a figure whose name matches a
    // result of another type is treated as not found.
    switch (read) {
    case R::Value:
    case R::Measured:
    case R::Rate:
    case R::LevelMean: return dynamic_cast<TValue*>(r) != nullptr;
    case R::EventValue:
    case R::EventRate:
    case R::EventTime:
    case R::RunTime: return dynamic_cast<TEvent*>(r) != nullptr;
    case R::EventCount: return dynamic_cast<TEventList*>(r) != nullptr;
    case R::Hour:
    case R::HourSigned:
    case R::HourMeasured: return dynamic_cast<TTrend*>(r) != nullptr;
    default: return false;
    }
}

} // namespace

// A null analysis or result returns null. A negative channel returns the whole result, otherwise
// channelMember picks the channel's part of it.
TResult* findStudyResult(const THolterStudy& study, const char* analysis, const char* result, int channel)
{
    THolterAnalysis* a = study.getAnalysis(analysis);
    if (!a)
        return nullptr;
    TResult* r = a->getResult(result);
    return r && channel >= 0 ? channelMember(r, channel) : r;
}

// found tells the caller whether the study can supply this variable. analysis and result are left
// unset for reads that do not use them.
TFigureSource figureSource(const THolterStudy& study, const TReportVariable& v, int channel)
{
    TFigureSource source;
    switch (v.read) {
    // Both the name and the class must match; a study analysis of another class under this name
    // leaves found false.
    case R::BradyLimit:
        source.analysis = dynamic_cast<TArrhythmiaAnalysis*>(study.getAnalysis(v.analysis));
        source.found = source.analysis != nullptr;
        break;
    case R::PauseInterval:
        source.analysis = dynamic_cast<TPauseAnalysis*>(study.getAnalysis(v.analysis));
        source.found = source.analysis != nullptr;
        break;
    case R::Value:
    case R::Measured:
    case R::Rate:
    case R::LevelMean:
    case R::EventValue:
    case R::EventRate:
    case R::EventTime:
    case R::RunTime:
    case R::EventCount:
    case R::Hour:
    case R::HourSigned:
    case R::HourMeasured:
        // analysis is set even when its result is missing or of the wrong type, so found (not
        // analysis) decides whether the figure has data.
        source.analysis = study.getAnalysis(v.analysis);
        if (TResult* r = findStudyResult(study, v.analysis, v.result.c_str(), channel); r && readTakes(v.read, r))
            source.result = r;
        source.found = source.result != nullptr;
        break;
    // Text and engine reads need nothing from the study, so they always count as found.
    default: source.found = true; break;
    }
    return source;
}

// Only numbered graphics pass the channel on; the others ask for the whole result with -1. A
// graphic without a chart, or a result of the wrong class for its kind, yields null.
TResult* graphicResult(const THolterStudy& study, const TReportGraphic& g, int channel)
{
    if (!g.chart)
        return nullptr;
    TResult* r = findStudyResult(study, g.chart->analysis, g.chart->result, g.numbered ? channel : -1);
    switch (g.kind) {
    case TGraphicKind::Trend:
    case TGraphicKind::Histogram:
    case TGraphicKind::Lorenz:
    case TGraphicKind::RatePairs: return dynamic_cast<TTrend*>(r);
    case TGraphicKind::Spectrum:
    case TGraphicKind::HourlySpectra: return dynamic_cast<TValueArray*>(r);
    default: return nullptr;
    }
}

// Rows follow table order. Channel figures expand into one row per label, and entries without
// dataKey are skipped.
const std::vector<TReportDataRow>& reportDataRows()
{
    static const std::vector<TReportDataRow> rows = [] {
        std::vector<TReportDataRow> r;
        for (const V& v : reportVariables()) {
            if (!v.dataKey)
                continue;
            if (v.match != V::Channel) {
                // Non-channel entries use the first label; every offer in this file supplies at
                // least one, which front() requires.
                r.push_back({v.dataKey, v.labels.front(), -1, &v});
                continue;
            }
            for (std::size_t c = 0; c < v.labels.size(); ++c)
                r.push_back({std::string(v.dataKey) + '(' + std::to_string(c) + ')', v.labels[c], int(c), &v});
        }
        return r;
    }();
    return rows;
}

// Maps a template name to the key its value is stored under. An unknown name, or an entry with no
// dataKey, falls back to the template name itself.
std::string reportDataKey(const QString& name, const TReportVariable* entry, int channel)
{
    if (!entry || !entry->dataKey)
        return name.toStdString();
    if (entry->match != V::Channel)
        return entry->dataKey;
    // A channel that does not read keeps the name it was asked by.
    return channel < 0 ? name.toStdString() : std::string(entry->dataKey) + '(' + std::to_string(channel) + ')';
}

const std::vector<TReportVariable>& reportVariables()
{
    // Push order fixes reportDataRows' order and which entry wins when hourColumns finds duplicate
    // names, so reordering these calls changes the editor's rows.
    static const std::vector<V> table = [] {
        std::vector<V> v;
        addTexts(v);
        addHeartRate(v);
        addST(v);
        addEctopy(v, "PVC/", TAbnormalBeatAnalysis::PVC,
                  {{"PVC/TotalCount", textId("Cantidad total de latidos ventriculares")},
                   {"PVC/PairCount", textId("Cantidad total de pares ventriculares")},
                   {"PVC/RunCount", textId("Cantidad total de taquicardias ventriculares")},
                   {"PVC/MaxRunValue", textId("Taquicardia ventricular más extensa - cantidad de latidos")},
                   {"PVC/MaxRunTimestamp", textId("Taquicardia ventricular más extensa - instante de ocurrencia")}},
                  true);
        addEctopy(v, "PSVC/", TAbnormalBeatAnalysis::PSVC,
                  {{"PSVC/TotalCount", textId("Cantidad total de latidos supraventriculares")},
                   {"PSVC/PairCount", textId("Cantidad total de pares supraventriculares")},
                   {"PSVC/RunCount", textId("Cantidad total de taquicardias supraventriculares")},
                   {"PSVC/MaxRunValue", textId("Taquicardia supraventricular más extensa - cantidad de latidos")},
                   {"PSVC/MaxRunTimestamp",
                    textId("Taquicardia supraventricular más extensa - instante de ocurrencia")}},
                  false);
        addBradycardiaAndPauses(v);
        addHRV(v);
        return v;
    }();
    return table;
}

const std::vector<THourColumn>& hourColumns()
{
    // One hourly-table column before checking: the figure's full name, its format and its
    // captions, either one caption or one per channel.
    struct Row {
        THourTable table;
        const char* figure;
        F format;
        std::vector<const char*> captions;
    };
    using T = THourTable;
    // Each figure named here must exist in reportVariables with a per-hour read, and its caption
    // count must match its channel kind; hourColumns checks both.
    static const std::vector<Row> rows = {
        {T::General, "HEART_RATE/beatCountPerHour", F::Whole, {textId("Latidos")}},
        {T::General, "HEART_RATE/minBPMPerHour", F::Whole, {textId("FC min.")}},
        {T::General, "HEART_RATE/avgBPMPerHour", F::Whole, {textId("FC med.")}},
        {T::General, "HEART_RATE/maxBPMPerHour", F::Whole, {textId("FC max.")}},
        {T::General, "PVC/CountPerHour", F::Plain, {textId("Ventriculares total")}},
        {T::General, "PVC/PairCountPerHour", F::Plain, {textId("Pares ventriculares")}},
        {T::General, "PVC/RunCountPerHour", F::Plain, {textId("Taquicardias ventriculares")}},
        {T::General, "PSVC/CountPerHour", F::Plain, {textId("Supraventriculares total")}},
        {T::General, "PSVC/PairCountPerHour", F::Plain, {textId("Pares supraventriculares")}},
        {T::General, "PSVC/RunCountPerHour", F::Plain, {textId("Taquicardias supraventriculares")}},
        {T::General, "PVC/BigeminyCountPerHour", F::Plain, {textId("Bigeminismos")}},
        {T::General, "PVC/TrigeminyCountPerHour", F::Plain, {textId("Trigeminismos")}},
        {T::Bradycardia, "HEART_RATE/minBPMPerHour", F::Whole, {textId("FC min.")}},
        {T::Bradycardia, "ARRHYTHMIA/BRADY_COUNT_PER_HOUR", F::Whole, {textId("Eventos bradicardia")}},
        {T::Bradycardia, "ARRHYTHMIA/BRADY_BEAT_COUNT_PER_HOUR", F::Whole, {textId("Latidos bradicardia")}},
        {T::Bradycardia, "PAUSE/PAUSE_COUNT_PER_HOUR", F::Whole, {textId("Pausas")}},
        {T::ST, "ST/STLEVEL_PER_HOUR", F::One,
         {textId("ST prom. (mm) - canal 1"), textId("ST prom. (mm) - canal 2"), textId("ST prom. (mm) - canal 3")}},
        {T::ST, "ST/EVENT_COUNT_PER_HOUR", F::Whole,
         {textId("Eventos ST - canal 1"), textId("Eventos ST - canal 2"), textId("Eventos ST - canal 3")}},
        {T::ST, "ST/MAX_ELEVATION_PER_HOUR", F::One,
         {textId("Max. elevación - canal 1"), textId("Max. elevación - canal 2"), textId("Max. elevación - canal 3")}},
        {T::ST, "ST/MAX_DEPRESSION_PER_HOUR", F::One,
         {textId("Max. depresión - canal 1"), textId("Max. depresión - canal 2"), textId("Max. depresión - canal 3")}},
    };
    // Validated on first call. A bad row throws std::logic_error out of the static's initializer,
    // which leaves it uninitialized, so the next call rebuilds and throws again.
    static const std::vector<THourColumn> columns = [] {
        std::vector<THourColumn> c;
        for (const Row& row : rows) {
            // The first caption is used only to name the column in error messages.
            const std::string caption = row.captions.empty() ? std::string() : row.captions.front();
            const V* figure = nullptr;
            // A linear scan over the whole table, so with duplicate names the last match is kept.
            for (const V& v : reportVariables())
                if (v.name == row.figure)
                    figure = &v;
            if (!figure)
                throw std::logic_error("hourColumns: no figure " + std::string(row.figure) + " for the column \""
                                       + caption + "\"");
            // Only Hour and HourSigned reads qualify; the HourMeasured HRV figures are rejected
            // here.
            if (figure->read != R::Hour && figure->read != R::HourSigned)
                throw std::logic_error("hourColumns: the column \"" + caption + "\" prints " + figure->name
                                       + ", a figure not read per hour");
            // Channel figures need exactly 3 captions (e.g. the ST rows), and all other figures
            // need exactly 1.
            if (row.captions.size() != (figure->match == V::Channel ? 3u : 1u))
                throw std::logic_error("hourColumns: the column of " + figure->name
                                       + " wants a caption per channel, or one for a figure of none");
            c.push_back({row.table, figure, row.format, row.captions});
        }
        return c;
    }();
    return columns;
}

const std::vector<TReportGraphic>& reportGraphics()
{
    using K = TGraphicKind;
    namespace c = charts;
    // Marks a graphic that the template may place several times under names starting with its own;
    // findReportGraphic matches these by prefix.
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

// The lookup order is exact name, then channel form, then prefix. channel is reset to -1 first, so
// it stays -1 unless a channel entry matches.
const TReportVariable* findReportVariable(const QString& name, int& channel)
{
    channel = -1;
    const VariableIndex& index = variableIndex();
    if (const V* v = index.exact.value(name))
        return v;
    // open > 0 excludes a name that begins with "(". A channel entry still matches when its number
    // does not read, and it returns channel -1.
    if (const qsizetype open = name.indexOf(QLatin1Char('(')); open > 0)
        if (const V* v = index.channel.value(name.left(open))) {
            channel = channelNumber(name, open);
            return v;
        }
    // Prefix entries are tried in table order, and the first whose name starts the asked name
    // wins.
    for (const V* v : index.prefixes)
        if (name.startsWith(QLatin1String(v->name.c_str())))
            return v;
    return nullptr;
}

// A numbered graphic matches any name starting with its own, so an earlier entry whose name
// prefixes a later one would shadow it.
const TReportGraphic* findReportGraphic(const QString& name)
{
    // In the table's order; a numbered name by its prefix.
    for (const TReportGraphic& g : reportGraphics())
        if (g.numbered ? name.startsWith(QLatin1String(g.name)) : name == QLatin1String(g.name))
            return &g;
    return nullptr;
}

// Returns the view class the template must use for each kind; checkReportFigures compares it with
// the placed or template object's class. A value outside these cases gives "".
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

// Every mismatch is collected first and then raised together as one rpt::ReportError, so a single
// run lists all differences between template and tables.
void checkReportFigures(rpt::Report& report, std::span<const TPlacedGraphic> placed)
{
    QStringList faults;

    // Variables: every name the engine will ask for, against the table.
    QSet<const V*> used;
    QStringList unknown;
    // Each memo line is expanded only to collect the variable names it asks for. The callback
    // returns an empty string because the values do not matter here.
    report.forEachMemo([&](rpt::MemoView& memo) {
        for (const QString& line : memo.lines)
            rpt::expandVariables(line, [&](const QString& name) {
                int channel = -1;
                if (const V* v = findReportVariable(name, channel))
                    used.insert(v);
                else if (!unknown.contains(name))
                    unknown << name;
                // Each unknown name is listed once even if many lines use it.
                return QString();
            });
    });
    for (const QString& name : unknown)
        faults << QStringLiteral("no figure answers the variable [%1]").arg(name);
    // A printed entry must be used by some text, and a non-printed one must not be; both are
    // checked against the entries the memos resolved to.
    for (const V& v : reportVariables())
        if (v.printed && !used.contains(&v))
            faults << QStringLiteral("no text prints the variable %1").arg(QString::fromStdString(v.name));
        else if (!v.printed && used.contains(&v))
            faults << QStringLiteral("a text prints the variable %1, declared as not printed")
                          .arg(QString::fromStdString(v.name));

    // Graphics: those the layout places, and those filled in the template.
    QSet<const TReportGraphic*> filled;
    // A placed graphic must resolve to an entry with the same numbered flag and the same view
    // class; only then does it count as filled.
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
    // Graphics the layout did not place must exist in the template under their exact name with the
    // right class. A numbered graphic left unplaced always faults, since it is never looked up.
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

    // The faults are joined with "; " into the message, in the order they were found.
    if (!faults.isEmpty())
        throw rpt::ReportError("report template and its figures differ: " + faults.join(QStringLiteral("; ")).toStdString());
}

} // namespace holter
