// The report's variables: each name is looked up in the table of printed
// figures, whose entry says what it reads and how it is written.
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
#include "analysis/heartRateAnalysis.h"
#include "report/reportFigures.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstring>

using holter::rpt::Value;

namespace {

using holter::TFigureFormat;
using holter::TFigureRead;
using holter::TReportVariable;

// None gives an empty string. Clock reads v as seconds after the recording's start and converts it
// to days. For example, 5400 s is start + 0.0625 days, printed as the clock time 1.5 hours after
// the start.
QString formatted(double v, TFigureFormat f, double recordingStart)
{
    switch (f) {
    case TFigureFormat::None: break;
    case TFigureFormat::Whole: return holter::formatFloat(QStringLiteral("0"), v);
    case TFigureFormat::One: return holter::formatFloat(QStringLiteral("0.0"), v);
    case TFigureFormat::Two: return holter::formatFloat(QStringLiteral("0.00"), v);
    case TFigureFormat::Plain: return holter::floatToStr(v);
    case TFigureFormat::Clock:
        return holter::formatDateTime(QStringLiteral("hh:nn:ss"), recordingStart + v / holter::kSecondsPerDay);
    }
    return QString();
}

// Blanks and control characters off both ends.
std::string trimmed(const std::string& s)
{
    // Every byte up to the space character counts as blank, so a text made only of blanks and
    // control characters comes back empty.
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

} // namespace

// Without a study there is nothing to look up, and the result is null.
TResult* TFormHolterReport::findResult(const char* analysis, const char* result, int channel) const
{
    return study ? holter::findStudyResult(*study, analysis, result, channel) : nullptr;
}

void TFormHolterReport::valueOfResult(const TReportVariable& e, int channel, Value& value) const
{
    // Nothing of that name or type on the study: the field stays blank.
    const holter::TFigureSource source = holter::figureSource(*study, e, channel);
    // From here on, each case casts the found analysis or result to the type its read kind names.
    if (!source.found)
        return;
    switch (e.read) {
    case TFigureRead::BradyLimit:
        // The brady limit is stored as an integer, not as formatted text.
        value = static_cast<long long>(static_cast<TArrhythmiaAnalysis*>(source.analysis)->bradyBPMLimit);
        break;
    case TFigureRead::PauseInterval:
        value = formatted(static_cast<TPauseAnalysis*>(source.analysis)->pauseInterval, e.format, recordingStart);
        break;
    case TFigureRead::Value:
        value = formatted(static_cast<TValue*>(source.result)->value, e.format, recordingStart);
        break;
    case TFigureRead::Measured:
        // Prints "-" when the analysis reports no data for this result, instead of the stored
        // value.
        value = source.analysis->hasData(e.result)
                    ? formatted(static_cast<TValue*>(source.result)->value, e.format, recordingStart)
                    : QStringLiteral("-");
        break;
    case TFigureRead::EventValue:
        value = formatted(static_cast<TEvent*>(source.result)->value, e.format, recordingStart);
        break;
    case TFigureRead::EventTime:
        value = formatted(static_cast<TEvent*>(source.result)->time, e.format, recordingStart);
        break;
    case TFigureRead::RunTime: {
        const auto* v = static_cast<TEvent*>(source.result);
        // A run with a value of 0 or less has no time to show, so "---" is printed.
        value = v->value > 0 ? formatted(v->time, e.format, recordingStart) : QStringLiteral("---");
        break;
    }
    case TFigureRead::EventCount:
        value = formatted(double(static_cast<TEventList*>(source.result)->events.size()), e.format, recordingStart);
        break;
    case TFigureRead::HourMeasured: {
        const auto* t = static_cast<TTrend*>(source.result);
        // Prints "-" for a row past the trend's points or an hour the analysis has no data for.
        value = hourRow >= 0 && hourRow < t->count() && source.analysis->hasData(e.result, hourRow)
                    ? formatted(t->getValue(hourRow), e.format, recordingStart)
                    : QStringLiteral("-");
        break;
    }
    case TFigureRead::Hour:
    case TFigureRead::HourSigned: {
        const auto* t = static_cast<TTrend*>(source.result);
        // A row past the points held reads as no value.
        const double v = hourRow >= 0 && hourRow < t->count() ? t->getValue(hourRow) : 0.0;
        // A signed mean has no "not above 0" to tell an hour
        // without beats: its group count tells.
        if (e.read == TFigureRead::HourSigned)
            value = trendHasReading(*t, hourRow) ? formatted(std::isnan(v) ? 0.0 : v, e.format, recordingStart)
                                                 : QStringLiteral("-");
        else
            value = v > 0 ? formatted(v, e.format, recordingStart) : QStringLiteral("-");
        break;
    }
    default: break;
    }
}

// Walks the subtype labels until a null one, skipping type U and labels with no beats. Each line
// is the translated base type, then the label's text from its slash on, then the count. The
// translated total line follows.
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
    // snprintf truncates a translated total line longer than the 512-byte buffer rather than
    // overflowing it.
    char buf[512];
    std::snprintf(buf, sizeof buf, format.c_str(), total);
    return text + QString::fromUtf8(buf);
}

