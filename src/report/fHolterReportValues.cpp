// The report's variables: study texts, letterhead, classification, row
// times, and the analyses' results through one table per prefix.
#include "report/fHolterReport.h"

#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/trend.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/dateTime.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/recordingStart.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trigeminyAnalysis.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstring>

using holter::rpt::Value;

namespace {

enum class Read {
    Value,          // TValue, formatted
    Positive,       // TValue, formatted when above 0, else "-" (no data)
    EventValue,     // TEvent value, formatted
    EventTime,      // TEvent time as a clock
    RunTime,        // TEvent time as a clock when its value is above 0, else "---"
    EventCount,     // entries of a TEventList
    BradyLimit,     // the arrhythmia analysis's limit, an integer
    PauseInterval,  // the pause analysis's interval
    Hour,           // point hourRow of a trend, "-" unless above 0
    HourSigned,     // point hourRow of a trend whatever its sign, "-" without a reading
};

enum class Fmt { Whole, One, Two, Plain, Clock };

struct Entry {
    const char* variable; // after the prefix; for channel entries up to "("
    const char* analysis;
    const char* result;
    Read read;
    Fmt format;
};

struct Step {
    const char* prefix;
    bool channels; // "NAME(%d)" entries
    std::vector<Entry> entries;
};

std::vector<Entry> hrvEntries()
{
    std::vector<Entry> e;
    // The report's variables carry the names of the results they show.
    using H = THRVAnalysis;
    // The whole recording's values print as the HRV view's summary shows
    // them, whatever their value (the summary page prints them too); the
    // awake and asleep columns as its tables do, "-" for no data.
    for (const char* k : {H::SDNN, H::SDNN_IDX, H::SDANN_IDX, H::RMSSD, H::PNN50, H::TINN_INDEX, H::HRV_INDEX})
        e.push_back({k, H::NAME, k, Read::Value, Fmt::Whole});
    for (const char* k : {H::SDNN_AWAKE, H::RMSSD_AWAKE, H::PNN50_AWAKE, H::SDNN_ASLEEP, H::RMSSD_ASLEEP, H::PNN50_ASLEEP})
        e.push_back({k, H::NAME, k, Read::Positive, Fmt::Whole});
    e.push_back({H::NN_COUNT_PER_HOUR, H::NAME, H::NN_COUNT_PER_HOUR, Read::Hour, Fmt::Plain});
    for (const char* k : {H::AVGNN_PER_HOUR, H::SDNN_PER_HOUR, H::RMSSD_PER_HOUR, H::PNN50_PER_HOUR})
        e.push_back({k, H::NAME, k, Read::Hour, Fmt::Whole});
    // The band values' names live as long as the table: static storage.
    static std::vector<std::string> names;
    if (names.empty())
        for (const char* suffix : {"", H::AWAKE_SUFFIX, H::ASLEEP_SUFFIX, H::PER_HOUR_SUFFIX})
            for (const char* k : {H::ULF_POWER, H::VLF_POWER, H::LF_POWER, H::LF_NORM, H::HF_POWER, H::HF_NORM,
                                  H::LF_HF_RATIO, H::TOTAL_POWER})
                names.push_back(std::string(k) + suffix);
    for (const std::string& n : names) {
        const bool perHour = n.ends_with(H::PER_HOUR_SUFFIX);
        const bool span = n.ends_with(H::AWAKE_SUFFIX) || n.ends_with(H::ASLEEP_SUFFIX);
        const bool ratio = n.starts_with(H::LF_HF_RATIO);
        e.push_back({n.c_str(), H::NAME, n.c_str(), perHour ? Read::Hour : span ? Read::Positive : Read::Value,
                     ratio ? Fmt::Two : Fmt::Whole});
    }
    return e;
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        {"HEART_RATE/", false,
         {{"avgBPMvalue", THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM, Read::Value, Fmt::Whole},
          {"minBPMvalue", THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM, Read::EventValue, Fmt::Whole},
          {"minBPMtimestamp", THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM, Read::EventTime, Fmt::Clock},
          {"maxBPMvalue", THeartRateAnalysis::NAME, THeartRateAnalysis::MAX_BPM, Read::EventValue, Fmt::Whole},
          {"maxBPMtimestamp", THeartRateAnalysis::NAME, THeartRateAnalysis::MAX_BPM, Read::EventTime, Fmt::Clock},
          {"totalBeatCount", THeartRateAnalysis::NAME, THeartRateAnalysis::TOTAL_BEAT_COUNT, Read::Value, Fmt::Whole},
          {"beatCountPerHour", THeartRateAnalysis::NAME, THeartRateAnalysis::BEAT_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"minBPMPerHour", THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM_PER_HOUR, Read::Hour, Fmt::Whole},
          {"avgBPMPerHour", THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR, Read::Hour, Fmt::Whole},
          {"maxBPMPerHour", THeartRateAnalysis::NAME, THeartRateAnalysis::MAX_BPM_PER_HOUR, Read::Hour, Fmt::Whole}}},
        {"ST/", true,
         {{"STLEVEL_AVG", TSTAnalysis::NAME, TSTAnalysis::STLEVEL_AVG, Read::Value, Fmt::One},
          {"STLEVEL_PER_HOUR", TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_HOUR, Read::HourSigned, Fmt::One},
          {"EVENT_COUNT_PER_HOUR", TSTAnalysis::NAME, TSTAnalysis::EVENT_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"MAX_ELEVATION_PER_HOUR", TSTAnalysis::NAME, TSTAnalysis::MAX_ELEVATION_PER_HOUR, Read::Hour, Fmt::One},
          {"MAX_DEPRESSION_PER_HOUR", TSTAnalysis::NAME, TSTAnalysis::MAX_DEPRESSION_PER_HOUR, Read::Hour, Fmt::One}}},
        {"PVC/", false,
         {{"TotalCount", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::TOTAL_COUNT, Read::Value, Fmt::Whole},
          {"PairCount", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PAIR_COUNT, Read::Value, Fmt::Whole},
          {"RunCount", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::RUN_COUNT, Read::Value, Fmt::Whole},
          {"MaxRunValue", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::MAX_RUN, Read::EventValue, Fmt::Whole},
          {"MaxRunTimestamp", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::MAX_RUN, Read::RunTime, Fmt::Clock},
          {"BigeminyCount", TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT, Read::Value, Fmt::Whole},
          {"TrigeminyCount", TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT, Read::Value, Fmt::Whole},
          {"CountPerHour", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::TOTAL_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"PairCountPerHour", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PAIR_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"RunCountPerHour", TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::RUN_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"BigeminyCountPerHour", TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"TrigeminyCountPerHour", TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT_PER_HOUR, Read::Hour, Fmt::Plain}}},
        {"PSVC/", false,
         {{"TotalCount", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::TOTAL_COUNT, Read::Value, Fmt::Whole},
          {"PairCount", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::PAIR_COUNT, Read::Value, Fmt::Whole},
          {"RunCount", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::RUN_COUNT, Read::Value, Fmt::Whole},
          {"MaxRunValue", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::MAX_RUN, Read::EventValue, Fmt::Whole},
          {"MaxRunTimestamp", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::MAX_RUN, Read::RunTime, Fmt::Clock},
          {"CountPerHour", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::TOTAL_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"PairCountPerHour", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::PAIR_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"RunCountPerHour", TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::RUN_COUNT_PER_HOUR, Read::Hour, Fmt::Plain}}},
        {"ARRHYTHMIA/", false,
         {{"bradyBPMLimit", TArrhythmiaAnalysis::NAME, "", Read::BradyLimit, Fmt::Whole},
          {"BRADY_COUNT", TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_EVENTS, Read::EventCount, Fmt::Whole},
          {"BRADY_COUNT_PER_HOUR", TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_COUNT_PER_HOUR, Read::Hour, Fmt::Plain},
          {"BRADY_BEAT_COUNT_PER_HOUR", TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_BEAT_COUNT_PER_HOUR, Read::Hour, Fmt::Plain}}},
        {"PAUSE/", false,
         {{"pauseInterval", TPauseAnalysis::NAME, "", Read::PauseInterval, Fmt::One},
          {"PAUSE_COUNT", TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT, Read::Value, Fmt::Whole},
          {"PAUSE_COUNT_PER_HOUR", TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT_PER_HOUR, Read::Hour, Fmt::Plain}}},
        {"HRV/", false, hrvEntries()},
    };
    return table;
}

