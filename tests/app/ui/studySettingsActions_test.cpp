// The settings actions with a study window: the enabling table, the gain
// and leads reaching the active study only on a change, and the main window
// with a study in each interface language.
#include "app/ui/shellFixture.h"

#include "app/ui/fGainConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "support/modalDriver.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "views/ui/ChildWin.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <map>

namespace {

struct StudySettingsTest : ShellTest {
    TMainForm& startWithStudy(const std::string& language = "")
    {
        // Copies the shared fixture's studies into the parent of the database folder before
        // `start`, so `FileOpen` can list the processed study.
        fixture::copyStudyDatabase(paths().databaseFolder.parent_path()).folder;
        // The language is configured before `start`, so the interface starts in it.
        if (!language.empty())
            configureLanguage(language);
        TMainForm& w = start();
        w.resize(1100, 760);
        w.show();
        // The window is shown and exposed before the study is opened in it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto& d = static_cast<TFormOpenStudy&>(modal);
            selectStudy(d, fixture::kProcessedStudy);
            d.btOK->click();
        });
        w.FileOpen->trigger();
        // A pending count of 0 shows that the open-study dialog was driven and confirmed.
        EXPECT_EQ(driver.pending(), 0u);
        return w;
    }
    THolterStudy* study(TMainForm& w)
    {
        // The active study window's study, or null when no study window is active.
        TMDIChild* child = holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow());
        return child ? child->study : nullptr;
    }
};

} // namespace

TEST_F(StudySettingsTest, GainAndLeadsReachTheActiveStudyOnlyOnAChange)
{
    TMainForm& w = startWithStudy();
    THolterStudy* s = study(w);
    ASSERT_NE(s, nullptr);
    w.actionList().updateAll();
    // With a study open these actions are enabled, while `HelpIndex` stays disabled.
    for (QAction* a : {w.FileClose, w.StudyReprocess, w.UtilDumpRecorderEvents, w.ConfigECGGain, w.HelpContents})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w.HelpIndex->isEnabled());

    const double gain = s->signal->maxValue;
    const std::string lead1 = s->signal->channels[0]->getName();
    {
        // Both dialogs are confirmed with nothing changed, and the gain is expected to stay as
        // read before. Each driver lives only within its block.
        ModalDriver driver;
        driver.then([](QWidget& modal) { static_cast<TFormGainConfig&>(modal).btOK->click(); });
        w.ConfigECGGain->trigger();
        ModalDriver again;
        again.then([](QWidget& modal) { static_cast<TFormLeadsConfig&>(modal).btOK->click(); });
        w.ConfigECGLeads->trigger();
    }
    EXPECT_EQ(s->signal->maxValue, gain);
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            auto& d = static_cast<TFormGainConfig&>(modal);
            EXPECT_TRUE(d.edCurrGain->isEnabled());
            // A gain of 2.5 sets the signal's maximum to 2.5 and its minimum to -2.5.
            d.edCurrGain->setText("2.5");
            d.btOK->click();
        });
        w.ConfigECGGain->trigger();
        ModalDriver again;
        again.then([](QWidget& modal) {
            auto& d = static_cast<TFormLeadsConfig&>(modal);
            d.edCurrLead[0]->setEditText("V5");
            d.btOK->click();
        });
        w.ConfigECGLeads->trigger();
    }
    EXPECT_EQ(s->signal->maxValue, 2.5);
    EXPECT_EQ(s->signal->minValue, -2.5);
    EXPECT_STREQ(s->signal->channels[0]->getName(), "V5");
    // Confirms that the first lead really changed, not that it was already V5.
    EXPECT_NE(lead1, "V5");
    // Saved: the study opened again after its window closed has both.
    w.FileClose->trigger();
    ASSERT_EQ(w.activeStudyWindow(), nullptr);
    THolterStudy* again = database().openStudy(fixture::kProcessedStudy);
    EXPECT_EQ(again->signal->maxValue, 2.5);
    EXPECT_STREQ(again->signal->channels[0]->getName(), "V5");
    database().closeStudy(again);
}

TEST_F(StudySettingsTest, MainWindowWithAStudyInItalian)
{
    TMainForm& w = startWithStudy("it");
    EXPECT_EQ(app->interfaceLanguage(), "it");
    // The first menu title stays "&File" in Italian, while the others are translated.
    EXPECT_EQ(w.menuBar()->actions().at(0)->text(), "&File");
    EXPECT_EQ(w.ConfigAnalysis->text(), "&Parametri di analisi...");
    // A temporary dialog built only to read its translated title.
    EXPECT_EQ(TFormGainConfig(&database(), 0, &w).windowTitle(), "Guadagno ECG");
    QTest::qWait(200);
    testsupport::saveShot(w, QStringLiteral("MainForm-it"));
}

