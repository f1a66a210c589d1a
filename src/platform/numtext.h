#pragma once
// Locale-independent number text for files and settings.
#include <string>
#include <string_view>

namespace holter::numtext {

// "%i"
std::string formatInt(long long value);
// "%.Nf" with a point, rounding as printf does.
std::string formatFixed(double value, int decimals);
// Shortest text that reads back to the same double.
std::string formatDouble(double value);

// Whole text must be an integer (surrounding spaces allowed); otherwise
// ConversionError.
int parseInt(std::string_view text);
// Whole text must be a finite decimal number; otherwise ConversionError.
double parseDouble(std::string_view text);

// Leading-number reads in the manner of atoi/atof: leading white space is
// skipped, the longest valid prefix is taken, 0 when there is none.
// Only finite decimal values are accepted (no "inf", "nan" or hex).
int leadingInt(std::string_view text);
double leadingDouble(std::string_view text);

} // namespace holter::numtext