QString formatted(double v, Fmt f, double recordingStart)
{
    switch (f) {
    case Fmt::Whole: return holter::formatFloat(QStringLiteral("0"), v);
    case Fmt::One: return holter::formatFloat(QStringLiteral("0.0"), v);
    case Fmt::Two: return holter::formatFloat(QStringLiteral("0.00"), v);
    case Fmt::Plain: return holter::floatToStr(v);
    case Fmt::Clock: return holter::formatDateTime(QStringLiteral("hh:nn:ss"), recordingStart + v / holter::kSecondsPerDay);
    }
    return QString();
}

// Blanks and control characters off both ends.
std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

template <class... T>
TResult* channelMember(TResult* r, int c)
{
    TResult* member = nullptr;
    ((member = member ? member : [&]() -> TResult* {
          auto* bundle = dynamic_cast<TChannelResult<T>*>(r);
          return bundle ? bundle->channel(c) : nullptr;
      }()),
     ...);
    return member;
}

// The channel number of "NAME(%d)"; -1 when the name does not read.
int channelOf(const QString& rest)
{
    const int open = int(rest.indexOf(QLatin1Char('(')));
    if (open < 0)
        return -1;
    int n = 0;
    const QByteArray tail = rest.mid(open).toLatin1();
    if (std::sscanf(tail.constData(), "(%d)", &n) != 1)
        return -1;
    return n;
}

} // namespace

