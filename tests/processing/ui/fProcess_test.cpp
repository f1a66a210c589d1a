#include "processing/ui/fProcess.h"
#include "processing/processingDialogs.h"

#include "controls/LinearEcgDisplay.h"
#include "platform/dateTime.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/rawFileBeatList.h"
#include "platform/errors.h"
#include "platform/threadPriority.h"
#include "processing/ui/dialogFixture.h"
#include "support/fileSizeLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <stdexcept>

namespace {

struct ProcessDialogTest : DialogTest {
    // Beats whose class exists; a beat may be unclassified (0) or false (-1).
    static void expectNoBeatInADeletedClass(THolterStudy* study)
    {
        TBeat beat;
        for (int i = 0; study->beats->getBeat(i, beat); ++i) {
            if (beat.classId > 0) {
                ASSERT_NE(study->classification->getClass(beat.classId), nullptr) << i;
            }
        }
    }
    // A flat recording, only its length matters.
    THolterStudy* flatStudy(int rate, double hours)
    {
        THolterStudy* study = newStudy(rate, 0.0);
        const std::string frames(static_cast<size_t>(hours * 3600 * rate) * 2, '\0');
        study->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        return study;
    }
    // Saves the dialog as a picture when screenshots are asked for.
    static void screenshot(QWidget& w, const char* name)
    {
        if (const char* out = std::getenv("HOLTER_SCREENSHOT_DIR"))
            w.grab().save(QString::fromUtf8(out) + "/" + name + ".png");
    }
};

TEST_F(ProcessDialogTest, CompletedRunGivesOkWithLabelledClasses)
{
    THolterStudy* study = newStudy(250, 120.0);
    TFormProcess dlg;
    dlg.setStudy(study);
    bool shot = false, background = false, shownInBackground = false;
    dlg.onProgress = [&](int percent) {
        if (percent >= 50 && !shot) {
            shot = true;
            dlg.checkAnotaciones->setChecked(true);
            screenshot(dlg, "processing");
        }
        // Background mode keeps the dialog in exec(): the run goes on.
        if (percent >= 70 && !background) {
            background = true;
            dlg.enterBackground();
            shownInBackground = dlg.isVisible() && dlg.isInBackground();
        }
    };
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), 1);
    EXPECT_TRUE(shownInBackground);
    EXPECT_FALSE(dlg.isInBackground());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(dlg.lbStatus->text().toStdString(), "Procesamiento finalizado.");

    const int beats = study->beats->getCount();
    EXPECT_GE(beats, 140);
    EXPECT_EQ(classifiedBeats(study), beats);
    const TBeatClass* largest = largestClass(*study->classification);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->label, "N");
    // State and saving belong to the caller.
    EXPECT_EQ(study->status, ACQUIRED_STUDY);
    db.closeStudy(study);
}

