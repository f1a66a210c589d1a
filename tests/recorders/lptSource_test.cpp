#include "recorders/lptSource.h"

#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "platform/fakeClock.h"
#include "recorders/acquireThread.h"
#include "recorders/lptPort.h"
#include "support/simParallelPort.h"
#include "support/tempDir.h"
#include "support/thrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

using holter::parport::OpenFailure;

namespace {

// No device setting stored: the default device file and IDs.
const RecorderDeviceSettings kDefaultDevices{};

const std::string kAccess = "No se pudo obtener acceso al puerto paralelo";

std::string run55(int n)
{
    return std::string(static_cast<size_t>(n), '\x55');
}

// Bytes that never make a run of 0x55.
std::string samples(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 1) % 251 == 0x55 ? 0x56 : (i * 7 + 1) % 251);
    return s;
}

// The message of a DeviceError thrown by f; "" when none is thrown.
template <class F>
std::string deviceError(F f)
{
    return thrownText<holter::DeviceError>(f);
}

struct LptSourceTest : ::testing::Test {
    SimParallelPort sim;
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};

    // Reads until the source returns 0 or fails, n bytes at a time.
    static std::string drain(TLPTSource& source, int n, std::vector<int>* counts = nullptr)
    {
        std::string out;
        std::vector<char> buffer(static_cast<size_t>(n));
        for (;;) {
            const int got = source.read(buffer.data(), n);
            if (counts)
                counts->push_back(got);
            if (got <= 0)
                return out;
            out.append(buffer.data(), static_cast<size_t>(got));
        }
    }
};

} // namespace

