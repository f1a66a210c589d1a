#include "model/signal.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// A kind whose blocks hold channel * 1'000'000 + sample index, counting every
// load and free so the cache's choices can be seen.
class CountingSignal : public TSignal {
public:
    CountingSignal(int channels, int blocks)
    {
        channelCount = channels;
        for (int i = 0; i < channels; ++i)
            this->channels[i] = std::make_unique<TChannel>(i, this);
        samplingRate = 250;
        blockSize = 4096;
        grow(blocks);
        allocBlockTable();
    }
    ~CountingSignal() override { freeBlockTable(); }

    // What an append does to the counts.
    void grow(int blocks)
    {
        sampleCount = blocks * blockSize;
        blockCount = blocks;
    }

    int getSample(int channel, int index) override
    {
        const BlockRef ref = blockRef(channel, index / blockSize);
        return ref ? ref.as<int>()[index % blockSize] : 0;
    }
    void getSamples(int, int, int, double*) override {}

    void* loadBlock(int channel, int block) override
    {
        if (block >= blockCount)
            return nullptr;
        int* data = new int[4096];
        for (int k = 0; k < 4096; ++k)
            data[k] = channel * 1'000'000 + block * 4096 + k;
        loads.emplace_back(channel, block);
        live += 1;
        if (sharedLive)
            *sharedLive += 1;
        return data;
    }
    void freeBlock(void* data) override
    {
        if (!data)
            return;
        const int first = static_cast<int*>(data)[0];
        freed.emplace_back(first / 1'000'000, (first % 1'000'000) / 4096);
        live -= 1;
        if (sharedLive)
            *sharedLive -= 1;
        delete[] static_cast<int*>(data);
    }

    // Loads and releases each block in turn.
    void touch(int channel, int from, int to)
    {
        for (int b = from; b < to; ++b) {
            ASSERT_NE(getBlock(channel, b), nullptr);
            releaseBlock(channel, b);
        }
    }

    std::vector<std::pair<int, int>> loads;
    std::vector<std::pair<int, int>> freed;
    int live = 0;
    int* sharedLive = nullptr; // outlives the signal
};

using Key = std::pair<int, int>;

} // namespace

TEST(SignalCache, HoldsSixtyFiveBlocksAndEvictsFirstLoadedFirst)
{
    CountingSignal s(2, 100);
    s.touch(0, 0, 64);
    EXPECT_EQ(s.loadedBlockCount(), 64);
    // 64 loaded do not trigger eviction; a 65th is simply loaded.
    s.touch(1, 0, 1);
    EXPECT_EQ(s.loadedBlockCount(), 65);
    EXPECT_TRUE(s.freed.empty());

    // Reading block 0 again does not save it: first in, first out.
    EXPECT_EQ(s.getSample(0, 5), 5);
    s.touch(1, 1, 2);
    EXPECT_EQ(s.loadedBlockCount(), 65);
    ASSERT_EQ(s.freed, (std::vector<Key>{{0, 0}}));

    // A referenced block is skipped; the next unreferenced one goes.
    ASSERT_NE(s.getBlock(0, 1), nullptr);
    s.touch(1, 2, 3);
    EXPECT_EQ(s.freed.back(), Key(0, 2));
    s.releaseBlock(0, 1);
    s.touch(1, 3, 4);
    EXPECT_EQ(s.freed.back(), Key(0, 1));
    EXPECT_EQ(s.loadedBlockCount(), 65);
    // A cached block is served without loading it again.
    const size_t loads = s.loads.size();
    s.touch(1, 3, 4);
    EXPECT_EQ(s.loads.size(), loads);
}

TEST(SignalCache, GrowsPastTheLimitWhenEveryBlockIsReferenced)
{
    CountingSignal s(1, 100);
    std::vector<TSignal::BlockRef> held;
    for (int b = 0; b < 66; ++b)
        held.push_back(s.blockRef(0, b));
    EXPECT_EQ(s.loadedBlockCount(), 66);
    EXPECT_TRUE(s.freed.empty());
    EXPECT_EQ(held[65].as<int>()[7], 65 * 4096 + 7);

    // Dropping the references lets the cache shrink again, one per load.
    held.clear();
    s.touch(0, 66, 68);
    EXPECT_EQ(s.loadedBlockCount(), 66);
    EXPECT_EQ(s.freed, (std::vector<Key>{{0, 0}, {0, 1}}));
}

