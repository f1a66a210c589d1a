// Plain numbers, short dates and times, and the reading of date-time options.
#include "platform/dateTime.h"
#include "platform/localeText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace holter;

namespace {
struct LocaleText : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST_F(LocaleText, PlainNumbers)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.0, "12"}, {0.1 + 0.2, "0,3"}, {-2.5, "-2,5"}, {123456789012.0, "123456789012"},
                 {1.0 / 3.0, "0,333333333333333"}, {-0.0, "0"}, {4500, "4500"}};
    for (const auto& c : cases)
        EXPECT_EQ(floatToStr(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST_F(LocaleText, ShortDatesAndTimes)
{
    const double t = encodeDateTime(2009, 6, 17, 14, 30, 5);
    EXPECT_EQ(shortDateText(t), QStringLiteral("17/6/09"));
    EXPECT_EQ(shortDateTimeText(t), QStringLiteral("17/6/09 14:30"));
    EXPECT_EQ(localeDateTimeText(t), QStringLiteral("17/6/09 14:30:05"));
    EXPECT_EQ(isoDateTimeText(t), QStringLiteral("2009-06-17T14:30:05"));
}

TEST_F(LocaleText, DateTimeOptionsReadIsoFirstThenTheLocaleForm)
{
    const double t = encodeDateTime(2026, 12, 11, 8, 30, 0);
    const struct {
        const char* text;
        bool ok;
        double expected;
    } cases[] = {
        {"2026-12-11T08:30:00", true, t},
        {"11/12/26 08:30:00", true, t},
        {"11/12/26 08:30", true, t},
        {"11/12/26", true, encodeDateTime(2026, 12, 11)},
        {"  2026-12-11T08:30:00 ", true, t},
        {"", false, 0},
        {"mañana", false, 0},
        {"31/2/26 08:30", false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(readDateTimeOption(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.expected, 1e-9) << c.text;
        }
    }
    // What is written reads back.
    double back = 0;
    ASSERT_TRUE(readDateTimeOption(localeDateTimeText(t), back));
    EXPECT_NEAR(back, t, 1e-9);
}
