/*
 * Checks the event-entry helpers. They format a recording time as a date-time in a locale's short
 * date and long time and read such text back. They also check a typed start and length against the
 * recording span and report the first fault found. For a start outside the span they propose a
 * start inside it.
 */
#include "views/eventInput.h"

#include "platform/dateText.h"
#include "platform/dateTime.h"

#include <gtest/gtest.h>

using holter::EventCheck;

namespace {

// Day first, four-digit year: "dd/MM/yyyy HH:mm:ss".
const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);
// The recording starts at 01/02/2009 08:00:00 in the day-first locale and lasts kDay seconds, so
// it ends at 02/02/2009 08:00:00.
const double kStart = holter::encodeDateTime(2009, 2, 1, 8, 0, 0);
constexpr int kDay = 86400;

EventCheck check(const char* start, const char* length)
{
    return holter::checkEventInput({QString::fromUtf8(start), QString::fromUtf8(length), kStart, kDay}, kLocale);
}

} // namespace

TEST(EventInput, FormatsInTheUsersShortDateAndLongTime)
{
    EXPECT_EQ(holter::eventDateTimeFormat(kLocale), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // 3600 s after the start reads as 09:00:00.
    EXPECT_EQ(holter::formatEventDateTime(holter::recordingTimeToDateTime(kStart, 3600), kLocale),
              QStringLiteral("01/02/2009 09:00:00"));
}

TEST(EventInput, ShownDatesReadBackInEveryLocale)
{
    const double start = holter::encodeDateTime(2009, 6, 16, 10, 30, 5);
    // For each locale the shown text must parse back to exactly the start, 0 s into a 60 s
    // recording.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Spanish, QLocale::Argentina),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Chinese, QLocale::China)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString shown = holter::formatEventDateTime(start, locale);
        const EventCheck got = holter::checkEventInput({shown, QStringLiteral("10"), start, 60}, locale);
        EXPECT_EQ(got.fault, EventCheck::None) << shown.toStdString();
        EXPECT_EQ(holter::dateTimeToRecordingTime(start, got.eventStart), 0.0) << shown.toStdString();
    }
}

TEST(EventInput, ChecksInOrderAndProposesAStartInside)
{
    struct Case {
        const char* start;
        const char* length;
        EventCheck::Fault fault;
        const char* proposed; // for the two range faults
    };
    // The end itself is accepted, and a start one second outside the span is moved to the start or
    // to one second before the end. 31 February is rejected. The length must be a positive whole
    // number, so 0, -5, 2.5 and empty are refused. When both fields are wrong, the start is
    // reported first.
    const Case cases[] = {
        {"01/02/2009 08:00:00", "10", EventCheck::None, nullptr},
        {"02/02/2009 08:00:00", "10", EventCheck::None, nullptr}, // exactly the end
        {"1/2/2009 9:00", "10", EventCheck::None, nullptr},       // seconds optional
        {"01/02/2009 07:59:59", "10", EventCheck::BeforeRecording, "01/02/2009 08:00:00"},
        {"02/02/2009 08:00:01", "10", EventCheck::AfterRecording, "02/02/2009 07:59:59"},
        {"nonsense", "10", EventCheck::BadStart, nullptr},
        {"", "10", EventCheck::BadStart, nullptr},
        {"31/02/2009 08:00", "10", EventCheck::BadStart, nullptr},
        {"01/02/2009 08:00", "0", EventCheck::BadLength, nullptr},
        {"01/02/2009 08:00", "-5", EventCheck::BadLength, nullptr},
        {"01/02/2009 08:00", "2.5", EventCheck::BadLength, nullptr},
        {"01/02/2009 08:00", "", EventCheck::BadLength, nullptr},
        {"01/02/2009 07:00", "", EventCheck::BeforeRecording, "01/02/2009 08:00:00"}, // start first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.length);
        const EventCheck got = check(c.start, c.length);
        EXPECT_EQ(got.fault, c.fault);
        if (c.proposed) {
            EXPECT_EQ(holter::formatEventDateTime(got.proposedStart, kLocale), QString::fromUtf8(c.proposed));
        }
    }
}

TEST(EventInput, OneHourInIsExactlyThirtySixHundredSeconds)
{
    const EventCheck got = check("01/02/2009 09:00:00", "10");
    ASSERT_EQ(got.fault, EventCheck::None);
    // Compared exactly: one hour after the start converts to 3600.0 s with no rounding, and the
    // length "10" reads as 10.
    EXPECT_EQ(holter::dateTimeToRecordingTime(kStart, got.eventStart), 3600.0);
    EXPECT_EQ(got.eventLength, 10);
}
