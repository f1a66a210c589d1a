// The plain rules behind the settings dialogs and the gain and leads
// actions: number, time and lead inputs, archive names, beat colours,
// language lists, and what reaches the active study.
#include "app/aboutText.h"
#include "app/activeStudySettings.h"
#include "app/colorCodes.h"
#include "app/languageChoices.h"
#include "app/settingsInputs.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "support/acquiredStudy.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

using namespace holter;

TEST(SettingsInputs, PositiveNumbersAreReadWholeWithACommaAsThePoint)
{
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"120", "120"},     {" 2.5 ", "2.5"}, {"2,5", "2.5"}, {".5", ".5"},  {"+3", "+3"},
        {"0", nullptr},     {"0.0", nullptr}, {"-1", nullptr}, {"", nullptr}, {"abc", nullptr},
        {"2abc", nullptr},  {"2,5,1", nullptr}, {"1e3", nullptr}, {",", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = positiveNumberText(c.typed);
        if (c.stored)
            EXPECT_EQ(got.value_or("<refused>"), c.stored) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed << " gave " << *got;
    }
}

TEST(SettingsInputs, TimesOfDayFromTheMaskedInput)
{
    struct Case {
        const char* typed;
        int minutes; // -1: refused
    } cases[] = {
        {"12:00", 720}, {" 9:30", 570}, {"9 :30", 570}, {"09:05", 545}, {"23:59", 1439}, {"00:00", 0},
        {"24:00", -1},  {"12:60", -1},  {"  :  ", -1},  {":", -1},      {"12:5 ", -1},   {"1230", -1},
    };
    for (const Case& c : cases) {
        const auto t = readTimeOfDay(QString::fromLatin1(c.typed));
        if (c.minutes < 0)
            EXPECT_FALSE(t) << c.typed;
        else
            EXPECT_EQ(t ? t->hour() * 60 + t->minute() : -1, c.minutes) << c.typed;
    }
}

TEST(SettingsInputs, TimesOfDayAreStoredAsTheAnalysesReadThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"9:30", "09:30"}, {"9 :30", "09:30"}, {" 9:30", "09:30"}, {"23:59", "23:59"}, {"0:00", "00:00"},
        {"24:00", ""},      {"  :  ", ""},
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(storedTimeOfDay(QString::fromLatin1(typed)).value_or(""), stored) << typed;
}

TEST(SettingsInputs, LeadNamesNeedAVisibleCharacterAndNoSeparator)
{
    EXPECT_TRUE(isValidLeadName("V5"));
    EXPECT_TRUE(isValidLeadName("  II "));
    EXPECT_FALSE(isValidLeadName(""));
    EXPECT_FALSE(isValidLeadName(" \t "));
    EXPECT_FALSE(isValidLeadName(QString(QChar(7))));
    EXPECT_FALSE(isValidLeadName("V1;2=x"));
}

TEST(SettingsInputs, ArchiveNamesCannotLeaveTheFolder)
{
    EXPECT_EQ(archiveFileName("Archivo Holter", "Juan", "Pérez"), "Archivo Holter - Juan Pérez.zip");
    EXPECT_EQ(archiveFileName("Archivo Holter", "a/../b", "c\\d\te"), "Archivo Holter - a_.._b c_d_e.zip");
    EXPECT_EQ(archiveFileName("..", "", ""), "_. -  .zip");
}

TEST(ColorCodes, DefaultsStoredValuesAndBlack)
{
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db(dir.path() / "db", dir.path() / "settings.ini");
    auto colours = [&] {
        std::vector<std::uint32_t> out;
        for (const ColorCode& c : readColorCodes(db))
            out.push_back(c.color);
        return out;
    };
    // Nothing stored: the store's own defaults.
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0, 255, 127, 16711680, 49087}));
    db.setConfig("colorCode/V", "0");
    db.setConfig("colorCode/S", "65280");
    db.setConfig("colorCode/U", "junk");
    const auto read = readColorCodes(db);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[1].label, "V");
    // A stored black stays black; unreadable text takes the dialog's default.
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{0, 0, 127, 65280, 0}));
    writeColorCodes(db, read);
    EXPECT_EQ(db.getConfig("colorCode/V"), "0");
    EXPECT_EQ(db.getConfig("colorCode/U"), "0");
}