// Enter starts the run as "Iniciar" does, wherever the focus stands.
TEST_F(ProcessDialogTest, EnterStartsTheRun)
{
    THolterStudy* study = newStudy(250, 60.0);
    TFormProcess dlg;
    dlg.setStudy(study);
    whenShown([&] {
        dlg.ecgDisplay->setFocus();
        QTest::keyClick(dlg.ecgDisplay, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.showModal(), 1);
    EXPECT_GE(study->beats->getCount(), 60);
    db.closeStudy(study);
}

// Cancel, Esc and the close box during the run: the run stops after its
// block, what was found is labelled, and only then the dialog closes with 2.
TEST_F(ProcessDialogTest, CancelDuringTheRunLabelsWhatWasFound)
{
    enum How { Button, Escape, CloseBox };
    for (How how : {Button, Escape, CloseBox}) {
        THolterStudy* study = newStudy(250, 120.0);
        TFormProcess dlg;
        dlg.setStudy(study);
        bool visibleAfterRequest = false;
        dlg.onProgress = [&](int percent) {
            if (percent < 20 || !dlg.btCancel->isEnabled() || dlg.lbStatus->text().startsWith("Etiq"))
                return;
            if (how == Button)
                dlg.btCancel->click();
            else if (how == Escape)
                dlg.reject();
            else
                dlg.close();
            visibleAfterRequest = dlg.isVisible();
            dlg.btCancel->setEnabled(false); // once
        };
        whenShown([&] { dlg.btStart->click(); });
        EXPECT_EQ(dlg.showModal(), 2) << how;
        EXPECT_TRUE(visibleAfterRequest) << how;
        EXPECT_EQ(dlg.lbStatus->text().toStdString(), "Procesamiento finalizado.");
        const int beats = study->beats->getCount();
        EXPECT_GT(beats, 10) << how;
        EXPECT_LT(beats, 120) << how;
        EXPECT_EQ(classifiedBeats(study), beats) << how;
        EXPECT_TRUE(messages.texts.empty());
        db.closeStudy(study);
    }
}

// The run goes on its own thread: the dialog answers its controls from the
// event loop while the run is under way, and Cancel, clicked when the gauge
// first moves, stops a long run early. Nothing here waits for the run: the
// click comes from the gauge's own signal.
TEST_F(ProcessDialogTest, CancelFromTheEventLoopStopsALongRun)
{
    THolterStudy* study = newStudy(250, 3600.0);
    TFormProcess dlg;
    dlg.setStudy(study);
    bool clicked = false, runningWhenClicked = false;
    QObject::connect(dlg.gaugeProgress, &QProgressBar::valueChanged, [&](int value) {
        if (clicked || value < 1 || !dlg.isRunning())
            return;
        clicked = true;
        runningWhenClicked = dlg.isBusy();
        // The ECG and the beats found so far are read while the run writes.
        dlg.checkAnotaciones->setChecked(true);
        dlg.ecgDisplay->setStartTime(20.0);
        dlg.ecgDisplay->grab();
        dlg.btCancel->click();
    });
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), 2);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(runningWhenClicked);
    EXPECT_FALSE(dlg.isRunning());
    EXPECT_EQ(dlg.lbStatus->text().toStdString(), "Procesamiento finalizado.");
    // Stopped well before the end, what was found labelled, as a cancel
    // always left it.
    const int beats = study->beats->getCount();
    EXPECT_GT(beats, 0);
    EXPECT_LT(beats, 3600 / 0.8 / 2);
    EXPECT_EQ(classifiedBeats(study), beats);
    EXPECT_TRUE(messages.texts.empty());
    db.closeStudy(study);
}

// A failed run answers apart from a stopped one: no road may store it as
// processed.
TEST_F(ProcessDialogTest, ErrorInsideTheLoopIsShownAndGivesFailed)
{
    THolterStudy* study = newStudy(250, 120.0);
    TFormProcess dlg;
    dlg.setStudy(study);
    int reports = 0;
    dlg.onProgress = [&](int) {
        if (++reports == 3)
            throw std::runtime_error("disco lleno");
    };
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), IProcessingDialogs::kProcessFailed);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Error durante el procesamiento: disco lleno"});
    EXPECT_GT(study->beats->getCount(), 0);
    expectNoBeatInADeletedClass(study);
    db.closeStudy(study);
}

// Leaving the background gives the windows back as they were: a maximised
// main window stays maximised.
TEST_F(ProcessDialogTest, BackgroundModeRestoresTheWindowsAsTheyWere)
{
    testApp();
    QWidget main;
    main.showMaximized();
    TFormProcess dlg(&main);
    dlg.show();
    dlg.enterBackground();
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(dlg.isMinimized());
    dlg.leaveBackground();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isMaximized());
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_TRUE(dlg.isVisible());

    // Restored from the task bar rather than the icon: background mode ends
    // too (the run back at its priority, no icon left behind).
    dlg.enterBackground();
    ASSERT_TRUE(dlg.isInBackground());
    dlg.showNormal();
    EXPECT_FALSE(dlg.isInBackground());
    EXPECT_FALSE(main.isMinimized());
}

// The threads of this program at the system's lowest scheduling and I/O
// priority.
std::vector<pid_t> threadsNow()
{
    std::vector<pid_t> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        threads.push_back(static_cast<pid_t>(std::stoi(task.path().filename().string())));
    return threads;
}

// Of `among` (every thread when empty), those at the lowest priority.
int threadsAtTheLowest(const std::vector<pid_t>& among = {})
{
    int n = 0;
    for (const pid_t thread : among.empty() ? threadsNow() : among)
        n += holter::TThreadPriority::atLowest(thread);
    return n;
}

