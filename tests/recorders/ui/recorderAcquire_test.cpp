// The recorders' sources through the real acquisition dialog.

#include "platform/fakeClock.h"
#include "recorders/memoryCardSource.h"
#include "recorders/usbSource.h"
#include "support/acquireDialogTest.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/simUsbRecorder.h"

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

// Interleaved frames of three channels that differ from byte to byte.
std::string frames(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = static_cast<char>((i * 31 + i / 528) & 0xFF);
    return s;
}

struct RecorderAcquireTest : testsupport::AcquireDialogTest {
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};

    int run(TSource& source, int rate, std::function<void()> script = {})
    {
        newStudy(rate);
        return AcquireDialogTest::run(source, std::move(script));
    }
};

} // namespace

TEST_F(RecorderAcquireTest, AnHourFromTheUsbRecorderReachesTheStudyByteForByte)
{
    SimUsbRecorder sim;
    sim.recording = frames(3 * 100 * 3600);
    TUSBSource source(kDefaultDevices);
    EXPECT_EQ(run(source, 100), 1);
    EXPECT_TRUE(stored() == sim.recording) << stored().size();
    EXPECT_EQ(study->signal->getDuration(), 3600.0);
    EXPECT_TRUE(messages.texts.empty());
    // Closed with the stop command.
    const auto calls = sim.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "write 02");
    EXPECT_EQ(calls.back(), "purge 1");
}

TEST_F(RecorderAcquireTest, AUsbRecorderThatSendsNothingFailsTheAcquisition)
{
    SimUsbRecorder sim;
    TUSBSource source(kDefaultDevices);
    EXPECT_EQ(run(source, 100), 2);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Error durante la adquisición: error de lectura");
}

TEST_F(RecorderAcquireTest, AbortEndsAStalledUsbReadWithinASecond)
{
    SimUsbRecorder sim;
    sim.recording = frames(528 * 20);
    sim.stallAfter = 528 * 3 + 100;
    TUSBSource source(kDefaultDevices);
    QElapsedTimer sinceAbort;
    const int result = run(source, 100, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.sent() == sim.stallAfter; }));
        dialog.btCancel->click();
        sinceAbort.start();
        dialog.btAbort->click();
    });
    EXPECT_LT(sinceAbort.elapsed(), 1000);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(stored() == sim.recording.substr(0, 528 * 3));
}

TEST_F(RecorderAcquireTest, TheCardsSamplesStreamThroughTheDialog)
{
    FakeDrives drives;
    drives.add(dir.path() / "card", true);
    std::string header(512, '\0');
    header.replace(4, 3, "200");
    const std::string ecg = frames(3 * 200 * 95 + 2);
    writeBytes(dir.path() / "card/HOLTER.ECG", header + std::string(5120, '\xff') + ecg);
    TMemoryCardSource source;
    EXPECT_EQ(run(source, 200), 1);
    EXPECT_TRUE(stored() == ecg) << stored().size();
    EXPECT_TRUE(messages.texts.empty());
}
