#include "views/jumpToTime.h"

#include "platform/dateText.h"
#include "platform/dateTime.h"

#include <cmath>

namespace holter {

namespace {

// The digits of one field; blanks of the mask are skipped, anything else
// makes it invalid.
std::optional<int> fieldValue(const QString& field)
{
    int value = 0;
    int digits = 0;
    for (QChar c : field) {
        if (c == QLatin1Char('_') || c == QLatin1Char(' '))
            continue;
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseTimeOfDay(const QString& displayText)
{
    const qsizetype colon = displayText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const std::optional<int> hours = fieldValue(displayText.left(colon));
    const std::optional<int> minutes = fieldValue(displayText.mid(colon + 1));
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return (*hours * 60.0 + *minutes) * 60.0 / kSecondsPerDay;
}

std::optional<double> jumpStartTime(const JumpRequest& r)
{
    if (!r.modified && r.startTime + kSecondsPerDay < r.duration)
        return r.startTime + kSecondsPerDay;
    const std::optional<double> time = parseTimeOfDay(r.displayText);
    if (!time)
        return std::nullopt;
    double candidate = std::trunc(r.signalStart) + *time;
    if (candidate < r.signalStart)
        candidate += 1.0;
    return dateTimeToRecordingTime(r.signalStart, candidate);
}

} // namespace holter
