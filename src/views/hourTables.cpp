#include "views/hourTables.h"

#include "analysis/result.h"
#include "analysis/trend.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "views/studyResults.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trigeminyAnalysis.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <string>

namespace holter {

namespace {

const QString kDash = QStringLiteral("-");

using CellFormat = QString (*)(double);

QString cellAlwaysOneDecimal(double v) { return formatFloat(QStringLiteral("0.0"), v); }

struct Column {
    const TTrend* series;
    CellFormat format;
    // An analysis that tells which points had the data they need, and the
    // series' name there; a point without is a dash, any other its value.
    const THolterAnalysis* measuredBy = nullptr;
    std::string name = {};
};

// A point without a reading is a dash in every column; the ST means, shown
// whatever their sign, are where an hour without beats would read 0.0.
QString cellOf(const Column& c, int i)
{
    if (c.measuredBy)
        return c.series && i < c.series->count() && c.measuredBy->hasData(c.name, i) ? c.format(c.series->getValue(i))
                                                                                    : kDash;
    if (!c.series || !trendHasReading(*c.series, i))
        return kDash;
    return c.format(c.series->getValue(i));
}

double groupTime(const TTrend* series, int i)
{
    return series && i < series->count() ? series->getTime(i) : i * 3600.0;
}

TTableContent fill(QStringList headers, const TTrend* rowSource, const TTrend* timeSource,
                   const std::vector<Column>& columns, double start)
{
    TTableContent t;
    t.headers = std::move(headers);
    const int rows = rowSource ? rowSource->count() : 0;
    for (int i = 0; i < rows; ++i) {
        QStringList row;
        row << cellHour(start + groupTime(timeSource, i) / 86400.0);
        for (const Column& c : columns)
            row << cellOf(c, i);
        t.rows.push_back(row);
    }
    return t;
}

QStringList translated(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* s : texts)
        l << uiText(s);
    return l;
}

} // namespace

QString cellWhole(double v) { return v > 0 ? formatFloat(QStringLiteral("0"), v) : kDash; }

QString cellGeneral(double v)
{
    if (!(v > 0))
        return kDash;
    QString s = QString::number(v, 'g', 15);
    return s.replace(QLatin1Char('.'), localeNumberSymbols().decimalPoint);
}

QString cellOneDecimal(double v) { return v > 0 ? formatFloat(QStringLiteral("0.0"), v) : kDash; }

QString cellHour(double dateTime) { return formatDateTime(QStringLiteral("hh:nn"), dateTime); }

double hourRowTime(double recordingStart, int row) { return recordingStart + row / 24.0; }

TTableContent generalTable(const THolterStudy* study, double start)
{
    const TTrend* beats = studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::BEAT_COUNT_PER_HOUR);
    const TTrend* avg = studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR);
    std::vector<Column> columns = {
        {beats, cellWhole},
        {studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM_PER_HOUR), cellWhole},
        {avg, cellWhole},
        {studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::MAX_BPM_PER_HOUR), cellWhole},
        {studyTrend(study, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::TOTAL_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PAIR_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::RUN_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::TOTAL_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::PAIR_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::RUN_COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT_PER_HOUR), cellGeneral},
        {studyTrend(study, TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT_PER_HOUR), cellGeneral},
    };
    return fill(translated({
        i18n::textId("Hora (inicio)"), i18n::textId("Latidos"), i18n::textId("FC min."), i18n::textId("FC med."),
        i18n::textId("FC max."), i18n::textId("Ventriculares total"), i18n::textId("Pares ventriculares"),
        i18n::textId("Taquicardias ventriculares"), i18n::textId("Supraventriculares total"),
        i18n::textId("Pares supraventriculares"), i18n::textId("Taquicardias supraventriculares"),
        i18n::textId("Bigeminismos"), i18n::textId("Trigeminismos")}),
                avg, beats, columns, start);
}

TTableContent bradyTable(const THolterStudy* study, double start)
{
    const TTrend* brady = studyTrend(study, TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_COUNT_PER_HOUR);
    std::vector<Column> columns = {
        {studyTrend(study, THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM_PER_HOUR), cellWhole},
        {brady, cellWhole},
        {studyTrend(study, TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_BEAT_COUNT_PER_HOUR), cellWhole},
        {studyTrend(study, TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT_PER_HOUR), cellWhole},
    };
    return fill(translated({
        i18n::textId("Hora (inicio)"), i18n::textId("FC min."), i18n::textId("Eventos bradicardia"),
        i18n::textId("Latidos bradicardia"), i18n::textId("Pausas")}),
                brady, brady, columns, start);
}

