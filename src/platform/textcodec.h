#pragma once
// Text at the file boundary: UTF-8 inside the program, ISO-8859-1 bytes in
// fixed-width fields and XML files.
#include <string>
#include <string_view>

namespace holter::text {

// UTF-8 to Latin-1 bytes; the Windows-1252 characters latin1ToUtf8 reads
// from bytes 0x80-0x9F go back to those bytes; other characters outside
// Latin-1 (and broken sequences) become '?'.
std::string utf8ToLatin1(std::string_view utf8);
// Latin-1 bytes to UTF-8. Bytes 0x80-0x9F are read as Windows-1252, since the
// older files were written in that code page.
std::string latin1ToUtf8(std::string_view latin1);

// Text from a file made valid UTF-8: broken, overlong or surrogate sequences
// are taken byte by byte as Latin-1. Valid text comes back unchanged.
std::string validUtf8(std::string_view bytes);

// Number of characters of a UTF-8 text (broken bytes count one each).
size_t characterCount(std::string_view utf8);
// The longest prefix of at most maxChars characters, never splitting a
// multi-byte sequence.
std::string cutToCharacters(std::string_view utf8, size_t maxChars);
// Text fitted to a field of `width` bytes: at most width - 1 characters.
inline std::string fitToWidth(std::string_view utf8, size_t width)
{
    return width == 0 ? std::string() : cutToCharacters(utf8, width - 1);
}

// Removes bytes 0 to 32 at both ends.
std::string trim(std::string_view s);

// Folds a-z and the Latin-1 letters to lower case.
std::string foldCase(std::string_view utf8);
bool equalsNoCase(std::string_view a, std::string_view b);
int compareNoCase(std::string_view a, std::string_view b);

// Drops C0 control characters other than tab, line feed and carriage return.
std::string stripControls(std::string_view s);

// The UTF-8 bytes of one character; one outside Unicode, or a surrogate,
// is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);
// What decodeUtf8 gives for a byte that starts no well-formed sequence.
inline constexpr char32_t kBrokenUtf8 = 0xFFFFFFFF;
// The character at utf8[i], with len set to the bytes it takes; a broken,
// overlong or surrogate sequence gives kBrokenUtf8 with len 1.
char32_t decodeUtf8(std::string_view utf8, size_t i, size_t& len);

} // namespace holter::text
