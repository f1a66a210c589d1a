/*
 * Checks how memory-card recordings are found and read. The fixture makes a temporary folder with
 * a fixed root and a removable card root on fake drives. The helpers build a card file from three
 * parts: a 512-byte header of text fields at fixed offsets, a 1280-entry table of 32-bit event
 * words, and the one-byte samples. Each test writes the file first and only then constructs
 * TMemoryCardHolterDevice or TMemoryCardSource, because construction already looks for the file
 * and throws when no removable root holds it.
 */
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/memoryCardSource.h"

#include "platform/errors.h"
#include "support/fakeDrives.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The exact text the DeviceError must carry when no removable root holds a recording; it is
// compared whole with what().
const std::string kNoCard = "No se encontró ningún dispositivo removible o tarjeta de memoria con grabación Holter.";

// Header fields at their offsets, the rest NUL.
std::string cardHeader(const std::vector<std::pair<int, std::string>>& fields)
{
    // The header always has 512 bytes. Each field overwrites exactly text.size() bytes from its
    // offset, so a long text can fill the gap before the next field and leave no NUL between them.
    // For example, "123456" at 4 fills offsets 4 to 9, and "789" at 10 follows right after.
    std::string h(512, '\0');
    for (const auto& [offset, text] : fields)
        h.replace(static_cast<size_t>(offset), text.size(), text);
    return h;
}

// Always 1280 entries of 4 bytes each, 5120 bytes, written low byte first: 250 becomes FA 00 00
// 00. Slots past the given list are 0xFFFFFFFF, which the readers skip as unused.
std::string eventTable(const std::vector<uint32_t>& entries)
{
    std::string t;
    for (int i = 0; i < 1280; ++i) {
        const uint32_t e = i < static_cast<int>(entries.size()) ? entries[i] : 0xFFFFFFFFu;
        for (int shift = 0; shift < 32; shift += 8)
            t += static_cast<char>((e >> shift) & 0xFF);
    }
    return t;
}

// Byte i is i*13+1 cut to 8 bits. Because 13 is odd, the 256 bytes in each block of 256 all
// differ, so a stream read from the wrong offset cannot match.
std::string samples(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 13 + 1);
    return s;
}

// The fake drives list the fixed root before the card, so the search must skip a fixed root even
// when it holds the file.
struct CardTest : ::testing::Test {
    TempDir dir;
    FakeDrives drives;
    fs::path card = dir.path() / "card";

    CardTest()
    {
        // The second argument marks a root as removable; only removable roots are searched.
        drives.add(dir.path() / "fixed", false);
        drives.add(card, true);
        // The fake drives report this as the file's birth time, and getRecordingDate renders it as
        // fourteen digits from year to second.
        drives.created = holter::DateTimeParts{2026, 3, 7, 8, 5, 9};
    }
    // Writes to the card root, under the upper-case name unless another is given.
    void write(const std::string& bytes, const char* name = "HOLTER.ECG") { writeBytes(card / name, bytes); }
};

} // namespace

TEST_F(CardTest, FirstRemovableRootHoldingTheFileIsChosen)
{
    // Fixed with a file, removable without, removable with one in lower case.
    writeBytes(dir.path() / "fixed/HOLTER.ECG", cardHeader({{4, "100"}}));
    drives.add(dir.path() / "empty", true);
    // After the add just above, the order is fixed, card, empty. Erasing index 1 and adding the
    // card again gives fixed, empty, card, so a removable root without the file now comes before
    // the one with it.
    drives.roots.erase(drives.roots.begin() + 1); // the card after the empty one
    drives.add(card, true);
    // A lower-case name is still found, so the file name is matched without regard to case.
    write(cardHeader({{4, "200"}}), "holter.ecg");
    // A file with another name on the empty root does not count as a recording.
    writeBytes(dir.path() / "empty/OTHER.ECG", "x");
    TMemoryCardHolterDevice device;
    EXPECT_EQ(device.getPath(), (card / "holter.ecg").string());
    SignalFormat f;
    device.getSignalFormat(f);
    EXPECT_EQ(f.samplingRate, 200);

    // No card, and an unreadable mount table.
    fs::remove(card / "holter.ecg");
    // With the card file removed, construction itself throws.
    try {
        TMemoryCardHolterDevice none;
        FAIL();
    } catch (const holter::DeviceError& e) {
        EXPECT_EQ(e.what(), kNoCard);
    }
    // A failing drive listing gives its own message, not the no-card text.
    drives.unreadable = true;
    try {
        TMemoryCardSource none;
        FAIL();
    } catch (const holter::DeviceError& e) {
        EXPECT_STREQ(e.what(), "cannot read the mount table");
    }
}

