// The shell's plain helpers: language choice, help file, type labels, the
// main window's settings, catalog scan, and the user's date texts.
#include "app/helpFile.h"
#include "app/interfaceLanguage.h"
#include "app/mainFormSettings.h"
#include "app/typeLabels.h"
#include "model/beatClassification.h"
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "support/tempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>

using namespace holter;

TEST(InterfaceLanguage, ConfiguredCodeWinsElseTheSystemLanguage)
{
    struct Case {
        const char* configured;
        QLocale::Language system;
        const char* expected;
    } cases[] = {
        {"it", QLocale::Spanish, "it"},
        {"pt_BR", QLocale::English, "pt_BR"},
        {"", QLocale::English, "en"},
        {"", QLocale::Spanish, "es"},
        {"", QLocale::Italian, "it"},
        {"", QLocale::Portuguese, "pt"},
        {"", QLocale::French, "en"},
        {"", QLocale::AnyLanguage, "en"},
        // A code that is not one never reaches a catalog path.
        {"../../etc", QLocale::Spanish, "es"},
        {"es/../x", QLocale::Italian, "it"},
        {"EN", QLocale::Portuguese, "pt"},
        {"es_es", QLocale::French, "en"},
        {"spanish", QLocale::Spanish, "es"},
        {"es ", QLocale::Spanish, "es"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseInterfaceLanguage(c.configured, c.system), c.expected)
            << "configured \"" << c.configured << "\"";
}

TEST(HelpFile, OnlyAPlainPdfNameInTheLocaleFolder)
{
    const std::filesystem::path dir = "/opt/holter/locale";
    const std::filesystem::path fallback = dir / "Mirovanta Holter 3.pdf";
    EXPECT_EQ(helpFilePath(dir, "Mirovanta Holter 3.pdf"), fallback);
    EXPECT_EQ(helpFilePath(dir, "Manual de usuario.pdf"), dir / "Manual de usuario.pdf");
    for (const char* bad : {"", ".pdf", "../manual.pdf", "en/manual.pdf", "/tmp/x.pdf", "a\\b.pdf", "manual.sh",
                            "manual.pdf.desktop", "..pdf", "manual\n.pdf"})
        EXPECT_EQ(helpFilePath(dir, bad), fallback) << bad;
}

TEST(MainFormSettings, DefaultsThenRoundTrip)
{
    TempDir dir;
    const auto ini = dir.path() / "sub" / "settings.ini";
    {
        Settings settings(ini);
        const MainFormSettings first = MainFormSettings::read(settings);
        EXPECT_TRUE(first.showToolbar);
        EXPECT_TRUE(first.autoUpdateResults);
        MainFormSettings changed;
        changed.showToolbar = false;
        changed.autoUpdateResults = false;
        changed.write(settings);
    }
    {
        Settings settings(ini);
        const MainFormSettings again = MainFormSettings::read(settings);
        EXPECT_FALSE(again.showToolbar);
        EXPECT_FALSE(again.autoUpdateResults);
        EXPECT_EQ(settings.value("MainForm/ShowToolbar"), "false");
        // A hand-edited value that is no boolean gives the default.
        settings.setValue("MainForm/ShowToolbar", "maybe");
        EXPECT_TRUE(MainFormSettings::read(settings).showToolbar);
    }
}

struct TypeLabelsTest : ::testing::Test {
    void TearDown() override
    {
        TBeatClassification::clearBasicTypeLabels();
        i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        i18n::setLanguage("es");
    }
};

TEST_F(TypeLabelsTest, TranslatedLabelsOrTheTokensOnADuplicate)
{
    i18n::initialize(HOLTER_TEST_APP_LOCALE_DIR);
    i18n::setLanguage("yy");
    EXPECT_EQ(applyTypeLabels(), "");
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(0), "Nn");
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(4), "Uu");

    i18n::setLanguage("xx");
    const std::string problem = applyTypeLabels();
    EXPECT_NE(problem, "");
    const char* plain[] = {"N", "V", "F", "S", "U"};
    for (int code = 0; code < 5; ++code)
        EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(code), plain[code]);

    // A catalog without the domain leaves the tokens' own texts.
    i18n::setLanguage("zz");
    EXPECT_EQ(applyTypeLabels(), "");
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(1), "%V");
}

// The language object sets the catalogs' language and the labels together
// and gives back what was in force before, also after a refused catalog.
TEST_F(TypeLabelsTest, TheInterfaceLocaleSetsTheLanguageAndLabelsForItsLife)
{
    i18n::initialize(HOLTER_TEST_APP_LOCALE_DIR);
    i18n::setLanguage("es");
    const char* before[] = {"A", "B", "C", "D", "E"};
    for (int code = 0; code < 5; ++code)
        TBeatClassification::setBasicTypeLabel(code, before[code]);
    struct Case {
        const char* language;
        const char* first;
        bool refused;
    } cases[] = {{"yy", "Nn", false}, {"xx", "N", true}};
    for (const Case& c : cases) {
        {
            const TInterfaceLocale locale(c.language);
            EXPECT_EQ(i18n::language(), c.language);
            EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(0), c.first) << c.language;
            EXPECT_EQ(locale.typeLabelProblem().empty(), !c.refused) << c.language;
        }
        EXPECT_EQ(i18n::language(), "es");
        for (int code = 0; code < 5; ++code)
            EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(code), before[code]) << c.language;
    }
}

