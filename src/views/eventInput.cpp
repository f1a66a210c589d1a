#include "views/eventInput.h"

#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/errors.h"
#include "platform/numtext.h"

#include <QRegularExpression>

namespace holter {

QString eventDateFormat(const QLocale& locale)
{
    // The dates typed back are read as three numbers before the first blank,
    // so month names become numbers and blanks inside the date slashes
    // ("d MMM yyyy" of the C locale gives "d/MM/yyyy").
    QString format = shortDateFormat(locale);
    format.replace(QRegularExpression(QStringLiteral("M{3,}")), QStringLiteral("MM"));
    if (format.contains(QRegularExpression(QStringLiteral("\\s")))) {
        format.replace(QRegularExpression(QStringLiteral("[^dMy]+")), QStringLiteral("/"));
        format.remove(QRegularExpression(QStringLiteral("^/+|/+$")));
    }
    return format;
}

QString eventDateTimeFormat(const QLocale& locale)
{
    return eventDateFormat(locale) + QLatin1Char(' ') + longTimeFormat(locale);
}

QString formatEventDateTime(double dateTime, const QLocale& locale)
{
    return locale.toString(toQDateTime(dateTime), eventDateTimeFormat(locale));
}

EventCheck checkEventInput(const EventInput& input, const QLocale& locale)
{
    EventCheck check;
    const QDateTime start = parseShortDateTime(input.startText.trimmed(), locale);
    if (!start.isValid()) {
        check.fault = EventCheck::BadStart;
        return check;
    }
    check.eventStart = fromQDateTime(start);
    // Compared in milliseconds, so the recording's end itself is inside.
    const double seconds = dateTimeToRecordingTime(input.recordingStart, check.eventStart);
    if (seconds < 0) {
        check.fault = EventCheck::BeforeRecording;
        check.proposedStart = input.recordingStart;
        return check;
    }
    if (seconds > input.recordingLength) {
        check.fault = EventCheck::AfterRecording;
        check.proposedStart = recordingTimeToDateTime(input.recordingStart, input.recordingLength - 1.0);
        return check;
    }
    try {
        check.eventLength = numtext::parseInt(input.lengthText.toStdString());
    } catch (const ConversionError&) {
        check.eventLength = 0;
    }
    if (check.eventLength <= 0)
        check.fault = EventCheck::BadLength;
    return check;
}

} // namespace holter