TResult* TFormHolterReport::findResult(const char* analysis, const char* result, int channel) const
{
    THolterAnalysis* a = study ? study->getAnalysis(analysis) : nullptr;
    if (!a)
        return nullptr;
    TResult* r = a->getResult(result);
    if (!r || channel < 0)
        return r;
    if (channel >= 4)
        return nullptr;
    return channelMember<TValue, TTrend, TAvgGroupTrend, TCountGroupTrend, TMaxGroupTrend, TMinGroupTrend, TEvent>(
        r, channel);
}

bool TFormHolterReport::valueOfTable(const QString& name, Value& value) const
{
    for (const Step& step : steps()) {
        const QLatin1String prefix(step.prefix);
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        for (const Entry& e : step.entries) {
            int channel = -1;
            if (step.channels) {
                if (!rest.startsWith(QLatin1String(e.variable)) || rest.mid(int(std::strlen(e.variable)), 1) != QLatin1String("("))
                    continue;
                channel = channelOf(rest);
                // Channels outside the four a result holds are not answered.
                if (channel < 0 || channel > 3)
                    return true;
            } else if (rest != QLatin1String(e.variable)) {
                continue;
            }
            if (e.read == Read::BradyLimit) {
                if (auto* a = dynamic_cast<TArrhythmiaAnalysis*>(study->getAnalysis(e.analysis)))
                    value = static_cast<long long>(a->bradyBPMLimit);
                return true;
            }
            if (e.read == Read::PauseInterval) {
                if (auto* a = dynamic_cast<TPauseAnalysis*>(study->getAnalysis(e.analysis)))
                    value = formatted(a->pauseInterval, e.format, recordingStart);
                return true;
            }
            TResult* r = findResult(e.analysis, e.result, channel);
            if (!r)
                return true;
            switch (e.read) {
            case Read::Value:
                if (auto* v = dynamic_cast<TValue*>(r))
                    value = formatted(v->value, e.format, recordingStart);
                break;
            case Read::Positive:
                // An HRV measure of a span without NN intervals stays 0: no
                // data, shown as the HRV view's tables show it.
                if (auto* v = dynamic_cast<TValue*>(r))
                    value = v->value > 0 ? formatted(v->value, e.format, recordingStart) : QStringLiteral("-");
                break;
            case Read::EventValue:
                if (auto* v = dynamic_cast<TEvent*>(r))
                    value = formatted(v->value, e.format, recordingStart);
                break;
            case Read::EventTime:
                if (auto* v = dynamic_cast<TEvent*>(r))
                    value = formatted(v->time, e.format, recordingStart);
                break;
            case Read::RunTime:
                if (auto* v = dynamic_cast<TEvent*>(r))
                    value = v->value > 0 ? formatted(v->time, e.format, recordingStart) : QStringLiteral("---");
                break;
            case Read::EventCount:
                if (auto* v = dynamic_cast<TEventList*>(r))
                    value = formatted(double(v->events.size()), e.format, recordingStart);
                break;
            case Read::Hour:
            case Read::HourSigned:
                if (auto* t = dynamic_cast<TTrend*>(r)) {
                    // A row past the points held reads as no value.
                    const double v = hourRow >= 0 && hourRow < t->count() ? t->getValue(hourRow) : 0.0;
                    // A signed mean has no "not above 0" to tell an hour
                    // without beats: its group count tells.
                    if (e.read == Read::HourSigned)
                        value = trendHasReading(*t, hourRow)
                                    ? formatted(std::isnan(v) ? 0.0 : v, e.format, recordingStart)
                                    : QStringLiteral("-");
                    else
                        value = v > 0 ? formatted(v, e.format, recordingStart) : QStringLiteral("-");
                }
                break;
            default: break;
            }
            return true;
        }
        // A name of this prefix no entry knows is not answered.
        return true;
    }
    return false;
}