// Background mode leaves the processor and the disk to other programs by
// priority, not by pauses: every thread of the run, the lead threads too,
// goes to the lowest and comes back with the window; the dialog's never.
TEST_F(ProcessDialogTest, BackgroundModeRunsTheRunsThreadsAtTheLowestPriority)
{
    // Long enough that no stage has finished at the first report.
    THolterStudy* study = newStudy(250, 800.0);
    const int runThreads = 1 + 4 * study->signal->channelCount; // the merge and four stages a lead
    TFormProcess dlg;
    dlg.setStudy(study);
    int reports = 0;
    std::vector<int> lowest;
    // The run's threads: a helper born later (the beat list's) joins the
    // group once it starts, and may be caught before it has.
    std::vector<pid_t> running;
    dlg.onProgress = [&](int) {
        ++reports;
        if (reports == 1) {
            running = threadsNow();
            lowest.push_back(threadsAtTheLowest());
            dlg.enterBackground();
            lowest.push_back(threadsAtTheLowest());
            lowest.push_back(holter::TThreadPriority::atLowest(::gettid()));
        } else if (reports == 2) {
            dlg.leaveBackground();
            lowest.push_back(threadsAtTheLowest(running));
        }
    };
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), 1);
    ASSERT_EQ(lowest.size(), 4u);
    EXPECT_EQ(lowest[0], 0);
    EXPECT_EQ(lowest[1], runThreads);
    EXPECT_EQ(lowest[2], 0);
    // Going back up needs a right an ordinary user may lack.
    if (::geteuid() == 0) {
        EXPECT_EQ(lowest[3], 0);
    }
    EXPECT_GE(study->beats->getCount(), 900);
    db.closeStudy(study);
}

// An error in background mode is shown where the technician sees it: the
// windows come back before the message.
TEST_F(ProcessDialogTest, ErrorInBackgroundIsShownWithTheWindowsBack)
{
    THolterStudy* study = newStudy(250, 120.0);
    TFormProcess dlg;
    dlg.setStudy(study);
    struct Seen : ScriptedMessages {
        TFormProcess* dlg = nullptr;
        std::vector<bool> minimised;
        void showMessage(QWidget* parent, const QString& text) override
        {
            minimised.push_back(dlg->isMinimized() || dlg->isInBackground());
            ScriptedMessages::showMessage(parent, text);
        }
    } seen;
    seen.dlg = &dlg;
    int reports = 0;
    dlg.onProgress = [&](int) {
        if (++reports == 2)
            dlg.enterBackground();
        if (reports == 3)
            throw std::runtime_error("disco lleno");
    };
    whenShown([&] { dlg.btStart->click(); });
    EXPECT_EQ(dlg.showModal(), IProcessingDialogs::kProcessFailed);
    EXPECT_EQ(seen.texts, std::vector<std::string>{"Error durante el procesamiento: disco lleno"});
    EXPECT_EQ(seen.minimised, std::vector<bool>{false});
    db.closeStudy(study);
}

TEST_F(ProcessDialogTest, ShowingWithoutAStudyRaises)
{
    testApp();
    TFormProcess dlg;
    try {
        dlg.showModal();
        ADD_FAILURE();
    } catch (const holter::DialogError& e) {
        EXPECT_STREQ(e.what(), "TFormProcess : no se determinó el estudio a procesar");
    }
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ProcessDialogTest, FixedSpanChoiceFollowsTheRecordingLength)
{
    struct Case {
        double hours;
        bool chose48, enabled48;
    };
    // The shortest span that holds the whole recording.
    const Case cases[] = {{20, false, false}, {24, false, false}, {24.05, true, true}, {25.5, true, true}, {28.5, true, true}};
    for (const Case& c : cases) {
        THolterStudy* study = flatStudy(10, c.hours);
        TFormProcess dlg;
        dlg.setStudy(study);
        bool chose48 = false, enabled48 = false, selectionOff = false;
        whenShown([&] {
            chose48 = dlg.rbSelect48->isChecked();
            enabled48 = dlg.rbSelect48->isEnabled();
            selectionOff = !dlg.btSelectStart->isEnabled() && !dlg.btSeekEnd->isEnabled();
            dlg.reject();
        });
        EXPECT_EQ(dlg.showModal(), 2);
        EXPECT_EQ(chose48, c.chose48) << c.hours;
        EXPECT_EQ(enabled48, c.enabled48) << c.hours;
        EXPECT_TRUE(selectionOff);
        db.closeStudy(study);
    }
}

