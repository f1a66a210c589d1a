#include "workflowHarness.h"

#include "analysis/holterAnalysis.h"
#include "model/editJournal.h"
#include "model/rawFileSignal.h"
#include "support/acquiredStudy.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "views/ui/ChildWin.h"
#include "views/ui/frConclusion.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trigeminyAnalysis.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <fstream>
#include <optional>
#include <stdexcept>

using holter::TStudyWorkflow;
using Answer = holter::IUserMessages::Answer;

namespace {

TMDIChild* onlyWindow(WorkflowHarness& h)
{
    TMDIChild* found = nullptr;
    for (QMdiSubWindow* w : h.area->subWindowList())
        if (!w->isHidden())
            found = TStudyWorkflow::studyWindowOf(w);
    return found;
}

// Fake processing dialogs: a result, and what the fake did.
struct FakeDialogs {
    ModalResult preResult = mrContinue;
    ModalResult processResult = mrOk;
    bool throwInProcess = false;
    int preShown = 0, processShown = 0;
    std::string written; // frames written into the output on mrOk

    void install(WorkflowHarness& h)
    {
        h.dialogs.preProcess = [this](THolterStudy* s, TSignal* out) {
            ++preShown;
            EXPECT_NE(s, nullptr);
            EXPECT_NE(out, nullptr);
            if (preResult == mrOk) {
                written = fixture::processedFrames(60.0);
                out->appendInterleaved(written.data(), static_cast<int>(written.size()));
            }
            return preResult;
        };
        h.dialogs.process = [this](THolterStudy* s) {
            ++processShown;
            if (throwInProcess)
                throw std::runtime_error("boom");
            // A run stopped part way has found beats to go on with.
            if (processResult == mrCancel)
                addBeatsInClasses(*s, 5, 1);
            return processResult;
        };
    }
};

} // namespace

TEST(StudyWorkflow, OpeningAProcessedStudyRunsItsAnalysesAndShowsItMaximised)
{
    WorkflowHarness h;
    h.main.show();
    // The panel is up while the analyses run, hidden afterwards.
    struct PanelWatch : IHolterStudyObserver {
        QFrame* panel;
        bool shownDuringRun = false;
        void studyChanged(THolterStudy*) override {}
        void resultsUpdated(THolterStudy*) override { shownDuringRun = panel->isVisible(); }
    } watch;
    watch.panel = h.panel;
    h.dialogs.openStudy = [&](int& id) {
        id = fixture::kProcessedStudy;
        return mrOk;
    };
    // Watch the study as the workflow opens it.
    h.workflow->FileOpenExecute();

    TMDIChild* w = onlyWindow(h);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->study, nullptr);
    EXPECT_TRUE(w->study->resultsCurrent);
    EXPECT_EQ(h.updates, 1);
    for (const char* name : {THeartRateAnalysis::NAME, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PSVC,
                             TSTAnalysis::NAME, TBigeminyAnalysis::NAME, TTrigeminyAnalysis::NAME, TPauseAnalysis::NAME,
                             TArrhythmiaAnalysis::NAME, TPRAnalysis::NAME, THRVAnalysis::NAME, TQTAnalysis::NAME})
        EXPECT_NE(w->study->getAnalysis(name), nullptr) << name;
    QMdiSubWindow* sub = h.area->subWindowList().front();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(sub->windowTitle().startsWith(QStringLiteral("Estudio: María García - "))) << sub->windowTitle().toStdString();
    EXPECT_FALSE(h.panel->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(h.messages.texts.empty());

    // A second run shows the panel during the run.
    w->study->addObserver(&watch);
    holter::updateStudyResults(h.main, *h.panel, *h.bar, *w->study);
    EXPECT_TRUE(watch.shownDuringRun);
    EXPECT_FALSE(h.panel->isVisible());
    w->study->observers.clear();

    // Closing the window deletes the analyses and closes the study.
    EXPECT_TRUE(sub->close());
    EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
}

