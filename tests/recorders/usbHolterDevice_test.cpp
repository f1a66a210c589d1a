#include "recorders/usbHolterDevice.h"
#include "recorders/usbSource.h"

#include "platform/errors.h"
#include "platform/fakeClock.h"
#include "platform/ftdi/libFtdiDriver.h"
#include "support/simUsbRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using holter::ftdi::OpenFailure;

namespace {

// No device setting stored: the default device file and IDs.
const RecorderDeviceSettings kDefaultDevices{};

const std::string kOpenFailed = "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)";
const std::string kInvalid =
    "Los datos de configuración del dispositivo conectado no son válidos.Por favor, póngase en contacto con el "
    "servicio técnico.";

// A header of the given fields, back to back, then its checksum field: the
// computed sum unless `checksum` is given.
std::string header(const std::string& fields, const char* checksum = nullptr)
{
    std::string h = fields;
    h.resize(120, '\0');
    std::string sum = checksum ? checksum : "";
    if (!checksum) {
        char text[16];
        std::snprintf(text, sizeof text, "%08d",
                      TUSBHolterDevice::computeHeaderChecksum(reinterpret_cast<const uint8_t*>(h.data())));
        sum = text;
    }
    return h + sum;
}

const std::string k02Fields = std::string("02") + "0250" + "03" + "08" + "08" + "0001" + "2.00" + "2009061714"
                              + "SN00012345" + "M100" + "test";

std::string block(char fill, size_t n = 528)
{
    return std::string(n, fill);
}

struct UsbTest : ::testing::Test {
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    SimUsbRecorder sim;
    UsbTest() { sim.recordSleeps(clock); }
};

} // namespace

TEST_F(UsbTest, HeaderVectorsSetTheFormatAndProperties)
{
    // The checksums of the two reference headers.
    const std::string h02 = header(k02Fields);
    EXPECT_EQ(h02.substr(120), "00002729");
    std::string blanks01 = std::string("01") + "0100" + "03" + "08" + "08" + "0000" + "4.00" + "0000000000"
                           + "0000000000" + "0000" + std::string(76, ' ');
    EXPECT_EQ(TUSBHolterDevice::computeHeaderChecksum(reinterpret_cast<const uint8_t*>(blanks01.data())), 4567);

    struct Case {
        const char* name;
        std::optional<std::string> answer;
        int rate;
        double gain;
        const char* rateProperty;
    };
    std::string zeroGain = k02Fields;
    zeroGain.replace(16, 4, "0.00");
    std::string offPair = k02Fields;
    offPair.replace(0, 2, "01");
    const Case cases[] = {
        {"02 at 250 with gain 2.00", h02 + block('\x7f', 400), 250, 2.0, "0250"},
        {"gain 0.00 keeps 4.0", header(zeroGain), 250, 4.0, "0250"},
        {"01 at 0250 is not checked and keeps 100 Hz", header(offPair, "12345678"), 100, 4.0, "0250"},
        {"01 at 100 with blanks", header(blanks01), 100, 4.0, "0100"},
        {"no answer keeps the defaults", std::nullopt, 100, 4.0, ""},
        {"a short answer too", std::string(127, '1'), 100, 4.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.header = c.answer;
        TUSBHolterDevice device(kDefaultDevices);
        SignalFormat f;
        device.getSignalFormat(f);
        EXPECT_EQ(f.channelCount, 3);
        EXPECT_EQ(f.samplingRate, c.rate);
        EXPECT_EQ(f.bytesPerSample, 1);
        EXPECT_EQ(f.bitsPerSample, 8);
        EXPECT_DOUBLE_EQ(f.minValue, -c.gain);
        EXPECT_DOUBLE_EQ(f.maxValue, c.gain);
        EXPECT_STREQ(device.getProperty("device_type"), "usb");
        EXPECT_STREQ(device.getProperty("sampling_rate"), c.rateProperty);
        EXPECT_STREQ(device.getProperty("battery_load"), "");
        EXPECT_STREQ(device.getProperty("recording_length"), "");
        EXPECT_EQ(device.getEventCapacity(), c.rate == 100 ? 264 : 3960);
    }

    // Every field under its key, cut at its width or its first NUL, blanks
    // kept; the checksum reads from its own eight bytes only, though more
    // digits follow in the answer.
    sim.header = h02 + "9999";
    TUSBHolterDevice device(kDefaultDevices);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"version", "02"},         {"sampling_rate", "0250"}, {"channel_count", "03"}, {"bits_per_sample", "08"},
        {"resolution", "08"},      {"rf", "0001"},            {"gain", "2.00"},        {"date", "2009061714"},
        {"serial_number", "SN00012345"}, {"model", "M100"},   {"comments", "test"},    {"checksum", "00002729"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_STREQ(device.getProperty(key), value) << key;
    EXPECT_STREQ(device.getProperty("Version"), "");
}

TEST_F(UsbTest, UnterminatedNumbersReadFromTheirOwnWidth)
{
    // "0250" runs straight into the channel field "99": read on, the rate
    // would be 25099 and the pair would not be accepted.
    std::string fields = k02Fields;
    fields.replace(6, 2, "99");
    sim.header = header(fields);
    TUSBHolterDevice device(kDefaultDevices);
    SignalFormat f;
    device.getSignalFormat(f);
    EXPECT_EQ(f.samplingRate, 250);
    EXPECT_STREQ(device.getProperty("channel_count"), "99");
}

TEST_F(UsbTest, OpenAndChecksumFailuresThrowTheirTexts)
{
    sim.openFailure = OpenFailure::NotFound;
    try {
        TUSBHolterDevice device(kDefaultDevices);
        FAIL() << "opened";
    } catch (const holter::DeviceError& e) {
        EXPECT_EQ(e.what(), kOpenFailed);
    }
    // Refused access adds a line that says what to do.
    sim.openFailure = OpenFailure::NoPermission;
    try {
        TUSBSource source(kDefaultDevices);
        FAIL() << "opened";
    } catch (const holter::DeviceError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.substr(0, kOpenFailed.size() + 1), kOpenFailed + "\n");
        EXPECT_NE(text.find("udev"), std::string::npos);
    }

    // An accepted pair whose checksum differs: closed, and nothing else sent.
    sim.openFailure = OpenFailure::None;
    sim.header = header(k02Fields, "00002728");
    sim.clearCalls();
    try {
        TUSBHolterDevice device(kDefaultDevices);
        FAIL() << "accepted";
    } catch (const holter::DeviceError& e) {
        EXPECT_EQ(e.what(), kInvalid);
    }
    EXPECT_FALSE(sim.isOpen());
    const auto calls = sim.calls();
    EXPECT_EQ(calls.back(), "close");
    EXPECT_EQ(calls[calls.size() - 2], "read 528");
}