QString TFormHolterReport::classificationText() const
{
    TBeatClassification* c = study->classification;
    QString text;
    int total = 0;
    if (c) {
        for (int i = 0;; ++i) {
            const char* label = c->getSubtypeLabel(i);
            if (!label)
                break;
            const int code = TBeatClassification::getBasicTypeCode(label);
            if (code == typeU)
                continue;
            const int n = c->countBeats(label);
            if (n == 0)
                continue;
            QString line = QString::fromStdString(texts().translate(holter::i18n::kTypeLabelsDomain, typeToken(code)));
            if (const char* slash = std::strchr(label, '/'))
                line += QString::fromUtf8(slash);
            text += line + QStringLiteral(": ") + QString::number(n) + QLatin1Char('\n');
            total += n;
        }
    }
    const std::string format =
        texts().translateFormat(holter::i18n::kReportDomain, "\nTotal de latidos clasificados: %i\n");
    char buf[512];
    std::snprintf(buf, sizeof buf, format.c_str(), total);
    return text + QString::fromUtf8(buf);
}

void TFormHolterReport::reportGetValue(const QString& name, Value& value)
{
    if (name == QLatin1String("REPORT_NAME")) {
        value = QStringLiteral("Mirovanta Holter");
        return;
    }
    if (!study)
        return;
    const std::string key = name.toStdString();
    if (study->reportData && study->reportData->hasUserData(key)) {
        value = QString::fromStdString(study->reportData->getUserData(key));
        return;
    }
    if (name.startsWith(QLatin1String("demo/"))) {
        const auto it = study->properties.find(key.substr(5));
        const std::string text = it == study->properties.end() ? std::string() : trimmed(it->second);
        value = text.empty() ? QStringLiteral("---") : QString::fromStdString(text);
        return;
    }
    if (name.startsWith(QLatin1String("institution/"))) {
        if (name == QLatin1String("institution/name") || name == QLatin1String("institution/department"))
            value = QString::fromStdString(config(key));
        else if (name == QLatin1String("institution/data"))
            value = QString::fromStdString(config("institution/data[0]") + "\n" + config("institution/data[1]"));
        return;
    }
    if (name.startsWith(QLatin1String("classification/"))) {
        if (name == QLatin1String("classification/beatCountPerLabel"))
            value = classificationText();
        return;
    }
    if (valueOfTable(name, value))
        return;
    if (name == QLatin1String("studyDateTime")) {
        const holter::DateTimeText t = holter::readDateTimeText(study->studyDateTime);
        value = QDate::isValid(t.year, t.month, t.day) ? holter::shortDateText(holter::encodeDateTime(t.year, t.month, t.day))
                                                        : QStringLiteral("???");
    } else if (name == QLatin1String("recordingDateTime")) {
        const holter::DateTimeText t = holter::readDateTimeText(study->recordingDateTime);
        if (QDate::isValid(t.year, t.month, t.day) && QTime::isValid(t.hour, t.minute, t.second))
            value = holter::shortDateTimeText(
                holter::encodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second));
        else
            value = QStringLiteral("???");
    } else if (name == QLatin1String("hour")) {
        auto* trend = dynamic_cast<TTrend*>(findResult(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR));
        const double t = trend ? trend->getTime(hourRow) : hourRow * 3600.0;
        value = holter::formatDateTime(QStringLiteral("hh:nn"), recordingStart + t / holter::kSecondsPerDay);
    } else if (name == QLatin1String("eventDescription")) {
        if (THolterEvent* e = study->events ? study->events->getEvent(eventIndex) : nullptr)
            value = QString::fromStdString(e->description);
    } else if (name == QLatin1String("fullDisclosurePageStartTime")) {
        value = holter::shortDateTimeText(recordingStart + fullDisclosurePageStart / holter::kSecondsPerDay);
    } else if (name.startsWith(QLatin1String("channelName"))) {
        int n = -1;
        const QByteArray text = name.toLatin1();
        if (std::sscanf(text.constData(), "channelName(%d)", &n) == 1 && study->signal && n >= 0 &&
            n < study->signal->channelCount)
            value = QString::fromUtf8(study->signal->channels[n]->getName());
    } else if (name == QLatin1String("channelCount")) {
        value = static_cast<long long>(channelCount());
    } else if (name == QLatin1String("hoursCount")) {
        // The hours analysed, as the hourly tables and trends count them; a
        // study without beats keeps the day's.
        value = static_cast<long long>(beatHours() > 0 ? beatHours() : 24);
    }
}
