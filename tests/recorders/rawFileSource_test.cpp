/*
 * Checks TRawFileSource, which is built from a path, a channel count, a rate and a header length,
 * and streams the bytes that follow the header. The drain helper copies a worker's loop: it reads
 * 8192 bytes while the source is active and records each count and the progress after each read.
 * The cases cover when the end is detected, truncated progress, the fixed one-byte format, empty
 * properties, and the two failures: a missing file throws on construction, and an unreadable path
 * gives a negative read.
 */
#include "recorders/rawFileSource.h"

#include "platform/errors.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRead = 8192;

struct RawFileSourceTest : ::testing::Test {
    TempDir dir;

    // Every call writes to the same sample.raw, so a later call replaces the earlier file. Header
    // bytes are 'H' and data byte i is i*7 cut to 8 bits, so a misplaced offset shows in the data.
    std::string file(int headerLength, int dataLength)
    {
        const auto path = (dir.path() / "sample.raw").string();
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < headerLength; ++i)
            out.put('H');
        for (int i = 0; i < dataLength; ++i)
            out.put(static_cast<char>(i * 7));
        return path;
    }
};

// The worker's loop: while active, read 8192 and take the progress.
struct Trace {
    std::vector<int> counts;
    std::vector<int> progress;
    std::string data;
};

Trace drain(TSource& source)
{
    Trace t;
    std::vector<char> buffer(kRead);
    source.open();
    // The cap of 100 reads keeps a source that never goes inactive from hanging the test; the
    // isActive check afterwards then fails.
    while (source.isActive() && t.counts.size() < 100) {
        const int n = source.read(buffer.data(), kRead);
        t.counts.push_back(n);
        if (n > 0)
            t.data.append(buffer.data(), static_cast<size_t>(n));
        // Progress is recorded after every read, including one that returns 0.
        t.progress.push_back(source.getProgress());
    }
    return t;
}

} // namespace

TEST_F(RawFileSourceTest, ReadsPastTheHeaderUntilTheEndOfFileIndicator)
{
    struct Case {
        const char* name;
        int header;
        int data;
        std::vector<int> counts;
        std::vector<int> progress;
    };
    // For "10000 bytes", the first read gives 8192, and 8192*100/10000 is 81. The second read
    // gives 1808 and reaches the end. For "two whole reads", the second full read ends exactly at
    // the end of the file, so only a third read of 0 makes the source inactive.
    const Case cases[] = {
        // Exactly as long as the header: complete at once, empty.
        {"header only", 4096, 0, {0}, {100}},
        // Shorter than its header: no division by a negative length.
        {"shorter than header", 2700, -1000, {0}, {100}},
        // Truncated, not rounded: 8192 of 10000 is 81.
        {"10000 bytes", 4096, 10000, {8192, 1808}, {81, 100}},
        // A full read that stops at the end leaves the source active.
        {"two whole reads", 2700, 2 * kRead, {8192, 8192, 0}, {50, 100, 100}},
        {"no header", 0, 100, {100}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For "shorter than header", 2700 - 1000 gives a 1700-byte file made only of header bytes
        // and no data.
        const int written = std::max(0, c.header + c.data);
        const std::string path = file(std::min(c.header, written), std::max(0, c.data));
        // The source uses 3 channels at 100 per second and skips c.header bytes.
        TRawFileSource source(path, 3, 100, c.header);
        const Trace t = drain(source);
        EXPECT_EQ(t.counts, c.counts);
        EXPECT_EQ(t.progress, c.progress);
        EXPECT_FALSE(source.isActive());
        ASSERT_EQ(t.data.size(), static_cast<size_t>(std::max(0, c.data)));
        for (size_t i = 0; i < t.data.size(); ++i)
            ASSERT_EQ(t.data[i], static_cast<char>(i * 7)) << i;
    }
}

TEST_F(RawFileSourceTest, ProgressBeforeTheFirstReadIsZeroOrCompleteWhenEmpty)
{
    TRawFileSource some(file(16, 100), 3, 250, 16);
    some.open();
    EXPECT_EQ(some.getProgress(), 0);
    EXPECT_TRUE(some.isActive());

    TRawFileSource none(file(16, 0), 3, 250, 16);
    none.open();
    EXPECT_EQ(none.getProgress(), 100);
}

TEST_F(RawFileSourceTest, FormatIsThatOfTheConstructorAndPropertiesAreEmpty)
{
    // An empty file is enough for construction. The format does not depend on the file: one byte
    // of 8 bits per sample, range -4 to 4.
    TRawFileSource source(file(0, 0), 3, 100, 2700);
    EXPECT_EQ(source.getChannelCount(), 3);
    EXPECT_EQ(source.getSamplingRate(), 100);
    EXPECT_EQ(source.getBytesPerSample(), 1);
    EXPECT_EQ(source.getBitsPerSample(), 8);
    EXPECT_EQ(source.getMinValue(), -4.0);
    EXPECT_EQ(source.getMaxValue(), 4.0);
    for (const char* key : {"device_type", "version", "sampling_rate", "channel_count", "bits_per_sample",
                            "resolution", "rf", "gain", "date", "serial_number", "model", "battery_factor",
                            "battery_load", "recording_length", "comments", "checksum"})
        EXPECT_STREQ(source.getProperty(key), "") << key;
}

TEST_F(RawFileSourceTest, AMissingFileThrowsTheOpenMessage)
{
    try {
        // The failure to open comes from the constructor itself, not from open().
        TRawFileSource source((dir.path() / "absent.raw").string(), 3, 250, 4096);
        FAIL() << "no exception";
    } catch (const holter::HolterError& e) {
        EXPECT_STREQ(e.what(), "No se pudo abrir el archivo");
    }
}

TEST_F(RawFileSourceTest, AnUnreadablePathEndsWithAReadErrorInsteadOfReadingNothingForEver)
{
    // A folder opens for reading but every read fails without reaching an end.
    TRawFileSource source(dir.path().string(), 3, 250, 0);
    source.open();
    std::vector<char> buffer(kRead);
    EXPECT_LT(source.read(buffer.data(), kRead), 0);
}
