/*
 * Unit tests for the platform layer: number text that ignores the locale, Latin-1 and cp1252 text
 * conversion, little-endian binary fields, directory listing and atomic file replacement, a
 * checked stdio file wrapper, the aborting check macro and message translation. Each test stands
 * alone, and those touching the file system work inside a TempDir. The StdioFile test writes to
 * /dev/full and the planted-link test uses symbolic links.
 */
#include "platform/binio.h"
#include "platform/check.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/i18n.h"
#include "platform/numtext.h"
#include "platform/stdioFile.h"
#include "platform/textcodec.h"
#include "support/plantedLink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

using namespace holter;
namespace fs = std::filesystem;

TEST(NumText, FormatsWithPointWhateverTheLocale)
{
    // A comma locale must not leak into file text.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // If the German locale is not installed, setlocale returns null and these checks run under the
    // current locale instead.
    EXPECT_EQ(numtext::formatFixed(4.0, 2), "4.00");
    // -1.005 has no exact binary value; the stored value's magnitude lies just below 1.005, so it
    // rounds to -1.00.
    EXPECT_EQ(numtext::formatFixed(-1.005, 2), "-1.00");
    EXPECT_EQ(numtext::formatInt(-42), "-42");
    EXPECT_DOUBLE_EQ(numtext::parseDouble("2.5"), 2.5);
    // The locale is restored only when the switch succeeded, and then to "C" rather than to the
    // earlier setting.
    if (old)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(NumText, StrictAndLeadingParses)
{
    EXPECT_EQ(numtext::parseInt(" 17 "), 17);
    EXPECT_EQ(numtext::parseInt("+3"), 3);
    // Strict parsing rejects empty text, trailing characters, a fraction and 99999999999, which is
    // out of int range.
    for (const char* bad : {"", "12a", "1.5", "abc", "99999999999"})
        EXPECT_THROW(numtext::parseInt(bad), ConversionError) << bad;
    EXPECT_THROW(numtext::parseDouble("inf"), ConversionError);

    struct Case { const char* text; int i; double d; };
    // Leading parses read the longest numeric prefix and give 0 when there is none: "  -3.75mV"
    // gives -3 as an int and -3.75 as a double, while "inf" and "nan" give 0 and "0x10" gives 0,
    // not 16.
    for (const Case& c : {Case{"12abc", 12, 12}, Case{"  -3.75mV", -3, -3.75}, Case{"x1", 0, 0},
                          Case{"inf", 0, 0}, Case{"nan", 0, 0}, Case{"0x10", 0, 0}, Case{"+8", 8, 8}}) {
        EXPECT_EQ(numtext::leadingInt(c.text), c.i) << c.text;
        EXPECT_DOUBLE_EQ(numtext::leadingDouble(c.text), c.d) << c.text;
    }
}

TEST(TextCodec, Latin1RoundTripAndReplacement)
{
    EXPECT_EQ(text::utf8ToLatin1("Pérez"), "P\xE9rez");
    // A three-byte UTF-8 character becomes the single cp1252 byte 0x80 rather than a question
    // mark.
    EXPECT_EQ(text::utf8ToLatin1("a\xE2\x82\xAC" "b"), "a\x80" "b"); // back to the cp1252 byte it was read from
    EXPECT_EQ(text::utf8ToLatin1("a\xE2\x84\xA2\xE2\x88\x9A" "b"), "a\x99?b"); // trade mark in cp1252, square root nowhere
    // A lead byte whose continuation is cut off becomes a question mark.
    EXPECT_EQ(text::utf8ToLatin1("bad\xC3"), "bad?");
    EXPECT_EQ(text::latin1ToUtf8("P\xE9rez"), "Pérez");
    EXPECT_EQ(text::latin1ToUtf8("\x80"), "\xE2\x82\xAC"); // old cp1252 bytes
}

TEST(TextCodec, CutsAtCharacterBoundaries)
{
    // The width counts characters, not bytes, and the result keeps one character fewer than the
    // width: 4 gives three letters, 3 gives two two-byte ñ, and 1 gives none.
    EXPECT_EQ(text::fitToWidth("abcdef", 4), "abc");
    EXPECT_EQ(text::fitToWidth("ñññ", 3), "ññ");
    EXPECT_EQ(text::fitToWidth("abc", 1), "");
    EXPECT_EQ(text::characterCount("añb"), 3u);
}

TEST(TextCodec, TrimFoldAndControls)
{
    // Control characters and white space go from both ends, while the inner space stays.
    EXPECT_EQ(text::trim(std::string("\x01 \t ab c\r\n\x20", 10)), "ab c");
    EXPECT_EQ(text::trim(" \n "), "");
    EXPECT_TRUE(text::equalsNoCase("ÉTOILE/Über", "étoile/über"));
    // × and ÷ are 0xD7 and 0xF7 in Latin-1, the same 0x20 apart as upper and lower case letters,
    // so folding by that offset alone would equate them.
    EXPECT_FALSE(text::equalsNoCase("×", "÷")); // signs are not letters
    // Tab and newline survive; the other control bytes are removed.
    EXPECT_EQ(text::stripControls("a\x01\tb\nc\x1F"), "a\tb\nc");
}

TEST(BinIo, LittleEndianFields)
{
    unsigned char b[8] = {};
    // -2 is 0xFFFFFFFE, stored lowest byte first.
    binio::putI32(b, -2);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(binio::getI32(b), -2);
    binio::putF64(b, 1.5);
    EXPECT_DOUBLE_EQ(binio::getF64(b), 1.5);
}

TEST(FsUtil, SortedListingAndAtomicReplace)
{
    TempDir dir;
    for (const char* name : {"b.study", "A.STUDY", "c.ecg", "a.study"})
        std::ofstream(dir.path() / name) << "x";
    std::filesystem::create_directory(dir.path() / "d.study");
    EXPECT_EQ(fsutil::listFiles(dir.path(), ".study"),
              (std::vector<std::string>{"A.STUDY", "a.study", "b.study"}));

    const auto target = dir.path() / "STUDIES";
    fsutil::atomicReplace(target, "first");
    fsutil::atomicReplace(target, "second");
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "second");
    // Four created files plus STUDIES; the d.study directory is not counted.
    EXPECT_EQ(fsutil::listFiles(dir.path()).size(), 5u); // no temporary left behind

    // A missing parent directory makes the replace fail with FileError.
    EXPECT_THROW(fsutil::atomicReplace(dir.path() / "missing" / "x", "y"), FileError);
}

