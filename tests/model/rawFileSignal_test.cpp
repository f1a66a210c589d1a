/*
 * Exercises TRawFileSignal<int8_t>, a signal kept in a raw file as a header area followed by
 * interleaved 8-bit frames and read in blocks of 4096 frames per channel. Mode 1 creates the file
 * and mode 0 opens one that exists. Appends, interleaved or one array per channel, must be
 * readable at once, notify observers once per call, and survive reopening. sampleAt and frames
 * build known data. errorOf turns a thrown error into its message. FileSizeLimit makes writes
 * fail, so that failed appends can be seen to leave the file and the count as they were.
 */
#include "model/rawFileSignal.h"

#include "platform/errors.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

using holter::FileError;
using holter::ModelError;
using Signal = TRawFileSignal<int8_t>;

namespace {

// Header area used by most tests; sample i of channel c of an n-channel signal lies at byte
// kHeader + i*n + c.
constexpr int kHeader = 4096;

// A sample value that differs by channel and index and wraps through the
// whole signed byte range.
int8_t sampleAt(int channel, int index)
{
    // For example channel 0 at index 10 gives 70 - 128 = -58, and index 40 gives 152, which wraps
    // to -104 in a signed byte.
    return static_cast<int8_t>(index * 7 + channel * 50 - 128);
}

// Frames come out one after another, channels in order inside each frame, so frames(3, 0, 2)
// yields channels 0, 1, 2 of index 0 and then of index 1: channels*count bytes in all.
std::vector<int8_t> frames(int channels, int from, int count)
{
    std::vector<int8_t> out;
    for (int i = from; i < from + count; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(sampleAt(c, i));
    return out;
}

// Reads the whole file into memory as bytes, for exact comparison with expected layouts.
std::vector<unsigned char> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream opens without an append flag, so any earlier contents of the file are replaced.
void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the message of an E thrown by f, or "<no error>" when f returns; exceptions of any other
// type escape and fail the test.
template <typename E>
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

// Counts signalChanged calls into an int owned by the test, which then checks how many appends
// notified.
struct Counter : TSignalObserver {
    explicit Counter(int& n) : n(n) {}
    void signalChanged() override { ++n; }
    int& n;
};

// Each test gets a fresh temporary directory; file() names a file inside it.
class RawFileSignalTest : public ::testing::Test {
protected:
    std::filesystem::path file(const char* name = "00000001.ecg") const { return dir.path() / name; }
    TempDir dir;
};

} // namespace

TEST_F(RawFileSignalTest, CreatesAnEmptyFileOfZeroedHeader)
{
    // Mode 1 with three channels at 250 Hz writes kHeader zero bytes and no samples.
    Signal s(file().string(), 3, 250, kHeader, 1);
    EXPECT_EQ(fileBytes(file()), std::vector<unsigned char>(kHeader, 0));
    EXPECT_EQ(s.getSampleCount(), 0);
    EXPECT_EQ(s.blockCount, 0);
    EXPECT_EQ(s.channelCount, 3);
    EXPECT_EQ(s.samplingRate, 250);
    EXPECT_EQ(s.resolutionBits, 8);
    // 0.0078125 is 1/128: the range of 2 from -1 to 1 spread over the 256 levels of 8 bits.
    EXPECT_DOUBLE_EQ(s.lsb, 0.0078125);
    EXPECT_DOUBLE_EQ(s.minValue, -1.0);
    EXPECT_DOUBLE_EQ(s.maxValue, 1.0);
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(s.channels[c], nullptr);
        EXPECT_EQ(s.channels[c]->index, c);
        EXPECT_EQ(s.channels[c]->signal, &s);
        EXPECT_STREQ(s.channels[c]->getName(), "");
    }
    // Slots past channelCount stay null; with three channels, index 3 is the first unused one.
    EXPECT_EQ(s.channels[3], nullptr);
    // Reading from an empty signal gives 0, not an error.
    EXPECT_EQ(s.getSample(0, 0), 0);
}