TEST(SignalCache, ALimitSetHoldsMoreOrFreesDownToItAtOnce)
{
    CountingSignal s(2, 200);
    EXPECT_EQ(s.getCacheLimit(), TSignal::defaultCacheLimit);
    s.setCacheLimit(150);
    s.touch(0, 0, 100);
    s.touch(1, 0, 51);
    EXPECT_EQ(s.loadedBlockCount(), 151);
    EXPECT_TRUE(s.freed.empty());
    s.touch(1, 51, 52);
    EXPECT_EQ(s.freed, (std::vector<Key>{{0, 0}}));

    // Back to the default: the first loaded go at once, a referenced block
    // is kept past the limit.
    const TSignal::BlockRef held = s.blockRef(0, 1);
    s.setCacheLimit(TSignal::defaultCacheLimit);
    EXPECT_EQ(s.loadedBlockCount(), TSignal::defaultCacheLimit);
    EXPECT_EQ(s.freed[1], Key(0, 2));
    EXPECT_EQ(s.live, TSignal::defaultCacheLimit);
    EXPECT_EQ(held.as<int>()[3], 4096 + 3);
    s.setCacheLimit(0); // at least one
    EXPECT_EQ(s.getCacheLimit(), 1);
    EXPECT_EQ(s.loadedBlockCount(), 1);
}

TEST(SignalCache, ExtraReleasesDoNotUnderflowTheCount)
{
    CountingSignal s(1, 100);
    s.touch(0, 0, 1);
    s.releaseBlock(0, 0);
    s.releaseBlock(0, 0);
    // One reference now must protect block 0 from eviction.
    ASSERT_NE(s.getBlock(0, 0), nullptr);
    s.touch(0, 1, 70);
    EXPECT_EQ(std::set<Key>(s.freed.begin(), s.freed.end()).count(Key(0, 0)), 0u);
    s.releaseBlock(0, 0);
}

TEST(SignalCache, OutOfRangeGivesNullAndReleaseIgnoresIt)
{
    CountingSignal s(2, 3);
    for (auto [channel, block] : {Key{-1, 0}, Key{2, 0}, Key{0, -1}, Key{0, 3}}) {
        EXPECT_EQ(s.getBlock(channel, block), nullptr) << channel << "," << block;
        s.releaseBlock(channel, block);
        EXPECT_FALSE(s.blockRef(channel, block));
    }
    EXPECT_TRUE(s.loads.empty());
}