TEST(Fsutil, TemporaryFilesAreNeverWrittenThroughAPlantedLink)
{
    const auto readText = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    TempDir dir;
    const auto victim = dir.path() / "victim";
    std::ofstream(victim) << "precious";
    const auto target = dir.path() / "STUDIES";

    // A symbolic link to victim is placed where the next temporary file would be created; the
    // replace must not write through it, and the link itself remains.
    const auto link = plantLinkAtNextTemporary(target, victim);
    fsutil::atomicReplace(target, "index");
    EXPECT_EQ(readText(victim), "precious");
    EXPECT_EQ(readText(target), "index");
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(StdioFile, ChecksWritesAndSeeksPast2GiB)
{
    TempDir dir;
    StdioFile f;
    ASSERT_TRUE(f.open((dir.path() / "f").string(), "wb+"));
    f.write("abc", 3);
    EXPECT_EQ(f.size(), 3);
    // 3 << 30 is 3 GiB, past the 2^31 limit of a 32-bit offset; seeking beyond the end is allowed.
    ASSERT_TRUE(f.seek(int64_t(3) << 30));
    EXPECT_EQ(f.tell(), int64_t(3) << 30);

    StdioFile full;
    ASSERT_TRUE(full.open("/dev/full", "wb"));
    // Writes to /dev/full fail for lack of space; buffering can delay the failure until flush, so
    // both calls sit inside the expectation.
    EXPECT_THROW({ full.write("abc", 3); full.flush(); }, FileError);
}

// A read at an offset sees writes still in the stream's buffer, and leaves
// the position where the stream had it.
TEST(StdioFile, ReadAtSeesBufferedWritesAndKeepsThePosition)
{
    TempDir dir;
    StdioFile f;
    ASSERT_TRUE(f.open((dir.path() / "f").string(), "wb+"));
    f.write("0123456789", 10);
    char got[8] = {};
    // Reads 4 bytes at offset 3 while the 10 bytes just written may still sit in the stream's
    // buffer.
    EXPECT_EQ(f.readAt(got, 4, 3), 4u);
    EXPECT_EQ(std::string(got, 4), "3456");
    EXPECT_EQ(f.tell(), 10);
    f.write("ab", 2);
    // Short at the end of the file.
    EXPECT_EQ(f.readAt(got, 8, 8), 4u);
    EXPECT_EQ(std::string(got, 4), "89ab");
    EXPECT_EQ(f.readAt(got, 8, 12), 0u);
}

TEST(Check, AbortsWithTheConditionText)
{
    // The message holds the condition text, with + escaped for the regular expression, then the
    // second argument followed by "line".
    EXPECT_DEATH(HOLTER_CHECK(1 + 1 == 3, "unit"), "1 \\+ 1 == 3, unit line");
}

TEST(I18n, LooksUpAndSwitchesLanguage)
{
    // Message ids are the Spanish texts, so under "es" tr returns the id unchanged.
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    i18n::setLanguage("en");
    EXPECT_EQ(i18n::tr("Canal %i"), "Channel %i");
    EXPECT_EQ(i18n::translateFormat(i18n::kDefaultDomain, "Canal %i"), "Channel %i");
    i18n::setLanguage("es");
    EXPECT_EQ(i18n::tr("Canal %i"), "Canal %i");
    // conversionsOf keeps each conversion's letter, drops widths and precision, and skips the
    // literal %%.
    EXPECT_EQ(i18n::conversionsOf("a %i b %5.2f %% c %s"), "%i%f%s");
}
