/*
 * Tests the patient-events download dialog against a simulated USB recorder, fake memory-card
 * drives and scripted message boxes, and checks which events end up stored in the study. Each test
 * picks the link through the "adquisition/source" config and runs the modal dialog with a script
 * that is queued to act once the dialog's event loop starts. savedEvents closes and reopens the
 * study, so only events that were really written count, and it builds a new dialog for the
 * reopened study. exec is expected to give 6 for a finished download and 7 for No or any failure.
 */
#include "recorders/ui/fDumpRecorderEvents.h"

#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "noLink.h"
#include "platform/errors.h"
#include "platform/fakeClock.h"
#include "support/acquiredStudy.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/simUsbRecorder.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using holter::ftdi::OpenFailure;

namespace {

// These texts are compared whole against the scripted message boxes, so any change to the dialog's
// wording must be copied here.
const std::string kDone = "Los eventos del paciente fueron descargados.";
const std::string kNotDone = "Los eventos del paciente NO pudieron ser descargados.";
const std::string kUnavailable =
    "La función de descarga de eventos del paciente no está\ndisponible para el tipo de conexión utilizado.";

// Holds one stored event, cut down to the fields the tests compare; the defaulted == lets
// EXPECT_EQ check whole vectors in stored order.
struct Event {
    double start, length;
    std::string description;
    bool inReport;
    bool operator==(const Event&) const = default;
};

struct DumpEventsTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages messages;
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    SimUsbRecorder sim;
    THolterStudy* study;
    int studyId;
    // Made again for the study each time it is opened.
    std::optional<TFormDumpRecorderEvents> dialog;

    DumpEventsTest()
    {
        testApp();
        // 200 s of recording at 100 Hz.
        study = newStudyWithFrames(db, 100, 3, std::string(3 * 100 * 200, '\0'));
        db.saveStudy(study);
        studyId = study->id;
        dialog.emplace(&db, study);
    }
    ~DumpEventsTest() override
    {
        if (study)
            db.closeStudy(study);
    }

    // exec blocks in its own event loop, so the script goes on a zero-delay timer and runs only
    // once the dialog is showing; run returns exec's result.
    int run(std::function<void()> script)
    {
        QTimer::singleShot(0, std::move(script));
        return dialog->exec();
    }
    int pressYes()
    {
        return run([this] { dialog->btYes->click(); });
    }

    // The events as stored: the study closed and opened again.
    std::vector<Event> savedEvents()
    {
        // Reading the events back from storage means events held only in memory, such as those
        // from a failed save, do not show up here.
        db.closeStudy(study);
        study = db.openStudy(studyId);
        // The old dialog still points at the closed study, so a new one is built before any later
        // run.
        dialog.emplace(&db, study);
        std::vector<Event> out;
        for (int i = 0; i < study->events->getCount(); ++i) {
            const THolterEvent* e = study->events->getEvent(i);
            out.push_back({e->start, e->length, e->description, e->inReport});
        }
        return out;
    }
};

// Each mark becomes a 5 s event with this description, left out of the report; the start the tests
// pass is the mark minus 2.5 s and never below 0, so 1.76 s gives 0.0.
Event patient(double start)
{
    return {start, 5.0, "Evento informado por el paciente", false};
}

} // namespace

TEST_F(DumpEventsTest, UsbMarksBecomeEventsAroundThemAndAreSaved)
{
    db.setConfig("adquisition/source", "usb");
    // Blocks 100 (176 s), 1 (1.76 s: the event starts at 0) and 200 (352 s,
    // beyond the recording: left out).
    std::vector<uint16_t> table(264, 0xFFFF);
    // Slots left at 0xFFFF hold no mark, so only the three set slots count, and they are read in
    // slot order; block 100 gives 176 s, so its event starts at 173.5.
    table[0] = 100;
    table[5] = 1;
    table[9] = 200;
    sim.eventBlocks = {SimUsbRecorder::table16(table)};
    EXPECT_EQ(pressYes(), 6);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kDone});
    EXPECT_EQ(messages.kinds[0], ScriptedMessages::Information);
    EXPECT_EQ(savedEvents(), (std::vector<Event>{patient(173.5), patient(0.0)}));
    EXPECT_FALSE(sim.isOpen());

    // A second download adds the marks again.
    EXPECT_EQ(pressYes(), 6);
    // Nothing checks for duplicates: downloading the same two marks a second time leaves four
    // stored events.
    EXPECT_EQ(savedEvents().size(), 4u);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(DumpEventsTest, CardMarksToo)
{
    db.setConfig("adquisition/source", "MEMORY CARD");
    FakeDrives drives;
    drives.add(dir.path() / "card", true);
    // Apart from the text "250" at offset 4, the first 512 bytes are zero; the marks below are
    // multiples of 250, so 2500 gives a mark at 10 s and an event at 7.5.
    std::string file(512, '\0');
    file.replace(4, 3, "250");
    // Each mark is written as four little-endian bytes; 0xFFFFFFFF is left out, and in 0x10000000
    // + 5000 only the 5000 counts, which gives 20 s and an event at 17.5.
    for (uint32_t e : {250u * 10, 0xFFFFFFFFu, 0x10000000u + 250 * 20})
        for (int shift = 0; shift < 32; shift += 8)
            file += static_cast<char>((e >> shift) & 0xFF);
    file.resize(5632, '\xff');
    writeBytes(dir.path() / "card/HOLTER.ECG", file);
    EXPECT_EQ(pressYes(), 6);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kDone});
    EXPECT_EQ(savedEvents(), (std::vector<Event>{patient(7.5), patient(17.5)}));
}

