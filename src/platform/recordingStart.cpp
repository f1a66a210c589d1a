/*
 * Splits a "yyyymmddhhnnss" text into six numeric fields and turns it into the strip's day count.
 * Only a text of exactly 14 digits that forms a real date and clock time gets converted; any other
 * text gives 0.
 */
#include "platform/recordingStart.h"

#include "platform/dateTime.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace holter {

DateTimeText readDateTimeText(const std::string& text)
{
    DateTimeText t;
    // %d takes no locale's symbols, so this reads the same under any locale.
    std::sscanf(text.c_str(), "%4d%2d%2d%2d%2d%2d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                &t.second);
    // A shorter text still fills the leading fields, for example year alone from four digits, so
    // callers must check whole before trusting them.
    t.whole = text.size() == 14 &&
              std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return t;
}

double recordingStartDateTime(const std::string& text)
{
    const DateTimeText t = readDateTimeText(text);
    if (!t.whole || !QDate::isValid(t.year, t.month, t.day) || !QTime::isValid(t.hour, t.minute, t.second))
        return 0.0;
    return encodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

} // namespace holter
