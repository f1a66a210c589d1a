// The settings dialogs driven as a user would: what each shows, stores and
// refuses, the actions that open them with and without a study window, and
// a picture of each where HOLTER_SHOTS points.
#include "app/ui/shellFixture.h"

#include "app/ui/fAbout.h"
#include "analysis/analysisRegistration.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "app/ui/settingsActions.h"
#include "support/fileSizeLimit.h"
#include "support/modalDriver.h"
#include "support/shots.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <optional>

namespace {

// Shows a dialog and lets `act` work on it; a dialog that `act` left open
// is cancelled (and the test fails), so a refusal never hangs the run.
template <class D>
int run(D& dialog, std::function<void(D&)> act)
{
    ModalDriver driver;
    driver.then([&](QWidget&) {
        act(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << dialog.objectName().toStdString() << " left open";
            dialog.reject();
        }
    });
    return dialog.exec();
}

// The dialogs of the settings menu and the about box, made as the main
// window makes them.
struct SettingsDialogs {
    explicit SettingsDialogs(holter::AppContext& app, double studyGain = 0,
                             const std::optional<TFormLeadsConfig::StudyLeads>& studyLeads = {})
        : analysis(app.database(), app.mainForm()), gain(app.database(), studyGain, app.mainForm()),
          leads(app.database(), studyLeads, app.mainForm()), filter(app.database(), app.mainForm()),
          colors(app.database(), app.mainForm()), language(app.database(), app.paths().localeDir, app.mainForm()),
          institution(app.database(), app.mainForm()), about(app.mainForm())
    {
    }
    std::vector<THolterDialog*> all()
    {
        return {&analysis, &gain, &leads, &filter, &colors, &language, &institution, &about};
    }

    TFormAnalysisConfig analysis;
    TFormGainConfig gain;
    TFormLeadsConfig leads;
    TFormFilterConfig filter;
    TFormColorCodeConfig colors;
    TFormLanguageConfig language;
    TFormInstitutionDataConfig institution;
    TAboutBox about;
};

} // namespace

