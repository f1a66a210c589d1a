// Plain numbers, short dates and times, and the reading of date-time options.
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/i18n.h"
#include "platform/localeText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace holter;

namespace {
// Every test here runs with Spanish (Argentina) as the default locale, so a text with no explicit
// locale shows a comma decimal and day-first dates. TearDown puts back the C locale so later tests
// do not inherit it.
struct LocaleText : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};
} // namespace

// Example: 0.1 + 0.2 is 0.30000000000000004 as a double but shows as "0,3". -0.0 shows without a
// sign, 1/3 keeps fifteen decimals, and large whole values keep every digit with no grouping or
// exponent.
TEST_F(LocaleText, PlainNumbers)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.0, "12"}, {0.1 + 0.2, "0,3"}, {-2.5, "-2,5"}, {123456789012.0, "123456789012"},
                 {1.0 / 3.0, "0,333333333333333"}, {-0.0, "0"}, {4500, "4500"}};
    for (const auto& c : cases)
        EXPECT_EQ(floatToStr(c.v), QString::fromLatin1(c.text)) << c.v;
}

// Each pair is checked both ways: localDecimalText puts the locale's separator in place of the
// point, and plainDecimalText turns the shown text back into the plain one. Texts with no decimal
// part or with letters pass unchanged, and trailing zeros as in "-0.50" are kept.
TEST_F(LocaleText, DecimalTextsShowTheLocalesSeparatorAndReadBackAsFilesHoldThem)
{
    const struct {
        QLocale locale;
        const char* plain;
        const char* shown;
    } cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "2.5", "2,5"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "-0.50", "-0,50"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "2.0", "2.0"},
        {QLocale(QLocale::Italian, QLocale::Italy), "10", "10"},
        {QLocale(QLocale::Italian, QLocale::Italy), "50hz", "50hz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localDecimalText(QString::fromLatin1(c.plain), c.locale), QString::fromLatin1(c.shown)) << c.plain;
        EXPECT_EQ(plainDecimalText(QString::fromLatin1(c.shown), c.locale), QString::fromLatin1(c.plain)) << c.shown;
    }
    // A point typed where the locale writes a comma still reads.
    EXPECT_EQ(plainDecimalText(QStringLiteral(" 2.5 "), QLocale(QLocale::Italian, QLocale::Italy)), "2.5");
}

// Date hints and counted texts in each language of the interface.
TEST_F(LocaleText, HintsAndCountsTakeTheInterfacesWords)
{
    // The catalogs are loaded from the test locale directory before any language is picked, and
    // setLanguage then selects the one each lookup uses.
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    const struct {
        const char* language;
        const char* pattern;
        const char* hint;
    } hints[] = {
        {"it", "dd/MM/yy HH:mm", "gg/mm/aa hh:mm"},
        {"pt", "dd/MM/yyyy HH:mm:ss", "dd/mm/aaaa hh:mm:ss"},
        {"en", "M/d/yy h:mm AP", "mm/dd/yy hh:mm AM/PM"},
        {"es", "d 'de' MMMM 'de' yyyy", "dd de mm de aaaa"},
        {"es", "HH:mm:ss t", "hh:mm:ss"},
    };
    // patternHint rewrites a date-time pattern in letters the chosen language reads, e.g. Italian
    // "dd/MM/yy" becomes "gg/mm/aa". Quoted literals keep their text without the quotes, and the
    // "t" field is dropped together with its space.
    for (const auto& h : hints) {
        i18n::setLanguage(h.language);
        EXPECT_EQ(patternHint(QString::fromLatin1(h.pattern)), QString::fromLatin1(h.hint)) << h.pattern;
    }
    const i18n::PluralId hours = i18n::pluralId("SDNN - %d hora", "SDNN - %d horas");
    const i18n::PluralId events = i18n::pluralId("  (%d evento)", "  (%d eventos)");
    const struct {
        const char* language;
        i18n::PluralId id;
        unsigned long n;
        const char* form;
    } counts[] = {
        {"it", hours, 1, "SDNN - %d ora"},      {"it", hours, 2, "SDNN - %d ore"},
        {"it", events, 1, "  (%d evento)"},     {"it", events, 24, "  (%d eventi)"},
        {"pt", events, 1, "  (%d evento)"},     {"pt", hours, 3, "SDNN - %d horas"},
        {"en", hours, 1, "SDNN - %d hour"},     {"en", events, 0, "  (%d events)"},
        {"es", hours, 1, "SDNN - %d hora"},     {"es", events, 2, "  (%d eventos)"},
    };
    // The form depends on n in the selected language: Italian switches to "eventi" at 24, and
    // English takes the plural for 0.
    for (const auto& c : counts) {
        i18n::setLanguage(c.language);
        EXPECT_EQ(i18n::translatePlural(i18n::kDefaultDomain, c.id, c.n), c.form) << c.language << " " << c.n;
    }
    // An id no catalog knows: the singular for one, the plural otherwise.
    const i18n::PluralId unknown = i18n::pluralId("%d cosa", "%d cosas");
    EXPECT_EQ(i18n::translatePlural(i18n::kDefaultDomain, unknown, 1), "%d cosa");
    EXPECT_EQ(i18n::translatePlural(i18n::kDefaultDomain, unknown, 5), "%d cosas");
    // Ends on Spanish, the language that matches the fixture's locale, since the chosen language
    // outlives this test.
    i18n::setLanguage("es");
}

