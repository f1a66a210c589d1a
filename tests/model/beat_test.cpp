#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/memorySignal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>

namespace {

TBeat fullBeat(TSignal* signal)
{
    TBeat b(99, signal);
    b.time = 12.3456;
    b.duration = 0.6;
    b.setGlobalValue(TGlobalMeasure::RR, 0.8);
    b.setGlobalValue(TGlobalMeasure::MeanRR, 0.82);
    b.setGlobalValue(TGlobalMeasure::HeartRate, 73.17);
    b.classId = 3;
    for (int c = 0; c < 3; ++c) {
        b.setChannelValue(c, TChannelMeasure::Fiducial, 12.4 + 0.002 * c);
        if (c != 1)
            b.setChannelValue(c, TChannelMeasure::PWave, 12.25);
        b.setChannelValue(c, TChannelMeasure::QWave, 12.36);
        b.setChannelValue(c, TChannelMeasure::RWave, 12.4);
        b.setChannelValue(c, TChannelMeasure::SWave, 12.44);
        b.setChannelValue(c, TChannelMeasure::QrsPolarity, 1);
        b.setChannelValue(c, TChannelMeasure::PPolarity, -1);
        b.setChannelValue(c, TChannelMeasure::TPolarity, 0);
        b.setChannelValue(c, TChannelMeasure::QrsEnergy, 1234.5);
        b.setChannelValue(c, TChannelMeasure::MeanQrsEnergy, 1100.25);
        if (c == 1)
            b.setChannelValue(c, TChannelMeasure::StSlope, 1);
        else
            b.setChannelValue(c, TChannelMeasure::StLevel, -3.7);
        b.setChannelValue(c, TChannelMeasure::QrsWidth, c == 2 ? 0.0008 : 0.09);
        b.setChannelValue(c, TChannelMeasure::QrsAmplitude, 55.9);
        b.setChannelValue(c, TChannelMeasure::PR, 0.16);
        b.setChannelValue(c, TChannelMeasure::QT, c == 2 ? 40.0 : 0.38);
    }
    return b;
}

struct BeatFile : ::testing::Test {
    TempDir dir;
    std::string path = (dir.path() / "00000001.beats").string();
    MemorySignal signal{3, 250, 0};
};

} // namespace

TEST(Beat, GuardsChannelsKindsAndNullSignal)
{
    TBeat lone;
    lone.setChannelValue(0, TChannelMeasure::Fiducial, 1.0);
    for (int c = -1; c <= 4; ++c)
        for (int k = -1; k <= TBeat::channelKinds; ++k) {
            EXPECT_FALSE(lone.hasChannelValue(c, static_cast<TChannelMeasure>(k)));
            EXPECT_EQ(lone.getChannelValue(c, static_cast<TChannelMeasure>(k)), 0.0);
        }

    MemorySignal two(2, 250, 0);
    TBeat b(0, &two);
    b.setChannelValue(2, TChannelMeasure::RWave, 1.0);
    EXPECT_FALSE(b.hasChannelValue(2, TChannelMeasure::RWave));
    b.setChannelValue(1, TChannelMeasure::QT, 0.4);
    // A value cast from outside the measures is refused.
    const auto pastChannelKinds = static_cast<TChannelMeasure>(TBeat::channelKinds);
    const auto pastGlobalKinds = static_cast<TGlobalMeasure>(TBeat::globalKinds);
    b.setChannelValue(1, pastChannelKinds, 0.5);
    EXPECT_TRUE(b.hasChannelValue(1, TChannelMeasure::QT));
    EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::QT), 0.4);
    EXPECT_FALSE(b.hasChannelValue(1, pastChannelKinds));
    EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::Fiducial), -1.0); // stored, though absent
    EXPECT_EQ(b.getGlobalValue(TGlobalMeasure::RR), -1.0);
    EXPECT_EQ(b.getGlobalValue(pastGlobalKinds), 0.0);
    EXPECT_EQ(b.getGlobalValue(static_cast<TGlobalMeasure>(-1)), 0.0);
    b.setGlobalValue(pastGlobalKinds, 5.0);
    EXPECT_EQ(b.getGlobalValue(pastGlobalKinds), 0.0);
}