TEST(StudyWorkflow, AcquiredStudyExitsOfTheProcessingTail)
{
    struct Row {
        const char* name;
        Answer processNow;
        ModalResult pre;
        ModalResult process;
        Answer goOn;             // after an incomplete processing
        bool window;
        int storedStatus;
        std::vector<std::string> messages;
    };
    const std::string notCompleted = "El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ";
    const Row rows[] = {
        {"declined", Answer::No, mrContinue, mrOk, Answer::Yes, false, ACQUIRED_STUDY, {}},
        {"pre-processing cancelled", Answer::Yes, mrCancel, mrOk, Answer::Yes, false, ACQUIRED_STUDY, {notCompleted}},
        {"continued without saving", Answer::Yes, mrContinue, mrOk, Answer::Yes, true, PROCESSED_STUDY, {}},
        {"an unexpected pre-processing result", Answer::Yes, mrAbort, mrOk, Answer::Yes, true, PROCESSED_STUDY, {}},
        {"incomplete, stopped", Answer::Yes, mrContinue, mrCancel, Answer::No, false, ACQUIRED_STUDY, {}},
        {"incomplete, went on", Answer::Yes, mrContinue, mrCancel, Answer::Yes, true, PROCESSED_STUDY, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WorkflowHarness h;
        FakeDialogs fake;
        fake.preResult = r.pre;
        fake.processResult = r.process;
        fake.install(h);
        h.chosen = fixture::kAcquiredStudy;
        h.messages.answers = {r.processNow, r.goOn};
        const int ecgBefore = h.ecgFiles();

        h.workflow->FileOpenExecute();

        EXPECT_EQ(onlyWindow(h) != nullptr, r.window);
        EXPECT_EQ(h.db->isStudyOpen(fixture::kAcquiredStudy), r.window);
        EXPECT_EQ(h.storedStatus(fixture::kAcquiredStudy), r.storedStatus);
        std::vector<std::string> shown;
        for (size_t i = 0; i < h.messages.texts.size(); ++i)
            if (h.messages.kinds[i] != ScriptedMessages::Question)
                shown.push_back(h.messages.texts[i]);
        EXPECT_EQ(shown, r.messages);
        // No scratch copy is left behind, whatever the exit.
        EXPECT_EQ(h.ecgFiles(), ecgBefore);
        EXPECT_EQ(fake.preShown, r.processNow == Answer::Yes ? 1 : 0);
        if (r.window) {
            EXPECT_EQ(onlyWindow(h)->study->status, 2);
            EXPECT_EQ(h.updates, 1);
        }
    }
}

TEST(StudyWorkflow, SavedPreProcessingReplacesTheStudysEcg)
{
    WorkflowHarness h;
    FakeDialogs fake;
    fake.preResult = mrOk;
    fake.install(h);
    h.chosen = fixture::kAcquiredStudy;
    h.messages.answers = {Answer::Yes};
    const int ecgBefore = h.ecgFiles();
    h.workflow->FileOpenExecute();
    TMDIChild* w = onlyWindow(h);
    ASSERT_NE(w, nullptr);
    // The reopened study reads the former scratch copy: 60 s, not 180 s.
    EXPECT_NEAR(w->study->signal->getDuration(), 60.0, 16.5);
    EXPECT_EQ(h.ecgFiles(), ecgBefore);
}

TEST(StudyWorkflow, EveryErrorIsReportedAndClosesTheStudy)
{
    {
        SCOPED_TRACE("an error in the processing dialog");
        WorkflowHarness h;
        FakeDialogs fake;
        fake.throwInProcess = true;
        fake.install(h);
        h.chosen = fixture::kAcquiredStudy;
        h.messages.answers = {Answer::Yes};
        const int ecgBefore = h.ecgFiles();
        h.workflow->FileOpenExecute();
        EXPECT_EQ(h.messages.texts.back(), "Error al abrir estudio: boom");
        EXPECT_FALSE(h.db->isStudyOpen(fixture::kAcquiredStudy));
        EXPECT_EQ(onlyWindow(h), nullptr);
        EXPECT_EQ(h.ecgFiles(), ecgBefore);
    }
    {
        SCOPED_TRACE("an error of the analysis run");
        WorkflowHarness h;
        h.workflow = std::make_unique<TStudyWorkflow>(
            *h.db, h.windows(), *h.area, &h.main, holter::WorkflowDialogs{[](int& id) { id = 1; return mrOk; }, nullptr},
            [](THolterStudy*) { throw 42; });
        h.workflow->FileOpenExecute();
        EXPECT_EQ(h.messages.texts.back(), "Error no especificado al abrir estudio");
        EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
        // Opened again, the study registers its analyses anew.
        h.workflow = std::make_unique<TStudyWorkflow>(
            *h.db, h.windows(), *h.area, &h.main, holter::WorkflowDialogs{[](int& id) { id = 1; return mrOk; }, nullptr},
            [](THolterStudy*) {});
        h.workflow->FileOpenExecute();
        EXPECT_NE(onlyWindow(h), nullptr);
    }
    {
        SCOPED_TRACE("a number the database does not know");
        WorkflowHarness h;
        h.chosen = 99;
        h.workflow->FileOpenExecute();
        ASSERT_EQ(h.messages.texts.size(), 1u);
        EXPECT_EQ(h.messages.texts[0].rfind("Error al abrir estudio: ", 0), 0u);
    }
    {
        SCOPED_TRACE("a study in state new");
        WorkflowHarness h;
        StudyData d;
        d.studyDateTime = d.recordingDateTime = "20090616103000";
        d.ECGSamplingRate = "250";
        d.ECGChannels = "1";
        d.ECGResolution = "8";
        THolterStudy* s = h.db->createStudy(d);
        h.chosen = s->id;
        h.db->closeStudy(s);
        h.workflow->FileOpenExecute();
        EXPECT_EQ(h.messages.texts, (std::vector<std::string>{"Error al abrir estudio: Esta función aún no está implementada."}));
        EXPECT_FALSE(h.db->isStudyOpen(h.chosen));
    }
    {
        SCOPED_TRACE("a study date that is not a date");
        WorkflowHarness h;
        THolterStudy* s = h.db->openStudy(fixture::kProcessedStudy);
        s->studyDateTime = "20091399000000";
        h.db->saveStudy(s);
        h.db->closeStudy(s);
        h.workflow->FileOpenExecute();
        ASSERT_EQ(h.messages.texts.size(), 1u);
        EXPECT_EQ(h.messages.texts[0].rfind("Error al abrir estudio: ", 0), 0u);
        EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
        EXPECT_EQ(onlyWindow(h), nullptr);
    }
    {
        SCOPED_TRACE("the dialog cancelled");
        WorkflowHarness h;
        h.chosenResult = mrCancel;
        h.workflow->FileOpenExecute();
        EXPECT_TRUE(h.messages.texts.empty());
        EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
    }
}

// An edit a crash cut short (its journal beside the study): the opening
// undoes it, or keeps it when it had reached every file, and the user is
// told which before the study window shows the study. A journal damaged on
// the disk puts back what it can and never says "undone" over what it
// could not.
TEST(StudyWorkflow, AnEditACrashCutShortIsUndoneOrKeptAndTold)
{
    struct Row {
        const char* name;
        bool classFileWaits;  // the edit had still to replace the class file
        bool kept;            // the record holds the edit after the opening
        std::string told;     // the start of the text
        bool journalDamaged = false;
    };
    const Row rows[] = {
        {"undone", true, false,
         "La última corrección del estudio 1 se interrumpió antes de guardarse entera (el programa o el equipo se "
         "detuvo mientras la guardaba) y se deshizo: el estudio está como antes de ella."},
        {"kept", false, true,
         "La última corrección del estudio 1 se interrumpió cuando terminaba de guardarse; ya estaba guardada "
         "entera y se conservó."},
        {"undone in part", true, true,
         "La última corrección del estudio 1 se interrumpió antes de guardarse entera y solo se pudo deshacer en "
         "parte: el registro que guardaba cómo estaba el estudio antes de ella está dañado. 1 latido del archivo \"",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WorkflowHarness h;
        const std::filesystem::path beats = h.db->studyFilePath(fixture::kProcessedStudy, ".beats");
        const std::filesystem::path classes = h.db->studyFilePath(fixture::kProcessedStudy, ".class");
        const std::string before = readBytes(beats);
        ASSERT_GE(before.size(), 64u);
        // The first record's time overwritten, as the edit's first write left it.
        std::string edited = before.substr(0, 64);
        edited[0] = static_cast<char>(edited[0] ^ 0x5a);
        TEditJournal journal(beats);
        journal.keepBytes(beats, 0, before.substr(0, 64), edited);
        if (row.classFileWaits)
            journal.keepFile(classes, "a class file the edit never wrote");
        journal.write();
        {
            std::fstream f(beats, std::ios::in | std::ios::out | std::ios::binary);
            f.write(edited.data(), static_cast<std::streamsize>(edited.size()));
        }
        if (row.journalDamaged) {
            // A byte of the record's old bytes, as the disk gave it back.
            std::string j = readBytes(TEditJournal::pathFor(beats));
            j[j.find(before.substr(0, 64)) + 10] ^= 0x20;
            writeBytes(TEditJournal::pathFor(beats), j);
        }

        h.workflow->FileOpenExecute();
        ASSERT_NE(onlyWindow(h), nullptr);
        ASSERT_FALSE(h.messages.texts.empty());
        EXPECT_EQ(h.messages.texts[0].substr(0, row.told.size()), row.told);
        if (!row.journalDamaged) {
            EXPECT_EQ(h.messages.texts, std::vector<std::string>{row.told});
        }
        if (!row.journalDamaged) {
            EXPECT_EQ(h.messages.kinds, std::vector<ScriptedMessages::Kind>{ScriptedMessages::Warning});
        }
        EXPECT_EQ(readBytes(beats).substr(0, 64), row.kept ? edited : before.substr(0, 64));
        EXPECT_FALSE(std::filesystem::exists(TEditJournal::pathFor(beats)));
    }
}

TEST(StudyWorkflow, ReprocessingThrowsTheProcessingAway)
{
    WorkflowHarness h;
    FakeDialogs fake;
    fake.install(h);
    h.workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(h), nullptr);
    ASSERT_GT(onlyWindow(h)->study->beats->getCount(), 0);

    // Esc on the warning keeps everything.
    h.workflow->StudyReprocessExecute();
    EXPECT_EQ(h.messages.kinds.back(), ScriptedMessages::Question);
    EXPECT_NE(onlyWindow(h), nullptr);
    EXPECT_EQ(h.storedStatus(fixture::kProcessedStudy), 2);

    // Yes, then pre-processing cancelled: no window, stored acquired.
    fake.preResult = mrCancel;
    h.messages.answers = {Answer::Yes};
    h.workflow->StudyReprocessExecute();
    EXPECT_EQ(onlyWindow(h), nullptr);
    EXPECT_FALSE(h.db->isStudyOpen(fixture::kProcessedStudy));
    EXPECT_EQ(h.storedStatus(fixture::kProcessedStudy), 1);

    // Opened again and processed (by a fake that finds nothing): told first
    // that it waits for the reprocessing asked for, then a new window with
    // an empty beat list.
    fake.preResult = mrContinue;
    h.messages.texts.clear();
    h.messages.answers = {Answer::Yes};
    h.workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(h), nullptr);
    ASSERT_FALSE(h.messages.texts.empty());
    EXPECT_EQ(h.messages.texts[0], "El procesamiento anterior del estudio 1 se eliminó, como se pidió al "
                                   "reprocesarlo, y el estudio está a la espera de ser procesado de nuevo.");
    EXPECT_EQ(onlyWindow(h)->study->beats->getCount(), 0);
    EXPECT_EQ(h.storedStatus(fixture::kProcessedStudy), 2);
}

