#include "platform/dateTime.h"
#include "platform/formatPattern.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace holter;

namespace {
const NumberSymbols kPoint;
const NumberSymbols kComma{QLatin1Char(','), QLatin1Char('.')};
} // namespace

TEST(FormatFloat, PatternsOfTheViews)
{
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0", 2.5, "3"},       {"0", -2.5, "-3"},     {"0", 0.49, "0"},
        {"0", -0.4, "0"}, // no "-0"
        {"0.0", 0.15, "0.2"}, // half away on the decimal digits, not the binary value
        {"0.0", -0.15, "-0.2"}, {"0.0", 72.0, "72.0"}, {"0.0", 1e-9, "0.0"},
        {"0.00", 1.005, "1.01"}, {"0.00", 0.995, "1.00"}, {"0.00", -0.004, "0.00"},
        {"0.000", 0.0015, "0.002"}, {"0.000", 12.3456, "12.346"},
        {"0.0000", 0.00049999, "0.0005"}, {"0.0000", 3.0, "3.0000"},
        {"###0", 0.0, "0"},    {"###0", 1234.5, "1235"}, {"###0", -7.2, "-7"},
        {"###0", 123456.0, "123456"}, {"#.##", 0.5, ".5"}, {"0.##", 2.0, "2"},
        {"0.##", 2.126, "2.13"}, {"#,##0", 1234567.0, "1,234,567"},
        {" RR 0.00 ", 0.8, " RR 0.80 "}, {"\"x=\"0.0", 1.25, "x=1.3"},
        {"0.0;(0.0)", -1.25, "(1.3)"}, {"0.0;-0.0;\"cero\"", 0.0, "cero"},
        {"0", 99.5, "100"},    {"0.0", 9.96, "10.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, kPoint).toStdString(), c.text)
            << c.pattern << " " << c.value;
}

TEST(FormatFloat, LocaleSeparatorsAndNonFinite)
{
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), -1.5, kComma), QStringLiteral("-1,50"));
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.0"), 12345.25, kComma), QStringLiteral("12.345,3"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.0"), std::numeric_limits<double>::quiet_NaN(), kPoint),
              QStringLiteral("NAN"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.0"), -std::numeric_limits<double>::infinity(), kPoint),
              QStringLiteral("-INF"));

    QLocale old;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(formatFloat(QStringLiteral("0.0"), 2.25), QStringLiteral("2,3"));
    QLocale::setDefault(old);
}

TEST(FormatDateTime, ClockPatternsRoundToTheMillisecond)
{
    const double t = encodeDateTime(2026, 3, 14, 10, 46, 59, 0);
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"hh:nn:ss", t, "10:46:59"},
        {"hh:mm", t, "10:46"},
        {"hh:mm", t + 0.9999 / 86400, "10:47"}, // 10:46:59.9999
        {"hh:nn:ss", t + 0.4994 / 86400, "10:46:59"},
        {"hh:nn:ss", t + 0.9996 / 86400, "10:47:00"},
        {"hh:nn:ss", 0.9999999999, "00:00:00"}, // rounds into the next day
        {"hh:nn:ss", 1.5, "12:00:00"},
        {"hh:nn:ss", -1.25, "06:00:00"}, // time of day from the absolute fraction
        {"h:n:s", 1.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0, "3:4:5"},
        {"dd/mm/yyyy hh:nn", t, "14/03/2026 10:46"},
        {"d/m/yy", 1.0, "31/12/99"},
        {"hh:nn:ss.zzz", t + 0.25 / 86400, "10:46:59.250"},
        {"\"at\" hh'h'", t, "at 10h"},
        {"0.00", 1.0, "0.00"},
        {"###0", 1.0, "###0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.value).toStdString(), c.text)
            << c.pattern << " " << c.value;
}

TEST(FormatDateTime, DateTimePatternDetection)
{
    EXPECT_TRUE(isDateTimePattern(QStringLiteral("hh:mm")));
    EXPECT_TRUE(isDateTimePattern(QStringLiteral("hh:nn:ss")));
    for (const char* p : {"", "0", "0.0", "0.00", "0.000", "0.0000", "###0"})
        EXPECT_FALSE(isDateTimePattern(QString::fromUtf8(p))) << p;
}

TEST(DateTime, DaysSince1899)
{
    EXPECT_DOUBLE_EQ(encodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(encodeDateTime(1900, 1, 1, 12), 2.5);
    EXPECT_DOUBLE_EQ(encodeDateTime(1899, 12, 29, 6), -1.25);
    DateTimeParts p = splitDateTime(encodeDateTime(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.millisecond, 999);
    QDateTime q(QDate(2026, 12, 12), QTime(18, 3, 18));
    EXPECT_EQ(toQDateTime(fromQDateTime(q)), q);
    // Not finite or out of range: the epoch, no undefined conversion.
    EXPECT_EQ(splitDateTime(std::numeric_limits<double>::quiet_NaN()).year, 1899);
    EXPECT_EQ(splitDateTime(1e300).year, 1899);
}