TEST_F(BeatFile, WritesTheExactRecordLayout)
{
    {
        TRawFileBeatList list(&signal, path, 1);
        EXPECT_EQ(list.getRecordSize(), 176);
        EXPECT_EQ(list.addBeat(fullBeat(&signal)), 0);
        TBeat never(7, &signal);
        never.time = 13.0;
        EXPECT_EQ(list.addBeat(never), 1);
        TBeat pause(0, &signal);
        pause.time = 53.0;
        pause.duration = 40.0;
        pause.setGlobalValue(TGlobalMeasure::RR, 40.0);  // 16-bit fields saturate
        pause.setGlobalValue(TGlobalMeasure::MeanRR, -40.0);
        pause.classId = -1;
        EXPECT_EQ(list.addBeat(pause), 2);
    }
    EXPECT_EQ(readBytes(path), dataFile("beats_3ch.bin"));
}

TEST_F(BeatFile, ReadsBackWithThePresenceRules)
{
    writeBytes(path, dataFile("beats_3ch.bin"));
    TRawFileBeatList list(&signal, path, 0);
    ASSERT_EQ(list.getCount(), 3);

    TBeat b;
    ASSERT_TRUE(list.getBeat(0, b));
    EXPECT_EQ(b.index, 0);
    EXPECT_EQ(b.signal, &signal);
    EXPECT_DOUBLE_EQ(b.time, 12.345);
    EXPECT_DOUBLE_EQ(b.getGlobalValue(TGlobalMeasure::MeanRR), 0.82);
    EXPECT_FLOAT_EQ(static_cast<float>(b.getGlobalValue(TGlobalMeasure::HeartRate)), 73.17f);
    EXPECT_EQ(b.classId, 3);
    EXPECT_TRUE(b.valid);
    EXPECT_FALSE(b.hasChannelValue(1, TChannelMeasure::PWave));  // P absent
    EXPECT_FALSE(b.hasChannelValue(0, TChannelMeasure::TWave));  // T absent
    EXPECT_TRUE(b.hasChannelValue(0, TChannelMeasure::StLevel));
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::StLevel), -4.0);  // -3.7 to the nearest step
    EXPECT_FALSE(b.hasChannelValue(0, TChannelMeasure::StSlope));
    EXPECT_EQ(b.getChannelValue(1, TChannelMeasure::StSlope), 1.0);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::PPolarity), -1.0);
    EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::QrsPolarity), 1.0);
    EXPECT_FALSE(b.hasChannelValue(2, TChannelMeasure::QrsWidth));  // 0.8 ms is stored as 0
    EXPECT_DOUBLE_EQ(b.getChannelValue(2, TChannelMeasure::QT), 32.767);
    EXPECT_FALSE(b.hasChannelValue(3, TChannelMeasure::Fiducial));  // no fourth channel

    // A beat that held a PR keeps nothing of it.
    ASSERT_TRUE(list.getBeat(1, b));
    EXPECT_FALSE(b.hasChannelValue(0, TChannelMeasure::PR));
    EXPECT_DOUBLE_EQ(b.getGlobalValue(TGlobalMeasure::RR), -1.0);
    EXPECT_EQ(b.getGlobalValue(TGlobalMeasure::HeartRate), -1.0);
    EXPECT_TRUE(b.hasChannelValue(0, TChannelMeasure::Fiducial));

    ASSERT_TRUE(list.getBeat(2, b));
    EXPECT_FALSE(b.valid);
    EXPECT_DOUBLE_EQ(b.getGlobalValue(TGlobalMeasure::RR), 32.767);  // not negative
    EXPECT_DOUBLE_EQ(b.getGlobalValue(TGlobalMeasure::MeanRR), -32.768);

    TBeat untouched(42, nullptr);
    for (int i : {-1, 3})
        EXPECT_FALSE(list.getBeat(i, untouched));
    EXPECT_EQ(untouched.index, 42);
}