// A reprocessing that cannot go on keeps the study as it was: still
// processed, stored so, with its beats and classes; a later save or opening
// must not throw them away as an acquired study's. Here the disk refuses the
// acquired state, then Cancel answers a question of the window's close (its
// unsaved conclusion).
TEST(StudyWorkflow, ReprocessingThatCannotGoOnKeepsTheStudyProcessed)
{
    WorkflowHarness h;
    FakeDialogs fake;
    fake.install(h);
    h.workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(h), nullptr);
    const int beats = onlyWindow(h)->study->beats->getCount();
    ASSERT_GT(beats, 0);

    h.messages.answers = {Answer::Yes};
    {
        FileSizeLimit full(16);
        h.workflow->StudyReprocessExecute();
    }
    ASSERT_NE(onlyWindow(h), nullptr);
    EXPECT_EQ(onlyWindow(h)->study->status, 2);
    // Told as the refused save it is, not as an opening.
    ASSERT_EQ(h.messages.texts.size(), 2u);
    EXPECT_TRUE(h.messages.texts[1].starts_with("No se pudo guardar el reprocesamiento del estudio 1: "))
        << h.messages.texts[1];
    EXPECT_NE(h.messages.texts[1].find("El estudio quedó como estaba"), std::string::npos);
    h.db->saveStudy(onlyWindow(h)->study);
    EXPECT_EQ(h.storedStatus(fixture::kProcessedStudy), 2);
    auto* conclusion = dynamic_cast<TFrameConclusion*>(onlyWindow(h)->frame(holter::View::Conclusion));
    ASSERT_NE(conclusion, nullptr);
    conclusion->richEditText->insertPlainText(QStringLiteral("Sin cambios."));

    h.messages.texts.clear();
    h.messages.answers = {Answer::Yes, Answer::Cancel};
    h.workflow->StudyReprocessExecute();
    EXPECT_EQ(h.messages.texts.size(), 2u);
    ASSERT_NE(onlyWindow(h), nullptr);
    EXPECT_EQ(onlyWindow(h)->study->status, 2);
    EXPECT_EQ(h.storedStatus(fixture::kProcessedStudy), 2);

    h.messages.answers = {Answer::No};
    h.area->closeAllSubWindows();
    ASSERT_EQ(onlyWindow(h), nullptr);
    h.workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(h), nullptr);
    EXPECT_EQ(onlyWindow(h)->study->beats->getCount(), beats);
}