TEST_F(CardTest, HeaderFieldsAndTheFormatTheyGive)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> fields;
        size_t fileSize; // 0: the whole header
        const char* rateText;
        int rate;
        const char* gainText;
        double gain;
    };
    // Rate text is read as an integer after leading blanks. A rate below 1, a rate too large, or a
    // rate field that runs into the next field falls back to 250. A gain of zero or of letters
    // falls back to 2.0. The properties keep the raw text in every case. With the file cut to 8
    // bytes, the rate "300" at offsets 4 to 6 survives but the gain at 26 is lost, so it reads as
    // empty.
    const Case cases[] = {
        {"blanks before the rate", {{4, "  200"}, {26, "1.5"}}, 0, "  200", 200, "1.5", 1.5},
        {"gain zero", {{4, "250"}, {26, "0"}}, 0, "250", 250, "0", 2.0},
        {"gain of letters", {{26, "abc"}}, 0, "", 250, "abc", 2.0},
        {"high bit cleared: 0xB1 is 1", {{4, "\xB1\xB2\xB8"}}, 0, "128", 128, "", 2.0},
        {"0x80 ends the text", {{4, "12\x80" "5"}}, 0, "12", 12, "", 2.0},
        {"rate beyond any recorder", {{4, "100000"}}, 0, "100000", 250, "", 2.0},
        {"rate below 1", {{4, "-5"}}, 0, "-5", 250, "", 2.0},
        {"rate field runs into the next", {{4, "123456"}, {10, "789"}}, 0, "123456", 250, "", 2.0},
        {"header cut short", {{4, "300"}, {26, "3.0"}}, 8, "300", 300, "", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string h = cardHeader(c.fields);
        // A size of 0 keeps the whole 512-byte header.
        if (c.fileSize)
            h.resize(c.fileSize);
        write(h);
        TMemoryCardHolterDevice device;
        SignalFormat f;
        device.getSignalFormat(f);
        EXPECT_EQ(f.channelCount, 3);
        EXPECT_EQ(f.bytesPerSample, 1);
        EXPECT_EQ(f.bitsPerSample, 8);
        EXPECT_EQ(f.samplingRate, c.rate);
        // The value range is symmetric around zero and set by the gain: a gain of 1.5 gives -1.5
        // to 1.5.
        EXPECT_DOUBLE_EQ(f.minValue, -c.gain);
        EXPECT_DOUBLE_EQ(f.maxValue, c.gain);
        // The property returns the field as stored, blanks included, not the parsed rate.
        EXPECT_STREQ(device.getProperty("sampling_rate"), c.rateText);
        EXPECT_STREQ(device.getProperty("gain"), c.gainText);
    }

    // Every field under its key, blanks kept; unknown keys are empty.
    write(cardHeader({{0, "V1.0"}, {4, "250   "}, {10, "3"}, {14, "8"}, {18, "10"}, {22, "RF1"}, {26, "2.50"},
                      {30, "07/03/2026"}, {41, "SN-0042"}, {51, "HC-3"}, {57, "Paciente de prueba"},
                      {133, "12345"}, {144, "1.02"}, {152, "85%"}}));
    // This file has no samples, so its length is "0:00 horas". "Version" differs from "version"
    // only in case and comes back empty, so property keys are matched with case.
    TMemoryCardHolterDevice device;
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"device_type", "memory card"}, {"version", "V1.0"}, {"sampling_rate", "250   "}, {"channel_count", "3"},
        {"bits_per_sample", "8"}, {"resolution", "10"}, {"rf", "RF1"}, {"gain", "2.50"}, {"date", "07/03/2026"},
        {"serial_number", "SN-0042"}, {"model", "HC-3"}, {"comments", "Paciente de prueba"}, {"checksum", "12345"},
        {"battery_factor", "1.02"}, {"battery_load", "85%"}, {"recording_length", "0:00 horas"}, {"Version", ""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_STREQ(device.getProperty(key), value) << key;
}