TEST_F(RawFileSignalTest, AppendsAreReadableAtOnceAndSurviveReopening)
{
    int notified = 0;
    Counter counter(notified);
    {
        Signal s(file().string(), 3, 250, kHeader, 1);
        // The observer is attached before any append, so each of the three appends below counts
        // once, giving 3 at the end.
        s.addObserver(&counter);
        const std::vector<int8_t> first = frames(3, 0, 4095);
        // 4095 frames of 3 channels is 12285 bytes, one frame short of a full block.
        s.appendInterleaved(first.data(), static_cast<int>(first.size()));
        EXPECT_EQ(s.getSampleCount(), 4095);
        // The incomplete block is read as far as it goes, zeros after.
        EXPECT_EQ(s.blockCount, 1);
        EXPECT_EQ(s.getSample(0, 10), sampleAt(0, 10));
        EXPECT_EQ(s.getSample(1, 4094), sampleAt(1, 4094));
        // Index 4095 falls inside block 0 but past the counted frames, so it reads as 0.
        EXPECT_EQ(s.getSample(1, 4095), 0);
        // The reference to channel 1, block 0 is kept across the next append to show that its
        // holder sees the block grow.
        const TSignal::BlockRef held = s.blockRef(1, 0);
        EXPECT_EQ(held.as<int8_t>()[4095], 0);

        // Per-channel arrays, written frame by frame.
        std::vector<int8_t> perChannel[3];
        for (int c = 0; c < 3; ++c)
            for (int i = 4095; i < 8192; ++i)
                perChannel[c].push_back(sampleAt(c, i));
        const void* arrays[3] = {perChannel[0].data(), perChannel[1].data(), perChannel[2].data()};
        // 8192 - 4095 = 4097 frames bring the total to 8192, exactly two full blocks.
        s.appendChannels(arrays, 8192 - 4095);
        EXPECT_EQ(s.getSampleCount(), 8192);
        EXPECT_EQ(s.blockCount, 2);
        EXPECT_EQ(s.getSample(2, 8191), sampleAt(2, 8191));
        // The block read while partial holds its new sample, also for its holder.
        EXPECT_EQ(s.getSample(1, 4095), sampleAt(1, 4095));
        // The earlier reference shows the appended sample too, so whoever holds a partial block
        // need not fetch it again.
        EXPECT_EQ(held.as<int8_t>()[4095], sampleAt(1, 4095));

        const std::vector<int8_t> one = frames(3, 8192, 1);
        // One more frame starts block 2, so the block count becomes 3.
        s.appendInterleaved(one.data(), 3);
        EXPECT_EQ(s.getSampleCount(), 8193);
        EXPECT_EQ(s.blockCount, 3);
        EXPECT_EQ(s.getSample(0, 8192), sampleAt(0, 8192));
        EXPECT_EQ(notified, 3);
    }
    // 8193 frames times 3 channels is 24579 bytes after the 4096-byte header.
    EXPECT_EQ(std::filesystem::file_size(file()), 4096u + 24579u);

    // A trailing partial frame is not counted.
    {
        std::ofstream out(file(), std::ios::binary | std::ios::app);
        // Two stray bytes, less than the 3 of a frame.
        out.write("\x01\x02", 2);
    }
    // Mode 0 derives the count from the file size: (24579 + 2) / 3 rounds down to 8193.
    Signal s(file().string(), 3, 250, kHeader, 0);
    EXPECT_EQ(s.getSampleCount(), 8193);
    EXPECT_EQ(s.blockCount, 3);
    for (int c = 0; c < 3; ++c)
        for (int i : {0, 1, 4095, 4096, 8191, 8192})
            EXPECT_EQ(s.getSample(c, i), sampleAt(c, i)) << c << "," << i;

    // Each output slot is prefilled with 42, so the expected values prove that getSamples writes
    // every slot, using 0 for indices before 0 or from 8193 on; {4094, 3} crosses from block 0
    // into block 1.
    struct Case { int start, count; std::vector<double> expected; };
    const Case cases[] = {
        {8190, 5, {double(sampleAt(1, 8190)), double(sampleAt(1, 8191)), double(sampleAt(1, 8192)), 0, 0}},
        {-3, 5, {0, 0, 0, double(sampleAt(1, 0)), double(sampleAt(1, 1))}},
        {-10, 3, {0, 0, 0}},
        {8192, 2, {double(sampleAt(1, 8192)), 0}},
        {8193, 2, {0, 0}},
        {4094, 3, {double(sampleAt(1, 4094)), double(sampleAt(1, 4095)), double(sampleAt(1, 4096))}},
    };
    for (const Case& c : cases) {
        std::vector<double> out(c.expected.size(), 42.0);
        s.getSamples(1, c.start, c.count, out.data());
        EXPECT_EQ(out, c.expected) << c.start;
    }
    for (int i : {-1, 8193, 9000})
        EXPECT_EQ(s.getSample(1, i), 0) << i;

    // A run across the three blocks matches the samples one by one.
    for (int c = 0; c < 3; ++c) {
        // Starting at -4 over 8200 slots covers 4 slots before the signal, all 8193 frames, and 3
        // slots after it.
        std::vector<double> run(8200, 42.0);
        s.getSamples(c, -4, 8200, run.data());
        for (int k = 0; k < 8200; ++k) {
            const int i = k - 4;
            ASSERT_EQ(run[k], (i >= 0 && i < 8193) ? sampleAt(c, i) : 0) << c << "," << i;
        }
    }
}

