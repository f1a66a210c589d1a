// Start-up and end of the workstation: what it creates, what it remembers,
// the language it chooses, and the order in which it closes study windows.
#include "views/ui/fEventEdit.h"
#include "app/ui/shellFixture.h"
#include "support/modalDriver.h"

#include "app/ui/fSplash.h"
#include "app/ui/fStudyData.h"
#include "recorders/acquireDialog.h"
#include "recorders/ui/fAcquire.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "platform/settings.h"
#include "views/ui/fCreateBeatSubclass.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <map>
#include <fstream>
#include <optional>
#include <set>

namespace {

QMenu* topMenu(TMainForm& w, int index)
{
    return w.menuBar()->actions().at(index)->menu();
}

// The letter an entry's access key is, upper case; null without one.
QChar accessKey(const QString& caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    return key.isEmpty() ? QChar() : QChar(key[0].key()).toUpper();
}

} // namespace

TEST_F(ShellTest, FirstStartCreatesTheDatabaseAndRemembersTheWindowAtTheEnd)
{
    ASSERT_FALSE(std::filesystem::exists(paths().databaseFolder));
    TMainForm& w = start();
    EXPECT_TRUE(std::filesystem::is_directory(paths().databaseFolder));
    EXPECT_EQ(w.windowTitle(), "Mirovanta Holter 3");
    EXPECT_FALSE(w.ToolBar1->isHidden());
    EXPECT_TRUE(w.ConfigAutoUpdateResults->isChecked());
    EXPECT_TRUE(w.panelAnalysisProgress->isHidden());
    EXPECT_EQ(w.analysisProgressBar->maximum(), 100);
    EXPECT_EQ(app->interfaceLanguage(), "es");
    EXPECT_TRUE(prompts.texts.empty());

    // Hide the tool bar and turn automatic updating off, then end.
    w.ActionShowToolbar->trigger();
    w.ConfigAutoUpdateResults->trigger();
    EXPECT_TRUE(w.ToolBar1->isHidden());
    EXPECT_FALSE(w.ConfigAutoUpdateResults->isChecked());
    w.actionList().updateAll();
    EXPECT_FALSE(w.ActionShowToolbar->isChecked());
    stop();
    {
        holter::Settings settings(paths().settingsPath);
        EXPECT_EQ(settings.value("MainForm/ShowToolbar"), "false");
        EXPECT_EQ(settings.value("MainForm/AutoUpdateResults"), "false");
    }

    TMainForm& again = start();
    EXPECT_TRUE(again.ToolBar1->isHidden());
    EXPECT_FALSE(again.ConfigAutoUpdateResults->isChecked());
    again.actionList().updateAll();
    EXPECT_FALSE(again.ActionShowToolbar->isChecked());
    again.ActionShowToolbar->trigger();
    EXPECT_FALSE(again.ToolBar1->isHidden());
}

TEST_F(ShellTest, LanguageFromTheConfigurationElseTheSystem)
{
    start(QLocale::Italian);
    EXPECT_EQ(app->interfaceLanguage(), "it");
    stop();
    TMainForm& english = start(QLocale::French);
    EXPECT_EQ(app->interfaceLanguage(), "en");
    EXPECT_EQ(topMenu(english, 0)->title(), "&File");
    EXPECT_EQ(english.windowTitle(), "Mirovanta Holter 3");
    stop();
    configureLanguage("pt");
    start(QLocale::English);
    EXPECT_EQ(app->interfaceLanguage(), "pt");
    stop();
    // A stored code that is not a language code counts as empty.
    configureLanguage("../es");
    start(QLocale::Italian);
    EXPECT_EQ(app->interfaceLanguage(), "it");
}

