#include "views/jumpToTime.h"

#include "platform/dateTime.h"

#include <gtest/gtest.h>

#include <optional>

using holter::jumpStartTime;

namespace {

const double kStart = holter::encodeDateTime(2009, 6, 16, 9, 30, 0);
constexpr double kHour = 3600.0;

} // namespace

TEST(JumpToTime, FirstOccurrenceAfterTheStartThenDayByDay)
{
    struct Case {
        const char* text;
        bool modified;
        double startTime;
        double duration;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"08:00", true, 0, 24 * kHour, 22.5 * kHour},            // earlier clock time: next day
        {"10:15", true, 0, 24 * kHour, 0.75 * kHour},
        {"09:30", true, 5 * kHour, 24 * kHour, 0.0},              // the start itself
        {"_9:45", true, 0, 24 * kHour, 0.25 * kHour},             // one-digit hour as the mask shows it
        {" 9:45", true, 0, 24 * kHour, 0.25 * kHour},
        {"10:00", false, 0.5 * kHour, 48 * kHour, 24.5 * kHour},  // unedited: one day on
        {"10:00", false, 24.5 * kHour, 48 * kHour, 0.5 * kHour},  // a day on would pass the end: typed time
        {"10:00", true, 0.5 * kHour, 48 * kHour, 0.5 * kHour},    // edited: typed time, no day on
        {"__:__", true, 0, 24 * kHour, std::nullopt},
        {"  :  ", false, 0, 24 * kHour, std::nullopt},            // nothing typed, too short for a day on
        {"25:00", true, 0, 24 * kHour, std::nullopt},
        {"12:60", true, 0, 24 * kHour, std::nullopt},
        {"12:_", true, 0, 24 * kHour, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> got =
            jumpStartTime({QString::fromUtf8(c.text), c.modified, c.startTime, c.duration, kStart});
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected);
        }
    }
}

TEST(JumpToTime, WholeSecondsFromAStartWithSeconds)
{
    // A start at 23:59:59 and a jump to 00:00: one second, not a rounding
    // error of the day fraction.
    const double start = holter::encodeDateTime(2009, 6, 16, 23, 59, 59);
    EXPECT_EQ(*jumpStartTime({QStringLiteral("00:00"), true, 0, 86400, start}), 1.0);
}
