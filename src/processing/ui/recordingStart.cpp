#include "processing/ui/recordingStart.h"

#include "controls/dateTime.h"

#include <QDate>
#include <QTime>

#include <charconv>

namespace {

bool field(const std::string& text, size_t at, size_t width, int& value)
{
    const char* first = text.data() + at;
    const auto [end, ec] = std::from_chars(first, first + width, value);
    return ec == std::errc() && end == first + width;
}

} // namespace

double recordingStartDateTime(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text.size() != 14 || !field(text, 0, 4, y) || !field(text, 4, 2, mo) ||
        !field(text, 6, 2, d) || !field(text, 8, 2, h) || !field(text, 10, 2, mi) ||
        !field(text, 12, 2, s))
        return 0.0;
    if (!QDate::isValid(y, mo, d) || !QTime::isValid(h, mi, s))
        return 0.0;
    return holter::encodeDateTime(y, mo, d, h, mi, s);
}
