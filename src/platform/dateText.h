#pragma once
// Dates and times as the user types and reads them (the user's regional
// formats), and recording times (seconds from the recording start) as
// date-times in days since 1899-12-30.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace holter {

// The locale's short date format with the year in four digits ("dd/MM/yy"
// gives "dd/MM/yyyy"): a date is always shown with its whole year.
QString shortDateFormat(const QLocale& locale = QLocale());
// A date in that format.
QString shortDateText(QDate date, const QLocale& locale = QLocale());

// The locale's long time format without its time zone ("HH:mm:ss t" gives
// "HH:mm:ss").
QString longTimeFormat(const QLocale& locale = QLocale());

// A date or time pattern ("dd/MM/yy HH:mm") as the user reads it in a hint,
// each field in the words of the interface's language ("gg/mm/aa hh:mm" in
// Italian); separators kept, quotes dropped.
QString patternHint(const QString& pattern);

// Reads "date[ time]" leniently: the date's fields in the order of the
// locale's short date format, separated by any non-digit; the time
// "h[:mm[:ss]]" with an optional am/pm. A two-digit year falls within the
// fifty years either side of `today`. Invalid when the text is not a date.
QDateTime parseShortDateTime(const QString& text, const QLocale& locale = QLocale(),
                             QDate today = QDate::currentDate());

// A span of whole seconds as "h:mm:ss" (hours not limited to 24).
QString hoursMinutesSeconds(qint64 seconds);

// The date-time of a recording time, and the recording time of a
// date-time, both rounded to the millisecond so that 01:00:00 after the
// start is exactly 3600 s.
double recordingTimeToDateTime(double recordingStart, double seconds);
double dateTimeToRecordingTime(double recordingStart, double dateTime);

} // namespace holter
