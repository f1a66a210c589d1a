#include "recorders/ui/fClearRecorder.h"

#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "noLink.h"
#include "platform/errors.h"
#include "platform/fakeClock.h"
#include "recorders/recorderLink.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/simParallelPort.h"
#include "support/simUsbRecorder.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using holter::parport::OpenFailure;
using Kind = ScriptedMessages::Kind;

namespace {

const std::string kErased = "La grabadora fue borrada.";
const std::string kNotErased = "La grabadora NO pudo ser borrada.";

// Removable drives that note whether the hour-glass shows while the card's
// file is deleted.
struct CardDrives : FakeDrives {
    bool hourGlass = false;
    bool removeFile(const std::filesystem::path& file) override
    {
        hourGlass = QApplication::overrideCursor() != nullptr;
        return FakeDrives::removeFile(file);
    }
};

struct ClearRecorderTest : ::testing::Test {
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages messages;
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};

    ClearRecorderTest() { testApp(); }

    // Shows the dialog with `link` stored and runs `script` once it shows;
    // Sí unless told otherwise.
    int run(const std::string& link, std::function<void(TFormClearRecorder&)> script = {})
    {
        db.setConfig("adquisition/source", link);
        TFormClearRecorder dialog(&db);
        QTimer::singleShot(0, [&] {
            if (script)
                script(dialog);
            else
                dialog.btYes->click();
        });
        const int result = dialog.exec();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hour-glass left on";
        return result;
    }
};

} // namespace

TEST_F(ClearRecorderTest, TheDialogNamesTheConfiguredLink)
{
    std::string label;
    EXPECT_EQ(run("LPT1",
                  [&](TFormClearRecorder& d) {
                      label = d.labelDevice->text().toStdString();
                      EXPECT_EQ(d.Label1->text().toStdString(), "¿Desea borrar la grabadora?");
                      EXPECT_EQ(d.windowTitle().toStdString(), "Borrar grabadora");
                      EXPECT_EQ(d.focusWidget(), d.btNo);
                      testsupport::saveShot(d, "TFormClearRecorder");
                      d.btNo->click();
                  }),
              7);
    EXPECT_EQ(label, "Conexión: LPT1");
    EXPECT_TRUE(messages.texts.empty());
}

// Nothing configured, or nothing known: one message, over the window the
// dialog was opened from, and no question; nothing is tried, the answer is No.
TEST_F(ClearRecorderTest, WithoutALinkItSaysSoOverItsWindowAndAsksNothing)
{
    SimUsbRecorder usb;
    expectNoLinkToldOverItsWindow<TFormClearRecorder>(
        db, messages, [this](QWidget* owner) { return std::make_unique<TFormClearRecorder>(&db, owner); });
    EXPECT_TRUE(usb.calls().empty());
}

