#pragma once
// Date-times as the controls, charts and reports exchange them: days since
// 1899-12-30 as a double, so one second is 1/kSecondsPerDay. Negative values
// count days backwards with the time of day taken from the absolute fraction.
#include <QDateTime>

namespace holter {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMillisecondsPerDay = kSecondsPerDay * 1000.0;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Rounds to the millisecond first, so 10:46:59.9999 gives 10:47:00.000.
// A value outside the range of QDate (or not finite) gives the epoch.
DateTimeParts splitDateTime(double dateTime);

// Days and milliseconds of the day after rounding, for callers that only
// need the clock time.
struct DayTime {
    long long day = 0; // whole days since 1899-12-30
    int milliseconds = 0; // 0 .. 86399999
};
DayTime dayTime(double dateTime);

double encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0);

QDateTime toQDateTime(double dateTime); // local time, no zone conversion
double fromQDateTime(const QDateTime& dt);

} // namespace holter