void TFormHolterReport::reportGetValue(const QString& name, Value& value)
{
    int channel = -1;
    const TReportVariable* e = holter::findReportVariable(name, channel);
    // The report name is answered before the study check, so it prints even without a study.
    if (e && e->read == TFigureRead::ReportName) {
        value = QStringLiteral("Mirovanta Holter");
        return;
    }
    if (!study)
        return;
    // The technician's value, under the key the editor stored it by.
    const std::string dataKey = holter::reportDataKey(name, e, channel);
    // A value the technician entered overrides the computed one. This applies to any name,
    // including names not in the table.
    if (study->reportData && study->reportData->hasUserData(dataKey)) {
        value = QString::fromStdString(study->reportData->getUserData(dataKey));
        return;
    }
    if (!e)
        return;
    // Channels outside the four a result holds are not answered.
    if (e->match == TReportVariable::Channel && (channel < 0 || channel > 3))
        return;
    const std::string key = name.toStdString();
    switch (e->read) {
    case TFigureRead::StudyProperty: {
        // The property key is the variable's name with the table entry's name removed from its
        // front. A missing or blank property prints "---".
        const auto it = study->properties.find(key.substr(e->name.size()));
        const std::string text = it == study->properties.end() ? std::string() : trimmed(it->second);
        value = text.empty() ? QStringLiteral("---") : QString::fromStdString(text);
        break;
    }
    // Institution texts are read from the configuration under the variable's own name.
    case TFigureRead::InstitutionText: value = QString::fromStdString(config(key)); break;
    case TFigureRead::InstitutionData:
        // The two institution data lines are joined with a newline.
        value = QString::fromStdString(config("institution/data[0]") + "\n" + config("institution/data[1]"));
        break;
    case TFigureRead::BeatCountPerLabel: value = classificationText(); break;
    case TFigureRead::StudyDate: {
        const holter::DateTimeText t = holter::readDateTimeText(study->studyDateTime);
        value = QDate::isValid(t.year, t.month, t.day) ? holter::shortDateText(holter::encodeDateTime(t.year, t.month, t.day))
                                                        : QStringLiteral("???");
        break;
    }
    case TFigureRead::RecordingDate: {
        const holter::DateTimeText t = holter::readDateTimeText(study->recordingDateTime);
        if (QDate::isValid(t.year, t.month, t.day) && QTime::isValid(t.hour, t.minute, t.second))
            value = holter::shortDateClockText(
                holter::encodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second));
        else
            value = QStringLiteral("???");
        break;
    }
    case TFigureRead::HourStart: {
        auto* trend = dynamic_cast<TTrend*>(findResult(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR));
        // An hour's start is the heart-rate trend's time for the row, or row × 3600 s without that
        // trend. For example, row 3 gives 10800 s, printed as the hh:nn of start + 0.125 days.
        const double t = trend ? trend->getTime(hourRow) : hourRow * 3600.0;
        value = holter::formatDateTime(QStringLiteral("hh:nn"), recordingStart + t / holter::kSecondsPerDay);
        break;
    }
    case TFigureRead::EventDescription:
        if (THolterEvent* ev = study->events ? study->events->getEvent(eventIndex) : nullptr)
            value = QString::fromStdString(ev->description);
        break;
    case TFigureRead::FullDisclosurePageStart:
        // The current full-disclosure page's start is printed as a date and clock time.
        value = holter::shortDateClockText(recordingStart + fullDisclosurePageStart / holter::kSecondsPerDay);
        break;
    case TFigureRead::ChannelName:
        if (study->signal && channel < study->signal->channelCount)
            value = QString::fromUtf8(study->signal->channels[channel]->getName());
        break;
    case TFigureRead::ChannelCount: value = static_cast<long long>(channelCount()); break;
    case TFigureRead::HoursCount:
        // The hours analysed, as the hourly tables and trends count them; a
        // study without beats keeps the day's.
        value = static_cast<long long>(beatHours() > 0 ? beatHours() : 24);
        break;
    case TFigureRead::ReportName:
    // The report name was answered above; Engine is left blank here.
    case TFigureRead::Engine: break;
    // Every other read kind is a figure of an analysis and goes through valueOfResult.
    default: valueOfResult(*e, channel, value); break;
    }
}