TEST_F(UsbTest, TheConfiguredIdsChooseTheDeviceAndAnUnusableSettingTheDefaults)
{
    sim.header = header(k02Fields);
    const struct {
        const char* setting;
        const char* opened;
    } cases[] = {
        {"", "open 0 0000:0000"},
        {"0403:6001", "open 0 0403:6001"},
        {"0403", "open 0 0000:0000"},
        {"usb", "open 0 0000:0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sim.clearCalls();
        RecorderDeviceSettings devices;
        devices.usbDevice = c.setting;
        { TUSBHolterDevice device(devices); }
        ASSERT_FALSE(sim.calls().empty());
        EXPECT_EQ(sim.calls().front(), c.opened);
    }
}

TEST_F(UsbTest, CommandSequencesOfEachJob)
{
    sim.header = header(k02Fields);
    sim.eventBlocks = {block('\xff')};
    sim.eraseAnswer = std::string(30, '$');
    const std::vector<std::string> construction = {
        "open 0 0000:0000", "timeouts 5000 5000", "write 02", "sleep 500", "purge 2", "purge 1", "write 04", "read 528",
    };
    struct Case {
        const char* job;
        std::function<void(TUSBSource&)> run;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"construction and deletion", [](TUSBSource&) {}, {"close"}},
        {"download open, one read, close",
         [](TUSBSource& s) {
             char buffer[8192];
             s.open();
             s.read(buffer, sizeof buffer);
             s.close();
         },
         {"purge 1", "write 01", "write 01", "read 528", "write 02", "sleep 500", "purge 1", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        sim.clearCalls();
        sim.recording = block('a', 600);
        {
            TUSBSource source(kDefaultDevices);
            c.run(source);
        }
        std::vector<std::string> want = construction;
        want.insert(want.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(sim.calls(), want);
    }

    struct DeviceCase {
        const char* job;
        std::function<void(TUSBHolterDevice&)> run;
        std::vector<std::string> calls;
    };
    const DeviceCase deviceCases[] = {
        {"event table",
         [](TUSBHolterDevice& d) {
             std::vector<double> times(d.getEventCapacity());
             d.readEvents(times.data());
         },
         {"write 02", "sleep 500", "purge 2", "purge 1", "write 05", "read 528", "read 528"}},
        {"erase",
         [](TUSBHolterDevice& d) { EXPECT_TRUE(d.eraseRecorder()); },
         [] {
             std::vector<std::string> v = {"write 02", "write 02", "sleep 500", "purge 2",
                                           "write A5", "write A5", "write A5", "purge 1"};
             v.insert(v.end(), 30, "read 1");
             return v;
         }()},
    };
    for (const DeviceCase& c : deviceCases) {
        SCOPED_TRACE(c.job);
        {
            TUSBHolterDevice device(kDefaultDevices);
            sim.clearCalls();
            c.run(device);
        }
        std::vector<std::string> want = c.calls;
        want.push_back("close");
        EXPECT_EQ(sim.calls(), want);
    }
}

TEST_F(UsbTest, DownloadEndsAtTheRecordersEndOrADayOrFails)
{
    struct Case {
        const char* name;
        size_t bytes;
        int failingBlock;
        int reads;        // up to the end
        int lastCount;    // of the last read
        bool completes;   // the source ran out rather than failed
    };
    const Case cases[] = {
        {"short last block", 528 * 3 + 100, -1, 4, 100, true},
        {"exact blocks then silence", 528 * 3, -1, 4, 0, true},
        {"read failure at block 2", 528 * 5, 2, 3, -1, false},
        {"nothing at all", 0, -1, 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string recording(c.bytes, '\0');
        for (size_t i = 0; i < recording.size(); ++i)
            recording[i] = static_cast<char>(i * 7 + 3);
        sim.recording = recording;
        sim.failingBlock = c.failingBlock;
        TUSBSource source(kDefaultDevices);
        source.open();
        std::string got;
        int reads = 0;
        int count = 0;
        char buffer[8192];
        while (source.isActive()) {
            count = source.read(buffer, sizeof buffer);
            ++reads;
            if (count < 0)
                break;
            got.append(buffer, static_cast<size_t>(count));
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(count, c.lastCount);
        if (c.completes) {
            EXPECT_TRUE(got == recording);
            EXPECT_EQ(source.getProgress(), 0); // far from a day
        }
    }
    sim.failingBlock = -1;

    // The day's cap and its progress scale.
    sim.header = header(k02Fields);
    {
        TUSBSource at250(kDefaultDevices);
        at250.open();
        EXPECT_EQ(at250.getExpectedBytes(), 64'800'000);
    }
    sim.header.reset();

    // A recording longer than a day is downloaded whole, up to two days; the
    // gauge runs over the first day, then over both.
    const struct {
        const char* name;
        size_t bytes;
        int reads;
        bool whole;
        int progress; // at the end
    } long_[] = {
        {"a day and two blocks", 25'920'000 + 528 * 2, 49'093, true, 50},
        {"past two days", 51'840'000 + 528 * 2, 98'182, false, 100},
    };
    for (const auto& c : long_) {
        SCOPED_TRACE(c.name);
        sim.recording = std::string(c.bytes, 'x');
        TUSBSource at100(kDefaultDevices);
        at100.open();
        EXPECT_EQ(at100.getExpectedBytes(), 25'920'000);
        char buffer[528];
        int reads = 0;
        int64_t delivered = 0;
        while (at100.isActive()) {
            const int got = at100.read(buffer, sizeof buffer);
            ASSERT_GT(got, 0);
            delivered += got;
            ++reads;
            if (reads == 12'960'000 / 528 + 1) {
                EXPECT_EQ(at100.getProgress(), 50);
            }
            if (reads == 25'920'000 / 528) {
                EXPECT_EQ(at100.getProgress(), 99);
            }
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(delivered == static_cast<int64_t>(c.bytes), c.whole);
        EXPECT_EQ(at100.getProgress(), c.progress);
    }
}

TEST_F(UsbTest, ReadBelowOneBlockOfBufferIsRefused)
{
    sim.recording = block('r');
    TUSBSource source(kDefaultDevices);
    source.open();
    char buffer[527];
    EXPECT_DEATH(source.read(buffer, sizeof buffer), "usbSource");
}

TEST_F(UsbTest, EventTablesOfBothLayouts)
{
    std::vector<double> times(3960);

    // 100 Hz: one block of 16-bit entries; an empty entry is skipped, the
    // next still counts.
    std::vector<uint16_t> t16(264, 0xFFFF);
    t16[0] = 100;
    t16[10] = 0xFFFF;
    t16[11] = 500;
    t16[263] = 1;
    sim.eventBlocks = {SimUsbRecorder::table16(t16)};
    {
        TUSBHolterDevice device(kDefaultDevices);
        ASSERT_EQ(device.readEvents(times.data()), 3);
        EXPECT_DOUBLE_EQ(times[0], 176.0);
        EXPECT_DOUBLE_EQ(times[1], 880.0);
        EXPECT_DOUBLE_EQ(times[2], 1.76);
    }
    // A short or missing first block fails.
    for (const std::vector<std::string>& blocks : {std::vector<std::string>{block('\xff', 527)},
                                                    std::vector<std::string>{}}) {
        sim.eventBlocks = blocks;
        TUSBHolterDevice device(kDefaultDevices);
        EXPECT_EQ(device.readEvents(times.data()), -1);
    }

    // 250 Hz: blocks of 32-bit entries while they come whole, 30 at most.
    sim.header = header(k02Fields);
    std::vector<std::string> full;
    for (uint32_t b = 0; b < 31; ++b)
        full.push_back(SimUsbRecorder::table32(std::vector<uint32_t>(132, b)));
    sim.eventBlocks = full;
    {
        TUSBHolterDevice device(kDefaultDevices);
        ASSERT_EQ(device.readEvents(times.data()), 3960);
        EXPECT_DOUBLE_EQ(times[3959], 29 * 528.0 / 750);
    }
    std::vector<uint32_t> first(132, 0xFFFFFFFFu);
    first[5] = 750;
    sim.eventBlocks = {SimUsbRecorder::table32(first), SimUsbRecorder::table32({1, 2}).substr(0, 8)};
    {
        TUSBHolterDevice device(kDefaultDevices);
        ASSERT_EQ(device.readEvents(times.data()), 1);
        EXPECT_DOUBLE_EQ(times[0], 528.0);
    }
}

TEST_F(UsbTest, EraseNeedsThirtyProgressMarksInARow)
{
    struct Case {
        const char* name;
        std::string answer;
        int shortWrite;
        bool erased;
    };
    const Case cases[] = {
        {"interrupted run, then thirty", std::string(29, '$') + "x" + std::string(30, '$'), 0, true},
        {"silence after a few", std::string(12, '$'), 0, false},
        {"no answer", "", 0, false},
        {"last erase command not taken", std::string(30, '$'), 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.eraseAnswer = c.answer;
        TUSBHolterDevice device(kDefaultDevices); // writes 02 and 04 first
        // The erase's writes follow the two of the construction.
        sim.shortWrite = c.shortWrite ? 2 + c.shortWrite : 0;
        EXPECT_EQ(device.eraseRecorder(), c.erased);
        sim.shortWrite = 0;
    }
}

TEST(LibFtdiTest, WithoutARecorderTheOpenFailsWithTheTranslatedText)
{
    holter::ftdi::LibFtdiDriver probe;
    OpenFailure failure = OpenFailure::None;
    if (probe.open(0, {}, failure))
        GTEST_SKIP() << "a converter with the default IDs is attached";
    try {
        TUSBHolterDevice device(kDefaultDevices);
        FAIL() << "opened";
    } catch (const holter::DeviceError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, kOpenFailed.size()), kOpenFailed);
    }
}

// A manual check with a recorder attached (run with
// --gtest_also_run_disabled_tests): the real link opens it and reads its
// header.
TEST(LibFtdiTest, DISABLED_AnAttachedRecorderAnswersItsHeader)
{
    TUSBHolterDevice device(kDefaultDevices);
    SignalFormat f;
    device.getSignalFormat(f);
    for (const char* key : {"version", "sampling_rate", "channel_count", "gain", "date", "serial_number", "model"})
        std::printf("%s = \"%s\"\n", key, device.getProperty(key));
    std::printf("format: %d channels, %d Hz, %.2f..%.2f mV\n", f.channelCount, f.samplingRate, f.minValue,
                f.maxValue);
    EXPECT_STRNE(device.getProperty("version"), "");
}