TEST(I18nCatalogs, ListsTheLanguagesWithACatalogOfTheDomainSorted)
{
    TempDir dir;
    auto plant = [&](const std::string& lang, const std::string& domain) {
        std::filesystem::create_directories(dir.path() / lang / "LC_MESSAGES");
        std::ofstream(dir.path() / lang / "LC_MESSAGES" / (domain + ".mo")) << "x";
    };
    plant("pt", "default");
    plant("es", "default");
    plant("it", "default");
    plant("en", "HolterReport");
    std::filesystem::create_directories(dir.path() / "fr" / "LC_MESSAGES" / "default.mo"); // a folder
    std::ofstream(dir.path() / "README") << "not a language";
    EXPECT_EQ(i18n::availableLanguages(dir.path(), "default"), (std::vector<std::string>{"es", "it", "pt"}));
    EXPECT_EQ(i18n::availableLanguages(dir.path(), "HolterReport"), (std::vector<std::string>{"en"}));
    EXPECT_TRUE(i18n::availableLanguages(dir.path() / "missing", "default").empty());
}

TEST(I18nStartUp, NumbersKeepAPointAfterTheApplicationSetsTheLocale)
{
    // A decimal-comma locale when one is installed; plain "C" otherwise.
    const char* comma = nullptr;
    for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "it_IT.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    std::setlocale(LC_NUMERIC, "C");
    if (comma)
        setenv("LC_ALL", comma, 1);
    {
        int argc = 1;
        char name[] = "test_app";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", 2.5);
        EXPECT_STREQ(text, "2.50");
        EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
    }
    unsetenv("LC_ALL");
}

TEST(DateText, ReadsTheShortDateAndAnOptionalTime)
{
    const QLocale spain(QLocale::Spanish, QLocale::Spain);   // d/M/yy
    const QLocale us(QLocale::English, QLocale::UnitedStates); // M/d/yy
    const QLocale germany(QLocale::German, QLocale::Germany); // dd.MM.yy
    const QDate today(2026, 12, 12);
    struct Case {
        const QLocale* locale;
        const char* text;
        QDateTime expected; // invalid: refused
    } cases[] = {
        {&spain, "5/3/26", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {&spain, " 05/03/2026  9:07 ", QDateTime(QDate(2026, 3, 5), QTime(9, 7))},
        {&spain, "5/3/26 09:07:45", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 45))},
        {&spain, "5-3-26 9", QDateTime(QDate(2026, 3, 5), QTime(9, 0))},
        {&spain, "1/1/76", QDateTime(QDate(1976, 1, 1), QTime(0, 0))},
        {&spain, "1/1/75", QDateTime(QDate(2075, 1, 1), QTime(0, 0))},
        {&us, "3/5/26 9:07 PM", QDateTime(QDate(2026, 3, 5), QTime(21, 7))},
        {&us, "3/5/26 12:30 am", QDateTime(QDate(2026, 3, 5), QTime(0, 30))},
        {&germany, "05.03.26 23:59:59", QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59))},
        {&spain, "", QDateTime()},
        {&spain, "hoy", QDateTime()},
        {&spain, "31/2/26", QDateTime()},
        {&spain, "5/3", QDateTime()},
        {&spain, "5/3/26 24:00", QDateTime()},
        {&spain, "5/3/26 10:60", QDateTime()},
        {&spain, "5/3/26 10:00:00:00", QDateTime()},
        {&us, "3/5/26 13:00 PM", QDateTime()},
        {&spain, "5/3/202600", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseShortDateTime(QString::fromUtf8(c.text), *c.locale, today), c.expected)
            << c.text << " in " << c.locale->name().toStdString();
}

TEST(DateText, LongTimeFormatWithoutTheZone)
{
    EXPECT_EQ(longTimeFormat(QLocale(QLocale::Spanish, QLocale::Spain)), "H:mm:ss");
    EXPECT_EQ(longTimeFormat(QLocale(QLocale::English, QLocale::UnitedStates)), "h:mm:ss AP");
    EXPECT_EQ(longTimeFormat(QLocale(QLocale::Italian, QLocale::Italy)), "HH:mm:ss");
}

TEST(DateText, RecordingTimesRoundTripToTheMillisecond)
{
    const double start = encodeDateTime(2026, 3, 5, 9, 47, 0);
    for (int hour = 0; hour <= 48; ++hour) {
        const double seconds = hour * 3600.0;
        const double at = recordingTimeToDateTime(start, seconds);
        EXPECT_EQ(dateTimeToRecordingTime(start, at), seconds) << hour;
        const QString clock = QStringLiteral("%1:47").arg((9 + hour) % 24, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(formatDateTime(QStringLiteral("hh:nn"), at), clock) << hour;
        // A date-time built the naive way lands on the same second.
        EXPECT_EQ(dateTimeToRecordingTime(start, start + hour / 24.0), seconds) << hour;
    }
    EXPECT_EQ(dateTimeToRecordingTime(start, recordingTimeToDateTime(start, 12.3456)), 12.346);
    EXPECT_EQ(dateTimeToRecordingTime(start, start - 1.0 / 86400), -1.0);
}