TTableContent stTable(const THolterStudy* study, double start)
{
    struct Group {
        const char* result;
        std::array<const char*, 3> headers; // one per channel, whole texts
        CellFormat format;
    };
    static const std::array<Group, 4> groups = {{
        {TSTAnalysis::STLEVEL_PER_HOUR,
         {i18n::textId("ST prom. (mm) - canal 1"), i18n::textId("ST prom. (mm) - canal 2"),
          i18n::textId("ST prom. (mm) - canal 3")},
         cellAlwaysOneDecimal},
        {TSTAnalysis::EVENT_COUNT_PER_HOUR,
         {i18n::textId("Eventos ST - canal 1"), i18n::textId("Eventos ST - canal 2"),
          i18n::textId("Eventos ST - canal 3")},
         cellWhole},
        {TSTAnalysis::MAX_ELEVATION_PER_HOUR,
         {i18n::textId("Max. elevación - canal 1"), i18n::textId("Max. elevación - canal 2"),
          i18n::textId("Max. elevación - canal 3")},
         cellOneDecimal},
        {TSTAnalysis::MAX_DEPRESSION_PER_HOUR,
         {i18n::textId("Max. depresión - canal 1"), i18n::textId("Max. depresión - canal 2"),
          i18n::textId("Max. depresión - canal 3")},
         cellOneDecimal},
    }};
    // A two-channel recording has no third column of each kind.
    const int channels = study && study->signal ? std::clamp(study->signal->channelCount, 1, 3) : 3;
    QStringList headers{uiText("Hora (inicio)")};
    std::vector<Column> columns;
    for (const Group& g : groups)
        for (int c = 0; c < channels; ++c) {
            headers << uiText(g.headers[static_cast<std::size_t>(c)]);
            columns.push_back({studyChannelTrend(study, TSTAnalysis::NAME, g.result, c), g.format});
        }
    const TTrend* first = studyChannelTrend(study, TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_HOUR, 0);
    return fill(headers, first, first, columns, start);
}

// --- HRV ---

namespace {

struct HrvColumn {
    const char* name; // result name without its suffix
    CellFormat format;
};

QString cellHrvWhole(double v) { return v > 0 ? formatFloat(QStringLiteral("0"), v) : kDash; }
// A measured figure prints whatever its value; the lack of data is a dash.
QString cellMeasuredWhole(double v) { return formatFloat(QStringLiteral("0"), v); }
QString cellMeasuredRatio(double v) { return formatFloat(QStringLiteral("0.00"), v); }

const THolterAnalysis* hrvOf(const THolterStudy* study)
{
    return study ? study->getAnalysis(THRVAnalysis::NAME) : nullptr;
}

QString hrvValueCell(const THolterStudy* study, const std::string& name, CellFormat format)
{
    const TValue* v = studyValue(study, THRVAnalysis::NAME, name.c_str());
    return v && hrvOf(study)->hasData(name) ? format(v->value) : kDash;
}

TTableContent hrvTable(const THolterStudy* study, double start, QStringList headers, std::vector<int> widths,
                       const std::vector<HrvColumn>& columns)
{
    TTableContent t;
    t.headers = std::move(headers);
    t.widths = std::move(widths);

    // Hour rows stop at the shortest per-hour result present.
    const TTrend* nnCount = studyTrend(study, THRVAnalysis::NAME, THRVAnalysis::NN_COUNT_PER_HOUR);
    std::vector<Column> perHour = {{nnCount, cellHrvWhole}};
    for (const HrvColumn& c : columns) {
        const std::string name = c.name + std::string(THRVAnalysis::PER_HOUR_SUFFIX);
        perHour.push_back({studyTrend(study, THRVAnalysis::NAME, name.c_str()), c.format, hrvOf(study), name});
    }
    const TTrend* avg = studyTrend(study, THRVAnalysis::NAME, THRVAnalysis::AVGNN_PER_HOUR);
    int hours = avg ? avg->count() : 0;
    for (const Column& c : perHour)
        if (c.series)
            hours = std::min(hours, c.series->count());

    // A summary counts the intervals it holds: the whole recording those of
    // its hour rows, the awake and asleep rows those of their windows.
    const auto* hrv = study ? dynamic_cast<const THRVAnalysis*>(study->getAnalysis(THRVAnalysis::NAME)) : nullptr;
    double wholeCount = 0.0;
    for (int i = 0; nnCount && i < hours; ++i)
        if (trendHasReading(*nnCount, i))
            wholeCount += nnCount->getValue(i);
    struct Summary {
        QString label;
        const char* suffix;
        QString nnCount;
    };
    const Summary summaries[] = {
        {viewTitle("%d hs.", studyBeatHours(study)), "", nnCount ? cellHrvWhole(wholeCount) : kDash},
        {uiText("Vigilia"), THRVAnalysis::AWAKE_SUFFIX,
         hrv ? cellHrvWhole(hrv->nnCount(hrv->awakeStart, hrv->awakeEnd)) : kDash},
        {uiText("Sueño"), THRVAnalysis::ASLEEP_SUFFIX,
         hrv ? cellHrvWhole(hrv->nnCount(hrv->asleepStart, hrv->asleepEnd)) : kDash},
    };
    for (const Summary& s : summaries) {
        QStringList row;
        row << s.label << s.nnCount;
        for (const HrvColumn& c : columns)
            row << hrvValueCell(study, std::string(c.name) + s.suffix, c.format);
        t.rows.push_back(row);
    }
    for (int i = 0; i < hours; ++i) {
        QStringList row;
        row << cellHour(start + groupTime(nnCount, i) / 86400.0);
        for (const Column& c : perHour)
            row << cellOf(c, i);
        t.rows.push_back(row);
    }
    return t;
}

} // namespace

