// The study road through the main window: "Abrir estudio" on a database
// with one processed and one acquired study, the study window, the view
// actions from menu, tool bar and keys, the results update after a beat
// edit, closing, and reprocessing stopped at pre-processing.
#include "app/ui/shellFixture.h"

#include "app/ui/fOpenStudy.h"
#include "app/ui/fPatientData.h"
#include "app/ui/fStudyData.h"
#include "app/ui/studyActions.h"
#include "app/ui/studyWorkflow.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "platform/errors.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "report/ui/frReport.h"
#include "support/fileSizeLimit.h"
#include "support/modalDriver.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "views/ui/ChildWin.h"
#include "views/ui/fUserSTMeasure.h"
#include "views/ui/frConclusion.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using Answer = holter::IUserMessages::Answer;

namespace {

struct MainStudyTest : ShellTest {
    TMainForm& startWithStudies()
    {
        fixture::copyStudyDatabase(paths().databaseFolder.parent_path());
        return startShown();
    }
    // Opens a study through "Abrir estudio" with its shortcut.
    void openStudy(TMainForm& w, int id, bool shoot = false)
    {
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto& d = static_cast<TFormOpenStudy&>(modal);
            EXPECT_EQ(d.listStudies->topLevelItemCount(), 2);
            d.listStudiesColumnClick(3);
            selectStudy(d, id);
            if (shoot)
                testsupport::saveShot(d, QStringLiteral("FormOpenStudy"));
            d.btOK->click();
        });
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(driver.pending(), 0u);
    }
    // Opens an acquired study, which is processed through its dialogs.
    void openProcessing(TMainForm& w, int id)
    {
        prompts.answers = {Answer::Yes};
        ModalDriver driver;
        driver.then([&](QWidget& modal) {
            auto& d = static_cast<TFormOpenStudy&>(modal);
            selectStudy(d, id);
            d.btOK->click();
        });
        driver.then([](QWidget& modal) {
            if (auto* pre = qobject_cast<TFormPreProcess*>(&modal))
                pre->btContinue->click();
        });
        driver.then([](QWidget& modal) {
            if (auto* process = qobject_cast<TFormProcess*>(&modal))
                process->btStart->click();
        });
        idle(w);
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(driver.pending(), 0u);
    }
    TMDIChild* active(TMainForm& w) { return holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow()); }
    int storedStatus(int id)
    {
        StudyData s;
        for (bool f = database().firstStudy(s); f; f = database().nextStudy(s))
            if (s.id == id)
                return s.status;
        return -1;
    }
};

// Grabs the main window while the progress panel is up: results are told
// to the study's observers before the panel goes.
struct PanelShot : IHolterStudyObserver {
    TMainForm* w = nullptr;
    bool panelUp = false;
    void studyChanged(THolterStudy*) override {}
    void resultsUpdated(THolterStudy*) override
    {
        panelUp = w->panelAnalysisProgress->isVisible();
        testsupport::saveShot(*w, QStringLiteral("MainForm-AnalysisProgress"));
    }
};

// Every memo line of the report's first prepared page.
QString firstPageText(const TMDIChild& child)
{
    auto* frame = child.findChild<TFrameReport*>();
    if (!frame || !frame->currentGenerator())
        return {};
    const holter::rpt::Report& report = frame->currentGenerator()->report();
    if (report.preparedPageCount() == 0)
        return {};
    const holter::rpt::PreparedPage& page = report.preparedPage(0);
    QStringList lines;
    for (int i = 0; i < page.objectCount(); ++i)
        if (auto view = page.createView(i); auto* memo = dynamic_cast<holter::rpt::MemoView*>(view.get()))
            lines += memo->lines;
    return lines.join('\n');
}

} // namespace

TEST_F(MainStudyTest, ChangedStudyDataReachTheShownReportAndTheCaption)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr);
    idle(w);
    QTest::keyClick(&w, Qt::Key_F9);
    ASSERT_TRUE(child->isViewVisible("report"));
    EXPECT_FALSE(firstPageText(*child).contains("Control tras ablación"));

    ModalDriver driver;
    driver.then([&](QWidget& modal) {
        auto& d = static_cast<TFormStudyData&>(modal);
        d.memoComments->setPlainText(QString::fromUtf8("Control tras ablación"));
        QTimer::singleShot(0, d.btNewPatient, &QPushButton::click);
    });
    driver.then([&](QWidget& modal) {
        auto& p = static_cast<TFormPatientData&>(modal);
        p.edName->setText("Eva");
        p.edSurname->setText("Alba");
        p.edHospitalID->setText("HC-9");
        p.btOK->click();
    });
    driver.then([&](QWidget& modal) { static_cast<TFormStudyData&>(modal).btOK->click(); });
    idle(w);
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(child->isViewVisible("report"));
    const QString text = firstPageText(*child);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Control tras ablación"))) << text.toStdString();
    EXPECT_TRUE(w.activeStudyWindow()->windowTitle().startsWith("Estudio: Eva Alba - "))
        << w.activeStudyWindow()->windowTitle().toStdString();
}

