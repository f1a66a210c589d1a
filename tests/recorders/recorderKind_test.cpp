#include "recorders/recorderKind.h"

#include "platform/fakeClock.h"
#include "support/fakeDrives.h"
#include "support/simParallelPort.h"
#include "support/simUsbRecorder.h"
#include "support/thrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using holter::parport::OpenFailure;

namespace {

const RecorderDeviceSettings kDefaultDevices{};

} // namespace

TEST(RecorderKind, EachStoredTextMakesItsKind)
{
    using B = TRecorderButton;
    const struct {
        const char* stored;
        const char* value; // as the settings store it; "" for no link
        TRecorderChoice choice;
        bool insertsCard;
        bool keepsMarks;
    } cases[] = {
        {"", "", {}, false, false},
        {"USB", "USB", {B::UsbPort}, false, true},
        {"usb", "USB", {B::UsbPort}, false, true},
        {"uSb", "USB", {B::UsbPort}, false, true},
        {"Memory card", "Memory card", {B::MemoryCard}, true, true},
        {"MEMORY CARD", "Memory card", {B::MemoryCard}, true, true},
        {"LPT1", "LPT1", {B::ParallelPort, 0}, false, false},
        {"lpt2", "LPT2", {B::ParallelPort, 1}, false, false},
        {"Memorycard", "", {}, false, false},
        {" USB", "", {}, false, false},
        {"LPT3", "", {}, false, false},
        {"COM1", "", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + '"');
        const auto kind = makeRecorderKind(c.stored);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->storedValue(), c.value);
        EXPECT_EQ(kind->settingChoice(), c.choice);
        EXPECT_EQ(kind->insertsCard(), c.insertsCard);
        EXPECT_EQ(kind->keepsPatientMarks(), c.keepsMarks);
        // The settings store, for the kind's choice, the kind again.
        EXPECT_STREQ(recorderKindChosen(kind->settingChoice())->storedValue(), c.value);
    }
    // A choice no kind sits at stores nothing.
    EXPECT_STREQ(recorderKindChosen({TRecorderButton::ParallelPort, 2})->storedValue(), "");
    EXPECT_STREQ(recorderKindChosen({TRecorderButton::UsbPort, 0})->storedValue(), "");
}

TEST(RecorderKind, EachKindReachesItsOwnRecorder)
{
    const std::string usbMissing = "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)";
    const std::string cardMissing =
        "No se encontró ningún dispositivo removible o tarjeta de memoria con grabación Holter.";
    const std::string portRefused = "No se pudo obtener acceso al puerto paralelo";
    const std::string noLink = "El origen de grabación definido no es válido";
    // No recorder on any link: each kind fails with its own recorder's text.
    SimUsbRecorder usb;
    usb.openFailure = holter::ftdi::OpenFailure::NotFound;
    FakeDrives drives;
    SimParallelPort port;
    port.openFailure = OpenFailure::NotFound;
    const struct {
        const char* stored;
        std::string failure; // of the source and the erase, up to its first line
        std::vector<std::string> portCalls;
    } cases[] = {
        {"usb", usbMissing, {}},
        {"memory card", cardMissing, {}},
        {"lpt1", portRefused, {"open LPT1 /dev/parport0"}},
        {"LPT2", portRefused, {"open LPT2 /dev/parport1"}},
        {"serial", noLink, {}},
    };
    auto firstLine = [](const std::string& s) { return s.substr(0, s.find('\n')); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto kind = makeRecorderKind(c.stored);
        port.clearCalls();
        EXPECT_EQ(firstLine(thrownText([&] { kind->openSource(kDefaultDevices); })), c.failure);
        EXPECT_EQ(port.calls(), c.portCalls);
        if (c.failure == noLink) {
            // Nothing to erase and no marks over no link: nothing is tried.
            EXPECT_EQ(kind->reachForErase(kDefaultDevices), nullptr);
            EXPECT_EQ(kind->reachForMarks(kDefaultDevices), nullptr);
            continue;
        }
        port.clearCalls();
        EXPECT_EQ(firstLine(thrownText([&] { kind->reachForErase(kDefaultDevices); })), c.failure);
        EXPECT_EQ(port.calls(), c.portCalls);
        if (kind->keepsPatientMarks()) {
            EXPECT_EQ(thrownText([&] { kind->reachForMarks(kDefaultDevices); }), c.failure);
        } else {
            EXPECT_EQ(kind->reachForMarks(kDefaultDevices), nullptr);
        }
    }
}

TEST(RecorderKind, TheParallelPortRecorderIsErasedBySixtyMarks)
{
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    const struct {
        const char* name;
        const char* link;
        std::string bytes;
        bool repeat;
        size_t stallAfter;
        bool erased;
        size_t sent;          // bytes the recorder gave
        int64_t minMs, maxMs; // time the erase took on the clock
    } cases[] = {
        // Marks need not follow each other: the 60th comes as the 119th byte.
        {"alternating", "LPT1", std::string("\xAA\x00", 2), true, std::string::npos, true, 119, 0, 1000},
        {"sixty in a row", "lpt2", std::string(80, '\xAA'), false, std::string::npos, true, 60, 0, 1000},
        // 30 s of silence in one wait.
        {"59 then silence", "LPT1", std::string(59, '\xAA'), false, std::string::npos, false, 59, 30000,
         30000 + 4096 + 200},
        {"stalled", "LPT2", std::string(80, '\xAA'), false, 20, false, 20, 30000, 30000 + 4096 + 200},
        // Never a mark: five minutes in all.
        {"anything but marks", "LPT1", std::string("\x00\x55\xAB", 3), true, std::string::npos, false, 0, 300000,
         301000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimParallelPort sim;
        sim.bytes = c.bytes;
        sim.repeat = c.repeat;
        sim.stallAfter = c.stallAfter;
        sim.clock = &clock;
        sim.msPerStatusRead = 1;
        sim.logging = false;
        const int64_t start = clock.milliseconds();
        {
            const auto recorder = makeRecorderKind(c.link)->reachForErase(kDefaultDevices);
            ASSERT_NE(recorder, nullptr);
            EXPECT_TRUE(sim.isOpen());
            EXPECT_EQ(recorder->erase(), c.erased);
        }
        const int64_t took = clock.milliseconds() - start;
        if (c.sent) {
            EXPECT_EQ(sim.sent(), c.sent);
        }
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        // Claimed for the erase and released with it.
        EXPECT_FALSE(sim.isOpen());
    }
}

TEST(RecorderKind, TheParallelPortEraseTurnsTheDataLinesToInputAndHandshakes)
{
    SimParallelPort sim;
    sim.bytes = std::string(60, '\xAA');
    EXPECT_TRUE(makeRecorderKind("LPT1")->reachForErase(kDefaultDevices)->erase());
    const auto calls = sim.calls();
    ASSERT_GE(calls.size(), 7u);
    // Data lines to input once, then per byte: control as read, request up,
    // data, request down; the port released at the end.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6),
              (std::vector<std::string>{"open LPT1 /dev/parport0", "C24", "c", "C26", "d", "C24"}));
    EXPECT_EQ(calls.size(), 3 + 60 * 4u);
    EXPECT_EQ(calls.back(), "release");
}
