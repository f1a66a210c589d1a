#include "views/hourTables.h"

#include "analysis/result.h"
#include "analysis/trend.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "report/reportFigures.h"
#include "views/studyResults.h"
#include "analysis/hrvAnalysis.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <stdexcept>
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

namespace {

CellFormat hourCellFormat(const THourColumn& c)
{
    if (c.figure->read == TFigureRead::HourSigned)
        return cellAlwaysOneDecimal;
    switch (c.format) {
    case TFigureFormat::Plain: return cellGeneral;
    case TFigureFormat::One: return cellOneDecimal;
    default: return cellWhole;
    }
}

const TTrend* columnTrend(const THolterStudy* study, const THourColumn& c, int channel)
{
    return study ? dynamic_cast<const TTrend*>(figureSource(*study, *c.figure, channel).result) : nullptr;
}

// The trend of the table's column printing a figure: what its rows follow.
const TTrend* figureTrend(const THolterStudy* study, THourTable table, const char* figure, int channel = -1)
{
    for (const THourColumn& c : hourColumns())
        if (c.table == table && c.figure->name == figure)
            return columnTrend(study, c, channel);
    throw std::logic_error(std::string("no column of its table prints ") + figure);
}

// The table's columns in their order, a channel figure once per channel of
// the recording (at most as many as it has captions).
TTableContent hourTable(const THolterStudy* study, THourTable table, const TTrend* rowSource,
                        const TTrend* timeSource, double start)
{
    // A recording without a signal shows every channel offered.
    const int channels = study && study->signal ? std::max(study->signal->channelCount, 1) : 3;
    QStringList headers{uiText("Hora (inicio)")};
    std::vector<Column> columns;
    for (const THourColumn& c : hourColumns()) {
        if (c.table != table)
            continue;
        if (c.figure->match != TReportVariable::Channel) {
            headers << uiText(c.captions.front());
            columns.push_back({columnTrend(study, c, -1), hourCellFormat(c)});
            continue;
        }
        for (int channel = 0; channel < std::min<int>(channels, static_cast<int>(c.captions.size())); ++channel) {
            headers << uiText(c.captions[static_cast<std::size_t>(channel)]);
            columns.push_back({columnTrend(study, c, channel), hourCellFormat(c)});
        }
    }
    return fill(headers, rowSource, timeSource, columns, start);
}

} // namespace

TTableContent generalTable(const THolterStudy* study, double start)
{
    using T = THourTable;
    return hourTable(study, T::General, figureTrend(study, T::General, "HEART_RATE/avgBPMPerHour"),
                     figureTrend(study, T::General, "HEART_RATE/beatCountPerHour"), start);
}

TTableContent bradyTable(const THolterStudy* study, double start)
{
    const TTrend* brady = figureTrend(study, THourTable::Bradycardia, "ARRHYTHMIA/BRADY_COUNT_PER_HOUR");
    return hourTable(study, THourTable::Bradycardia, brady, brady, start);
}

TTableContent stTable(const THolterStudy* study, double start)
{
    const TTrend* first = figureTrend(study, THourTable::ST, "ST/STLEVEL_PER_HOUR", 0);
    return hourTable(study, THourTable::ST, first, first, start);
}

// --- HRV ---