TEST_F(LocaleText, ShortDatesAndTimes)
{
    // Spanish short forms are day/month/year with no leading zero on day or month but with
    // zero-padded hours ("1/1/2026 08:00"). Only localeDateTimeText adds seconds, and
    // isoDateTimeText ignores the locale.
    const double t = encodeDateTime(2009, 6, 17, 14, 30, 5);
    EXPECT_EQ(shortDateText(t), QStringLiteral("17/6/2009"));
    EXPECT_EQ(shortDateClockText(t), QStringLiteral("17/6/2009 14:30"));
    EXPECT_EQ(shortDateClockText(encodeDateTime(2026, 1, 1, 8, 0, 0)), QStringLiteral("1/1/2026 08:00"));
    EXPECT_EQ(localeDateTimeText(t), QStringLiteral("17/6/2009 14:30:05"));
    EXPECT_EQ(isoDateTimeText(t), QStringLiteral("2009-06-17T14:30:05"));
}

// Every language shows a date with its whole year, in its own order, where
// the locale's short form has two digits.
TEST_F(LocaleText, ShortDatesShowFourDigitYearsInEveryLanguage)
{
    // The locale's two-digit year is widened to exactly "yyyy" and never "yyyyy", and each locale
    // keeps its own order: the United States puts the month first, 12/14/2026.
    const QDate date(2026, 12, 14);
    const struct {
        QLocale locale;
        const char* shown;
    } cases[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), "14/12/2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/14/2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "14/12/2026"},
        {QLocale(QLocale::Italian, QLocale::Italy), "14/12/2026"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "14/12/2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortDateText(date, c.locale), QString::fromLatin1(c.shown)) << c.locale.name().toStdString();
        EXPECT_TRUE(shortDateFormat(c.locale).contains(QLatin1String("yyyy"))) << c.locale.name().toStdString();
        EXPECT_FALSE(shortDateFormat(c.locale).contains(QLatin1String("yyyyy"))) << c.locale.name().toStdString();
    }
}

TEST_F(LocaleText, DateTimeOptionsReadIsoFirstThenTheLocaleForm)
{
    // Accepted: ISO, then the locale's short form with or without seconds or time and with two- or
    // four-digit years, with surrounding spaces trimmed. An empty text, a word or an impossible
    // date such as 31 February is refused, and the value is not checked after a refusal.
    const double t = encodeDateTime(2026, 12, 11, 8, 30, 0);
    const struct {
        const char* text;
        bool ok;
        double expected;
    } cases[] = {
        {"2026-12-11T08:30:00", true, t},
        {"11/12/26 08:30:00", true, t},
        {"11/12/26 08:30", true, t},
        {"11/12/26", true, encodeDateTime(2026, 12, 11)},
        {"11/12/2026 08:30", true, t},
        {"  2026-12-11T08:30:00 ", true, t},
        {"", false, 0},
        {"mañana", false, 0},
        {"31/2/26 08:30", false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(readDateTimeOption(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.expected, 1e-9) << c.text;
        }
    }
    // What is written reads back.
    double back = 0;
    // Text written by localeDateTimeText reads back to the same instant, so an option saved that
    // way can be loaded again.
    ASSERT_TRUE(readDateTimeOption(localeDateTimeText(t), back));
    EXPECT_NEAR(back, t, 1e-9);
}