TEST_F(CardTest, EventsAndBatteryMarkFromTheTable)
{
    // The rate is 250, so an entry's low bits give seconds at 250 per second: 500 is 2.0 and 750
    // is 3.0.
    const std::string h = cardHeader({{4, "250"}});
    struct Case {
        const char* name;
        std::vector<uint32_t> entries;
        std::vector<double> events;
        double batteryMark;
        bool exhausted;
    };
    // A battery mark that is no event (bit 31) is where the recorder stopped
    // for a flat battery: it ends the walk, its time kept unless a low-battery
    // mark came first.
    const Case cases[] = {
        {"unused, not an event, plain, battery", {0xFFFFFFFFu, 0x80000010u, 250, 0x10000000u + 500}, {1.0, 2.0}, 2.0,
         false},
        {"battery at 0 then at 750", {0x10000000u, 0x10000000u + 750}, {0.0, 3.0}, 3.0, false},
        {"stopped for a flat battery", {250, 0x90000000u + 1000}, {1.0}, 4.0, true},
        {"low battery, then the stop", {0x10000000u + 500, 0x90000000u + 1000, 0x90000000u + 1250},
         {2.0}, 2.0, true},
        {"the stop ends the walk", {0x90000000u + 250, 0x10000000u + 500}, {2.0}, 1.0, true},
        {"a stop at 0 then a low-battery mark", {0x90000000u, 0x10000000u + 500}, {2.0}, 0.0, true},
        {"bits 29 and 30 are ignored", {0x60000000u + 125}, {0.5}, 0.0, false},
        {"none", {}, {}, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3*250*4 sample bytes are four seconds of three one-byte channels at 250 per second.
        write(h + eventTable(c.entries) + samples(3 * 250 * 4));
        TMemoryCardHolterDevice device;
        // The buffer is sized to the capacity so readEvents has room for every table slot.
        std::vector<double> times(static_cast<size_t>(device.getEventCapacity()));
        ASSERT_EQ(device.getEventCapacity(), 1280);
        const int n = device.readEvents(times.data());
        // readEvents returns how many times it wrote, so the rest of the buffer is cut off.
        times.resize(static_cast<size_t>(n));
        EXPECT_EQ(times, c.events);
        EXPECT_DOUBLE_EQ(device.getBatteryMarkTime(), c.batteryMark);
        EXPECT_EQ(device.isBatteryExhausted(), c.exhausted);
    }

    // A table cut short: the missing entries are unused.
    write(h + eventTable({750, 1500}).substr(0, 6));
    TMemoryCardHolterDevice shortTable;
    std::vector<double> times(1280);
    ASSERT_EQ(shortTable.readEvents(times.data()), 1);
    EXPECT_DOUBLE_EQ(times[0], 3.0);

    // A file gone after the search: no events.
    fs::remove(card / "HOLTER.ECG");
    // readEvents reads the file on each call, so once the file is gone it returns 0 instead of
    // throwing.
    EXPECT_EQ(shortTable.readEvents(times.data()), 0);
}

TEST_F(CardTest, DateAndLengthFromTheFile)
{
    struct Case {
        const char* name;
        size_t sampleBytes;
        bool birthTime;
        double duration;
        const char* length;
        const char* date;
    };
    // Duration is the sample bytes over 3 × rate, with any part second dropped: 3*250*61+749 is
    // 749 bytes short of a 62nd second, so it gives 61. The length text is hours:minutes, so 61 s
    // and 90 s both show "0:01 horas".
    const Case cases[] = {
        {"one hour at 250 Hz", 3 * 250 * 3600, true, 3600, "1:00 horas", "20260307080509"},
        {"a part second is dropped", 3 * 250 * 61 + 749, true, 61, "0:01 horas", "20260307080509"},
        {"no birth time: no date, the length stays", 3 * 250 * 90, false, 90, "0:01 horas", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a birth time from the drives, the date is empty while the duration is still
        // computed.
        if (c.birthTime)
            drives.created = holter::DateTimeParts{2026, 3, 7, 8, 5, 9};
        else
            drives.created.reset();
        write(cardHeader({{4, "250"}}) + eventTable({}) + std::string(c.sampleBytes, '\0'));
        TMemoryCardHolterDevice device;
        EXPECT_EQ(device.getRecordingDuration(), c.duration);
        EXPECT_STREQ(device.getProperty("recording_length"), c.length);
        EXPECT_EQ(device.getRecordingDate(), c.date);
    }
    // 86 399 s at 1 Hz (the largest count of minutes below a day) and a
    // file shorter than its table.
    write(cardHeader({{4, "1"}}) + eventTable({}) + std::string(3 * 86399, '\0'));
    EXPECT_STREQ(TMemoryCardHolterDevice().getProperty("recording_length"), "23:59 horas");
    // A file shorter than its header plus table gives a duration of 0, not a negative one.
    write(cardHeader({{4, "250"}}));
    EXPECT_EQ(TMemoryCardHolterDevice().getRecordingDuration(), 0.0);
}

TEST_F(CardTest, SourceStreamsTheSamplesFromTheirOffset)
{
    // 3*250*20+7 bytes: twenty seconds of samples plus 7 bytes, so the last read is a short one.
    const std::string ecg = samples(3 * 250 * 20 + 7);
    write(cardHeader({{4, "250"}, {26, "1.0"}, {152, "80"}}) + eventTable({}) + ecg);
    TMemoryCardSource source;
    EXPECT_EQ(source.getSamplingRate(), 250);
    EXPECT_EQ(source.getChannelCount(), 3);
    EXPECT_DOUBLE_EQ(source.getMaxValue(), 1.0);
    // Format and header properties are available before open.
    EXPECT_STREQ(source.getProperty("battery_load"), "80");
    source.open();
    EXPECT_EQ(source.getProgress(), 0);
    std::string got;
    char buffer[8192];
    while (source.isActive()) {
        const int n = source.read(buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        got.append(buffer, static_cast<size_t>(n));
        // While reading is still going on, progress is the percentage of sample bytes delivered,
        // cut down to a whole number: 8192 of 15007 gives 54. After the last read it is 100, so
        // that case is checked only at the end.
        if (source.isActive()) {
            EXPECT_EQ(source.getProgress(), static_cast<int>(got.size() * 100.0 / ecg.size()));
        }
    }
    // The samples come back byte for byte from offset 512+5120, right after the table.
    EXPECT_TRUE(got == ecg);
    EXPECT_EQ(source.getProgress(), 100);

    // No samples at all, and a file that ends inside its table.
    for (const std::string& bytes : {cardHeader({}) + eventTable({}), cardHeader({})}) {
        write(bytes);
        TMemoryCardSource empty;
        empty.open();
        // With nothing to stream, progress is 100 right after open, read returns 0 and the source
        // goes inactive.
        EXPECT_EQ(empty.getProgress(), 100);
        EXPECT_EQ(empty.read(buffer, sizeof buffer), 0);
        EXPECT_FALSE(empty.isActive());
        EXPECT_EQ(empty.getProgress(), 100);
    }
}

// The device removes the file through the drives. A refusal makes deleteRecording return false and
// leaves the file in place. After a removal succeeds, a second call returns false.
TEST_F(CardTest, DeletionGoesThroughTheDrivesAndMayBeRefused)
{
    write(cardHeader({}));
    TMemoryCardHolterDevice device;
    drives.refuseRemoval = true; // a write-protected card
    EXPECT_FALSE(device.deleteRecording());
    EXPECT_TRUE(fs::exists(card / "HOLTER.ECG"));
    drives.refuseRemoval = false;
    EXPECT_TRUE(device.deleteRecording());
    EXPECT_FALSE(fs::exists(card / "HOLTER.ECG"));
    EXPECT_FALSE(device.deleteRecording());
}
