#pragma once
// Start-up of the workstation in a temporary folder: its own settings file,
// database folder and catalogs; the prompts recorded instead of shown.
#include "app/appPaths.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "support/qtApp.h"
#include "model/beatClassification.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/i18n.h"
#include "platform/ui/userMessages.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct RecordedPrompts : holter::IUserMessages {
    RecordedPrompts() { previous = holter::setUserMessages(this); }
    ~RecordedPrompts() { holter::setUserMessages(previous); }

    void showMessage(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
    void showInformation(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
    void showError(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
    Answer askYesNo(QWidget*, const QString& text, Answer harmless) override
    {
        texts.push_back(text.toStdString());
        return harmless;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(QWidget*, const holter::FileQuestion&) override { return {}; }
    QString chooseSaveFile(QWidget*, const holter::FileQuestion&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&, const QString&) override { return std::nullopt; }
    std::optional<QFont> chooseFont(QWidget*, const QFont&, const QString&) override { return std::nullopt; }
    bool openUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }

    std::vector<std::string> texts;
    std::vector<QUrl> urls;
    holter::IUserMessages* previous = nullptr;
};

struct ShellTest : ::testing::Test {
    TempDir dir;
    RecordedPrompts prompts;
    std::unique_ptr<holter::AppContext> app;

    void SetUp() override { testApp(); }
    void TearDown() override
    {
        app.reset();
        TBeatClassification::clearBasicTypeLabels();
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage("es");
    }

    holter::AppPaths paths(const std::filesystem::path& localeDir = HOLTER_TEST_LOCALE_DIR) const
    {
        return {localeDir, dir.path() / "data" / "HOLTER.DB", dir.path() / "config" / "settings.ini"};
    }

    // The language the configuration names before the program starts.
    void configureLanguage(const std::string& code)
    {
        TRawFileHolterDatabase db(paths().databaseFolder, paths().settingsPath);
        db.setConfig("language/application", code);
    }

    TMainForm& start(QLocale::Language system = QLocale::Spanish,
                     const std::filesystem::path& localeDir = HOLTER_TEST_LOCALE_DIR)
    {
        holter::i18n::initialize(localeDir);
        app = std::make_unique<holter::AppContext>(holter::AppContext::Options{paths(localeDir), system});
        return *app->mainForm();
    }
    void stop() { app.reset(); }
};
