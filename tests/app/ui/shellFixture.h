#pragma once
// Start-up of the workstation in a temporary folder: its own settings file,
// database folder and catalogs; the prompts recorded instead of shown.
#include "app/appPaths.h"
#include "app/ui/Main.h"
#include "app/ui/appContext.h"
#include "app/ui/fOpenStudy.h"
#include "support/qtApp.h"
#include "model/beatClassification.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/i18n.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>


// Selects the study numbered `id` in the open-study dialog's list.
inline void selectStudy(TFormOpenStudy& d, int id)
{
    for (int i = 0; i < d.listStudies->topLevelItemCount(); ++i)
        if (d.listStudies->topLevelItem(i)->text(0).toInt() == id)
            d.listStudies->setCurrentItem(d.listStudies->topLevelItem(i));
}

struct ShellTest : ::testing::Test {
    TempDir dir;
    ScriptedMessages prompts;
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
    // Started and shown at a working size, the main window active.
    TMainForm& startShown()
    {
        TMainForm& w = start();
        w.resize(1100, 760);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTest::qWait(20);
        return w;
    }
    // The main window active again (a modal dialog took it) and the action
    // rules run, as when the loop falls idle. A dialog that went down may
    // stay the focus window offscreen (no window manager hands the focus
    // back): a shortcut would then miss.
    static void idle(TMainForm& w)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QGuiApplication::focusWindow() != w.windowHandle() || QApplication::activeWindow() != &w) {
            w.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }));
        }
        w.actionList().updateAll();
    }
    void stop() { app.reset(); }
    // The started workstation's database.
    TRawFileHolterDatabase& database() const { return *app->database(); }
};
