#include "platform/dateTime.h"

#include <cmath>

namespace holter {

namespace {
// A function, not a namespace-scope object: date-times formed while the
// program starts (in other units' static values) must see the epoch too.
QDate epoch() { return QDate(1899, 12, 30); }
constexpr double kMaxDays = 2.9e6; // about year 9800: within QDate and exact in ms
} // namespace

DayTime dayTime(double dateTime)
{
    DayTime r;
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > kMaxDays)
        return r;
    double whole = std::trunc(dateTime);
    double ms = std::round(std::fabs(dateTime - whole) * kMillisecondsPerDay);
    r.day = static_cast<long long>(whole);
    if (ms >= kMillisecondsPerDay) {
        ms = 0;
        r.day += dateTime < 0 ? -1 : 1;
    }
    r.milliseconds = static_cast<int>(ms);
    return r;
}

DateTimeParts splitDateTime(double dateTime)
{
    DayTime dt = dayTime(dateTime);
    DateTimeParts p;
    QDate d = epoch().addDays(dt.day);
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    int ms = dt.milliseconds;
    p.hour = ms / 3600000;
    p.minute = ms / 60000 % 60;
    p.second = ms / 1000 % 60;
    p.millisecond = ms % 1000;
    return p;
}

double encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond)
{
    double days = static_cast<double>(epoch().daysTo(QDate(year, month, day)));
    double frac = ((hour * 60.0 + minute) * 60.0 + second + millisecond / 1000.0) / kSecondsPerDay;
    // Before the epoch the fraction counts forward from the day's start.
    return days < 0 ? days - frac : days + frac;
}

QDateTime toQDateTime(double dateTime)
{
    DateTimeParts p = splitDateTime(dateTime);
    return QDateTime(QDate(p.year, p.month, p.day),
                     QTime(p.hour, p.minute, p.second, p.millisecond));
}

double fromQDateTime(const QDateTime& dt)
{
    QTime t = dt.time();
    return encodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), t.hour(),
                          t.minute(), t.second(), t.msec());
}

} // namespace holter