// The interval break before a beat is kept in bytes 10-11 of its record:
// a file written before it was kept (zeros there) reads none, and bits that
// mean nothing are not read.
TEST_F(BeatFile, KeepsTheIntervalBreakBeforeABeat)
{
    {
        TRawFileBeatList list(&signal, path, 1);
        for (unsigned kept : {unsigned{NoBreak}, unsigned{NoSignalBreak}, unsigned{RemovedPauseBreak},
                              unsigned{NoSignalBreak | RemovedPauseBreak}}) {
            TBeat b(0, &signal);
            b.time = 10.0 + list.getCount();
            b.breakBefore = kept;
            list.addBeat(b);
        }
    }
    std::string bytes = readBytes(path);
    const std::size_t record = bytes.size() / 4;
    EXPECT_EQ(bytes.substr(10, 2), std::string("\0\0", 2));
    EXPECT_EQ(bytes.substr(record + 10, 2), std::string("\1\0", 2));
    bytes[10] = '\xfc'; // bits beyond the known ones
    writeBytes(path, bytes);
    TRawFileBeatList list(&signal, path, 0);
    const unsigned expected[] = {NoBreak, NoSignalBreak, RemovedPauseBreak, NoSignalBreak | RemovedPauseBreak};
    TBeat b;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(list.getBeat(i, b));
        EXPECT_EQ(b.breakBefore, expected[i]);
    }
}

TEST_F(BeatFile, MillisecondConversions)
{
    struct Case {
        double seconds;
        double readBack;
    };
    // Read-back values written again keep their milliseconds (0.011 stays 11).
    const Case cases[] = {{12.3456, 12.345}, {0.011, 0.011}, {-1.0, -1.0}, {-0.0005, 0.0},
                          {1.9999999, 1.999}, {100000.001, 100000.001}};
    TRawFileBeatList list(&signal, path, 1);
    for (const Case& c : cases) {
        TBeat b(0, &signal);
        b.time = 0.0;
        b.setChannelValue(0, TChannelMeasure::Fiducial, c.seconds);
        const int i = list.addBeat(b);
        TBeat r;
        ASSERT_TRUE(list.getBeat(i, r));
        EXPECT_DOUBLE_EQ(r.getChannelValue(0, TChannelMeasure::Fiducial), c.readBack) << c.seconds;
        list.updateBeat(r);
        ASSERT_TRUE(list.getBeat(i, r));
        EXPECT_DOUBLE_EQ(r.getChannelValue(0, TChannelMeasure::Fiducial), c.readBack) << c.seconds;
    }
}

TEST_F(BeatFile, StLevelIsStoredToTheNearestStep)
{
    struct Case {
        double level;
        double readBack;
    };
    // A level measured on an average beat falls between steps; halves go
    // away from zero, like the detector's own rounding.
    const Case cases[] = {{2.9, 3.0}, {-2.9, -3.0}, {-3.7, -4.0}, {2.4, 2.0}, {2.5, 3.0}, {-2.5, -3.0}, {-0.4, 0.0}};
    TRawFileBeatList list(&signal, path, 1);
    for (const Case& c : cases) {
        TBeat b(0, &signal);
        b.setChannelValue(1, TChannelMeasure::StLevel, c.level);
        const int i = list.addBeat(b);
        TBeat r;
        ASSERT_TRUE(list.getBeat(i, r));
        EXPECT_TRUE(r.hasChannelValue(1, TChannelMeasure::StLevel)) << c.level;
        EXPECT_EQ(r.getChannelValue(1, TChannelMeasure::StLevel), c.readBack) << c.level;
    }
}