// A reprocessing kept open at a question of the window's close once stored
// the study acquired first, then processed again; with the disk full by then
// the second save was refused, memory said processed and every file
// acquired, and the next opening emptied beats, classes and corrections for
// good. Now the close's questions come before anything is stored: a study
// kept open is stored as it was, and a restart finds it whole.
TEST(StudyWorkflow, AReprocessingKeptOpenAtTheCloseLeavesTheStudyWhole)
{
    auto h = std::make_unique<WorkflowHarness>();
    FakeDialogs fake;
    fake.install(*h);
    h->workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(*h), nullptr);
    THolterStudy* study = onlyWindow(*h)->study;
    study->deleteBeat(10);
    const int beats = study->beats->getCount();
    const int classes = study->classification->getClassCount();
    auto* conclusion = dynamic_cast<TFrameConclusion*>(onlyWindow(*h)->frame(holter::View::Conclusion));
    ASSERT_NE(conclusion, nullptr);
    conclusion->richEditText->insertPlainText(QStringLiteral("Sin cambios."));

    // The disk fills up while the conclusion's question is on screen.
    std::optional<FileSizeLimit> full;
    h->messages.onPrompt = [&] {
        if (h->messages.texts.back().starts_with("¿Guardar las conclusiones"))
            full.emplace(16);
    };
    h->messages.answers = {Answer::Yes, Answer::Cancel};
    h->workflow->StudyReprocessExecute();
    full.reset();
    h->messages.onPrompt = nullptr;
    ASSERT_NE(onlyWindow(*h), nullptr);
    EXPECT_EQ(onlyWindow(*h)->study->status, 2);
    EXPECT_EQ(h->storedStatus(fixture::kProcessedStudy), 2);
    EXPECT_EQ(h->messages.texts.size(), 2u);

    // Closed without the conclusion, then the workstation started again.
    h->messages.answers = {Answer::No};
    h->area->closeAllSubWindows();
    ASSERT_EQ(onlyWindow(*h), nullptr);
    const std::filesystem::path folder = h->dir.path() / "HOLTER.DB";
    h->workflow.reset();
    h->services.reset();
    h->db.reset();
    TRawFileHolterDatabase db(folder, h->dir.path() / "settings.ini");
    THolterStudy* s = db.openStudy(fixture::kProcessedStudy);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->status, 2);
    EXPECT_EQ(s->beats->getCount(), beats);
    EXPECT_EQ(s->classification->getClassCount(), classes);
    TBeat deleted;
    ASSERT_TRUE(s->beats->getBeat(10, deleted));
    EXPECT_EQ(deleted.classId, -1);
    EXPECT_TRUE(s->damagedFiles.empty());
    db.closeStudy(s);
}