TEST(SignalCache, TableFollowsTheBlockCountBeyondSixteenThousandBlocks)
{
    // 48 hours at 1000 Hz is over 42,000 blocks per channel.
    CountingSignal s(4, 0);
    EXPECT_EQ(s.getBlock(3, 0), nullptr);
    s.grow(42'200);
    ASSERT_NE(s.getBlock(3, 42'199), nullptr);
    EXPECT_EQ(s.getSample(3, 42'199 * 4096 + 1), 3'000'000 + 42'199 * 4096 + 1);
    s.releaseBlock(3, 42'199);
}

// The table is held in pages of blocks, each dropped with its last loaded
// block: a read through the whole signal, a page made again, a held block
// whose page-mates go, and a load whose eviction empties its own page.
TEST(SignalCache, BlocksFoundAcrossPagesThatComeAndGo)
{
    CountingSignal s(2, 700);
    for (int b = 0; b < 700; ++b)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(s.getSample(c, b * 4096 + 7), c * 1'000'000 + b * 4096 + 7) << c << "," << b;
    EXPECT_EQ(s.loadedBlockCount(), 65);
    EXPECT_EQ(s.getSample(0, 3), 3);

    const TSignal::BlockRef held = s.blockRef(1, 300);
    s.touch(1, 0, 300);
    s.touch(1, 301, 700);
    EXPECT_EQ(held.as<int>()[1], 1'000'000 + 300 * 4096 + 1);

    // Block 512 is the oldest and alone on its page when 513 is loaded.
    CountingSignal t(1, 700);
    t.touch(0, 512, 513);
    t.touch(0, 0, 64);
    EXPECT_EQ(t.getSample(0, 513 * 4096 + 5), 513 * 4096 + 5);
    EXPECT_EQ(t.freed.size(), 1u);
    const size_t loads = t.loads.size();
    EXPECT_EQ(t.getSample(0, 1), 1); // still cached: 512 went
    EXPECT_EQ(t.loads.size(), loads);
    EXPECT_EQ(t.getSample(0, 512 * 4096), 512 * 4096);
    EXPECT_EQ(t.loads.size(), loads + 1);
    EXPECT_EQ(t.loadedBlockCount(), 65);
}

TEST(SignalCache, DestructionFreesEveryBlockWhateverItsReferences)
{
    int live = 0;
    {
        CountingSignal s(2, 100);
        s.sharedLive = &live;
        s.touch(0, 0, 10);
        ASSERT_NE(s.getBlock(1, 5), nullptr);
        ASSERT_NE(s.getBlock(1, 5), nullptr);
        EXPECT_EQ(live, 11);
    }
    EXPECT_EQ(live, 0);
}

TEST(SignalScale, TimeAndAmplitudeConversions)
{
    CountingSignal s(1, 0);
    struct Case { double seconds; int sample; };
    for (const Case& c : {Case{0.002, 1}, Case{0.0019, 0}, Case{-0.003, 0}, Case{-0.01, -2},
                          Case{1.0, 250}, Case{0.006, 2}, Case{1e12, INT_MAX},
                          Case{-1e12, INT_MIN}}) {
        EXPECT_EQ(s.timeToSample(c.seconds), c.sample) << c.seconds;
    }
    EXPECT_DOUBLE_EQ(s.sampleToTime(125), 0.5);
    s.grow(2);
    EXPECT_DOUBLE_EQ(s.getDuration(), 8192.0 / 250.0);

    s.setRange(-1.0, 1.0);
    s.setResolution(8);
    EXPECT_DOUBLE_EQ(s.lsb, 0.0078125);
    s.setRange(-5.0, 5.0);
    EXPECT_DOUBLE_EQ(s.lsb, 10.0 / 256.0);
    s.setResolution(12);
    EXPECT_DOUBLE_EQ(s.lsb, 10.0 / 4096.0);
}

namespace {

// Samples from a table, read without a cache.
class TableSignal : public TSignal {
public:
    explicit TableSignal(std::vector<int> values) : values(std::move(values))
    {
        channelCount = 1;
        channels[0] = std::make_unique<TChannel>(0, this);
        samplingRate = 250;
        sampleCount = static_cast<int>(this->values.size());
    }
    int getSample(int, int index) override
    {
        return index >= 0 && index < sampleCount ? values[index] : 0;
    }
    void getSamples(int, int, int, double*) override {}
    void* loadBlock(int, int) override { return nullptr; }
    void freeBlock(void*) override {}

    std::vector<int> values;
};

} // namespace

TEST(ChannelEnvelope, ColumnsSpreadTheRemainderAndJoin)
{
    std::vector<int> v(40);
    for (int i = 0; i < 40; ++i)
        v[i] = i;
    v[12] = -50; // inside column 1 only
    v[13] = 90;  // last of column 1, first of column 2
    TableSignal s(v);
    int lo[5] = {7, 7, 7, 7, 7};
    int hi[5] = {7, 7, 7, 7, 7};
    // span 7 over 3 columns from 10: ends at 12, 14 and 17.
    s.channels[0]->getEnvelope(10, 7, lo, hi, 1, 3, false);
    EXPECT_EQ(std::vector<int>(lo, lo + 5), (std::vector<int>{7, 10, -50, 14, 7}));
    EXPECT_EQ(std::vector<int>(hi, hi + 5), (std::vector<int>{7, 11, 90, 90, 7}));

    // Fewer samples than columns, or nothing at all: nothing written.
    for (auto [span, columns] : {std::pair{10, 20}, std::pair{0, 3}, std::pair{5, 0}}) {
        s.channels[0]->getEnvelope(0, span, lo, hi, 0, columns, false);
        EXPECT_EQ(lo[0], 7) << span << "/" << columns;
    }
}

TEST(ChannelEnvelope, LongColumnsAreSampledAndOutsideReadsZero)
{
    // 64 samples a column: every fourth is read.
    std::vector<int> v(256, 1);
    v[65] = 100; // skipped
    v[67] = -100; // column 1 reads 63, 67, 71, ...
    TableSignal s(v);
    int lo[4] = {};
    int hi[4] = {};
    s.channels[0]->getEnvelope(0, 256, lo, hi, 0, 4, false);
    EXPECT_EQ(std::vector<int>(lo, lo + 4), (std::vector<int>{1, -100, 1, 1}));
    EXPECT_EQ(std::vector<int>(hi, hi + 4), (std::vector<int>{1, 1, 1, 1}));

    // Past the end the signal reads as 0.
    s.channels[0]->getEnvelope(250, 12, lo, hi, 0, 2, false);
    EXPECT_EQ(lo[1], 0);
    EXPECT_EQ(hi[0], 1);
}

TEST(ChannelEnvelope, WrapTurnsColumnsBackToTheStart)
{
    std::vector<int> v(100);
    for (int i = 0; i < 100; ++i)
        v[i] = i;
    TableSignal s(v);
    int lo[2] = {};
    int hi[2] = {};
    // Column 0 ends at the signal's end, so column 1 goes on from 80 - 1.
    s.channels[0]->getEnvelope(90, 20, lo, hi, 0, 2, true);
    EXPECT_EQ(lo[0], 90);
    EXPECT_EQ(hi[0], 99);
    EXPECT_EQ(lo[1], 79);
    EXPECT_EQ(hi[1], 99);
}

namespace {

struct Recorder : TSignalObserver {
    Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
    void signalChanged() override
    {
        log.push_back(id);
        if (onChange)
            onChange();
    }
    std::vector<int>& log;
    int id;
    std::function<void()> onChange;
};

} // namespace

TEST(SignalObservers, ToldInOrderAndMayDetach)
{
    CountingSignal s(1, 0);
    std::vector<int> log;
    Recorder a(log, 1), b(log, 2), c(log, 3);
    s.addObserver(&a);
    s.addObserver(&b);
    s.addObserver(&c);
    s.appendInterleaved(nullptr, 0);
    s.notifyChanged();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 1, 2, 3}));

    // An observer may detach itself, or a later one, while being told.
    log.clear();
    a.onChange = [&] { s.removeObserver(&a); s.removeObserver(&c); };
    s.appendChannels(nullptr, 0);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    log.clear();
    s.notifyChanged();
    EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(ChannelEnvelope, ColumnsNearTheLargestIndexEnd)
{
    // Indexes near INT_MAX: column ends and read positions must not wrap
    // around (which would read the wrong samples or loop for a long time).
    TableSignal s(std::vector<int>(1, 5));
    struct Case {
        int start, span, columns;
        bool wrap;
    };
    for (const Case& c : {Case{INT_MAX - 30, 64, 2, false}, Case{INT_MAX - 1, 2, 2, false},
                          Case{INT_MAX - 100, 4000, 3, false}, Case{INT_MAX - 30, 64, 2, true},
                          Case{INT_MAX - 5000, INT_MAX, 7, false}}) {
        int lo[7] = {7, 7, 7, 7, 7, 7, 7};
        int hi[7] = {7, 7, 7, 7, 7, 7, 7};
        s.channels[0]->getEnvelope(c.start, c.span, lo, hi, 0, c.columns, c.wrap);
        for (int i = 0; i < c.columns; ++i) {
            EXPECT_EQ(lo[i], 0) << c.start << "+" << c.span << " column " << i;
            EXPECT_EQ(hi[i], 0) << c.start << "+" << c.span << " column " << i;
        }
    }
}
