#pragma once
// The number and date-time patterns the views and charts use ("0.00",
// "###0", " RR 0.00 ", "hh:nn:ss", "hh:mm", ...), rendered the way the
// original toolkit rendered them.
//
// Numbers: "0" a digit always shown, "#" a digit shown when significant,
// "." the decimal separator, "," grouping, text in quotes copied, up to three
// sections "positive;negative;zero". Rounding is half away from zero on the
// value's 15 significant decimal digits, so 0.15 shows as 0.2 with "0.0".
//
// Date-times (days since 1899-12-30) are rounded to the millisecond first:
// "d", "dd", "m", "mm", "yy", "yyyy", "h", "hh", "n", "nn", "s", "ss", "z",
// "zzz", ":" and "/"; "m"/"mm" after an hour is minutes; other characters and
// quoted text are copied.
#include <QString>

namespace holter {

struct NumberSymbols {
    QChar decimalPoint = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');
};

// The symbols of the default QLocale (what the user sees).
NumberSymbols localeNumberSymbols();

QString formatFloat(const QString& pattern, double value, const NumberSymbols& symbols);
QString formatFloat(const QString& pattern, double value); // locale symbols

QString formatDateTime(const QString& pattern, double dateTime);

// A pattern is a date-time pattern when it is not empty and renders the
// date-time 1.0 differently from its own text.
bool isDateTimePattern(const QString& pattern);

} // namespace holter