// The default span holds the whole recording; the dialog says what a span
// leaves out: "24 hs." chosen on a recording a little longer than a day, any
// selection short of the whole; nothing when the span reaches the end.
TEST_F(ProcessDialogTest, TheDialogSaysHowMuchTheChosenSpanLeavesOut)
{
    const std::string line = "El rango elegido deja sin analizar ";
    struct Case {
        double hours;
        const char* choice; // "" the default
        std::string shown;
    };
    const Case cases[] = {
        {24.0 + 4.5 / 60, "", ""},
        {24.0 + 4.5 / 60, "24", line + "0:04:30 de los 24:04:30 de la grabación."},
        {20.0, "", ""},
        {30.0, "", ""},
        {30.0, "24", line + "6:00:00 de los 30:00:00 de la grabación."},
        {2.0, "selection", line + "0:00:02 de los 2:00:00 de la grabación."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " " + c.choice);
        THolterStudy* study = flatStudy(10, c.hours);
        TFormProcess dlg;
        dlg.setStudy(study);
        std::string shown;
        bool defaultKept = true;
        whenShown([&] {
            defaultKept = dlg.rbSelect24->isChecked() == (c.hours <= 24);
            if (std::string(c.choice) == "48")
                dlg.rbSelect48->click();
            else if (std::string(c.choice) == "24")
                dlg.rbSelect24->click();
            else if (std::string(c.choice) == "selection")
                dlg.rbSelection->click();
            shown = dlg.lbLeftOut->text().toStdString();
            screenshot(dlg, "FormProcess-left-out");
            dlg.reject();
        });
        EXPECT_EQ(dlg.showModal(), 2);
        EXPECT_TRUE(defaultKept);
        EXPECT_EQ(shown, c.shown);
        db.closeStudy(study);
    }
}

TEST_F(ProcessDialogTest, SelectionButtonsAndAnInvalidSpan)
{
    THolterStudy* study = newStudy(250, 120.0);
    const double d = study->signal->getDuration();
    TFormProcess dlg;
    dlg.setStudy(study);
    whenShown([&] {
        dlg.rbSelection->click();
        EXPECT_DOUBLE_EQ(dlg.startTime, 1.0);
        EXPECT_DOUBLE_EQ(dlg.endTime, d - 1.0);
        EXPECT_TRUE(dlg.btSelectEnd->isEnabled());
        EXPECT_DOUBLE_EQ(dlg.ecgDisplay->getHighlightEnd(), d - 1.0);

        dlg.ecgDisplay->setStartTime(30.0);
        dlg.btSelectStart->click();
        EXPECT_DOUBLE_EQ(dlg.startTime, 31.0);
        dlg.btSelectEnd->click();
        EXPECT_DOUBLE_EQ(dlg.endTime, 30.0 + dlg.ecgDisplay->getViewTime() - 1.0);
        dlg.btSeekStart->click();
        EXPECT_DOUBLE_EQ(dlg.ecgDisplay->getStartTime(), 30.0);

        // A start past the end moves the end to the recording's end.
        dlg.ecgDisplay->setStartTime(60.0);
        dlg.btSelectStart->click();
        EXPECT_DOUBLE_EQ(dlg.endTime, d);

        // An end at or before 0 leaves an empty span: refused at start.
        dlg.ecgDisplay->setViewTime(1.0);
        dlg.ecgDisplay->setStartTime(0.0);
        dlg.btSelectEnd->click();
        EXPECT_DOUBLE_EQ(dlg.startTime, 0.0);
        EXPECT_LE(dlg.endTime, 0.0);
        dlg.btStart->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.btStart->isEnabled());
        dlg.reject();
    });
    EXPECT_EQ(dlg.showModal(), 2);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"El rango seleccionado no es válido."});
    EXPECT_EQ(study->beats->getCount(), 0);
    db.closeStudy(study);
}

TEST_F(ProcessDialogTest, ZeroRecordingDateStillOpens)
{
    THolterStudy* study = newStudy(250, 20.0, "00000000000000");
    TFormProcess dlg;
    dlg.setStudy(study);
    whenShown([&] { dlg.reject(); });
    EXPECT_EQ(dlg.showModal(), 2);
    EXPECT_DOUBLE_EQ(dlg.ecgDisplay->getSignalStart(), 0.0);
    db.closeStudy(study);
}

