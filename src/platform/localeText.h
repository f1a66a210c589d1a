#pragma once
// Numbers and date-times as the user reads them in report texts and option
// fields: the plain number text, the short date and time, and the date-time
// text with its reading. Patterned numbers and clocks are formatPattern's.
#include <QLocale>
#include <QString>

namespace holter {

// A decimal number as files and settings hold it ("2.5") with the locale's
// decimal separator ("2,5" in Italian); any other text unchanged.
QString localDecimalText(const QString& plain, const QLocale& locale = QLocale());
// A number as the user typed it, with the locale's separator or a point or a
// comma, back in the form files hold ("2,5" gives "2.5").
QString plainDecimalText(const QString& typed, const QLocale& locale = QLocale());

// Shortest text of at most 15 significant digits, the locale's decimal
// separator, no grouping; whole values show no decimals (12.0 gives "12").
QString floatToStr(double value);

// The date part of a date-time (days since 1899-12-30) in the locale's short
// date format.
QString shortDateText(double dateTime);
// Short date, one blank, hours and minutes on the 24-hour clock: the
// report's clocks and hour rows are all on it, so its date-times are too,
// whatever the locale's short time ("1/1/2026 08:00", never "8:00 AM").
QString shortDateClockText(double dateTime);

// Short date, one blank, the time with seconds: the form date-time options
// were once written in.
QString localeDateTimeText(double dateTime);
// ISO 8601 text ("2026-12-11T08:30:00"), the form options are written in now.
QString isoDateTimeText(double dateTime);

// Reads a date-time option: ISO 8601 first, then the locale's short date with
// its time with or without seconds, then the short date alone. False when none fits.
bool readDateTimeOption(const QString& text, double& dateTime);

} // namespace holter