TEST_F(ShellTest, QtsOwnTextsDatesAndNumbersFollowTheInterfaceLanguage)
{
    const QLocale before;
    const holter::TScopedUserMessages realBoxes(nullptr);
    struct Case {
        const char* language;
        const char* yes;
        const char* date;
        QChar point;
    } cases[] = {
        {"es", "&Sí", "1 enero 2026", u','},
        {"it", "&Sì", "1 gennaio 2026", u','},
        {"en", "&Yes", "1 January 2026", u'.'},
    };
    for (const Case& c : cases) {
        configureLanguage(c.language);
        start(QLocale::English);
        EXPECT_EQ(QLocale().toString(QDate(2026, 1, 1), QStringLiteral("d MMMM yyyy")), QString::fromUtf8(c.date));
        EXPECT_EQ(QLocale().decimalPoint(), c.point) << c.language;
        ModalDriver driver;
        QString yes;
        driver.then([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            yes = box->button(QMessageBox::Yes)->text();
            box->button(QMessageBox::No)->click();
        });
        EXPECT_FALSE(holter::userMessages().confirmDeletion(nullptr, QStringLiteral("?")));
        EXPECT_EQ(yes, QString::fromUtf8(c.yes)) << c.language;
        stop();
        EXPECT_EQ(QLocale(), before) << "the default comes back";
    }
}