TEST_F(DumpEventsTest, OutcomeOfEachCase)
{
    struct Case {
        const char* name;
        const char* link;
        std::function<void(DumpEventsTest&)> setUp;
        std::vector<std::string> texts;
        std::vector<ScriptedMessages::Kind> kinds;
        size_t saved; // events file rewritten with no events: 0
        int result;   // a failure answers No: the caller stays where it was
    };
    const std::string openFailed = "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)";
    const std::string noCard = "No se encontró ningún dispositivo removible o tarjeta de memoria con grabación Holter.";
    // In "table unreadable" the simulator has no event block to hand out, which ends with the bare
    // kNotDone text and no line giving the reason.
    const Case cases[] = {
        {"empty table",
         "USB",
         [](DumpEventsTest& t) { t.sim.eventBlocks = {std::string(528, '\xff')}; },
         {kDone},
         {ScriptedMessages::Information},
         0,
         6},
        // One box each, saying that it failed and why.
        {"recorder not attached",
         "USB",
         [](DumpEventsTest& t) { t.sim.openFailure = OpenFailure::NotFound; },
         {kNotDone + "\n" + openFailed},
         {ScriptedMessages::Error},
         0,
         7},
        {"table unreadable", "USB", [](DumpEventsTest&) {}, {kNotDone}, {ScriptedMessages::Error}, 0, 7},
        {"no card", "Memory card", [](DumpEventsTest&) {}, {kNotDone + "\n" + noCard}, {ScriptedMessages::Error}, 0,
         7},
    };
    FakeDrives drives; // no drives at all
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.setConfig("adquisition/source", c.link);
        messages.texts.clear();
        messages.kinds.clear();
        // The simulator and the message lists are reset before each setUp, so a failure or a table
        // set by one case cannot reach the next case.
        sim.openFailure = OpenFailure::None;
        sim.eventBlocks.clear();
        c.setUp(*this);
        EXPECT_EQ(pressYes(), c.result);
        EXPECT_EQ(messages.texts, c.texts);
        EXPECT_EQ(messages.kinds, c.kinds);
        EXPECT_EQ(savedEvents().size(), c.saved);
    }
}

// Marks whose events could not be stored are not kept either: the user, told
// that nothing was downloaded, downloads again, and the study must then
// hold each mark once.
TEST_F(DumpEventsTest, AFailedSaveKeepsNoneOfTheMarks)
{
    db.setConfig("adquisition/source", "usb");
    // Blocks 100 and 50 give marks at 176 s and 88 s, so their events start at 173.5 and 85.5.
    std::vector<uint16_t> table(264, 0xFFFF);
    table[0] = 100;
    table[1] = 50;
    sim.eventBlocks = {SimUsbRecorder::table16(table)};
    {
        const FileSizeLimit full(64); // two events take 546 bytes
        EXPECT_EQ(pressYes(), 7);
    }
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, kNotDone.size()), kNotDone);
    // The marks must also be gone from the study in memory, not only from storage, or the retry
    // below would store each of them twice.
    EXPECT_EQ(study->events->getCount(), 0);

    messages.texts.clear();
    sim.eventBlocks = {SimUsbRecorder::table16(table)};
    EXPECT_EQ(pressYes(), 6);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kDone});
    EXPECT_EQ(savedEvents(), (std::vector<Event>{patient(173.5), patient(85.5)}));
}

TEST_F(DumpEventsTest, OtherLinksLeaveTheDialogOpenUntilNo)
{
    // LPT1 has no event download, so Yes only shows kUnavailable and the dialog stays open until
    // No.
    db.setConfig("adquisition/source", "LPT1");
    EXPECT_EQ(run([this] {
                  dialog->btYes->click();
                  EXPECT_TRUE(dialog->isVisible());
                  dialog->btNo->click();
              }),
              7);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kUnavailable});
    EXPECT_EQ(dialog->labelDevice->text().toStdString(), "Conexión: LPT1");
    // Esc declines too.
    EXPECT_EQ(run([this] {
                  // Esc sent straight to the dialog closes it with 7, the same result as No.
                  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(&*dialog, &esc);
              }),
              7);
    EXPECT_TRUE(sim.calls().empty());
}

// Nothing configured, or nothing known: one message, over the window the
// dialog was opened from, no question, no download; the answer is No.
TEST_F(DumpEventsTest, ShowingWithoutLinkOrStudy)
{
    expectNoLinkToldOverItsWindow<TFormDumpRecorderEvents>(db, messages, [this](QWidget* owner) {
        return std::make_unique<TFormDumpRecorderEvents>(&db, study, owner);
    });
    EXPECT_TRUE(sim.calls().empty());

    // With no study given, exec throws a DialogError before the dialog shows; FAIL catches an exec
    // that returns without throwing.
    TFormDumpRecorderEvents without(&db);
    try {
        without.exec();
        FAIL();
    } catch (const holter::DialogError& e) {
        EXPECT_STREQ(e.what(), "TFormDumpRecorderEvents : no se determinó el estudio");
    }
    EXPECT_FALSE(without.isVisible());
}

// Yes is what Enter answers; No leaves the recorder untouched.
TEST_F(DumpEventsTest, EnterAnswersYesAndNoLeavesTheRecorderAlone)
{
    db.setConfig("adquisition/source", "USB");
    EXPECT_EQ(run([this] {
                  EXPECT_EQ(dialog->labelDevice->text().toStdString(), "Conexión: USB");
                  // Enter answers Yes because btYes, not btNo, is the default button.
                  EXPECT_TRUE(dialog->btYes->isDefault());
                  EXPECT_FALSE(dialog->btNo->isDefault());
                  dialog->btNo->click();
              }),
              7);
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_TRUE(messages.texts.empty());
}
