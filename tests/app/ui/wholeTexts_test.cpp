// Every caption, heading and cell of the dialogs and of the study window's
// views holds its whole text in each interface language: a translation
// longer than the Spanish must not lose its ends.
#include "app/ui/shellFixture.h"

#include "app/ui/appDialogs.h"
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

namespace {

std::vector<QWidget*> everyDialog(const holter::WorkstationDialogs& d)
{
    return {d.AboutBox.get(),
            d.FormStudyData.get(),
            d.FormOpenStudy.get(),
            d.FormPatientData.get(),
            d.FormPatientList.get(),
            d.FormAcquire.get(),
            d.FormImportLegacy.get(),
            d.FormInstitutionDataConfig.get(),
            d.FormGainConfig.get(),
            d.FormSourceConfig.get(),
            d.FormClearRecorder.get(),
            d.FormColorCodeConfig.get(),
            d.FormConnectRecorder.get(),
            d.FormImport.get(),
            d.FormAnalysisConfig.get(),
            d.FormDumpRecorderEvents.get(),
            d.FormLeadsConfig.get(),
            d.FormStudyOrganizer.get(),
            d.FormFilterConfig.get(),
            d.FormLanguageConfig.get()};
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
        // The processing dialogs are made where they are shown.
        TFormPreProcess preProcess(nullptr);
        TFormProcess process;
        std::vector<QWidget*> shown = everyDialog(dialogs());
        shown.insert(shown.end(), {&preProcess, &process});
        for (QWidget* dialog : shown) {
            testsupport::layOut(*dialog);
            expectWhole(*dialog, lang + (" " + dialog->objectName().toStdString()));
        }
        // The study organizer lists the studies when it shows.
        {
            ModalDriver driver;
            driver.then([&](QWidget& modal) {
                expectWhole(modal, std::string(lang) + " shown " + modal.objectName().toStdString());
                static_cast<QDialog&>(modal).reject();
            });
            dialogs().FormStudyOrganizer->exec();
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