TEST_F(RawFileSignalTest, PiecesNeedNotEndOnAFrame)
{
    Signal s(file().string(), 3, 250, kHeader, 1);
    // 8192 frames of 3 channels is 24576 bytes, handed over below as three pieces of 8192.
    const std::vector<int8_t> all = frames(3, 0, 8192);
    // 8192-byte reads of a three-channel recorder split frames.
    for (size_t done = 0; done < all.size(); done += 8192) {
        const int n = static_cast<int>(std::min<size_t>(8192, all.size() - done));
        s.appendInterleaved(all.data() + done, n);
        // 8192 is not a multiple of 3, so the first piece gives 2730 whole frames and leaves 2
        // bytes pending; the second gives 16384 / 3 = 5461 frames and the third all 8192.
        EXPECT_EQ(s.getSampleCount(), static_cast<int>((done + n) / 3));
    }
    EXPECT_EQ(s.blockCount, 2);
    std::vector<double> run(8192);
    s.getSamples(2, 0, 8192, run.data());
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(run[i], sampleAt(2, i)) << i;
}

TEST_F(RawFileSignalTest, WritesTheExpectedBytes)
{
    {
        // A header area of only 8 bytes and two channels, so the whole file can be written out
        // byte by byte.
        Signal s(file().string(), 2, 250, 8, 1);
        // This header is later written over by the one below, so none of its bytes remain.
        s.writeHeader("HDR", 4);
        const int8_t interleaved[] = {1, -1, 2, -2};
        // The count is in samples: 4 bytes here make 2 frames.
        s.appendInterleaved(interleaved, 4);
        const int8_t c0[] = {-128, 127};
        const int8_t c1[] = {0, 5};
        const void* arrays[] = {c0, c1};
        s.appendChannels(arrays, 2);
        // Ten bytes into an 8-byte area: only 'A' to 'H' are kept, and the samples after them stay
        // untouched.
        s.writeHeader("ABCDEFGHIJ", 10);
    }
    const std::vector<unsigned char> expected = {
        'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', // header area of 8
        0x01, 0xFF, 0x02, 0xFE,                 // frames 0 and 1
        0x80, 0x00, 0x7F, 0x05,                 // frames 2 and 3
    };
    EXPECT_EQ(fileBytes(file()), expected);
}

TEST_F(RawFileSignalTest, HeaderAreaIsReadAndRewrittenWithoutTouchingSamples)
{
    Signal s(file().string(), 1, 250, kHeader, 1);
    const std::string full(5000, 'x');
    // 5000 bytes are asked for, but the file stays at 4096 bytes until samples arrive, and 4096
    // one-channel samples then bring it to 8192.
    s.writeHeader(full.data(), 5000); // only the header area is written
    const std::vector<int8_t> samples = frames(1, 0, 4096);
    s.appendInterleaved(samples.data(), 4096);
    EXPECT_EQ(std::filesystem::file_size(file()), 8192u);

    std::vector<unsigned char> header(8192, 0xEE);
    // The read is capped at the header area and returns 4096; the byte just past it in the buffer
    // keeps its 0xEE.
    EXPECT_EQ(s.readHeader(header.data(), 8192), kHeader);
    EXPECT_EQ(std::vector<unsigned char>(header.begin(), header.begin() + kHeader),
              std::vector<unsigned char>(kHeader, 'x'));
    EXPECT_EQ(header[kHeader], 0xEE);

    const std::string text(100, 'h');
    // A shorter header zeroes the rest of the area, bytes 100 to 4095, as the checks below show.
    s.writeHeader(text.data(), 100);
    const std::vector<unsigned char> bytes = fileBytes(file());
    ASSERT_EQ(bytes.size(), 8192u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100),
              std::vector<unsigned char>(100, 'h'));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 100, bytes.begin() + kHeader),
              std::vector<unsigned char>(kHeader - 100, 0));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + kHeader, bytes.end()),
              std::vector<unsigned char>(samples.begin(), samples.end()));
    EXPECT_EQ(s.readHeader(header.data(), 3), 3);
    EXPECT_EQ(s.getSample(0, 4095), sampleAt(0, 4095));
}

