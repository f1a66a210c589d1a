// Every caption, heading and cell of the dialogs and of the study window's
// views holds its whole text in each interface language: a translation
// longer than the Spanish must not lose its ends.
#include "app/ui/shellFixture.h"

#include "app/ui/fAbout.h"
#include "app/ui/fAnalysisConfig.h"
#include "app/ui/fColorCodeConfig.h"
#include "app/ui/fFilterConfig.h"
#include "app/ui/fGainConfig.h"
#include "app/ui/fInstitutionDataConfig.h"
#include "app/ui/fLanguageConfig.h"
#include "app/ui/fLeadsConfig.h"
#include "app/ui/fOpenStudy.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "app/ui/fStudyOrganizer.h"
#include "app/ui/studyWorkflow.h"
#include "model/holterStudy.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fClearRecorder.h"
#include "recorders/ui/fConnectRecorder.h"
#include "recorders/ui/fDumpRecorderEvents.h"
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"
#include "recorders/ui/fSourceConfig.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "support/modalDriver.h"
#include "support/studyFixture.h"
#include "support/wholeTexts.h"
#include "views/ui/ChildWin.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/fUserSTMeasure.h"
#include "views/ui/studyFrame.h"
#include "views/viewLayout.h"

#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

// The main window's dialogs, made as it makes them.
std::vector<std::unique_ptr<QWidget>> mainWindowDialogs(holter::AppContext& app)
{
    TRawFileHolterDatabase* db = app.database();
    QWidget* parent = app.mainForm();
    auto patientData = std::make_unique<TFormPatientData>(parent);
    auto patientList = std::make_unique<TFormPatientList>(db, *patientData, parent);
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TAboutBox>(parent));
    dialogs.push_back(std::make_unique<TFormStudyData>(db, TFormStudyData::PatientDialogs{}, parent));
    dialogs.push_back(std::make_unique<TFormOpenStudy>(db, 0, nullptr, parent));
    dialogs.push_back(std::move(patientList));
    dialogs.push_back(std::move(patientData));
    dialogs.push_back(std::make_unique<TFormAcquire>(parent));
    dialogs.push_back(std::make_unique<TFormImportLegacy>(db, &app.settings(), nullptr, nullptr, parent));
    dialogs.push_back(std::make_unique<TFormInstitutionDataConfig>(db, parent));
    dialogs.push_back(std::make_unique<TFormGainConfig>(db, 0, parent));
    dialogs.push_back(std::make_unique<TFormSourceConfig>(db, parent));
    dialogs.push_back(std::make_unique<TFormClearRecorder>(db, parent));
    dialogs.push_back(std::make_unique<TFormColorCodeConfig>(db, parent));
    dialogs.push_back(std::make_unique<TFormConnectRecorder>(db, parent));
    dialogs.push_back(std::make_unique<TFormImport>(db, &app.settings(), nullptr, nullptr, parent));
    dialogs.push_back(std::make_unique<TFormAnalysisConfig>(db, parent));
    dialogs.push_back(std::make_unique<TFormDumpRecorderEvents>(db, nullptr, parent));
    dialogs.push_back(std::make_unique<TFormLeadsConfig>(db, std::nullopt, parent));
    dialogs.push_back(std::make_unique<TFormStudyOrganizer>(db, parent));
    dialogs.push_back(std::make_unique<TFormFilterConfig>(db, parent));
    dialogs.push_back(std::make_unique<TFormLanguageConfig>(db, app.paths().localeDir, parent));
    return dialogs;
}

void expectWhole(const QWidget& window, const std::string& where)
{
    for (const std::string& cut : testsupport::cutTexts(window))
        ADD_FAILURE() << where << ": " << cut;
}

} // namespace

TEST_F(ShellTest, EveryTextOfTheDialogsAndViewsIsWholeInEachLanguage)
{
    fixture::copyStudyDatabase(paths().databaseFolder.parent_path());
    for (const char* lang : {"es", "en", "it", "pt"}) {
        configureLanguage(lang);
        TMainForm& w = startShown();
        {
            // Gone before the main window they belong to; the processing
            // dialogs are made where they are shown.
            const std::vector<std::unique_ptr<QWidget>> made = mainWindowDialogs(*app);
            TFormPreProcess preProcess(nullptr);
            TFormProcess process;
            std::vector<QWidget*> every{&preProcess, &process};
            for (const auto& dialog : made)
                every.push_back(dialog.get());
            for (QWidget* dialog : every) {
                testsupport::layOut(*dialog);
                expectWhole(*dialog, lang + (" " + dialog->objectName().toStdString()));
            }
        }
        // The study organizer lists the studies when it shows.
        {
            ModalDriver driver;
            driver.then([&](QWidget& modal) {
                expectWhole(modal, std::string(lang) + " shown " + modal.objectName().toStdString());
                static_cast<QDialog&>(modal).reject();
            });
            TFormStudyOrganizer(app->database(), &w).exec();
        }

        // The processed study of the fixture in its window, every view, and
        // every pane a view's buttons choose.
        TMDIChild* child = nullptr;
        {
            ModalDriver driver;
            driver.then([&](QWidget& modal) {
                auto& d = static_cast<TFormOpenStudy&>(modal);
                selectStudy(d, fixture::kProcessedStudy);
                d.btOK->click();
            });
            idle(w);
            QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
            QTest::qWait(50);
            child = holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow());
        }
        ASSERT_NE(child, nullptr) << lang;
        // The study window's dialogs, made for its study as its views make them.
        {
            THolterStudy& study = *child->study;
            TFormEventEditor event(child, 0, 0, {});
            TFormCreateBeatSubclass subclass(child);
            TFormReportDataEditor data(child, *study.reportData, 3);
            TFormReportOptions options(child, &database(), *study.reportData, 0, 3);
            TFormUserSTMeasure st(nullptr, study, child);
            for (QWidget* dialog : std::initializer_list<QWidget*>{&event, &subclass, &data, &options, &st}) {
                testsupport::layOut(*dialog);
                expectWhole(*dialog, lang + (" " + std::string(dialog->metaObject()->className())));
            }
        }
        for (int v = 0; v < holter::kViewCount; ++v) {
            const auto view = static_cast<holter::View>(v);
            if (view == holter::View::Report || view == holter::View::Ecg || view == holter::View::Data)
                continue;
            const std::string name(holter::viewName(view));
            child->showView(name);
            QTest::qWait(20);
            expectWhole(*child, std::string(lang) + " " + name);
            for (QPushButton* pane : child->frame(view)->findChildren<QPushButton*>()) {
                if (!pane->isCheckable() || !pane->isVisibleTo(child))
                    continue;
                pane->click();
                QTest::qWait(10);
                expectWhole(*child, std::string(lang) + " " + name + " › " + pane->text().toStdString());
            }
        }
        stop();
    }
}
