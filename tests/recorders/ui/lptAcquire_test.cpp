// The parallel-port recorder through the real acquisition dialog.

#include "platform/fakeClock.h"
#include "recorders/lptSource.h"
#include "support/acquireDialogTest.h"
#include "support/simParallelPort.h"

#include <QElapsedTimer>
#include <QTest>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// No device setting stored: the default device file and IDs.
const RecorderDeviceSettings kDefaultDevices{};

// Three channels of samples that differ from byte to byte and never hold
// two 0x55 in a row.
std::string frames(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<uint8_t>((i * 37 + i / 300) & 0xFF);
        s[i] = static_cast<char>(b == 0x55 ? 0x56 : b);
    }
    return s;
}

struct LptAcquireTest : testsupport::AcquireDialogTest {
    SimParallelPort sim;
    LptAcquireTest() { newStudy(100); }
};

} // namespace

TEST_F(LptAcquireTest, TenMinutesFromTheParallelPortReachTheStudyWithTheirEndMarks)
{
    const std::string recording = frames(3 * 100 * 600) + std::string(32, '\x55');
    sim.bytes = recording + frames(1000);
    sim.logging = false;
    TLPTSource source("LPT1", kDefaultDevices);
    EXPECT_EQ(run(source), 1);
    EXPECT_TRUE(stored() == recording) << stored().size();
    EXPECT_EQ(sim.sent(), recording.size());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(LptAcquireTest, ASilentRecorderFailsTheAcquisitionWithAReadError)
{
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    sim.bytes = frames(5000);
    sim.stallAfter = 3000;
    sim.clock = &clock;
    sim.msPerStatusRead = 1;
    TLPTSource source("LPT1", kDefaultDevices);
    EXPECT_EQ(run(source), 2);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Error durante la adquisición: error de lectura"}));
}

TEST_F(LptAcquireTest, AbortEndsAStalledTransferWithinASecond)
{
    sim.bytes = frames(20000);
    sim.stallAfter = 9000;
    sim.logging = false;
    TLPTSource source("LPT1", kDefaultDevices);
    QElapsedTimer sinceAbort;
    const int result = run(source, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.sent() == sim.stallAfter; }));
        dialog.btCancel->click();
        sinceAbort.start();
        dialog.btAbort->click();
    });
    EXPECT_LT(sinceAbort.elapsed(), 1000);
    EXPECT_EQ(result, 2);
    // The read the abort ended is left out; the one before it is kept.
    EXPECT_TRUE(stored() == sim.bytes.substr(0, 8192)) << stored().size();
}