TEST_F(BeatFile, ListOperations)
{
    TRawFileBeatList list(&signal, path, 1);
    for (int i = 0; i < 3; ++i) {
        TBeat b(7, &signal);
        b.time = i;
        b.classId = 5;
        b.setChannelValue(0, TChannelMeasure::PR, 0.12);
        EXPECT_EQ(list.addBeat(b), i);
    }
    TBeat b;
    ASSERT_TRUE(list.getBeat(1, b));
    b.index = 3;  // == count: ignored, nothing appended
    list.updateBeat(b);
    EXPECT_EQ(list.getCount(), 3);

    list.markDeleted(1);
    ASSERT_TRUE(list.getBeat(1, b));
    EXPECT_EQ(b.classId, -1);
    EXPECT_FALSE(b.valid);
    EXPECT_DOUBLE_EQ(b.getChannelValue(0, TChannelMeasure::PR), 0.12);
    list.markUndeleted(1);
    ASSERT_TRUE(list.getBeat(1, b));
    EXPECT_EQ(b.classId, 0);
    EXPECT_TRUE(b.valid);
    list.markDeleted(3);
    list.markUndeleted(-1);

    ASSERT_TRUE(list.getFirstBeat(b));
    EXPECT_EQ(b.index, 0);
    ASSERT_TRUE(list.getNextBeat(b.index, b));
    EXPECT_EQ(b.index, 1);
    ASSERT_TRUE(list.getLastBeat(b));
    EXPECT_EQ(b.index, 2);
    EXPECT_FALSE(list.getNextBeat(2, b));
    EXPECT_TRUE(list.getPreviousBeat(2, b));
    EXPECT_EQ(list.getLastBeatTime(), 2.0);
}

TEST_F(BeatFile, KeepsTimeOrder)
{
    TRawFileBeatList list(&signal, path, 1);
    for (double t : {1.0, 2.0, 2.0, 3.0}) {
        TBeat b(0, &signal);
        b.time = t;
        list.addBeat(b);
    }
    TBeat early(0, &signal);
    early.time = 2.5;
    EXPECT_THROW(list.addBeat(early), holter::ModelError);
    EXPECT_EQ(list.getCount(), 4);

    TBeat b;
    ASSERT_TRUE(list.getBeat(1, b));
    b.time = 3.5;  // past its successor
    EXPECT_THROW(list.updateBeat(b), holter::ModelError);
    b.time = 1.5;
    list.updateBeat(b);
    ASSERT_TRUE(list.getBeat(1, b));
    EXPECT_EQ(b.time, 1.5);
    ASSERT_TRUE(list.getBeat(3, b));
    b.time = 4.0;  // the last beat may move later
    list.updateBeat(b);

    list.flush();  // the changes reach the file together
    TRawFileBeatList reopened(&signal, path, 0);
    early.time = 3.5;
    EXPECT_THROW(reopened.addBeat(early), holter::ModelError);
    early.time = 4.0;
    EXPECT_EQ(reopened.addBeat(early), 4);
}

TEST_F(BeatFile, TrailingPartialRecordAndOpenErrors)
{
    writeBytes(path, std::string(1000, '\0'));
    {
        TRawFileBeatList list(&signal, path, 0);
        EXPECT_EQ(list.getCount(), 5);
        TBeat b(0, &signal);
        b.time = 1.0;
        EXPECT_EQ(list.addBeat(b), 5);
    }
    // Written over the cut record, so the records stay aligned.
    EXPECT_EQ(std::filesystem::file_size(path), 6u * 176);
    TRawFileBeatList reopened(&signal, path, 0);
    EXPECT_EQ(reopened.getCount(), 6);
    TBeat b;
    ASSERT_TRUE(reopened.getBeat(5, b));
    EXPECT_EQ(b.time, 1.0);

    for (int mode : {0, 2}) {
        try {
            TRawFileBeatList list(&signal, (dir.path() / "missing.beats").string(), static_cast<unsigned char>(mode));
            FAIL();
        } catch (const holter::FileError& e) {
            EXPECT_STREQ(e.what(), mode == 0 ? "error opening file" : "invalid open mode");
        }
    }
}