TEST_F(MainStudyTest, OpenReviewUpdateAndClose)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy, true);
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr);
    QMdiSubWindow* sub = w.activeStudyWindow();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(sub->windowTitle().startsWith("Estudio: María García - ")) << sub->windowTitle().toStdString();
    EXPECT_TRUE(child->study->resultsCurrent);
    EXPECT_TRUE(w.panelAnalysisProgress->isHidden());
    EXPECT_GT(w.analysisProgressBar->maximum(), 1000);

    // Keys, menu and tool bar.
    // (The rules run when the loop falls idle; a test that sends input
    // without a loop runs them itself, as a disabled action takes no key.)
    idle(w);
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_TRUE(child->isViewVisible("compressedEcg"));
    idle(w);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_FALSE(child->isViewVisible("compressedEcg"));
    idle(w);
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_FALSE(child->isViewVisible("ecg"));
    idle(w);
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_TRUE(child->isViewVisible("ecg"));
    idle(w);
    w.viewAction(holter::View::Tables)->trigger();
    EXPECT_TRUE(child->isViewVisible("tables"));
    w.actionList().updateAll();
    EXPECT_TRUE(w.viewAction(holter::View::Tables)->isChecked());
    auto* graphics = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(w.viewAction(holter::View::Graphics)));
    ASSERT_NE(graphics, nullptr);
    idle(w);
    graphics->click();
    EXPECT_TRUE(child->isViewVisible("graphics"));
    w.actionList().updateAll();
    EXPECT_TRUE(graphics->isChecked());
    EXPECT_FALSE(w.viewAction(holter::View::Tables)->isChecked());
    auto* average = w.ToolBar1->findChild<QToolButton*>("buttonShowAverage");
    ASSERT_NE(average, nullptr);
    idle(w);
    average->click();
    EXPECT_TRUE(child->isViewVisible("average"));
    w.actionList().updateAll();
    EXPECT_TRUE(w.viewAction(holter::View::Average)->isChecked());
    EXPECT_FALSE(average->isChecked());
    testsupport::saveShot(w, QStringLiteral("MainForm-StudyWindow"));

    // A beat edit offers F5; F5 brings the results up to date, behind the panel.
    idle(w);
    w.ConfigAutoUpdateResults->trigger();
    ASSERT_FALSE(w.ConfigAutoUpdateResults->isChecked());
    child->study->deleteBeat(10);
    w.actionList().updateAll();
    EXPECT_TRUE(w.StudyUpdateResults->isEnabled());
    PanelShot shot;
    shot.w = &w;
    child->study->addObserver(&shot);
    idle(w);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(shot.panelUp);
    EXPECT_TRUE(w.panelAnalysisProgress->isHidden());
    w.actionList().updateAll();
    EXPECT_FALSE(w.StudyUpdateResults->isEnabled());

    // With automatic updating on, showing the graphics view recomputes once.
    idle(w);
    w.ConfigAutoUpdateResults->trigger();
    child->study->deleteBeat(20);
    idle(w);
    w.viewAction(holter::View::Graphics)->trigger();
    w.actionList().updateAll();
    EXPECT_TRUE(child->study->resultsCurrent);
    // F5 follows at the next pass (its rule runs before the views' rules).
    w.actionList().updateAll();
    EXPECT_FALSE(w.StudyUpdateResults->isEnabled());
    child->study->observers.clear();

    // Closing the window closes the study.
    idle(w);
    w.FileClose->trigger();
    EXPECT_FALSE(database().isStudyOpen(fixture::kProcessedStudy));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.activeStudyWindow(), nullptr);
    w.actionList().updateAll();
    EXPECT_FALSE(w.viewAction(holter::View::Graphics)->isEnabled());
    EXPECT_FALSE(w.FileClose->isEnabled());
}

