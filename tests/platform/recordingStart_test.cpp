/*
 * Tests how a 14-digit recording start, read as year, month, day, hour, minute and second in
 * fixed-width fields, becomes a date-time, and how those fields are read before any range check.
 */
#include "platform/dateTime.h"
#include "platform/recordingStart.h"

#include <gtest/gtest.h>

using namespace holter;

TEST(RecordingStart, ZeroOrInvalidDatesGiveNoDate)
{
    EXPECT_DOUBLE_EQ(recordingStartDateTime("20260101103000"), encodeDateTime(2026, 1, 1, 10, 30, 0));
    // Month 13, February 30, hour 24 with minute 60, thirteen digits, a stray letter or space, and
    // empty text all give 0.
    for (const char* text : {"00000000000000", "20261301103000", "20260230103000", "20260101246000",
                             "2026010110300", "2026010110300x", "2026010110300 ", " 2026010110300", ""})
        EXPECT_DOUBLE_EQ(recordingStartDateTime(text), 0.0) << text;
}

TEST(RecordingStart, FieldsReadAsTheFixedWidthFormatReadsThem)
{
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
        bool whole;
    };
    const Case cases[] = {
        {"20260101103000", 2026, 1, 1, 10, 30, 0, true},
        {"00000000000000", 0, 0, 0, 0, 0, 0, true},
        {"20260101253000", 2026, 1, 1, 25, 30, 0, true}, // read, not checked
        // Fields that do not read stay 0, those before them are kept.
        {"20260101", 2026, 1, 1, 0, 0, 0, false},
        {"2026010110-100", 2026, 1, 1, 10, -1, 0, false},
        {"2026x", 2026, 0, 0, 0, 0, 0, false},
        {"", 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const DateTimeText t = readDateTimeText(c.text);
        EXPECT_EQ(t.year, c.year) << c.text;
        EXPECT_EQ(t.month, c.month) << c.text;
        EXPECT_EQ(t.day, c.day) << c.text;
        EXPECT_EQ(t.hour, c.hour) << c.text;
        EXPECT_EQ(t.minute, c.minute) << c.text;
        EXPECT_EQ(t.second, c.second) << c.text;
        EXPECT_EQ(t.whole, c.whole) << c.text;
    }
}