TEST_F(ClearRecorderTest, NoEscEnterAndTheCloseBoxEraseNothing)
{
    SimParallelPort sim;
    SimUsbRecorder usb;
    CardDrives drives;
    drives.add(dir.path() / "card", true);
    writeBytes(dir.path() / "card/HOLTER.ECG", std::string(5632, '\0'));
    // The keys reach the widget with the focus, as a user's do.
    auto press = [](TFormClearRecorder& d, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &event);
    };
    const std::function<void(TFormClearRecorder&)> ways[] = {
        [](TFormClearRecorder& d) { d.btNo->click(); },
        [&](TFormClearRecorder& d) { press(d, Qt::Key_Escape); },
        [&](TFormClearRecorder& d) { press(d, Qt::Key_Return); },
        [&](TFormClearRecorder& d) { press(d, Qt::Key_Enter); },
        [](TFormClearRecorder& d) { d.close(); },
    };
    for (const auto& way : ways) {
        EXPECT_EQ(run("USB", way), 7);
        EXPECT_EQ(run("Memory card", way), 7);
        EXPECT_EQ(run("LPT1", way), 7);
    }
    EXPECT_TRUE(usb.calls().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "card/HOLTER.ECG"));
    EXPECT_TRUE(sim.calls().empty());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ClearRecorderTest, EachLinkGivesItsOutcomeAndYesAlwaysAnswersSix)
{
    const std::string usbMissing = "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)";
    const std::string cardMissing =
        "No se encontró ningún dispositivo removible o tarjeta de memoria con grabación Holter.";
    enum Card { NoCard, CardWithFile, WriteProtected };
    const struct {
        const char* link;
        std::optional<std::string> usbAnswer; // none: no USB recorder attached
        Card card;
        bool erased;                          // the USB erase was asked for, or the file is gone
        std::vector<std::string> texts;
        std::vector<Kind> kinds;
    } cases[] = {
        {"USB", std::string(30, '$'), CardWithFile, true, {kErased}, {Kind::Information}},
        // The recorder fell silent before confirming.
        {"usb", std::string(29, '$'), CardWithFile, true, {kNotErased}, {Kind::Error}},
        {"Usb", std::nullopt, CardWithFile, false, {usbMissing, kNotErased}, {Kind::Error, Kind::Error}},
        {"Memory card", std::string(30, '$'), CardWithFile, true, {kErased}, {Kind::Information}},
        {"MEMORY CARD", std::string(30, '$'), WriteProtected, false, {kNotErased}, {Kind::Error}},
        {"memory card", std::string(30, '$'), NoCard, false, {cardMissing, kNotErased}, {Kind::Error, Kind::Error}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        SimUsbRecorder usb;
        if (c.usbAnswer)
            usb.eraseAnswer = *c.usbAnswer;
        else
            usb.openFailure = holter::ftdi::OpenFailure::NotFound;
        CardDrives drives;
        const auto file = dir.path() / "card/HOLTER.ECG";
        if (c.card != NoCard) {
            drives.add(dir.path() / "card", true);
            writeBytes(file, std::string(5632, '\0'));
        }
        drives.refuseRemoval = c.card == WriteProtected;
        bool usbHourGlass = false;
        clock.onSleep = [&](int) { usbHourGlass = QApplication::overrideCursor() != nullptr; };
        messages.texts.clear();
        messages.kinds.clear();

        EXPECT_EQ(run(c.link), 6);
        clock.onSleep = nullptr;
        EXPECT_EQ(messages.texts, c.texts);
        EXPECT_EQ(messages.kinds, c.kinds);
        const std::string kind = makeRecorderKind(c.link)->storedValue();
        const bool usbLink = kind == "USB";
        const bool cardLink = kind == "Memory card";
        const auto calls = usb.calls();
        const bool usbErased = std::count(calls.begin(), calls.end(), "write A5") == 3;
        EXPECT_EQ(usbErased, usbLink && c.erased);
        // Closed after the erase.
        EXPECT_FALSE(usb.isOpen());
        if (usbErased) {
            EXPECT_TRUE(usbHourGlass);
        }
        EXPECT_EQ(c.card != NoCard && !std::filesystem::exists(file), cardLink && c.erased);
        EXPECT_EQ(drives.hourGlass, cardLink && c.card != NoCard);
        std::filesystem::remove_all(dir.path() / "card");
    }
}

// The erase's bytes and steps are the LPT kind's (recorderKind_test); here
// what the user sees of it.
TEST_F(ClearRecorderTest, AParallelPortEraseSaysWhetherTheMarksCame)
{
    const struct {
        const char* link;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {"LPT1", std::string(60, '\xAA'), kErased},
        // 30 s of silence in one wait.
        {"lpt2", std::string(59, '\xAA'), kNotErased},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        SimParallelPort sim;
        sim.bytes = c.bytes;
        sim.clock = &clock;
        sim.msPerStatusRead = 1;
        sim.logging = false;
        messages.texts.clear();
        messages.kinds.clear();
        EXPECT_EQ(run(c.link), 6);
        EXPECT_EQ(messages.texts, (std::vector<std::string>{c.outcome}));
        EXPECT_EQ(messages.kinds, (std::vector<Kind>{c.outcome == kErased ? Kind::Information : Kind::Error}));
        EXPECT_FALSE(sim.isOpen());
    }
}

TEST_F(ClearRecorderTest, ARefusedPortShowsWhyThenTheFailure)
{
    SimParallelPort sim;
    sim.openFailure = OpenFailure::NoPermission;
    EXPECT_EQ(run("LPT2"), 6);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[0].substr(0, messages.texts[0].find('\n')),
              "No se pudo obtener acceso al puerto paralelo");
    EXPECT_NE(messages.texts[0].find("grupo lp"), std::string::npos) << messages.texts[0];
    EXPECT_EQ(messages.texts[1], kNotErased);
    EXPECT_EQ(messages.kinds, (std::vector<Kind>{Kind::Error, Kind::Error}));
}

TEST_F(ClearRecorderTest, YesReadsTheLinkAgain)
{
    SimParallelPort sim;
    sim.bytes = std::string(60, '\xAA');
    SimUsbRecorder usb;
    EXPECT_EQ(run("USB",
                  [&](TFormClearRecorder& d) {
                      db.setConfig("adquisition/source", "LPT1");
                      d.btYes->click();
                  }),
              6);
    EXPECT_TRUE(usb.calls().empty());
    EXPECT_EQ(sim.sent(), 60u);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{kErased}));
}