TEST_F(BeatFile, ChangesAreHeldThenWrittenTogether)
{
    writeBytes(path, dataFile("beats_3ch.bin"));
    TRawFileBeatList list(&signal, path, 0);
    TBeat b;
    ASSERT_TRUE(list.getBeat(1, b));
    b.classId = 7;
    list.updateBeat(b);
    list.markDeleted(0);
    list.markDeleted(2);  // already deleted: nothing to write
    TBeat late(0, &signal);
    late.time = 60.0;
    late.setChannelValue(1, TChannelMeasure::PR, 0.14);
    EXPECT_EQ(list.addBeat(late), 3);
    EXPECT_EQ(list.pendingCount(), 3);
    EXPECT_EQ(readBytes(path), dataFile("beats_3ch.bin"));

    // What a write per change would have left: the class fields changed in
    // place, the new record as an append writes it.
    std::string expected = dataFile("beats_3ch.bin");
    const std::string minusOne("\xff\xff\xff\xff", 4), seven("\x07\0\0\0", 4);
    expected.replace(16, 4, minusOne);
    expected.replace(176 + 16, 4, seven);
    {
        const std::string alone = (dir.path() / "alone.beats").string();
        TRawFileBeatList single(&signal, alone, 1);
        single.addBeat(late);
        single.sync();
        expected += readBytes(alone);
    }
    list.sync();
    EXPECT_EQ(list.pendingCount(), 0);
    EXPECT_EQ(readBytes(path), expected);

    // Past a megabyte of changes the list writes before it takes more.
    const std::string bulk = (dir.path() / "bulk.beats").string();
    TRawFileBeatList big(&signal, bulk, 1);
    const int n = 2 * (1 << 20) / big.getRecordSize();
    for (int i = 0; i < n; ++i) {
        late.time = i;
        big.addBeat(late);
    }
    EXPECT_LT(static_cast<int64_t>(big.pendingCount()) * big.getRecordSize(), 1 << 20);
    EXPECT_EQ(std::filesystem::file_size(bulk),
              static_cast<std::uintmax_t>(n - big.pendingCount()) * big.getRecordSize());
    // Every record in its place, in memory and in the file, across the
    // blocks of memory the list grew by.
    big.sync();
    MemorySignal longer(3, 250, 250 * 2000); // long enough for those beats to be believed
    TRawFileBeatList reread(&longer, bulk, 0);
    ASSERT_EQ(reread.getCount(), n);
    for (int i = 0; i < n; ++i) {
        TBeat held, stored;
        ASSERT_TRUE(big.getBeat(i, held));
        ASSERT_TRUE(reread.getBeat(i, stored));
        ASSERT_EQ(held.time, i);
        ASSERT_EQ(stored.time, i);
    }
}