// Cancel, close and errors while the classes are labelled, and a second start
// arriving through the event loop while the run is under way: the run ends
// once, with the truth as its result, and every beat in a class that exists.
TEST_F(ProcessDialogTest, LabellingStageAndReentrantStart)
{
    enum What { CancelLabelling, CloseLabelling, ErrorLabelling, FullDiskSavingClasses, SecondStart };
    struct Case {
        What what;
        int result;
        size_t messages;
    };
    const Case cases[] = {
        {CancelLabelling, 2, 0}, {CloseLabelling, 2, 0},        {ErrorLabelling, 3, 1},
        {FullDiskSavingClasses, 3, 1}, {SecondStart, 1, 0}};
    for (const Case& k : cases) {
        THolterStudy* study = newStudy(250, 60.0);
        TFormProcess dlg;
        dlg.setStudy(study);
        messages.texts.clear();
        int starts = 0, acted = 0;
        std::unique_ptr<FileSizeLimit> fullDisk;
        QObject::connect(dlg.btStart, &QPushButton::clicked, [&] { ++starts; });
        dlg.onProgress = [&](int percent) {
            const bool labelling = dlg.lbStatus->text().startsWith("Etiq");
            if (acted)
                return;
            if (k.what == SecondStart && percent >= 30) {
                ++acted;
                emit dlg.btStart->clicked();
            } else if (labelling && k.what != SecondStart) {
                ++acted;
                if (k.what == CancelLabelling)
                    dlg.btCancel->click();
                else if (k.what == CloseLabelling)
                    dlg.close();
                else if (k.what == FullDiskSavingClasses) {
                    // The beats would reach the file with the classes: they go first.
                    dynamic_cast<TRawFileBeatList&>(*study->beats).sync();
                    fullDisk = std::make_unique<FileSizeLimit>(1); // the classes are saved next
                }
                else
                    throw std::runtime_error("sin memoria");
            }
        };
        whenShown([&] { dlg.btStart->click(); });
        EXPECT_EQ(dlg.showModal(), k.result) << k.what;
        fullDisk.reset();
        EXPECT_EQ(acted, 1) << k.what;
        if (k.what == FullDiskSavingClasses) {
            // The message names the class file.
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0].rfind("Error durante el procesamiento: No se pudo escribir el archivo \"", 0),
                      0u);
            EXPECT_TRUE(messages.texts[0].ends_with(".class\": el archivo supera el tamaño que admite el disco"))
                << messages.texts[0];
        }
        EXPECT_EQ(messages.texts.size(), k.messages) << k.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << k.what;
        EXPECT_GT(study->beats->getCount(), 0) << k.what;
        expectNoBeatInADeletedClass(study);
        if (k.what != ErrorLabelling && k.what != FullDiskSavingClasses) {
            EXPECT_EQ(classifiedBeats(study), study->beats->getCount()) << k.what;
        }
        EXPECT_FALSE(dlg.isBusy());
        // A start arriving once the dialog has answered runs nothing.
        const int found = study->beats->getCount();
        emit dlg.btStart->clicked();
        EXPECT_EQ(study->beats->getCount(), found) << k.what;
        db.closeStudy(study);
    }
}

// A selection reaching past the end of the recording: the run processes the
// recording and stops at its end.
TEST_F(ProcessDialogTest, SelectionPastTheEndStopsAtTheRecordingsEnd)
{
    THolterStudy* study = newStudy(250, 40.0);
    const double d = study->signal->getDuration();
    TFormProcess dlg;
    dlg.setStudy(study);
    std::vector<int> reports;
    dlg.onProgress = [&](int percent) {
        if (!dlg.lbStatus->text().startsWith("Etiq"))
            reports.push_back(percent);
    };
    whenShown([&] {
        dlg.rbSelection->click();
        dlg.startTime = 1.0;
        dlg.endTime = 50 * d;
        dlg.btStart->click();
    });
    EXPECT_EQ(dlg.showModal(), 1);
    EXPECT_LE(dlg.endTime, d);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
    EXPECT_LE(reports.size(), 4u);
    db.closeStudy(study);
}

} // namespace