TEST(LanguageChoices, CatalogsFoundNamedAndMatchedWithoutCase)
{
    TempDir dir;
    for (const char* lang : {"it", "en", "Bad..", "pt"}) {
        std::filesystem::create_directories(dir.path() / lang / "LC_MESSAGES");
        std::ofstream(dir.path() / lang / "LC_MESSAGES" / "default.mo") << "x";
    }
    std::filesystem::create_directories(dir.path() / "es" / "LC_MESSAGES");
    std::ofstream(dir.path() / "es" / "LC_MESSAGES" / "HolterReport.mo") << "x";

    const LanguageChoices app = languageChoices(dir.path(), "default");
    EXPECT_EQ(app.codes, (std::vector<std::string>{"", "en", "it", "pt"}));
    ASSERT_EQ(app.names.size(), 4u);
    EXPECT_EQ(app.indexOf("IT"), 2);
    EXPECT_EQ(app.indexOf("fr"), 0);
    EXPECT_EQ(app.indexOf(""), 0);
    EXPECT_EQ(languageChoices(dir.path(), "HolterReport").codes, (std::vector<std::string>{"", "es"}));
}

TEST(AboutText, VersionAndPlaceholderAddresses)
{
    i18n::setLanguage("es");
    EXPECT_TRUE(aboutVersionText().startsWith("versión 3.09 ("));
    EXPECT_TRUE(aboutVersionText().endsWith(")"));
    EXPECT_EQ(supportMailUrl().scheme(), "mailto");
    EXPECT_TRUE(supportMailUrl().toString().endsWith(".invalid"));
    EXPECT_TRUE(webSiteUrl().host().endsWith(".invalid"));
}

namespace {

struct CountingDatabase : TRawFileHolterDatabase {
    using TRawFileHolterDatabase::TRawFileHolterDatabase;
    void saveStudy(THolterStudy* study) override
    {
        ++saves;
        TRawFileHolterDatabase::saveStudy(study);
    }
    int saves = 0;
};

} // namespace

TEST(ActiveStudySettings, GainAndLeadsChangeTheStudyOnlyWhenTheyDiffer)
{
    ScopedTypeLabels labels;
    TempDir dir;
    CountingDatabase db(dir.path() / "db", dir.path() / "settings.ini");
    THolterStudy* study = newAcquiredStudy(db, 200, 4);
    study->signal->setRange(-4, 4);
    ASSERT_EQ(study->signal->channelCount, 2);

    EXPECT_DOUBLE_EQ(studyGain(*study), 4.0);
    EXPECT_FALSE(applyStudyGain(*study, db, 4.0));
    EXPECT_EQ(db.saves, 0);
    EXPECT_TRUE(applyStudyGain(*study, db, 2.5));
    EXPECT_EQ(db.saves, 1);
    EXPECT_DOUBLE_EQ(study->signal->minValue, -2.5);
    EXPECT_DOUBLE_EQ(study->signal->maxValue, 2.5);

    // Two channels: the third name is neither read nor written.
    study->signal->channels[0]->setName("I");
    study->signal->channels[1]->setName("II");
    EXPECT_EQ(studyLeadCount(*study), 2);
    EXPECT_EQ(studyLeadNames(*study), (LeadNames{"I", "II", ""}));
    EXPECT_FALSE(applyStudyLeads(*study, db, {"I", "II", "whatever"}));
    EXPECT_EQ(db.saves, 1);
    EXPECT_TRUE(applyStudyLeads(*study, db, {"I", "V5", ""}));
    EXPECT_EQ(db.saves, 2);
    EXPECT_STREQ(study->signal->channels[1]->getName(), "V5");

    // Refused by the disk: told, and the study keeps what is stored, so
    // neither the strips nor a later save take the refused values.
    // The text says what was not stored, that the study is as it was, and
    // why, naming the study's own file rather than its journal.
    const std::pair<std::string, std::function<void()>> refusals[] = {
        {"No se pudo guardar la ganancia del estudio ", [&] { applyStudyGain(*study, db, 1.0); }},
        {"No se pudieron guardar los nombres de las derivaciones del estudio ",
         [&] { applyStudyLeads(*study, db, {"aVR", "aVL", ""}); }},
    };
    for (const auto& [told, apply] : refusals) {
        FileSizeLimit full(16);
        try {
            apply();
            ADD_FAILURE() << told << "stored";
        } catch (const holter::StudyEditError& e) {
            const std::string text = e.what();
            EXPECT_TRUE(text.starts_with(told + std::to_string(study->id) + ": ")) << text;
            EXPECT_NE(text.find("El estudio quedó como estaba"), std::string::npos) << text;
            EXPECT_EQ(text.find("journal"), std::string::npos) << text;
        }
    }
    EXPECT_DOUBLE_EQ(study->signal->minValue, -2.5);
    EXPECT_DOUBLE_EQ(study->signal->maxValue, 2.5);
    EXPECT_EQ(studyLeadNames(*study), (LeadNames{"I", "V5", ""}));
    db.closeStudy(study);
}
