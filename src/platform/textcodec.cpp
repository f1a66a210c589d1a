/*
 * Converts between the UTF-8 used inside the program and the single-byte Latin-1 and Windows-1252
 * used in files, and offers character-wise helpers for UTF-8 text. decodeUtf8 is the single
 * decoder: every loop advances by the len it sets, which is at least 1, so broken bytes are passed
 * one at a time and no loop stalls. appendUtf8 is the single encoder. Case folding is simple: only
 * ASCII and Latin-1 upper-case letters are lowered.
 */
#include "platform/textcodec.h"

#include "platform/cp1252.h"

#include <cstdint>

namespace holter::text {

namespace {

uint32_t foldCodePoint(uint32_t cp)
{
    // Adds 32, the distance between upper and lower case in both ASCII and Latin-1: 'A' 0x41
    // becomes 0x61, and U+00C0 becomes U+00E0.
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    // Latin-1 upper-case letters, except the multiplication sign.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32;
    return cp;
}

// The byte a code point is written as: the same table as reading, so a text
// read from a file goes back byte for byte; -1 when no byte holds it.
int latin1ByteOf(uint32_t cp)
{
    // Code points up to 0xFF are written as the byte of the same value.
    if (cp <= 0xFF)
        return static_cast<int>(cp);
    const unsigned char b = unicodeToCp1252(static_cast<char32_t>(cp));
    // A result of 0 from the table is taken to mean that no byte holds the character.
    return b != 0 ? b : -1;
}

} // namespace

std::string utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        const char32_t cp = decodeUtf8(utf8, i, len);
        // Each broken byte and each unmapped character becomes one '?': U+00E9 gives byte 0xE9,
        // and U+4E2D gives '?'.
        const int byte = cp == kBrokenUtf8 ? -1 : latin1ByteOf(cp);
        out += byte >= 0 ? static_cast<char>(byte) : '?';
        i += len;
    }
    return out;
}

std::string validUtf8(std::string_view bytes)
{
    // The first pass only checks the text, so valid text is returned as a copy without being
    // rebuilt.
    for (size_t i = 0; i < bytes.size();) {
        size_t len;
        if (decodeUtf8(bytes, i, len) == kBrokenUtf8) {
            // Broken from here on: rebuild, taking each stray byte as Latin-1.
            std::string out(bytes.substr(0, i));
            while (i < bytes.size()) {
                const char32_t cp = decodeUtf8(bytes, i, len);
                if (cp == kBrokenUtf8)
                    appendUtf8(out, static_cast<unsigned char>(bytes[i]));
                else
                    out.append(bytes.substr(i, len));
                i += len;
            }
            return out;
        }
        i += len;
    }
    return std::string(bytes);
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    // Bytes above 0x7F grow to two or three UTF-8 bytes, so a quarter extra is reserved up front.
    out.reserve(latin1.size() + latin1.size() / 4);
    for (char c : latin1)
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

size_t characterCount(std::string_view utf8)
{
    size_t n = 0;
    // n increases by one per decode step, so each broken byte counts as one character.
    for (size_t i = 0; i < utf8.size(); ++n) {
        size_t len;
        decodeUtf8(utf8, i, len);
        i += len;
    }
    return n;
}

std::string cutToCharacters(std::string_view utf8, size_t maxChars)
{
    size_t i = 0;
    // Stops after maxChars steps or at the end of the text, and len keeps the cut on a sequence
    // boundary: "né" keeps 1 byte for maxChars 1 and 3 bytes for 2.
    for (size_t n = 0; i < utf8.size() && n < maxChars; ++n) {
        size_t len;
        decodeUtf8(utf8, i, len);
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // Bytes 0-32 are space and the C0 controls. Bytes from 0x80 up are kept, so a UTF-8 sequence
    // is never cut.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(b, e - b));
}

std::string foldCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t len;
        const char32_t cp = decodeUtf8(utf8, i, len);
        // A broken byte is copied unchanged; folded letters keep their byte length, so the output
        // is as long as the input.
        if (cp == kBrokenUtf8)
            out += utf8[i];
        else
            appendUtf8(out, foldCodePoint(cp));
        i += len;
    }
    return out;
}

int compareNoCase(std::string_view a, std::string_view b)
{
    // Compares the folded bytes, which for valid UTF-8 orders by code point after folding.
    return foldCase(a).compare(foldCase(b));
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b) == 0;
}

void appendUtf8(std::string& out, char32_t c)
{
    uint32_t cp = c;
    // Values that UTF-8 cannot encode become U+FFFD, which is the three bytes EF BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Example: U+20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t decodeUtf8(std::string_view s, size_t i, size_t& len)
{
    // Requires i < s.size(), since s[i] is read without a check.
    const auto b0 = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b0 < 0x80)
        return b0;
    int extra = 0;
    uint32_t cp = 0;
    // The lead byte's top bits give the number of continuation bytes and its low bits the first
    // bits of the code point; a lone continuation byte (10xxxxxx) or a byte from F8 to FF is
    // broken.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return kBrokenUtf8;
    }
    // Every continuation byte must lie inside s: with extra 2 at i, s.size() must exceed i + 2.
    if (i + static_cast<size_t>(extra) >= s.size())
        return kBrokenUtf8;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return kBrokenUtf8;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms fall below the minimum for their length: C0 80 decodes to 0, which is below
    // 0x80, so it is broken.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kBrokenUtf8;
    // len stays 1 on every broken return, so callers step past exactly one byte.
    len = static_cast<size_t>(extra) + 1;
    return cp;
}

std::string stripControls(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        // DEL 0x7F and all bytes from 0x80 up are kept, so UTF-8 text passes through unchanged.
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            continue;
        out += c;
    }
    return out;
}

} // namespace holter::text
