/*
 * Converts between numbers and text without depending on the locale. Formatting goes through
 * std::to_chars. Parsing goes through std::from_chars after white space is trimmed and one leading
 * '+' is dropped. The strict parsers throw ConversionError unless the whole trimmed text is
 * consumed. The leading readers take the longest valid prefix, return 0 when there is none, and
 * clamp integers to the int range.
 */
#include "platform/numtext.h"

#include "platform/errors.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace holter::numtext {

namespace {

bool isSpace(char c)
{
    // These are the six characters isspace accepts in the C locale, so the result never depends on
    // the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimSpaces(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// from_chars rejects a leading '+', which atoi and StrToInt accept.
std::string_view dropPlus(std::string_view s)
{
    // The '+' is kept when another sign follows it, so "+-5" stays invalid instead of reading as
    // -5. A lone "+" is kept too and then fails to parse.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

} // namespace

std::string formatInt(long long value)
{
    char buf[32];
    // Any long long fits in 32 bytes (20 characters at most), so to_chars succeeds and r.ptr marks
    // the end of the text.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatFixed(double value, int decimals)
{
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value whose fixed text does not fit in 512 bytes, such as a huge magnitude with many
    // decimals, gives "0" rather than cut-off text.
    if (r.ec != std::errc())
        return "0";
    return std::string(buf, r.ptr);
}

std::string formatDouble(double value)
{
    char buf[64];
    // With no format given, to_chars writes the shortest text that reads back exactly: 0.1 gives
    // "0.1", 1e21 gives "1e+21".
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

int parseInt(std::string_view text)
{
    std::string_view s = dropPlus(trimSpaces(text));
    int value = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Trailing characters, as in "12x", and values outside int, such as "3000000000", both throw.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double parseDouble(std::string_view text)
{
    std::string_view s = dropPlus(trimSpaces(text));
    double value = 0;
    // Fixed format reads no exponent, so "1e3" stops at "e" and throws. from_chars reads "inf" and
    // "nan" in any format, and isfinite rejects them.
    auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value))
        throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

int leadingInt(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    text = dropPlus(text);
    long long value = 0;
    // Reading into long long lets values just beyond int be clamped below: "3000000000x" gives
    // INT_MAX.
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Beyond long long, from_chars reports out of range, and the sign decides which end of int is
    // returned.
    if (r.ec == std::errc::result_out_of_range) {
        return (!text.empty() && text.front() == '-') ? INT_MIN : INT_MAX;
    }
    // Text with no digits at its start, such as "abc" or an empty string, gives 0, as atoi does.
    if (r.ec != std::errc())
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double leadingDouble(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    text = dropPlus(text);
    double value = 0;
    // Unlike parseDouble, general format accepts an exponent here. Values beyond double, such as
    // "1e999", report out of range and give 0.
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace holter::numtext
