#include "model/dosDateTime.h"

namespace holter::dostime {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

uint32_t pack(int year, int month, int day, int hour, int minute, int second)
{
    const uint32_t date = (static_cast<uint32_t>(year - kFirstYear) << 9)
                          | (static_cast<uint32_t>(month) << 5) | static_cast<uint32_t>(day);
    const uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5)
                          | static_cast<uint32_t>(second / 2);
    return (date << 16) | time;
}

} // namespace

uint32_t fromUnixTime(std::time_t t)
{
    std::tm local{};
    if (!localtime_r(&t, &local))
        return pack(kFirstYear, 1, 1, 0, 0, 0);
    const int year = local.tm_year + 1900;
    if (year < kFirstYear)
        return pack(kFirstYear, 1, 1, 0, 0, 0);
    if (year > kLastYear)
        return pack(kLastYear, 12, 31, 23, 59, 58);
    // A leap second reads as 59.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second);
}

std::time_t toUnixTime(uint32_t dosDateTime)
{
    const uint32_t date = dosDateTime >> 16;
    const uint32_t time = dosDateTime & 0xFFFFu;
    std::tm local{};
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + kFirstYear - 1900;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(time & 0x1F) * 2;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace holter::dostime