TEST_F(LptSourceTest, PortNamesChooseTheRegistersAndOthersAreUnsupported)
{
    const struct {
        const char* name;
        int data;
    } ports[] = {{"LPT1", 0x378}, {"lpt1", 0x378}, {"LPT2", 0x278}, {"lpt2", 0x278}, {"Lpt2", 0x278}};
    for (const auto& p : ports) {
        SCOPED_TRACE(p.name);
        TLPTSource source(p.name, kDefaultDevices);
        EXPECT_EQ(source.getDataPort(), p.data);
        EXPECT_EQ(source.getStatusPort(), p.data + 1);
        EXPECT_EQ(source.getControlPort(), p.data + 2);
    }
    sim.clearCalls();
    for (const char* name : {"COM1", "LPT3", "", "lpt 1"})
        EXPECT_EQ(deviceError([&] { TLPTSource source(name, kDefaultDevices); }), "port unsupported") << name;
    // Refused before the port is touched.
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(LptSourceTest, ARefusedPortThrowsTheAccessTextWithItsReason)
{
    const struct {
        OpenFailure failure;
        const char* reason; // a word the second line holds
    } cases[] = {
        {OpenFailure::NotFound, "ppdev"},
        {OpenFailure::NoPermission, "grupo lp"},
        {OpenFailure::Busy, "en uso"},
        {OpenFailure::Other, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        sim.openFailure = c.failure;
        sim.failureDetail = "Input/output error";
        const std::string message = deviceError([] { TLPTSource source("LPT2", kDefaultDevices); });
        EXPECT_EQ(message.substr(0, kAccess.size() + 1), kAccess + "\n");
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("/dev/parport1"), std::string::npos) << message;
    }
}

TEST_F(LptSourceTest, TheDeviceFileComesFromTheSettingWhenItNamesAParallelPort)
{
    const struct {
        const char* port;
        const char* lpt1Setting;
        const char* lpt2Setting;
        const char* opened;
    } cases[] = {
        {"LPT1", "", "", "open LPT1 /dev/parport0"},
        {"LPT2", "", "", "open LPT2 /dev/parport1"},
        {"lpt1", "/dev/parport2", "", "open lpt1 /dev/parport2"},
        {"LPT2", "", "/dev/parport0", "open LPT2 /dev/parport0"},
        // Each port reads its own setting only.
        {"LPT1", "", "/dev/parport2", "open LPT1 /dev/parport0"},
        {"LPT2", "/dev/parport2", "", "open LPT2 /dev/parport1"},
        // Anything else falls back to the default, never another file.
        {"LPT2", "", "/etc/passwd", "open LPT2 /dev/parport1"},
        {"LPT1", "/dev/parport0/../sda", "", "open LPT1 /dev/parport0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        sim.clearCalls();
        { TLPTSource source(c.port, RecorderDeviceSettings{c.lpt1Setting, c.lpt2Setting, "0403:6001"}); }
        EXPECT_EQ(sim.calls(), (std::vector<std::string>{c.opened, "release"}));
    }
}

TEST(RecorderDeviceSettingsTest, EachSettingIsReadFromItsOwnKey)
{
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    RecorderDeviceSettings read = storedDeviceSettings(db);
    EXPECT_EQ(read.lpt1Device, "");
    EXPECT_EQ(read.lpt2Device, "");
    EXPECT_EQ(read.usbDevice, "");
    db.setConfig(kLpt1DeviceKey, "/dev/parport2");
    db.setConfig(kLpt2DeviceKey, "/dev/parport3");
    db.setConfig(kUsbDeviceKey, "0403:6001");
    read = storedDeviceSettings(db);
    EXPECT_EQ(read.lpt1Device, "/dev/parport2");
    EXPECT_EQ(read.lpt2Device, "/dev/parport3");
    EXPECT_EQ(read.usbDevice, "0403:6001");
}

TEST_F(LptSourceTest, OpenResetsThePortAndEachByteIsOneHandshake)
{
    sim.bytes = "\x12\x34";
    {
        TLPTSource source("LPT1", kDefaultDevices);
        EXPECT_TRUE(sim.isOpen());
        sim.clearCalls();
        source.open();
        EXPECT_EQ(clock.milliseconds(), 10);
        uint8_t buffer[600];
        EXPECT_EQ(source.read(buffer, 2), 2);
        EXPECT_EQ(buffer[0], 0x12);
        EXPECT_EQ(buffer[1], 0x34);
        source.close();
        EXPECT_TRUE(sim.isOpen()) << "the port stays claimed until the source is deleted";
    }
    // Request up with the other bits as read, data read while the answer is
    // up, request down; 0x24 kept throughout.
    EXPECT_EQ(sim.calls(), (std::vector<std::string>{"C24", "C24", "c", "C26", "d", "C24", "c", "C26", "d", "C24",
                                                     "release"}));
    EXPECT_FALSE(sim.isOpen());
}

TEST_F(LptSourceTest, ThirtyTwoEndMarksInARowEndTheTransferAndAreDelivered)
{
    const struct {
        const char* name;
        std::string stream;
        int n;
        std::vector<int> counts; // of successive reads, the last one 0
        size_t delivered;
    } cases[] = {
        {"a broken run does not end it", run55(31) + '\x00' + run55(32) + samples(50), 1000, {64, 0}, 64},
        {"a run split across reads ends the second", samples(10) + run55(40) + samples(50), 30, {30, 12, 0}, 42},
        {"a run that ends a read ends the transfer", samples(8) + run55(32) + samples(50), 40, {40, 0}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimParallelPort port;
        port.bytes = c.stream;
        port.clock = &clock;
        port.msPerStatusRead = 1;
        TLPTSource source("LPT1", kDefaultDevices);
        source.open();
        std::vector<int> counts;
        const std::string got = drain(source, c.n, &counts);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(got, c.stream.substr(0, c.delivered));
        EXPECT_EQ(port.sent(), c.delivered);
        EXPECT_FALSE(source.isActive());
    }
}

// A recorder that answers every request at once with a counter byte, lean
// enough for a day of handshakes.
struct QuickRecorder : holter::parport::IParallelPortDriver {
    struct Port final : holter::parport::IParallelPort {
        Port() : IParallelPort(0x378) {}
        uint8_t readRegister(holter::parport::Register r) override
        {
            switch (r) {
            case holter::parport::Register::Data:
                return static_cast<uint8_t>(sent % 200);
            case holter::parport::Register::Status:
                return (control & 0x02) ? 0x80 : 0x00;
            case holter::parport::Register::Control:
                return control;
            }
            return 0;
        }
        void writeRegister(holter::parport::Register r, uint8_t value) override
        {
            if (r != holter::parport::Register::Control)
                return;
            sent += (value & 0x02) && !(control & 0x02);
            control = value;
        }
        uint8_t control = 0;
        int64_t sent = 0;
    };
    QuickRecorder() { previous = holter::parport::setDriver(this); }
    ~QuickRecorder() override { holter::parport::setDriver(previous); }
    std::unique_ptr<holter::parport::IParallelPort> open(std::string_view, const std::string&, OpenFailure&,
                                                         std::string&) override
    {
        return std::make_unique<Port>();
    }
    holter::parport::IParallelPortDriver* previous;
};

TEST(LptSourceCap, TwoDaysOfSamplesEndTheTransferWithTheReadThatReachesThem)
{
    QuickRecorder recorder;
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    TLPTSource source("LPT1", kDefaultDevices);
    source.open();
    std::vector<char> buffer(8192);
    int64_t total = 0;
    while (total < TLPTSource::kExpectedBytes / 2)
        total += source.read(buffer.data(), 8192);
    // 12,960,000 is not a multiple of 8192: one read past half.
    EXPECT_EQ(source.getProgress(), 50);
    // A recording longer than a day goes on: its second day is the patient's
    // too. Past the day the gauge runs over both.
    while (total < TLPTSource::kExpectedBytes)
        total += source.read(buffer.data(), 8192);
    EXPECT_TRUE(source.isActive());
    EXPECT_EQ(source.getProgress(), 50);
    // The acquisition asks for its whole buffer; the recorder still hands
    // over 8192 bytes a read, so the transfer ends on the same byte.
    buffer.resize(TAcquireThread::kBufferSize);
    while (source.isActive()) {
        const int got = source.read(buffer.data(), TAcquireThread::kBufferSize);
        ASSERT_EQ(got, 8192);
        total += got;
    }
    EXPECT_EQ(total, 6329 * 8192);
    EXPECT_EQ(source.getProgress(), 100);
}

// A recorder that falls silent fails the transfer after 30 s in either wait
// of the handshake; the bytes the read took before are the patient's and
// are delivered, and the next read fails at once.
TEST_F(LptSourceTest, ASilentRecorderFailsAfterThirtySecondsAndWhatItSentIsDelivered)
{
    const struct {
        const char* name;
        size_t stallAfter, holdAfter;
        int delivered;
    } cases[] = {
        {"no answer after 100 bytes", 100, std::string::npos, 100},
        {"answer to the fifth byte never drops", std::string::npos, 5, 4},
        {"no answer at all", 0, std::string::npos, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimParallelPort port;
        port.bytes = samples(600);
        port.stallAfter = c.stallAfter;
        port.holdAfter = c.holdAfter;
        port.clock = &clock;
        port.msPerStatusRead = 1;
        TLPTSource source("LPT1", kDefaultDevices);
        source.open();
        std::string buffer(600, '\0');
        const int64_t start = clock.milliseconds();
        ASSERT_EQ(source.read(buffer.data(), 600), c.delivered);
        if (c.delivered > 0) {
            EXPECT_EQ(buffer.substr(0, static_cast<size_t>(c.delivered)), port.bytes.substr(0, c.delivered));
        }
        const int64_t waited = clock.milliseconds() - start;
        // The clock is read every few thousand polls; each byte before the
        // silence took a few polls.
        EXPECT_GT(waited, 30000);
        EXPECT_LT(waited, 30000 + 4096 + 10 + 4 * std::max(c.delivered, 0));
        EXPECT_EQ(source.getProgress(), 0);
        EXPECT_TRUE(source.isActive());

        const size_t sent = port.sent();
        const int64_t before = clock.milliseconds();
        EXPECT_EQ(source.read(buffer.data(), 600), -1);
        EXPECT_EQ(port.sent(), sent);
        EXPECT_EQ(clock.milliseconds(), before);
    }
}

TEST(LptSourceAbort, AbortEndsAStalledReadAtOnce)
{
    SimParallelPort sim;
    sim.bytes = samples(100);
    sim.stallAfter = 40;
    TLPTSource source("LPT1", kDefaultDevices);
    source.open();
    auto reading = std::async(std::launch::async, [&] {
        uint8_t buffer[600];
        return source.read(buffer, 600);
    });
    while (sim.sent() < 40)
        std::this_thread::yield();
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    source.abort();
    EXPECT_EQ(reading.get(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(LptSourceFormat, FixedFormatAndProperties)
{
    SimParallelPort sim;
    TLPTSource source("lpt2", kDefaultDevices);
    EXPECT_EQ(source.getChannelCount(), 3);
    EXPECT_EQ(source.getSamplingRate(), 100);
    EXPECT_EQ(source.getBytesPerSample(), 1);
    EXPECT_EQ(source.getBitsPerSample(), 8);
    EXPECT_EQ(source.getMinValue(), -4.0);
    EXPECT_EQ(source.getMaxValue(), 4.0);
    const struct {
        const char* key;
        const char* value;
    } properties[] = {
        {"device_type", "lpt"},  {"DEVICE_TYPE", "lpt"}, {"Sampling_Rate", "100"}, {"channel_count", "3"},
        {"bits_per_sample", "8"}, {"resolution", "8"},    {"version", ""},          {"serial_number", ""},
        {"", ""},
    };
    for (const auto& p : properties)
        EXPECT_STREQ(source.getProperty(p.key), p.value) << p.key;
}

// Without the simulation the real device file is tried: on a machine
// without a usable port the user gets the access text and its reason.
TEST(LptSourceDevice, WithoutAUsablePortTheAccessTextIsThrown)
{
    std::string message;
    try {
        TLPTSource source("LPT1", kDefaultDevices);
    } catch (const holter::DeviceError& e) {
        message = e.what();
    }
    if (message.empty())
        GTEST_SKIP() << "/dev/parport0 opened and was claimed";
    EXPECT_EQ(message.substr(0, kAccess.size() + 1), kAccess + "\n") << message;
    EXPECT_NE(message.find("/dev/parport0"), std::string::npos) << message;
}
