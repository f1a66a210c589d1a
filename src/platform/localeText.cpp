/*
 * Converts between decimal text as files hold it and as the locale shows it, writes date-time
 * doubles in short, clock, locale and ISO forms, and reads date-time options back.
 * timeWithSeconds() supplies the seconds-bearing time pattern both for writing and for reading.
 */
#include "platform/localeText.h"

#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/formatPattern.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace holter {

QString localDecimalText(const QString& plain, const QLocale& locale)
{
    // The text needs a point followed by at least one digit, so "12", "1e5" and plain words come
    // back unchanged. In Italian, "-2.5" gives "-2,5".
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*\\.[0-9]+$"));
    if (!number.match(plain).hasMatch())
        return plain;
    QString shown = plain;
    shown.replace(QLatin1Char('.'), locale.decimalPoint());
    return shown;
}

QString plainDecimalText(const QString& typed, const QLocale& locale)
{
    QString plain = typed.trimmed();
    // Both the locale's separator and a comma become a point, so "2,5" gives "2.5" in any locale.
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return plain;
}


namespace {

// The locale's short time with seconds: the toolkit's long time had no zone,
// which Qt's long format adds.
QString timeWithSeconds(const QLocale& loc)
{
    QString f = loc.timeFormat(QLocale::ShortFormat);
    // Adds seconds after the last "mm" when the pattern has none. "HH:mm" becomes "HH:mm:ss", and
    // a pattern without "mm" is unchanged.
    if (!f.contains(QLatin1Char('s'))) {
        const qsizetype m = f.lastIndexOf(QLatin1String("mm"));
        if (m >= 0)
            f.insert(m + 2, QLatin1String(":ss"));
    }
    return f;
}

} // namespace

QString floatToStr(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    // General format with 15 significant digits drops trailing zeros. 12.0 gives "12", 0.1 gives
    // "0.1" and 1e20 gives "1e+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buf, int(r.ptr - buf));
    // Negative zero prints as "-0", so it is shown as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString shortDateText(double dateTime)
{
    return holter::shortDateText(toQDateTime(dateTime).date());
}

QString shortDateClockText(double dateTime)
{
    return shortDateText(dateTime) + QLatin1Char(' ') + formatDateTime(QStringLiteral("hh:nn"), dateTime);
}

QString localeDateTimeText(double dateTime)
{
    const QDateTime dt = toQDateTime(dateTime);
    const QLocale loc;
    return holter::shortDateText(dt.date(), loc) + QLatin1Char(' ') + loc.toString(dt.time(), timeWithSeconds(loc));
}

QString isoDateTimeText(double dateTime)
{
    return toQDateTime(dateTime).toString(Qt::ISODate);
}

bool readDateTimeOption(const QString& text, double& dateTime)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    // Dates once written with the locale's own year, two digits or four.
    const QLocale loc;
    // Each date pattern is tried only while nothing has parsed. It is tried with seconds, then
    // without, then as a date alone at midnight.
    for (const QString& date : {loc.dateFormat(QLocale::ShortFormat), shortDateFormat(loc)}) {
        if (dt.isValid())
            break;
        for (const QString& format : {date + QLatin1Char(' ') + timeWithSeconds(loc),
                                      date + QLatin1Char(' ') + loc.timeFormat(QLocale::ShortFormat)}) {
            dt = loc.toDateTime(t, format);
            if (dt.isValid())
                break;
        }
        if (!dt.isValid()) {
            const QDate d = loc.toDate(t, date);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        // Qt reads a two-digit year as 19yy; the toolkit's window put it near today.
        if (dt.isValid() && !date.contains(QLatin1String("yyyy")) && dt.date().year() < 1950)
            dt = dt.addYears(100);
    }
    if (!dt.isValid())
        return false;
    dateTime = fromQDateTime(dt);
    return true;
}

} // namespace holter