namespace {

QString cellHrvWhole(double v) { return v > 0 ? formatFloat(QStringLiteral("0"), v) : kDash; }
// A measured figure prints whatever its value; the lack of data is a dash.
QString cellMeasuredWhole(double v) { return formatFloat(QStringLiteral("0"), v); }
QString cellMeasuredRatio(double v) { return formatFloat(QStringLiteral("0.00"), v); }

enum class HrvTable { Time, Frequency };

// A column of the HRV view's tables after the hour and the NN count: its
// caption, the figure it prints (the result's name without its suffix: the
// hour rows read name + "_PER_HOUR", the awake and asleep rows name +
// "_AWAKE" and "_ASLEEP") and its cell format, in each table's order. One
// row per column, so a caption cannot drift from its figure;
// HrvTables.EachCaptionShowsItsOwnFiguresNumber holds each caption to it.
struct HrvColumn {
    HrvTable table;
    const char* caption;
    const char* figure;
    CellFormat format;
    int width; // 0 keeps the view's default
};

const HrvColumn kHrvColumns[] = {
    {HrvTable::Time, i18n::textId("NN med. (ms)"), THRVAnalysis::AVGNN, cellMeasuredWhole, 80},
    {HrvTable::Time, i18n::textId("SDNN (ms)"), THRVAnalysis::SDNN, cellMeasuredWhole, 80},
    {HrvTable::Time, i18n::textId("rMSSD (ms)"), THRVAnalysis::RMSSD, cellMeasuredWhole, 80},
    {HrvTable::Time, i18n::textId("pNN50 (%)"), THRVAnalysis::PNN50, cellMeasuredWhole, 80},
    {HrvTable::Frequency, i18n::textId("NN med. (ms)"), THRVAnalysis::AVGNN, cellMeasuredWhole, 80},
    {HrvTable::Frequency, i18n::textId("ULF (ms^2)"), THRVAnalysis::ULF_POWER, cellMeasuredWhole, 80},
    {HrvTable::Frequency, i18n::textId("VLF (ms^2)"), THRVAnalysis::VLF_POWER, cellMeasuredWhole, 80},
    {HrvTable::Frequency, i18n::textId("LF (ms^2)"), THRVAnalysis::LF_POWER, cellMeasuredWhole, 80},
    {HrvTable::Frequency, i18n::textId("LF norm."), THRVAnalysis::LF_NORM, cellMeasuredWhole, 0},
    {HrvTable::Frequency, i18n::textId("HF (ms^2)"), THRVAnalysis::HF_POWER, cellMeasuredWhole, 0},
    {HrvTable::Frequency, i18n::textId("HF norm."), THRVAnalysis::HF_NORM, cellMeasuredWhole, 0},
    {HrvTable::Frequency, i18n::textId("LF/HF"), THRVAnalysis::LF_HF_RATIO, cellMeasuredRatio, 0},
    {HrvTable::Frequency, i18n::textId("Total"), THRVAnalysis::TOTAL_POWER, cellMeasuredWhole, 0},
};

const THolterAnalysis* hrvOf(const THolterStudy* study)
{
    return study ? study->getAnalysis(THRVAnalysis::NAME) : nullptr;
}

QString hrvValueCell(const THolterStudy* study, const std::string& name, CellFormat format)
{
    const TValue* v = studyValue(study, THRVAnalysis::NAME, name.c_str());
    return v && hrvOf(study)->hasData(name) ? format(v->value) : kDash;
}

TTableContent hrvTable(const THolterStudy* study, double start, HrvTable table)
{
    std::vector<HrvColumn> columns;
    for (const HrvColumn& c : kHrvColumns)
        if (c.table == table)
            columns.push_back(c);

    TTableContent t;
    t.headers << uiText(i18n::textId("Hora (ini.)")) << uiText(i18n::textId("#Latidos NN"));
    t.widths = {60, 80};
    for (const HrvColumn& c : columns) {
        t.headers << uiText(c.caption);
        t.widths.push_back(c.width);
    }

    // Hour rows stop at the shortest per-hour result present.
    const TTrend* nnCount = studyTrend(study, THRVAnalysis::NAME, THRVAnalysis::NN_COUNT_PER_HOUR);
    std::vector<Column> perHour = {{nnCount, cellHrvWhole}};
    for (const HrvColumn& c : columns) {
        const std::string name = c.figure + std::string(THRVAnalysis::PER_HOUR_SUFFIX);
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
            row << hrvValueCell(study, std::string(c.figure) + s.suffix, c.format);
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

TTableContent hrvTimeTable(const THolterStudy* study, double start) { return hrvTable(study, start, HrvTable::Time); }

TTableContent hrvFreqTable(const THolterStudy* study, double start)
{
    return hrvTable(study, start, HrvTable::Frequency);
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
