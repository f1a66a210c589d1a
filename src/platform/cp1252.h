#pragma once
// Windows-1252, the code page of the PDF standard fonts' WinAnsi encoding and
// of RTF's \'hh escapes.
#include <string>
#include <string_view>

namespace holter::text {

// The character of a cp1252 byte; bytes the code page leaves undefined map
// to the C1 control of the same value.
char32_t cp1252ToUnicode(unsigned char byte);

// The cp1252 byte of a character, or 0 when the code page has none.
unsigned char unicodeToCp1252(char32_t c);

// Characters to cp1252 bytes; characters outside the code page, and NUL,
// become '?'.
std::string toCp1252(std::u32string_view text);

// UTF-8 to characters. A byte that does not start a well-formed sequence is
// read as its cp1252 character, so stray single bytes are not lost.
std::u32string utf8ToUnicode(std::string_view utf8);

std::string unicodeToUtf8(std::u32string_view text);

} // namespace holter::text