TEST_F(RawFileSignalTest, RefusesWhatItCannotOpen)
{
    // 4095 bytes, one short of the header area, so opening it with mode 0 is refused.
    writeFile(file("short.ecg"), std::vector<unsigned char>(4095, 'z'));
    writeFile(file("ok.ecg"), std::vector<unsigned char>(kHeader, 0));
    const std::string missing = file("missing.ecg").string();
    const std::string noFolder = (dir.path() / "no" / "such.ecg").string();
    const std::string ok = file("ok.ecg").string();

    struct Case { const char* name; std::function<void()> open; const char* text; };
    // Modes other than 0 and 1 are refused, and so are a missing file, a null path and a file
    // shorter than the header; a folder that does not exist makes creation fail.
    const Case fileErrors[] = {
        {"mode 2", [&] { Signal(ok, 3, 250, kHeader, 2); }, "invalid open mode"},
        {"mode 255", [&] { Signal(ok, 3, 250, kHeader, 255); }, "invalid open mode"},
        {"missing", [&] { Signal(missing, 3, 250, kHeader, 0); }, "error opening file"},
        {"null path", [&] { Signal(static_cast<const char*>(nullptr), 3, 250, kHeader, 0); },
         "error opening file"},
        {"shorter than header", [&] { Signal(file("short.ecg").string(), 1, 250, kHeader, 0); },
         "error opening file"},
        {"no folder", [&] { Signal(noFolder, 3, 250, kHeader, 1); }, "error creating file"},
    };
    for (const Case& c : fileErrors)
        EXPECT_EQ(errorOf<FileError>(c.open), c.text) << c.name;

    // Zero and five channels are refused, while four open elsewhere in these tests; a sampling
    // rate of 0 is refused too.
    const Case modelErrors[] = {
        {"0 channels", [&] { Signal(ok, 0, 250, kHeader, 0); }, "invalid channel count"},
        {"5 channels", [&] { Signal(ok, 5, 250, kHeader, 1); }, "invalid channel count"},
        {"rate 0", [&] { Signal(ok, 1, 0, kHeader, 1); }, "invalid sampling rate"},
    };
    for (const Case& c : modelErrors)
        EXPECT_EQ(errorOf<ModelError>(c.open), c.text) << c.name;

    // Nothing refused was changed or created.
    EXPECT_EQ(fileBytes(file("short.ecg")), std::vector<unsigned char>(4095, 'z'));
    EXPECT_EQ(std::filesystem::file_size(ok), static_cast<uintmax_t>(kHeader));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

namespace {

// Caps the size of files this process writes; writes beyond it fail.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the soft limit makes the write fail instead of
    // ending the process; only rlim_cur is lowered, and the hard limit is kept.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and then the signal handler that was in place before.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_ {};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST_F(RawFileSignalTest, AFailedWriteThrowsAndCountsNothing)
{
    Signal s(file().string(), 3, 250, kHeader, 1);
    const std::vector<int8_t> all = frames(3, 0, 8192);
    // 4000 frames, 12000 bytes, written before the limit applies.
    s.appendInterleaved(all.data(), 3 * 4000);
    int notified = 0;
    Counter counter(notified);
    s.addObserver(&counter);

    const uintmax_t sizeBefore = std::filesystem::file_size(file());
    // Longer than one chunk of appendChannels, so a later chunk fails after
    // an earlier one got through.
    const int count = 70000;
    const std::vector<int8_t> more = frames(3, 4000, count);
    std::vector<int8_t> c[3];
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 4000; i < 4000 + count; ++i)
            c[ch].push_back(sampleAt(ch, i));
    const void* arrays[] = {c[0].data(), c[1].data(), c[2].data()};
    {
        // Room for part of the piece only: that part must not stay behind.
        FileSizeLimit limit(sizeBefore + 3 * 65536 + 100);
        EXPECT_EQ(errorOf<FileError>([&] { s.appendInterleaved(more.data(), 3 * count); }),
                  "error writing file");
        // The failed interleaved append leaves the file at its earlier size, with none of its
        // bytes kept.
        EXPECT_EQ(std::filesystem::file_size(file()), sizeBefore);
        EXPECT_EQ(errorOf<FileError>([&] { s.appendChannels(arrays, count); }),
                  "error writing file");
    }
    // Neither failed append counted a frame or notified the observer.
    EXPECT_EQ(s.getSampleCount(), 4000);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(std::filesystem::file_size(file()), sizeBefore);

    // Once there is room again, the recording goes on where it stopped.
    s.appendChannels(arrays, count);
    EXPECT_EQ(s.getSampleCount(), 4000 + count);
    EXPECT_EQ(notified, 1);
    for (int ch = 0; ch < 3; ++ch)
        for (int i : {3999, 4000, 4001, 4000 + 65536, 4000 + count - 1})
            EXPECT_EQ(s.getSample(ch, i), sampleAt(ch, i)) << ch << "," << i;
}

TEST_F(RawFileSignalTest, AFailedHeaderOnCreationThrows)
{
    // A 1000-byte limit is smaller than the 4096 zero bytes that creation writes.
    FileSizeLimit limit(1000);
    EXPECT_EQ(errorOf<FileError>([&] { Signal(file().string(), 3, 250, kHeader, 1); }),
              "error writing file");
}

TEST_F(RawFileSignalTest, ReadsEveryBlockOfALongRecordingThroughABoundedCache)
{
    // 20000 blocks of one channel, sparse: beyond the 16384 blocks of the
    // original table (48 hours at 474 Hz).
    const int blocks = 20000;
    {
        std::FILE* f = std::fopen(file().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const int8_t marks[] = {11, 22, 33};
        // The last mark sits at the very last byte, which sets the file size to exactly 20000
        // blocks of one channel; the middle one falls in block 16384.
        const long offsets[] = {kHeader, kHeader + 4096L * 16384 + 5, kHeader + 4096L * blocks - 1};
        for (int k = 0; k < 3; ++k) {
            std::fseek(f, offsets[k], SEEK_SET);
            std::fwrite(&marks[k], 1, 1, f);
        }
        std::fclose(f);
    }
    Signal s(file().string(), 1, 474, kHeader, 0);
    EXPECT_EQ(s.blockCount, blocks);
    EXPECT_EQ(s.getSample(0, 0), 11);
    EXPECT_EQ(s.getSample(0, 4096 * 16384 + 5), 22);
    EXPECT_EQ(s.getSample(0, 4096 * blocks - 1), 33);

    std::vector<double> run(4096 * 3);
    // Starts at blocks 0, 3, ..., 198 (67 calls) of three blocks each, touching blocks 0 to 200,
    // 201 in all, yet at most 65 stay loaded.
    for (int b = 0; b < 200; b += 3)
        s.getSamples(0, b * 4096, static_cast<int>(run.size()), run.data());
    EXPECT_LE(s.loadedBlockCount(), 65);
}

TEST_F(RawFileSignalTest, AppendsGoWhereTheLastOneEndedWhateverTheFileEnd)
{
    // Bytes past what was counted (left by a write that failed and could not
    // be cut back) or bytes missing from it (the file cut short behind the
    // signal's back) must not shift later frames across channels, nor make
    // the signal shorter.
    for (const int change : {+2, -5}) {
        SCOPED_TRACE(change);
        Signal s(file().string(), 3, 250, kHeader, 1);
        const std::vector<int8_t> first = frames(3, 0, 8200);
        s.appendInterleaved(first.data(), static_cast<int>(first.size()));
        const auto size = std::filesystem::file_size(file());
        // +2 leaves bytes past the counted end; -5 cuts into the last counted frames.
        std::filesystem::resize_file(file(), size + change);

        const std::vector<int8_t> more = frames(3, 8200, 4096);
        // The appended frames go right after the 8200 counted ones, so the file ends at size +
        // more.size() whatever its length was before, and 12296 frames make 4 blocks.
        s.appendInterleaved(more.data(), static_cast<int>(more.size()));
        EXPECT_EQ(s.getSampleCount(), 8200 + 4096);
        EXPECT_EQ(s.blockCount, 4);
        EXPECT_EQ(std::filesystem::file_size(file()), size + more.size());
        for (int c = 0; c < 3; ++c)
            for (int i : {8200, 8201, 10000, 12287})
                EXPECT_EQ(s.getSample(c, i), sampleAt(c, i)) << c << "," << i;
    }
}

TEST_F(RawFileSignalTest, ReadsAndAppendsPastFourGibibytes)
{
    // Sparse files: the offsets of the last blocks lie past 2 and 4 GiB.
    struct Case {
        int channels;
        int64_t samples;
    };
    // First case: 4 channels and 1228800007 frames, about 4.9 GB of samples. Second: one channel
    // and INT_MAX - 5 frames, just over 2 GiB and 5 frames short of the largest index.
    for (const Case& c : {Case{4, 300000LL * 4096 + 7}, Case{1, int64_t{INT_MAX} - 5}}) {
        SCOPED_TRACE(c.channels);
        const auto path = file();
        // For 4 channels: 300000 full blocks, so lastBlock is 299999, and the 7 extra frames make
        // the count lastBlock + 2 = 300001. For one channel: 524287 full blocks and a partial one.
        const int64_t lastBlock = c.samples / 4096 - 1;
        const int64_t lastFrame = (lastBlock + 1) * 4096 - 1;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.seekp(kHeader + lastFrame * c.channels);
            for (int ch = 0; ch < c.channels; ++ch)
                out.put(static_cast<char>(10 + ch));
        }
        // Extends the sparse file with zeros up to the full frame count, including the trailing
        // partial block.
        std::filesystem::resize_file(path, kHeader + c.samples * c.channels);
        Signal s(path.string(), c.channels, 1000, kHeader, 0);
        EXPECT_EQ(s.getSampleCount(), c.samples);
        EXPECT_EQ(s.blockCount, lastBlock + 2);
        for (int ch = 0; ch < c.channels; ++ch) {
            EXPECT_EQ(s.getSample(ch, static_cast<int>(lastFrame)), 10 + ch);
            EXPECT_EQ(s.getSample(ch, static_cast<int>(lastFrame) - 1), 0);
            EXPECT_EQ(s.getSample(ch, static_cast<int>(lastFrame) + 1), 0);
            double run[3] = {9, 9, 9};
            s.getSamples(ch, static_cast<int>(lastFrame) - 1, 3, run);
            EXPECT_EQ(std::vector<double>(run, run + 3), (std::vector<double>{0, 10.0 + ch, 0}));
        }

        // Frames appended that far out land where they belong; past the
        // largest index nothing is written and the error is reported.
        const int room = static_cast<int>(std::min<int64_t>(4096, INT_MAX - c.samples));
        const std::vector<int8_t> more = frames(c.channels, 0, room);
        s.appendInterleaved(more.data(), static_cast<int>(more.size()));
        EXPECT_EQ(s.getSampleCount(), c.samples + room);
        const auto size = std::filesystem::file_size(path);
        EXPECT_EQ(size, static_cast<uintmax_t>(kHeader + (c.samples + room) * c.channels));
        if (c.samples + room == INT_MAX) {
            // One frame past INT_MAX is refused, and neither the file size nor the count changes.
            EXPECT_EQ(errorOf<FileError>([&] { s.appendInterleaved(more.data(), c.channels); }),
                      "error writing file");
            EXPECT_EQ(std::filesystem::file_size(path), size);
            EXPECT_EQ(s.getSampleCount(), INT_MAX);
        } else {
            // For 4 channels: (1228800007 + 4096 + 4095) / 4096 = 300002 blocks.
            EXPECT_EQ(s.blockCount, (c.samples + room + 4095) / 4096);
            // Appended frame 4088 lands at 300000*4096 + 7 + 4088 = 300001*4096 - 1, the last
            // sample of block 300000.
            EXPECT_EQ(s.getSample(1, static_cast<int>(c.samples) + 4096 - 7 - 1),
                      sampleAt(1, 4096 - 7 - 1));
        }
        std::filesystem::remove(path);
    }
}

TEST_F(RawFileSignalTest, AppendsAfterReopeningStartOnAWholeFrame)
{
    // A recording cut off inside a frame leaves a partial frame behind; what
    // is appended after reopening must not be shifted across channels by it.
    for (const int partial : {0, 1, 2}) {
        SCOPED_TRACE(partial);
        std::vector<unsigned char> bytes(kHeader, 0);
        const std::vector<int8_t> head = frames(3, 0, 10);
        bytes.insert(bytes.end(), head.begin(), head.end());
        // Zero to two bytes of a partial frame after ten whole frames.
        bytes.insert(bytes.end(), static_cast<size_t>(partial), 0x55);
        writeFile(file(), bytes);

        Signal s(file().string(), 3, 250, kHeader, 0);
        EXPECT_EQ(s.getSampleCount(), 10);
        const std::vector<int8_t> more = frames(3, 10, 4096);
        // The appended frames overwrite the partial bytes, which starts them at kHeader + 30; the
        // file ends at kHeader + 3*4106 = 16414.
        s.appendInterleaved(more.data(), static_cast<int>(more.size()));
        EXPECT_EQ(s.getSampleCount(), 4106);
        EXPECT_EQ(std::filesystem::file_size(file()), static_cast<uintmax_t>(kHeader + 3 * 4106));
        for (int c = 0; c < 3; ++c)
            for (int i : {0, 9, 10, 11, 4095})
                EXPECT_EQ(s.getSample(c, i), sampleAt(c, i)) << c << "," << i;
    }
}

// A counted block that cannot be read, the partial last one too, is an error
// for the reader, never a run of zeros shown as the patient's ECG; past the
// counted end nothing is read as before.
TEST_F(RawFileSignalTest, ABlockThatCannotBeReadIsAFileError)
{
    Signal s(file().string(), 2, 250, kHeader, 1);
    const std::vector<int8_t> samples = frames(2, 0, 3 * 4096 + 100);
    // 12388 frames of 2 channels make four blocks, the last one holding 100 frames.
    s.appendInterleaved(samples.data(), static_cast<int>(samples.size()));
    const auto size = std::filesystem::file_size(file());
    // Leaves blocks 0 and 1 whole and 10 bytes, five frames, of block 2.
    std::filesystem::resize_file(file(), kHeader + 2 * 2 * 4096 + 10);  // block 2 cut behind the signal's back

    // Block 1 is still whole and reads normally.
    EXPECT_EQ(s.getSample(1, 4096), sampleAt(1, 4096));
    EXPECT_EQ(errorOf<FileError>([&] { s.getSample(0, 2 * 4096 + 5); }), "error reading file");
    std::vector<double> out(300);
    // The run from 8092 to 8391 spans block 1 and the cut block 2, and the whole call fails.
    EXPECT_EQ(errorOf<FileError>([&] { s.getSamples(1, 2 * 4096 - 100, 300, out.data()); }), "error reading file");
    // Block 3 is counted but wholly missing from the file.
    EXPECT_EQ(errorOf<FileError>([&] { s.getSample(0, 3 * 4096 + 5); }), "error reading file");
    // 9*4096 lies past the 12388 counted frames, so the file is not read and 0 comes back.
    EXPECT_EQ(s.getSample(0, 9 * 4096), 0);  // past the end

    // Once the bytes are back, the block reads.
    std::filesystem::resize_file(file(), kHeader);
    const std::vector<unsigned char> raw(reinterpret_cast<const unsigned char*>(samples.data()),
                                         reinterpret_cast<const unsigned char*>(samples.data()) + samples.size());
    std::vector<unsigned char> whole = fileBytes(file());
    whole.insert(whole.end(), raw.begin(), raw.end());
    // Puts the header back with all the original samples, the same bytes as before the cut.
    writeFile(file(), whole);
    ASSERT_EQ(std::filesystem::file_size(file()), size);
    // The earlier read failures are not remembered: the same block now reads.
    EXPECT_EQ(s.getSample(0, 2 * 4096 + 5), sampleAt(0, 2 * 4096 + 5));
    EXPECT_EQ(s.getSample(1, 3 * 4096 + 99), sampleAt(1, 3 * 4096 + 99));
}