TEST_F(ShellTest, AnalysisParametersAreAllCheckedBeforeAnyIsWritten)
{
    start();
    TFormAnalysisConfig d(&database(), app->mainForm());
    // Nothing stored: the store's defaults.
    run<TFormAnalysisConfig>(d, [](TFormAnalysisConfig& d) {
        EXPECT_EQ(d.editTachyBPM->text(), "120");
        // In the interface's numbers: Spanish writes a decimal comma.
        EXPECT_EQ(d.editPause->text(), "2,0");
        EXPECT_EQ(d.editAwakeStartTime->text(), "12:00");
        d.editPause->setText("2,5");
        d.editSTElevation->setText("0");
        d.btOK->click();
        d.editSTElevation->setText("1.5");
        d.editAsleepEndTime->setText("24:00");
        d.btOK->click();
        EXPECT_TRUE(d.isVisible());
        d.btCancel->click();
    });
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"Debe ingresar un valor numérico positivo.",
                                                       "Debe ingresar una hora válida (hh:mm)."}));
    // Refused inputs and Cancel: nothing written.
    EXPECT_EQ(database().getConfig("analysis/arrhythmia/pauseInterval"), "2.0");

    const int result = run<TFormAnalysisConfig>(d, [](TFormAnalysisConfig& d) {
        d.editPause->setText("2,5");
        d.editAwakeStartTime->clear();
        d.editAwakeStartTime->setFocus();
        d.editAwakeStartTime->setCursorPosition(0);
        QTest::keyClicks(d.editAwakeStartTime, "9:30");
        EXPECT_EQ(d.editAwakeStartTime->displayText(), "9_:30");
        d.btOK->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(database().getConfig("analysis/arrhythmia/pauseInterval"), "2.5");
    // Stored as the analyses read it: 9:30 is 30 minutes after a 09:00 start.
    EXPECT_EQ(database().getConfig("analysis/HRV/awakeStartTime"), "09:30");
    EXPECT_NEAR(secondsToTimeOfDay(database().getConfig("analysis/HRV/awakeStartTime"), "20260101090000"), 1800.0,
                1e-6);
}

// A bradycardia limit must lie below the tachycardia limit: limits that
// meet or cross are refused, naming both, and nothing is written.
TEST_F(ShellTest, RateLimitsThatMeetOrCrossAreRefused)
{
    start();
    TFormAnalysisConfig d(&database(), app->mainForm());
    const struct {
        const char* tachy;
        const char* brady;
        const char* refusal; // empty: accepted
    } cases[] = {
        {"130", "150", "El límite de bradicardia (150 bpm) debe ser menor que el de taquicardia (130 bpm)."},
        {"120", " 120,0", "El límite de bradicardia (120,0 bpm) debe ser menor que el de taquicardia (120 bpm)."},
        {"130", "129,5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brady);
        prompts.texts.clear();
        bool focused = false;
        const int result = run<TFormAnalysisConfig>(d, [&](TFormAnalysisConfig& d) {
            d.editTachyBPM->setText(c.tachy);
            d.editBradyBPM->setText(c.brady);
            d.editPause->setText("3");
            d.btOK->click();
            focused = d.focusWidget() == d.editBradyBPM;
            if (d.isVisible())
                d.btCancel->click();
        });
        if (*c.refusal) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(prompts.texts, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(focused);
            EXPECT_EQ(database().getConfig("analysis/arrhythmia/pauseInterval"), "2.0");
        } else {
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(prompts.texts.empty());
            EXPECT_EQ(database().getConfig("analysis/arrhythmia/bradycardiaBPMLimit"), "129.5");
        }
    }
}

// Numbers read as the interface's language writes them; stored as files
// hold them.
TEST_F(ShellTest, SettingsNumbersShowTheLanguagesDecimalSeparator)
{
    const struct {
        const char* language;
        const char* pause;
        const char* gain;
        const char* typed;
    } cases[] = {{"it", "2,0", "4,00", "2,5"}, {"pt", "2,0", "4,00", "2,5"}, {"en", "2.0", "4.00", "2.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        configureLanguage(c.language);
        start();
        database().setConfig("analysis/arrhythmia/pauseInterval", "2.0");
        // Gone before the main window they belong to.
        {
            TFormAnalysisConfig analysis(&database(), app->mainForm());
            run<TFormAnalysisConfig>(analysis, [&](TFormAnalysisConfig& d) {
                EXPECT_EQ(d.editPause->text(), c.pause);
                EXPECT_EQ(d.editTachyBPM->text(), "120");
                d.editPause->setText(c.typed);
                d.btOK->click();
            });
            EXPECT_EQ(database().getConfig("analysis/arrhythmia/pauseInterval"), "2.5");
            TFormGainConfig gain(&database(), 4, app->mainForm());
            run<TFormGainConfig>(gain, [&](TFormGainConfig& d) {
                EXPECT_EQ(d.edCurrGain->text(), c.gain);
                // Shown unchanged, the study's gain is kept as it was.
                d.btOK->click();
            });
            EXPECT_EQ(gain.studyGain, 4);
        }
        stop();
    }
}

TEST_F(ShellTest, GainDialogStoresTheUserGainAndGivesBackTheStudyGain)
{
    start();
    TFormGainConfig without(&database(), 0, app->mainForm());
    run<TFormGainConfig>(without, [](TFormGainConfig& d) {
        EXPECT_TRUE(d.rbDeviceGain->isChecked());
        EXPECT_FALSE(d.edDefaultGain->isEnabled());
        EXPECT_TRUE(d.edDefaultGain->text().isEmpty());
        EXPECT_FALSE(d.lbCurrGain->isEnabled());
        d.rbUserGain->click();
        d.edDefaultGain->setText("2.5");
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("adquisition/userDefinedECGGain"), "1");
    EXPECT_EQ(database().getConfig("adquisition/ECGGain"), "2.5");

    TFormGainConfig d(&database(), 4, app->mainForm());
    run<TFormGainConfig>(d, [](TFormGainConfig& d) {
        EXPECT_EQ(d.edDefaultGain->text(), "2,50");
        EXPECT_EQ(d.edCurrGain->text(), "4,00");
        d.rbDeviceGain->click();
        d.edCurrGain->setText("x");
        d.btOK->click(); // refused: the device choice is not written either
        d.btCancel->click();
    });
    EXPECT_EQ(database().getConfig("adquisition/userDefinedECGGain"), "1");
    EXPECT_EQ(d.studyGain, 4);
    run<TFormGainConfig>(d, [](TFormGainConfig& d) {
        d.rbDeviceGain->click();
        d.edCurrGain->setText("3,5");
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("adquisition/userDefinedECGGain"), "0");
    EXPECT_EQ(database().getConfig("adquisition/ECGGain"), "2.5");
    EXPECT_EQ(d.studyGain, 3.5);
}

TEST_F(ShellTest, LeadsDialogRefusesEmptyAndSeparatorNames)
{
    start();
    TFormLeadsConfig d(&database(), TFormLeadsConfig::StudyLeads{2, {"I", "II", ""}}, app->mainForm());
    run<TFormLeadsConfig>(d, [](TFormLeadsConfig& d) {
        EXPECT_EQ(d.edDefaultLead[0]->currentText(), "Canal 1");
        EXPECT_EQ(d.edCurrLead[1]->currentText(), "II");
        EXPECT_FALSE(d.edCurrLead[2]->isEnabled());
        EXPECT_EQ(d.edDefaultLead[0]->lineEdit()->maxLength(), 19);
        d.edDefaultLead[0]->setEditText(" V1 ");
        d.edCurrLead[1]->setEditText("a;b");
        d.btOK->click();
        d.edCurrLead[1]->setEditText("   ");
        d.btOK->click();
        d.edCurrLead[1]->setEditText("V5");
        d.btOK->click();
    });
    EXPECT_EQ(prompts.texts, (std::vector<std::string>(2, "Debe ingresar una derivación o nombre de canal.")));
    EXPECT_EQ(database().getConfig("adquisition/lead1"), " V1 ");
    EXPECT_EQ(d.studyLeads, (std::array<std::string, 3>{"I", "V5", ""}));
}

TEST_F(ShellTest, FilterDialogFollowsTheStoredTextsExactly)
{
    start();
    TFormFilterConfig d(&database(), app->mainForm());
    run<TFormFilterConfig>(d, [](TFormFilterConfig& d) {
        EXPECT_TRUE(d.checkBaseline->isChecked());
        EXPECT_TRUE(d.checkFilter->isChecked());
        EXPECT_TRUE(d.rbNotch50hz->isChecked());
        d.rbLowpass35hz->setChecked(true);
        d.checkFilter->setChecked(false);
        EXPECT_FALSE(d.rbLowpass35hz->isEnabled());
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("filter/noise"), "no");
    database().setConfig("filter/baseline", "Yes");
    run<TFormFilterConfig>(d, [](TFormFilterConfig& d) {
        EXPECT_FALSE(d.checkBaseline->isChecked());
        EXPECT_FALSE(d.checkFilter->isChecked());
        EXPECT_TRUE(d.rbLowpass35hz->isChecked());
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("filter/baseline"), "no");
}

TEST_F(ShellTest, ColourDialogStoresThePickedColourAndKeepsBlack)
{
    start();
    TFormColorCodeConfig d(&database(), app->mainForm());
    const std::string v = TBeatClassification::getBasicTypeLabel(1);
    database().setConfig("colorCode/" + v, "0");
    prompts.colors.push_back(QColor(0, 255, 0));
    run<TFormColorCodeConfig>(d, [](TFormColorCodeConfig& d) {
        EXPECT_EQ(d.listColors->count(), 5);
        EXPECT_EQ(d.colors[1].color, 0u);
        d.listColors->setCurrentRow(3);
        d.btChangeColor->click();
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("colorCode/" + v), "0");
    EXPECT_EQ(database().getConfig("colorCode/" + std::string(TBeatClassification::getBasicTypeLabel(3))), "65280");
}

TEST_F(ShellTest, LanguageDialogListsTheCatalogsAndStoresCodes)
{
    start();
    TFormLanguageConfig d(&database(), app->paths().localeDir, app->mainForm());
    database().setConfig("language/application", "IT");
    database().setConfig("language/report", "zz");
    run<TFormLanguageConfig>(d, [](TFormLanguageConfig& d) {
        EXPECT_EQ(d.cbAppLanguage->itemText(0), "(predeterminado del sistema)");
        EXPECT_EQ(d.appLanguages.codes.at(d.cbAppLanguage->currentIndex()), "it");
        EXPECT_EQ(d.cbReportLanguage->currentIndex(), 0);
        d.btOK->click();
    });
    EXPECT_EQ(database().getConfig("language/application"), "it");
    EXPECT_EQ(database().getConfig("language/report"), "");
}

TEST_F(ShellTest, LetterheadsOnlyTheDefaultButtonWritesTheKeys)
{
    start();
    {
        TFormInstitutionDataConfig d(&database(), app->mainForm());
        prompts.answers.push_back(ScriptedMessages::Yes);
        run<TFormInstitutionDataConfig>(d, [](TFormInstitutionDataConfig& d) {
            EXPECT_FALSE(d.btEdit->isEnabled());
            EXPECT_FALSE(d.btDefault->isEnabled());
            d.btAdd->click();
            d.editInstitutionName->setText("Hospital");
            // A third line is not dropped unseen: told, and the edit stays.
            d.memoData->setPlainText("Calle 1\nTel 2\nsobra");
            d.btOK->click();
            EXPECT_TRUE(d.btOK->isEnabled());
            EXPECT_EQ(d.lvHeadings->topLevelItemCount(), 0);
            d.memoData->setPlainText("Calle 1\nTel 2\n");
            d.btOK->click();
            d.btAdd->click();
            d.editInstitutionName->setText("Clínica");
            d.btOK->click();
            d.lvHeadings->setCurrentItem(d.lvHeadings->topLevelItem(0));
            d.btDefault->click();
            EXPECT_TRUE(d.lvHeadings->topLevelItem(0)->font(0).bold());
            EXPECT_FALSE(d.lvHeadings->topLevelItem(1)->font(0).bold());
            d.btEdit->click();
            d.editInstitutionName->setText("Hospital Central");
            d.btOK->click();
            d.btDel->click();
            d.btClose->click();
        });
        EXPECT_EQ(prompts.texts.front(), "Los datos adicionales admiten hasta 2 líneas: reúna el texto en 2 líneas para "
                                         "no perder las siguientes.");
        ASSERT_EQ(database().headings.size(), 1u);
        EXPECT_EQ(database().headings[0].name, "Clínica");
        EXPECT_EQ(database().headings[0].selected, "false");
        EXPECT_EQ(database().getConfig("institution/name"), "Hospital");
        EXPECT_EQ(database().getConfig("institution/data[0]"), "Calle 1");
        EXPECT_EQ(database().getConfig("institution/data[1]"), "Tel 2");
    }
    // Saved to the heading table: a new database reads it back.
    stop();
    TRawFileHolterDatabase db(paths().databaseFolder, paths().settingsPath);
    ASSERT_EQ(db.headings.size(), 1u);
    EXPECT_EQ(db.headings[0].name, "Clínica");
}

// A letterhead table the disk refuses: the list keeps showing what is
// stored and the inputs what was typed, so trying again once there is room
// stores one letterhead, not two, and a deletion not stored shows its row.
TEST_F(ShellTest, ALetterheadTheDiskRefusesIsNeitherShownNorDoubledOnTheNextTry)
{
    start();
    {
        TFormInstitutionDataConfig d(&database(), app->mainForm());
        prompts.answers.push_back(ScriptedMessages::Yes);
        run<TFormInstitutionDataConfig>(d, [](TFormInstitutionDataConfig& d) {
            d.btAdd->click();
            d.editInstitutionName->setText("Hospital");
            {
                FileSizeLimit full(16);
                d.btOK->click();
            }
            EXPECT_EQ(d.lvHeadings->topLevelItemCount(), 0);
            EXPECT_TRUE(d.btOK->isEnabled());
            EXPECT_EQ(d.editInstitutionName->text(), "Hospital");
            d.btOK->click();
            EXPECT_EQ(d.lvHeadings->topLevelItemCount(), 1);
            {
                FileSizeLimit full(16);
                d.btDel->click();
            }
            ASSERT_EQ(d.lvHeadings->topLevelItemCount(), 1);
            EXPECT_EQ(d.lvHeadings->currentItem(), d.lvHeadings->topLevelItem(0));
            d.btClose->click();
        });
        EXPECT_EQ(prompts.texts.size(), 3u); // two failures and the question
        ASSERT_EQ(database().headings.size(), 1u);
    }
    stop();
    TRawFileHolterDatabase db(paths().databaseFolder, paths().settingsPath);
    ASSERT_EQ(db.headings.size(), 1u);
    EXPECT_EQ(db.headings[0].name, "Hospital");
}

TEST_F(ShellTest, ALogoThatCannotBeReadGivesAMessageInsteadOfAPicture)
{
    start();
    TFormInstitutionDataConfig d(&database(), app->mainForm());
    std::ofstream(dir.path() / "logo.png") << "not a picture";
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    logo.save(QString::fromStdString((dir.path() / "good.png").string()));
    prompts.paths = {QString::fromStdString((dir.path() / "good.png").string()),
                     QString::fromStdString((dir.path() / "logo.png").string())};
    run<TFormInstitutionDataConfig>(d, [](TFormInstitutionDataConfig& d) {
        d.btAdd->click();
        d.Button1->click();
        EXPECT_FALSE(d.imgLogo->pixmap().isNull());
        d.Button1->click();
        EXPECT_TRUE(d.imgLogo->pixmap().isNull());
        EXPECT_FALSE(d.imgLogo->text().isEmpty());
        // Cancelled, the letterhead shown again has no logo: neither the
        // message nor a picture stays.
        d.btCancel->click();
        EXPECT_TRUE(d.imgLogo->text().isEmpty());
        EXPECT_TRUE(d.imgLogo->pixmap().isNull());
        d.btClose->click();
    });
}

TEST_F(ShellTest, ConfigurationActionsFollowTheTableWithoutAStudyWindow)
{
    TMainForm& w = start();
    w.actionList().updateAll();
    for (QAction* a : {w.FileOrganizer, w.FileImport, w.FileImportLegacy, w.ConfigAnalysis, w.ConfigInstitutionData,
                       w.ConfigRecordingSource, w.ConfigECGGain, w.ConfigECGLeads, w.ConfigFilter, w.ConfigColorCode,
                       w.ConfigLanguage, w.HelpContents, w.HelpAbout})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w.UtilDumpRecorderEvents->isEnabled());
    EXPECT_FALSE(w.HelpIndex->isEnabled());

    // F1 opens the manual as a file address; the about box's links their own.
    w.HelpContents->trigger();
    ASSERT_EQ(prompts.kinds.size(), 1u);
    EXPECT_EQ(prompts.texts[0], QUrl::fromLocalFile(w.helpFile()).toString().toStdString());
    EXPECT_TRUE(prompts.texts[0].starts_with("file:///"));
    ModalDriver driver;
    driver.then([](QWidget& box) {
        auto& about = dynamic_cast<TAboutBox&>(box);
        EXPECT_TRUE(about.ProductVersion->text().startsWith("versión 3.09 ("));
        QTest::mouseClick(about.TechSupport, Qt::LeftButton);
        QTest::mouseClick(about.WebSite, Qt::LeftButton);
        about.OKButton->click();
    });
    w.HelpAbout->trigger();
    ASSERT_EQ(prompts.texts.size(), 3u);
    EXPECT_TRUE(prompts.texts[1].starts_with("mailto:"));
    EXPECT_TRUE(prompts.texts[2].starts_with("https://"));
}

// The dialogs in each interface language: the patient and study dialogs take
// their captions from tables, the settings dialogs from their constructors.
TEST_F(ShellTest, PicturesOfTheDialogsInEachLanguage)
{
    const std::pair<const char*, std::pair<const char*, const char*>> titles[] = {
        {"it", {"Dati del paziente", "Dati dello studio"}},
        {"en", {"Patient data", "Study data"}},
        {"pt", {"Dados do paciente", "Dados do estudo"}},
    };
    for (const auto& [lang, expected] : titles) {
        configureLanguage(lang);
        start();
        {
            TFormPatientData patientData(app->mainForm());
            TFormPatientList patientList(&database(), patientData, app->mainForm());
            TFormStudyData studyData(&database(), {}, app->mainForm());
            EXPECT_EQ(patientData.windowTitle(), QString::fromUtf8(expected.first)) << lang;
            EXPECT_EQ(studyData.windowTitle(), QString::fromUtf8(expected.second)) << lang;
            SettingsDialogs dialogs(*app);
            std::vector<THolterDialog*> shown{&patientData, &patientList, &studyData};
            for (THolterDialog* dialog : dialogs.all())
                shown.push_back(dialog);
            for (THolterDialog* dialog : shown) {
                ModalDriver driver;
                driver.then([dialog, lang = QString::fromLatin1(lang)](QWidget&) {
                    QTest::qWait(50);
                    testsupport::saveShot(*dialog, dialog->objectName() + QLatin1Char('-') + lang);
                    dialog->reject();
                });
                dialog->exec();
            }
        }
        stop();
    }
}

// Every one-line label of the settings dialogs holds its whole text in the
// font in use (a label cut at its right edge loses words).
TEST_F(ShellTest, SettingsDialogLabelsHoldTheirTexts)
{
    start();
    SettingsDialogs dialogs(*app);
    for (THolterDialog* dialog : dialogs.all()) {
        dialog->ensurePolished();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->wordWrap() || label->text().isEmpty() || label->text().contains(QLatin1Char('<')))
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width())
                << dialog->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
}

// The letterhead editor in each language: every caption of its edit panel
// shows its whole text (wrapped where it wraps) and no neighbour, such as
// the logo panel beside the memo, covers part of it.
TEST_F(ShellTest, LetterheadCaptionsAreWholeAndUncoveredInEachLanguage)
{
    for (const char* lang : {"es", "en", "it", "pt"}) {
        configureLanguage(lang);
        start();
        {
            TFormInstitutionDataConfig d(&database(), app->mainForm());
            d.ensurePolished();
            const QList<QLabel*> labels = d.pnEdit->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            ASSERT_GE(labels.size(), 4) << lang;
            for (QLabel* label : labels) {
                const QRect room = label->contentsRect();
                const std::string what = std::string(lang) + ": " + label->text().toStdString();
                const int needed = label->wordWrap() ? label->heightForWidth(room.width())
                                                     : label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_LE(needed, label->wordWrap() ? room.height() : room.width()) << what;
                EXPECT_TRUE(d.pnEdit->rect().contains(label->geometry())) << what;
                for (QWidget* other : d.pnEdit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (other != label) {
                        EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                            << what << " covered by " << other->metaObject()->className();
                    }
                }
            }
            EXPECT_TRUE(d.rect().contains(d.btClose->geometry())) << lang;
            EXPECT_TRUE(d.pnEdit->rect().contains(d.btOK->geometry())) << lang;
            // The list's text columns hold their whole headings.
            const QHeaderView& header = *d.lvHeadings->header();
            for (int c = 0; c < 4; ++c) {
                const QString heading = d.lvHeadings->headerItem()->text(c);
                EXPECT_GE(d.lvHeadings->columnWidth(c), header.fontMetrics().horizontalAdvance(heading) + 8)
                    << lang << ": " << heading.toStdString();
            }
        }
        stop();
    }
}
