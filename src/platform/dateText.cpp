#include "platform/dateText.h"

#include "platform/dateTime.h"
#include "platform/i18n.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace holter {

namespace {

double roundToMillisecond(double seconds)
{
    return std::round(seconds * 1000.0) / 1000.0;
}

// Removes the time-zone letters (outside quotes) and what they leave behind.
QString withoutZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // "H:mm:ss (t)" leaves empty brackets behind.
    out.remove(QStringLiteral("()"));
    out.remove(QStringLiteral("[]"));
    return out.simplified();
}

// Order of day, month and year in a short date format: "dmy", "mdy", "ymd".
QString fieldOrder(const QString& format)
{
    QString order;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        const QChar f = c == QLatin1Char('d') ? QLatin1Char('d')
                      : c == QLatin1Char('M') ? QLatin1Char('m')
                      : c == QLatin1Char('y') ? QLatin1Char('y')
                                              : QChar();
        if (!f.isNull() && !order.contains(f))
            order += f;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

int fullYear(int year, int digits, QDate today)
{
    if (digits > 2)
        return year;
    const int pivot = today.year() - 50;
    int full = pivot - pivot % 100 + year;
    if (full < pivot)
        full += 100;
    return full;
}

} // namespace

QString patternHint(const QString& pattern)
{
    using i18n::textId;
    QString hint;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            hint += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const char* word = nullptr;
        switch (c.unicode()) {
        case 'd': word = textId("dd"); break;
        case 'M': case 'm': word = textId("mm"); break;
        case 'y': word = run > 2 ? textId("aaaa") : textId("aa"); break;
        case 'h': case 'H': word = textId("hh"); break;
        case 's': word = textId("ss"); break;
        case 'A': case 'a': hint += QStringLiteral("AM/PM"); break;
        case 'P': case 'p': // the second letter of "AP"
            if (i == 0 || (pattern[i - 1] != QLatin1Char('A') && pattern[i - 1] != QLatin1Char('a')))
                hint += pattern.mid(i, run);
            break;
        case 'z': case 't': break; // milliseconds and zone: never typed
        default: hint += pattern.mid(i, run);
        }
        if (word)
            hint += QString::fromStdString(i18n::tr(word));
        i += run;
    }
    return hint.trimmed();
}

QString shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression year(QStringLiteral("y+"));
    format.replace(year, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(QDate date, const QLocale& locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString longTimeFormat(const QLocale& locale)
{
    return withoutZone(locale.timeFormat(QLocale::LongFormat));
}

QDateTime parseShortDateTime(const QString& text, const QLocale& locale, QDate today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const int blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank).trimmed();

    static const QRegularExpression digits(QStringLiteral("^(\\d+)\\D+(\\d+)\\D+(\\d+)$"));
    const auto m = digits.match(datePart);
    if (!m.hasMatch())
        return {};
    const QString order = fieldOrder(locale.dateFormat(QLocale::ShortFormat));
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString field = m.captured(i + 1);
        if (field.size() > 4)
            return {};
        const int value = field.toInt();
        if (order[i] == QLatin1Char('d'))
            day = value;
        else if (order[i] == QLatin1Char('m'))
            month = value;
        else
            year = fullYear(value, int(field.size()), today);
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};

    int hour = 0, minute = 0, second = 0;
    if (!timePart.isEmpty()) {
        static const QRegularExpression clock(QStringLiteral(
            "^(\\d{1,2})(?:\\D(\\d{1,2})(?:\\D(\\d{1,2}))?)?\\s*([aApP]\\.?\\s*[mM]\\.?)?$"));
        const auto t = clock.match(timePart);
        if (!t.hasMatch())
            return {};
        hour = t.captured(1).toInt();
        minute = t.captured(2).isEmpty() ? 0 : t.captured(2).toInt();
        second = t.captured(3).isEmpty() ? 0 : t.captured(3).toInt();
        const QString half = t.captured(4).toLower();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return {};
            const bool pm = half.startsWith(QLatin1Char('p'));
            hour = hour % 12 + (pm ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59)
            return {};
    }
    return QDateTime(date, QTime(hour, minute, second));
}

double recordingTimeToDateTime(double recordingStart, double seconds)
{
    return recordingStart + roundToMillisecond(seconds) / kSecondsPerDay;
}

double dateTimeToRecordingTime(double recordingStart, double dateTime)
{
    return roundToMillisecond((dateTime - recordingStart) * kSecondsPerDay);
}

QString hoursMinutesSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace holter