// Each interface language reaches the menus and every view of a study window:
// texts the views take from tables and per-channel headers included.
struct StudyLanguageTest : StudySettingsTest, testing::WithParamInterface<const char*> {};

TEST_P(StudyLanguageTest, MenusAndViewsShowTheLanguage)
{
    struct Expected {
        const char* view;       // the "Ver" menu
        const char* tables;     // the tables view's first button
        const char* stHeader;   // a header of the ST table, one text per channel
        const char* arrhythmia; // the first node of the arrhythmia view
    };
    // Only the three instantiated languages have entries; `at` throws for any other.
    const std::map<std::string, Expected> expected = {
        {"it", {"&Visualizza", "Tabella generale", "Max. sottoslivellamento - canale 3", "Eventi ventricolari"}},
        {"en", {"&View", "General table", "Max. depression - channel 3", "Ventricular events"}},
        {"pt", {"&Ver", "Tabela geral", "Máx. depressão - canal 3", "Eventos ventriculares"}},
    };
    const std::string lang = GetParam();
    const Expected& e = expected.at(lang);
    TMainForm& w = startWithStudy(lang);
    // The third menu, at index 2, is the view menu.
    EXPECT_EQ(w.menuBar()->actions().at(2)->text(), QString::fromUtf8(e.view));
    TMDIChild* child = holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow());
    ASSERT_NE(child, nullptr);
    QTest::qWait(50);
    testsupport::saveShot(w, QStringLiteral("MainForm-%1-ECG").arg(QString::fromStdString(lang)));
    // Each view action, paired with the name that `isViewVisible` takes.
    const std::pair<QAction*, const char*> views[] = {
        {w.viewAction(holter::View::CompressedEcg), "compressedEcg"}, {w.viewAction(holter::View::Classification), "classification"},
        {w.viewAction(holter::View::Arrhythmia), "arrhythmia"},       {w.viewAction(holter::View::Average), "average"},
        {w.viewAction(holter::View::Graphics), "graphics"},           {w.viewAction(holter::View::Tables), "tables"},
        {w.viewAction(holter::View::Events), "events"},               {w.viewAction(holter::View::Conclusion), "conclusion"},
        {w.viewAction(holter::View::Pr), "pr"},                       {w.viewAction(holter::View::Hrv), "hrv"},
        {w.viewAction(holter::View::Qt), "qt"},                       {w.viewAction(holter::View::Report), "report"},
    };
    for (const auto& [action, name] : views) {
        // The enabled states are refreshed before each trigger, so the action can fire.
        w.actionList().updateAll();
        action->trigger();
        EXPECT_TRUE(child->isViewVisible(name)) << name;
        QTest::qWait(50);
        testsupport::saveShot(w, QStringLiteral("MainForm-%1-%2").arg(QString::fromStdString(lang), QLatin1String(name)));
    }
    // Searches every widget of the study window for a button with the exact text, a table column
    // header with the exact text, or a top-level tree item whose first column starts with it.
    auto shown = [&](const char* text) {
        for (const QWidget* c : child->findChildren<QWidget*>()) {
            if (const auto* b = qobject_cast<const QAbstractButton*>(c); b && b->text() == QString::fromUtf8(text))
                return true;
            if (const auto* t = qobject_cast<const QTableWidget*>(c))
                for (int i = 0; i < t->columnCount(); ++i)
                    if (t->horizontalHeaderItem(i) && t->horizontalHeaderItem(i)->text() == QString::fromUtf8(text))
                        return true;
            if (const auto* t = qobject_cast<const QTreeWidget*>(c))
                for (int i = 0; i < t->topLevelItemCount(); ++i)
                    if (t->topLevelItem(i)->text(0).startsWith(QString::fromUtf8(text)))
                        return true;
        }
        return false;
    };
    EXPECT_TRUE(shown(e.tables)) << e.tables;
    EXPECT_TRUE(shown(e.stHeader)) << e.stHeader;
    EXPECT_TRUE(shown(e.arrhythmia)) << e.arrhythmia;
}

// One run of the test for each of the three interface languages.
INSTANTIATE_TEST_SUITE_P(Languages, StudyLanguageTest, testing::Values("it", "en", "pt"));