TTableContent hrvTimeTable(const THolterStudy* study, double start)
{
    return hrvTable(study, start,
                    translated({
                        i18n::textId("Hora (ini.)"), i18n::textId("#Latidos NN"), i18n::textId("NN med. (ms)"),
                        i18n::textId("SDNN (ms)"), i18n::textId("rMSSD (ms)"), i18n::textId("pNN50 (%)")}),
                    {60, 80, 80, 80, 80, 80},
                    {{THRVAnalysis::AVGNN, cellMeasuredWhole},
                     {THRVAnalysis::SDNN, cellMeasuredWhole},
                     {THRVAnalysis::RMSSD, cellMeasuredWhole},
                     {THRVAnalysis::PNN50, cellMeasuredWhole}});
}

TTableContent hrvFreqTable(const THolterStudy* study, double start)
{
    return hrvTable(study, start,
                    translated({
                        i18n::textId("Hora (ini.)"), i18n::textId("#Latidos NN"), i18n::textId("NN med. (ms)"),
                        i18n::textId("ULF (ms^2)"), i18n::textId("VLF (ms^2)"), i18n::textId("LF (ms^2)"),
                        i18n::textId("LF norm."), i18n::textId("HF (ms^2)"), i18n::textId("HF norm."),
                        i18n::textId("LF/HF"), i18n::textId("Total")}),
                    {60, 80, 80, 80, 80, 80, 0, 0, 0, 0, 0},
                    {{THRVAnalysis::AVGNN, cellMeasuredWhole},
                     {THRVAnalysis::ULF_POWER, cellMeasuredWhole},
                     {THRVAnalysis::VLF_POWER, cellMeasuredWhole},
                     {THRVAnalysis::LF_POWER, cellMeasuredWhole},
                     {THRVAnalysis::LF_NORM, cellMeasuredWhole},
                     {THRVAnalysis::HF_POWER, cellMeasuredWhole},
                     {THRVAnalysis::HF_NORM, cellMeasuredWhole},
                     {THRVAnalysis::LF_HF_RATIO, cellMeasuredRatio},
                     {THRVAnalysis::TOTAL_POWER, cellMeasuredWhole}});
}

QColor hrvRowBackground(int row)
{
    if (row == 0)
        return QColor(221, 221, 221);
    if (row == 1 || row == 2)
        return QColor(238, 238, 238);
    return QColor(255, 255, 255);
}

QStringList hrvSummary(const THolterStudy* study)
{
    struct Row {
        const char* result;
        const char* format;
    };
    static const Row rows[] = {{THRVAnalysis::SDNN, i18n::textId("0 ms.")},      {THRVAnalysis::SDNN_IDX, i18n::textId("0 ms.")},
                               {THRVAnalysis::SDANN_IDX, i18n::textId("0 ms.")}, {THRVAnalysis::RMSSD, i18n::textId("0 ms.")},
                               {THRVAnalysis::PNN50, i18n::textId("0 %")},       {THRVAnalysis::HRV_INDEX, i18n::textId("0")},
                               {THRVAnalysis::TINN_INDEX, i18n::textId("0 ms.")}};
    QStringList l;
    for (const Row& r : rows) {
        const TValue* v = studyValue(study, THRVAnalysis::NAME, r.result);
        // Shown as numbers whatever their value; a figure without the data
        // it needs (or missing) is a dash.
        l << (v && hrvOf(study)->hasData(r.result) ? formatFloat(uiText(r.format), v->value) : kDash);
    }
    return l;
}

} // namespace holter