// Quitting once closed every study window whatever its close could store:
// corrections the disk refused were lost with the program. Each study
// whose corrections are not stored is asked for as its window's close
// asks; kept open, the program stays, and it leaves once they are stored.
// Quitting with two studies whose corrections cannot be stored: each
// question comes with its own study's window in front, whichever window
// was in front before.
TEST_F(MainStudyTest, QuittingAsksForAStudyWhoseCorrectionsAreNotStored)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    TMDIChild* first = active(w);
    ASSERT_NE(first, nullptr);
    openProcessing(w, fixture::kAcquiredStudy);
    TMDIChild* second = active(w);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // The first study's window in front: the second asks first on quitting.
    w.mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(first->parentWidget()));
    ASSERT_EQ(active(w), first);

    std::vector<TMDIChild*> inFront;
    prompts.onPrompt = [&] { inFront.push_back(active(w)); };
    prompts.texts.clear();
    {
        FileSizeLimit full(64);
        EXPECT_THROW(first->study->deleteBeat(10), holter::FileError);
        EXPECT_THROW(second->study->deleteBeat(10), holter::FileError);
        inFront.clear();
        prompts.texts.clear();
        prompts.answers = {Answer::No};  // the second closes without its correction; Esc for the first
        EXPECT_FALSE(w.close());
    }
    prompts.onPrompt = nullptr;
    ASSERT_EQ(prompts.texts.size(), 2u);
    const int ids[] = {fixture::kAcquiredStudy, fixture::kProcessedStudy};
    const char* names[] = {"Juan Pérez", "María García"};
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(prompts.texts[i].starts_with("Las correcciones del estudio N° " + std::to_string(ids[i]) + " ("
                                                 + names[i] + ") no quedaron guardadas"))
            << prompts.texts[i];
    EXPECT_EQ(inFront, (std::vector<TMDIChild*>{second, first}));
    EXPECT_FALSE(database().isStudyOpen(fixture::kAcquiredStudy));
    EXPECT_TRUE(database().isStudyOpen(fixture::kProcessedStudy));
    EXPECT_EQ(active(w), first);

    prompts.texts.clear();
    EXPECT_TRUE(w.close());  // room again: stored, nothing asked
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_FALSE(database().isStudyOpen(fixture::kProcessedStudy));
    // Stored where the user waited, dropped where the user said so.
    for (const auto& [id, stored] : {std::pair{fixture::kProcessedStudy, true}, {fixture::kAcquiredStudy, false}}) {
        THolterStudy* again = database().openStudy(id);
        TBeat beat;
        ASSERT_TRUE(again->beats->getBeat(10, beat));
        EXPECT_EQ(beat.valid, !stored) << id;
        database().closeStudy(again);
    }
}

TEST_F(MainStudyTest, ReprocessingStoppedAtPreProcessingLeavesTheStudyAcquired)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    ASSERT_NE(active(w), nullptr);

    prompts.answers = {Answer::Yes};
    ModalDriver driver;
    driver.then([](QWidget& modal) {
        EXPECT_NE(qobject_cast<TFormPreProcess*>(&modal), nullptr);
        static_cast<QDialog&>(modal).reject();
    });
    idle(w);
    w.StudyReprocess->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(active(w), nullptr);
    EXPECT_FALSE(database().isStudyOpen(fixture::kProcessedStudy));
    EXPECT_EQ(storedStatus(fixture::kProcessedStudy), 1);
    EXPECT_EQ(prompts.texts.back(),
              "El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ");
}