TEST_F(ShellTest, ACatalogTranslatesTheMenusAndNamesTheManual)
{
    // gettext ignores the chosen language under the plain C locale, as in
    // minimal containers; start-up must make it count.
    const QByteArray oldMessages = qgetenv("LC_MESSAGES");
    const QByteArray oldAll = qgetenv("LC_ALL");
    qputenv("LC_MESSAGES", "C");
    qunsetenv("LC_ALL");
    configureLanguage("yy");
    TMainForm& w = start(QLocale::Spanish, HOLTER_TEST_APP_LOCALE_DIR);
    oldMessages.isNull() ? qunsetenv("LC_MESSAGES") : qputenv("LC_MESSAGES", oldMessages);
    if (!oldAll.isNull())
        qputenv("LC_ALL", oldAll);
    EXPECT_EQ(topMenu(w, 0)->title(), "&File-yy");
    EXPECT_EQ(topMenu(w, 1)->title(), "&Estudio");
    EXPECT_EQ(w.helpFile().toStdString(), (std::filesystem::path(HOLTER_TEST_APP_LOCALE_DIR) / "Manual yy.pdf").string());
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(1), "Vv");
    EXPECT_EQ(w.windowTitle(), "Mirovanta Holter 3");
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(ShellTest, ACatalogWithTwoEqualTypeLabelsFallsBackAndTheWindowStaysUsable)
{
    configureLanguage("xx");
    TMainForm& w = start(QLocale::Spanish, HOLTER_TEST_APP_LOCALE_DIR);
    ASSERT_EQ(prompts.texts.size(), 1u);
    const char* plain[] = {"N", "V", "F", "S", "U"};
    for (int code = 0; code < 5; ++code)
        EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(code), plain[code]);
    EXPECT_EQ(topMenu(w, 0)->title(), "&File-xx");
    EXPECT_EQ(w.viewAction(holter::View::Report)->text(), "&Report-xx");
    EXPECT_EQ(w.viewAction(holter::View::Report)->statusTip(), "Report preview-xx");
    // The catalog names a file outside the locale folder: the manual keeps
    // its own name.
    EXPECT_EQ(w.helpFile().toStdString(),
              (std::filesystem::path(HOLTER_TEST_APP_LOCALE_DIR) / "Mirovanta Holter 3.pdf").string());
    w.ActionShowToolbar->trigger();
    EXPECT_TRUE(w.ToolBar1->isHidden());
    EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST_F(ShellTest, TheCatalogProblemIsShownInARealBoxThatCanBeDismissed)
{
    configureLanguage("xx");
    ModalDriver driver;
    QString shown;
    driver.then([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    std::optional<holter::TScopedUserMessages> realBoxes(std::in_place, nullptr);
    TMainForm& w = start(QLocale::Spanish, HOLTER_TEST_APP_LOCALE_DIR);
    realBoxes.reset();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_STREQ(TBeatClassification::getBasicTypeLabel(0), "N");
    EXPECT_EQ(w.windowTitle(), "Mirovanta Holter 3");
}

TEST_F(ShellTest, ClosingTheMainWindowClosesTheStudyWindowsLastFirst)
{
    TMainForm& w = start();
    std::vector<int> closed;
    struct Child : QWidget {
        Child(int n, std::vector<int>& log) : n(n), log(log) {}
        void closeEvent(QCloseEvent* e) override
        {
            log.push_back(n);
            QWidget::closeEvent(e);
        }
        int n;
        std::vector<int>& log;
    };
    for (int n = 1; n <= 3; ++n) {
        auto* sub = w.mdiArea()->addSubWindow(new Child(n, closed));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    // The first window has the focus: "active" still follows the area's
    // current window, also while the main window is not active.
    w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().front());
    EXPECT_EQ(w.activeStudyWindow(), w.mdiArea()->subWindowList().front());
    w.FileExit->trigger();
    EXPECT_EQ(closed, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST_F(ShellTest, MenusAndToolBarCarryEveryActionWithItsHints)
{
    TMainForm& w = start();
    const QStringList titles = [&] {
        QStringList out;
        for (QAction* a : w.menuBar()->actions())
            out << a->text();
        return out;
    }();
    EXPECT_EQ(titles, (QStringList{"&Archivo", "&Estudio", "&Ver", "&Configurar", "&Utilidades", "A&yuda"}));
    EXPECT_EQ(w.StudyData->text(), "&Datos del estudio...");
    EXPECT_EQ(w.StudyData->toolTip(), "Datos del estudio");
    EXPECT_EQ(w.FileSaveReport->toolTip(), "Guardar informe");
    EXPECT_EQ(w.FileImport->toolTip(), "Importar grabación de Mirovanta Holter 3");
    EXPECT_EQ(w.StudyUpdateResults->statusTip(),
              "Recalcular los resultados del estudio (requerido después de editar los latidos clasificados)");
    EXPECT_EQ(w.StudyUpdateResults->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.FileOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Every action is reachable, from a menu or by a key the window holds,
    // and has its picture.
    std::set<const QAction*> inMenus;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& entries) {
        for (QAction* a : entries) {
            inMenus.insert(a);
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    walk(w.menuBar()->actions());
    for (QAction* a : w.actionList().actions()) {
        const bool byKey = w.actions().contains(a) && !a->shortcut().isEmpty();
        EXPECT_TRUE(inMenus.count(a) || byKey) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }

    // Unbound actions stay disabled; the three of this window work.
    w.actionList().updateAll();
    for (QAction* a : {w.StudyData, w.viewAction(holter::View::Ecg), w.viewAction(holter::View::Report), w.HelpIndex})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {w.FileNew, w.FileExit, w.FileOpen, w.ActionShowToolbar, w.ConfigAutoUpdateResults})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // A button for every view, the study data and the update of the results;
    // the average view's button never stays down.
    std::vector<QAction*> onBar{w.StudyData, w.StudyUpdateResults};
    for (const holter::ViewEntry& v : holter::viewTable())
        onBar.push_back(w.viewAction(v.view));
    for (QAction* a : onBar)
        EXPECT_NE(w.ToolBar1->findChild<QToolButton*>(QStringLiteral("button") + a->objectName()), nullptr)
            << a->objectName().toStdString();
    auto* average = w.ToolBar1->findChild<QToolButton*>("buttonShowAverage");
    ASSERT_NE(average, nullptr);
    EXPECT_FALSE(average->isCheckable());
    auto* ecg = w.ToolBar1->findChild<QToolButton*>("buttonShowECG");
    ASSERT_NE(ecg, nullptr);
    EXPECT_TRUE(ecg->isCheckable());
    EXPECT_EQ(ecg->size(), QSize(44, 38));
}

// In every language, every entry of every menu, and every title of the
// menu bar, has an access key of its own: none is missing, no two of one
// menu share theirs.
TEST_F(ShellTest, EveryMenuEntryHasAnAccessKeyOfItsOwnInEachLanguage)
{
    for (const char* language : {"es", "en", "it", "pt"}) {
        configureLanguage(language);
        TMainForm& w = start();
        std::function<void(const QString&, const QList<QAction*>&)> check = [&](const QString& menu,
                                                                                 const QList<QAction*>& entries) {
            std::map<QChar, QString> keys;
            for (QAction* a : entries) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar key = accessKey(a->text());
                EXPECT_FALSE(key.isNull()) << language << " " << menu.toStdString() << ": "
                                           << a->text().toStdString() << " has no access key";
                if (!key.isNull()) {
                    EXPECT_TRUE(keys.emplace(key, a->text()).second)
                        << language << " " << menu.toStdString() << ": " << a->text().toStdString() << " and "
                        << keys[key].toStdString();
                }
            }
            for (QAction* a : entries)
                if (a->menu())
                    check(a->text(), a->menu()->actions());
        };
        check(QStringLiteral("menu bar"), w.menuBar()->actions());
        stop();
    }
}

TEST(Splash, ShowsAtOnceAndClosesWhenTheLoopRuns)
{
    testApp();
    TSplashScreen splash(30);
    TFormSplash* window = splash.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(577, 370));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Only the event loop closes it.
    QTest::qWait(200);
    EXPECT_EQ(splash.window(), nullptr);
    splash.close();
    EXPECT_EQ(splash.window(), nullptr);
    // Closed before its time (a start-up error): the timer no longer fires.
    {
        TSplashScreen early(30);
        early.close();
        EXPECT_EQ(early.window(), nullptr);
        QTest::qWait(100);
    }
}

TEST_F(ShellTest, ADatabaseThatCannotBeCreatedIsReportedAndTheWindowStillComesUp)
{
    // The database folder's parent is a file.
    std::ofstream(dir.path() / "data") << "not a folder";
    TMainForm& w = start();
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(app->database(), nullptr);
    // The language is chosen before the database, so its refusal is read
    // in the interface's language.
    EXPECT_FALSE(app->interfaceLanguage().empty());
    EXPECT_EQ(w.windowTitle(), "Mirovanta Holter 3");
    // The commands whose dialogs read or write the database stay off, so none
    // opens on a database that is not there; help and the window's own stay on.
    w.actionList().updateAll();
    for (QAction* a : {w.FileNew, w.FileOpen, w.FileOrganizer, w.FileImport, w.FileImportLegacy, w.ConfigAnalysis,
                       w.ConfigInstitutionData, w.ConfigRecordingSource, w.ConfigECGGain, w.ConfigECGLeads,
                       w.ConfigFilter, w.ConfigColorCode, w.ConfigLanguage, w.UtilClearRecorder,
                       w.UtilDumpRecorderEvents})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {w.HelpContents, w.HelpAbout, w.ActionShowToolbar})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    w.ActionShowToolbar->trigger();
    EXPECT_TRUE(w.ToolBar1->isHidden());
    stop();
    holter::Settings settings(paths().settingsPath);
    EXPECT_EQ(settings.value("MainForm/ShowToolbar"), "false");
}

// A study file the index does not list, older than the index, is moved out
// of the database folder at start-up and the user is told where, in the
// interface's language.
TEST_F(ShellTest, StartUpTellsWhichUnindexedStudyFilesItMoved)
{
    start();
    stop();
    const std::filesystem::path folder = paths().databaseFolder;
    const std::filesystem::path left = folder / "00000007.ecg";
    std::ofstream(left) << "a recording";
    std::filesystem::last_write_time(left, std::filesystem::last_write_time(folder / "STUDIES") - std::chrono::hours(1));
    prompts.texts.clear();
    prompts.kinds.clear();

    start(QLocale::English);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.kinds[0], ScriptedMessages::Warning);
    const std::filesystem::path aside = folder / TRawFileHolterDatabase::kUnindexedFolder;
    EXPECT_EQ(prompts.texts[0], "These study files were not listed in the database index and were moved to the folder \""
                                    + aside.string() + "\":\n00000007.ecg");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(aside / "00000007.ecg"));
}