// A study stored at a rate the workstation cannot process (imported before
// imports refused it): opening it for processing and reprocessing it say
// why in words, before anything is asked or thrown away.
TEST(StudyWorkflow, AStudyAtARateThatCannotBeProcessedSaysSo)
{
    const std::string refusal = "La grabación tiene una frecuencia de muestreo de 360 Hz; solo pueden procesarse "
                                "grabaciones de 100 Hz o de 250 Hz.";
    WorkflowHarness h;
    FakeDialogs fake;
    fake.install(h);
    THolterStudy* s = newStudyWithFrames(*h.db, 360, 2, fixture::processedFrames(20.0));
    s->studyDateTime = fixture::kProcessedDate;
    h.db->saveStudy(s);
    const int id = s->id;
    h.db->closeStudy(s);

    h.chosen = id;
    h.workflow->FileOpenExecute();
    EXPECT_EQ(h.messages.texts, std::vector<std::string>{"Error al abrir estudio: " + refusal});
    EXPECT_EQ(fake.preShown, 0);
    EXPECT_FALSE(h.db->isStudyOpen(id));
    EXPECT_EQ(h.storedStatus(id), 1);

    // Processed elsewhere: it opens, and reprocessing it is refused.
    s = h.db->openStudy(id);
    s->status = 2;
    h.db->saveStudy(s);
    h.db->closeStudy(s);
    h.messages.texts.clear();
    h.workflow->FileOpenExecute();
    ASSERT_NE(onlyWindow(h), nullptr);
    h.messages.texts.clear();
    h.messages.answers = {Answer::Yes};
    h.workflow->StudyReprocessExecute();
    EXPECT_EQ(h.messages.texts, std::vector<std::string>{refusal});
    EXPECT_NE(onlyWindow(h), nullptr);
    EXPECT_EQ(h.storedStatus(id), 2);
    EXPECT_EQ(fake.preShown, 0);
}