TEST_F(MainStudyTest, TheConclusionEditorsKeysComeBeforeTheWorkstationsCommands)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr);
    idle(w);
    w.viewAction(holter::View::Conclusion)->trigger();
    auto* frame = static_cast<TFrameConclusion*>(child->frame(holter::View::Conclusion));
    QTextEdit* editor = frame->richEditText;
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("Ritmo sinusal"));
    idle(w);

    // No dialog may open: the open-study and print dialogs would be modal.
    auto driver = std::make_unique<ModalDriver>();
    bool dialogShown = false;
    driver->then([&](QWidget& modal) {
        dialogShown = true;
        modal.close();
    });
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("Ritmo sinusal"));
    struct Style {
        Qt::Key key;
        bool (*on)(const QTextCharFormat&);
    };
    const Style styles[] = {
        {Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    for (const Style& style : styles) {
        SCOPED_TRACE(QKeySequence(style.key).toString().toStdString());
        QTest::keyClick(editor, style.key, Qt::ControlModifier);
        EXPECT_TRUE(style.on(editor->textCursor().charFormat()));
        QTest::keyClick(editor, style.key, Qt::ControlModifier);
        EXPECT_FALSE(style.on(editor->textCursor().charFormat()));
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(active(w), child);
    driver.reset();

    // Outside a text field Ctrl+A still opens a study.
    bool opened = false;
    ModalDriver again;
    again.then([&](QWidget& modal) {
        opened = qobject_cast<TFormOpenStudy*>(&modal) != nullptr;
        static_cast<QDialog&>(modal).reject();
    });
    frame->listPredefinedText->setFocus();
    QTest::keyClick(frame->listPredefinedText, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

// The morphology view with its strip and beat panel, the report (F9), then
// the report left by the view's tool button or by F9 again: the view comes
// back with the strip and the panel, the strip at its height.
TEST_F(MainStudyTest, TheReportLeftByAViewButtonOrItsKeyGivesBackTheViewAsItWas)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr);
    auto* morphologies =
        qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(w.viewAction(holter::View::Classification)));
    ASSERT_NE(morphologies, nullptr);
    auto asItWas = [&] {
        QApplication::processEvents();
        return child->isViewVisible("classification") && child->panelView->isVisible()
               && child->panelECG->isVisible() && child->panelData->isVisible()
               && child->panelECG->height() < child->height() / 2;
    };
    idle(w);
    QTest::mouseClick(morphologies, Qt::LeftButton);
    ASSERT_TRUE(asItWas());
    const int stripHeight = child->panelECG->height();
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"the tool button", [&] { QTest::mouseClick(morphologies, Qt::LeftButton); }},
        {"F9", [&] { QTest::keyClick(&w, Qt::Key_F9); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        idle(w);
        QTest::keyClick(&w, Qt::Key_F9);
        QApplication::processEvents();
        ASSERT_TRUE(child->isViewVisible("report"));
        EXPECT_FALSE(child->panelECG->isVisible());
        idle(w);
        way.leave();
        EXPECT_TRUE(asItWas());
        EXPECT_EQ(child->panelECG->height(), stripHeight);
        idle(w);
        EXPECT_TRUE(w.viewAction(holter::View::Classification)->isChecked());
        EXPECT_FALSE(w.viewAction(holter::View::Report)->isChecked());
    }
}

// The MDI keys go from study window to study window, maximised or not.
TEST_F(MainStudyTest, CtrlF6AndCtrlTabGoFromWindowToWindow)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    QMdiSubWindow* study = w.mdiArea()->activeSubWindow();
    ASSERT_NE(study, nullptr);
    QMdiSubWindow* other = w.mdiArea()->addSubWindow(new QWidget);
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->showMaximized();
    w.mdiArea()->setActiveSubWindow(study);
    ASSERT_TRUE(study->isMaximized());
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& k : {Key{Qt::Key_F6, Qt::ControlModifier}, Key{Qt::Key_Tab, Qt::ControlModifier},
                         Key{Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier},
                         Key{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
        QMdiSubWindow* before = w.mdiArea()->activeSubWindow();
        idle(w);
        QTest::keyClick(before->widget(), k.key, k.modifiers);
        EXPECT_NE(w.mdiArea()->activeSubWindow(), before)
            << QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString();
    }
    other->close();
}

TEST_F(MainStudyTest, CtrlF4ClosesTheStudyWindowMaximisedOrNot)
{
    TMainForm& w = startWithStudies();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        openStudy(w, fixture::kProcessedStudy);
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        if (maximised)
            sub->showMaximized();
        else
            sub->showNormal();
        EXPECT_EQ(sub->isMaximized(), maximised);
        idle(w);
        sub->widget()->setFocus();
        QTest::keyClick(sub->widget(), Qt::Key_F4, Qt::ControlModifier);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.mdiArea()->subWindowList().size(), 0);
        EXPECT_FALSE(database().isStudyOpen(fixture::kProcessedStudy));
    }
}

namespace {

struct ResultsCount : IHolterStudyObserver {
    int updates = 0;
    void studyChanged(THolterStudy*) override {}
    void resultsUpdated(THolterStudy*) override { ++updates; }
};

} // namespace

TEST_F(MainStudyTest, ManualSTRecomputesTheResultsOnlyAfterARunStarted)
{
    TMainForm& w = startWithStudies();
    openStudy(w, fixture::kProcessedStudy);
    TMDIChild* child = active(w);
    ASSERT_NE(child, nullptr);
    idle(w);
    ASSERT_TRUE(w.StudyRecalcST->isEnabled());
    ResultsCount results;
    child->study->addObserver(&results);

    ModalDriver cancel;
    cancel.then([](QWidget& modal) {
        ASSERT_NE(qobject_cast<TFormUserSTMeasure*>(&modal), nullptr);
        static_cast<TFormUserSTMeasure&>(modal).btCancel->click();
    });
    w.StudyRecalcST->trigger();
    EXPECT_EQ(cancel.pending(), 0u);
    EXPECT_EQ(results.updates, 0);

    // Stopped at once, the run has started: the results follow, stale or not.
    ModalDriver stop;
    stop.then([](QWidget& modal) {
        auto& d = static_cast<TFormUserSTMeasure&>(modal);
        d.btStart->click();
        d.btStop->click();
    });
    idle(w);
    w.StudyRecalcST->trigger();
    EXPECT_EQ(stop.pending(), 0u);
    EXPECT_EQ(results.updates, 1);
    child->study->observers.clear();
}