TEST_F(BeatFile, AFailedWriteIsReportedAndTheChangesKept)
{
    // Long enough for the thousands of beats below to be believed at opening.
    MemorySignal signal(3, 250, 250 * 1000);
    TRawFileBeatList list(&signal, path, 1);
    TBeat b(0, &signal);
    for (int i = 0; i < 2; ++i) {
        b.time = i;
        list.addBeat(b);
    }
    list.sync();
    int held = 0;
    {
        FileSizeLimit limit(2 * 176 + 100);
        b.time = 5.0;
        EXPECT_EQ(list.addBeat(b), 2);
        EXPECT_THROW(list.sync(), holter::FileError);
        EXPECT_EQ(list.pendingCount(), 1);
        // The append that must first write a megabyte of changes fails, and
        // is not counted.
        bool failed = false;
        for (int i = 0; i < 10000 && !failed; ++i) {
            b.time = 6.0 + i;
            try {
                list.addBeat(b);
            } catch (const holter::FileError&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        held = list.getCount();
        EXPECT_EQ(list.pendingCount(), held - 2);
        EXPECT_FALSE(list.getBeat(held, b));
    }
    // With room again every change kept reaches the file, over the cut record.
    list.sync();
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(held) * 176);
    TRawFileBeatList reopened(&signal, path, 0);
    ASSERT_EQ(reopened.getCount(), held);
    ASSERT_TRUE(reopened.getBeat(2, b));
    EXPECT_EQ(b.time, 5.0);
    ASSERT_TRUE(reopened.getBeat(held - 1, b));
    EXPECT_EQ(b.time, 6.0 + (held - 4));
}

TEST_F(BeatFile, TimeSearches)
{
    TRawFileBeatList list(&signal, path, 1);
    TBeat probe(42, nullptr);
    EXPECT_FALSE(list.findBeatAt(1.0, probe));
    EXPECT_FALSE(list.findBeatAfter(1.0, probe));
    EXPECT_FALSE(list.findBeatBefore(1.0, probe));
    EXPECT_FALSE(list.getFirstBeat(probe));
    EXPECT_FALSE(list.getLastBeat(probe));
    EXPECT_EQ(probe.index, 42);
    EXPECT_EQ(list.getLastBeatTime(), 0.0);

    for (double t : {1.0, 2.0}) {
        TBeat b(0, &signal);
        b.time = t;
        b.duration = 0.5;
        list.addBeat(b);
    }
    struct Case {
        bool (TBeatList::*search)(double, TBeat&);
        double t;
        bool found;
        int index;
    };
    const Case cases[] = {
        {&TBeatList::findBeatAt, 1.5, false, 1},    {&TBeatList::findBeatAt, 1.2, true, 0},
        {&TBeatList::findBeatAt, 2.0, true, 1},     {&TBeatList::findBeatAt, 0.5, false, 0},
        {&TBeatList::findBeatAfter, 1.0, true, 1},  {&TBeatList::findBeatAfter, 0.0, true, 0},
        {&TBeatList::findBeatAfter, 2.0, false, 1}, {&TBeatList::findBeatBefore, 2.0, true, 0},
        {&TBeatList::findBeatBefore, 2.1, true, 1}, {&TBeatList::findBeatBefore, 1.0, false, 0},
    };
    for (const Case& c : cases) {
        TBeat b;
        EXPECT_EQ((list.*c.search)(c.t, b), c.found) << c.t;
        EXPECT_EQ(b.index, c.index) << c.t;
    }
}

// A reader that keeps something of every beat asks which beats were written
// since its mark: every change in memory counts, flushed or not; a mark the
// list forgot (too many writes since) or never gave is answered with false,
// so the reader reads everything.
TEST_F(BeatFile, TellsTheBeatsWrittenSinceAMark)
{
    TRawFileBeatList list(&signal, path, 1);
    TBeat added(0, &signal);
    added.classId = 1;
    for (added.time = 0; added.time < 10; added.time += 1)
        list.addBeat(added);
    int first = 0;
    int last = 0;
    ASSERT_TRUE(list.writtenSince(0, first, last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 9));

    const std::uint64_t mark = list.writeMark();
    ASSERT_TRUE(list.writtenSince(mark, first, last));
    EXPECT_GT(first, last);
    TBeat b;
    ASSERT_TRUE(list.getBeat(6, b));
    list.updateBeat(b); // the same bytes: nothing changes
    ASSERT_TRUE(list.writtenSince(mark, first, last));
    EXPECT_GT(first, last);
    b.setGlobalValue(TGlobalMeasure::RR, 0.9);
    list.updateBeat(b);
    list.markDeleted(3);
    list.flush();
    list.markUndeleted(8);
    ASSERT_TRUE(list.writtenSince(mark, first, last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 8));
    const std::uint64_t later = list.writeMark();
    list.markDeleted(5);
    ASSERT_TRUE(list.writtenSince(later, first, last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(5, 5));

    EXPECT_FALSE(list.writtenSince(list.writeMark() + 1, first, last));
    for (int i = 0; i < 5000; ++i)
        (i / 10) % 2 ? list.markDeleted(i % 10) : list.markUndeleted(i % 10);
    EXPECT_FALSE(list.writtenSince(mark, first, last));
    const std::uint64_t recent = list.writeMark();
    list.markUndeleted(2);
    ASSERT_TRUE(list.writtenSince(recent, first, last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 2));
}