TEST(StudyWorkflow, ReprocessingTheActiveOfTwoWindows)
{
    WorkflowHarness h;
    FakeDialogs fake;
    fake.install(h);
    h.workflow->FileOpenExecute();
    h.chosen = fixture::kAcquiredStudy;
    h.messages.answers = {Answer::Yes};
    h.workflow->FileOpenExecute();
    ASSERT_EQ(h.windowCount(), 2) << (h.messages.texts.empty() ? "" : h.messages.texts.back());
    QMdiSubWindow* second = h.area->currentSubWindow();
    ASSERT_EQ(TStudyWorkflow::studyWindowOf(second)->study->id, fixture::kAcquiredStudy);

    h.messages.answers = {Answer::Yes};
    h.workflow->StudyReprocessExecute();
    EXPECT_EQ(h.windowCount(), 2);
    EXPECT_TRUE(second->isHidden());
    TMDIChild* current = TStudyWorkflow::studyWindowOf(h.area->currentSubWindow());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->study->id, fixture::kAcquiredStudy);
    EXPECT_TRUE(h.area->currentSubWindow()->isMaximized());
    EXPECT_TRUE(h.db->isStudyOpen(fixture::kProcessedStudy));
}

TEST(StudyWorkflow, AFailedAnalysisRunHidesThePanelAndRestoresTheCursor)
{
    WorkflowHarness h;
    struct Failing : THolterAnalysis {
        void start() override {}
        void processBeat(const TBeat&) override { throw std::runtime_error("analysis failed"); }
        void finish() override {}
    } failing;
    THolterStudy* study = h.db->openStudy(fixture::kProcessedStudy);
    study->addAnalysis("FAILING", &failing);
    study->resultsCurrent = false;
    h.main.show();
    EXPECT_THROW(holter::updateStudyResults(h.main, *h.panel, *h.bar, *study), std::runtime_error);
    EXPECT_TRUE(h.panel->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(study->resultsCurrent);
    h.db->closeStudy(study);
}
