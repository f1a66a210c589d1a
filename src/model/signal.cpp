/*
 * Draws per-column minimum and maximum envelopes from a channel's samples, and runs the block
 * cache that TSignal kinds fill through loadBlock and freeBlock. getBlock finds a block through a
 * per-channel table of 256-block pages. On a miss it evicts the earliest-loaded unreferenced block
 * and loads the new one, then counts a reference that releaseBlock or a BlockRef gives back. The
 * loadedBlocks queue and the pages' loaded counts change together: every loaded block has one
 * queue entry and one count in its page, and a page is freed when its count reaches zero.
 * Observers hear of appends and changes through notifyObservers.
 */
#include "model/signal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

// ---- TChannel ---------------------------------------------------------------

TChannel::TChannel(int index, TSignal* signal) : index(index), signal(signal) {}

void TChannel::getEnvelope(int start, int span, int* minimum, int* maximum, int offset,
                           int columns, bool wrap)
{
    // Nothing is written for an empty or negative span or column count, nor when a column would
    // hold less than one sample.
    if (span <= 0 || columns <= 0 || span < columns)
        return;
    // Each column takes per samples, and the remainder is spread one extra sample at a time
    // through the acc accumulator: span 10 over 4 columns gives per 2, rem 2 and column widths 2,
    // 3, 2, 3.
    const int per = span / columns;
    const int rem = span % columns;
    // Only about 16 samples per column are read, however long the column.
    const int step = ((per - 1) >> 4) + 1;
    const int sampleCount = signal->getSampleCount();

    // Positions are kept in 64 bits: near the largest index a column's end
    // or the next read would wrap around. Beyond int's range nothing is
    // readable, so such a position reads as the nearest int does (0).
    const auto sampleAt = [this](int64_t pos) {
        return signal->getSample(index, static_cast<int>(std::clamp<int64_t>(pos, INT_MIN, INT_MAX)));
    };
    // The first column starts its range from the sample at start, so lo and hi are set even when
    // its loop reads nothing new.
    int last = signal->getSample(index, start);
    int64_t pos = start;
    int64_t end = start;
    int acc = 0;
    for (int i = 0; i < columns; ++i) {
        end += per;
        acc += rem;
        if (acc >= columns) {
            acc -= columns;
            end += 1;
        }
        // Starting from the last sample read in the previous column makes neighbouring columns
        // share one value, so the trace has no gap between them.
        int lo = last;
        int hi = last;
        while (pos < end) {
            const int v = sampleAt(pos);
            last = v;
            // The else is enough because lo never exceeds hi.
            if (v > hi)
                hi = v;
            else if (v < lo)
                lo = v;
            pos += step;
        }
        // With wrap, once a column's end reaches sampleCount the position moves back by span
        // samples, so the following columns read from span samples earlier.
        if (wrap && end >= sampleCount)
            end -= span;
        minimum[offset + i] = lo;
        maximum[offset + i] = hi;
        // Neighbouring columns join at the last sample of this one.
        pos = end - 1;
    }
}

// ---- TSignal::BlockRef ------------------------------------------------------

TSignal::BlockRef::BlockRef(TSignal& signal, int channel, int block)
    : signal_(&signal), channel_(channel), block_(block), data_(signal.getBlock(channel, block))
{
    // getBlock counted no reference when it returned null, so the ref forgets the signal and reset
    // releases nothing.
    if (!data_)
        signal_ = nullptr;
}

// The moved-from ref is left empty, so only one of the two releases the block.
TSignal::BlockRef::BlockRef(BlockRef&& other) noexcept
    : signal_(std::exchange(other.signal_, nullptr)), channel_(other.channel_),
      block_(other.block_), data_(std::exchange(other.data_, nullptr))
{
}

TSignal::BlockRef& TSignal::BlockRef::operator=(BlockRef&& other) noexcept
{
    // Without the self check, reset would release the block and the ref would then copy back its
    // own cleared fields.
    if (this != &other) {
        reset();
        signal_ = std::exchange(other.signal_, nullptr);
        channel_ = other.channel_;
        block_ = other.block_;
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

// Clearing both fields means a second reset, or the destructor after an explicit reset, releases
// nothing.
void TSignal::BlockRef::reset() noexcept
{
    if (signal_)
        signal_->releaseBlock(channel_, block_);
    signal_ = nullptr;
    data_ = nullptr;
}

// ---- TSignal ----------------------------------------------------------------

// Block data must already be gone: only the kind's destructor can reach its
// freeBlock (freeBlockTable).
TSignal::~TSignal() = default;

void TSignal::appendInterleaved(const void*, int)
{
    notifyObservers();
}

void TSignal::appendChannels(const void* const*, int)
{
    notifyObservers();
}

void TSignal::notifyChanged()
{
    notifyObservers();
}

double TSignal::getDuration() const
{
    // A 250 Hz signal of 900000 samples lasts 3600 seconds.
    return static_cast<double>(sampleCount) / samplingRate;
}

double TSignal::sampleToTime(int index) const
{
    return static_cast<double>(index) / samplingRate;
}

int TSignal::timeToSample(double seconds) const
{
    // The 0.5 rounds to nearest for nonnegative times: at 250 Hz, 1.003 s gives 251.25 and sample
    // 251. Negative times truncate toward zero, so -0.003 s gives -0.25 and sample 0.
    const double x = samplingRate * seconds + 0.5;
    // Out of int's range the conversion would be undefined.
    if (!(x > INT_MIN - 1.0))
        return x != x ? 0 : INT_MIN;
    if (x >= INT_MAX + 1.0)
        return INT_MAX;
    return static_cast<int>(x);
}

void TSignal::setResolution(int bits)
{
    resolutionBits = bits;
    // Both setters recompute lsb, so resolution and range may be set in either order: a range of
    // -5 to 5 at 10 bits gives 10 / 1024, about 0.0098 mV per step.
    lsb = (maxValue - minValue) / std::ldexp(1.0, resolutionBits);
}

void TSignal::setRange(double min, double max)
{
    minValue = min;
    maxValue = max;
    lsb = (maxValue - minValue) / std::ldexp(1.0, resolutionBits);
}

int TSignal::blocksFor(int samples, int size)
{
    if (samples <= 0 || size <= 0)
        return 0;
    // Rounds up: 10000 samples in blocks of 4096 make 2 full blocks and 1 partial block, 3 in all.
    return samples / size + (samples % size != 0);
}

TSignal::blockStruct* TSignal::findEntry(int channel, int block) noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= blockTable.size() || block < 0)
        return nullptr;
    const auto& pages = blockTable[static_cast<size_t>(channel)];
    // Block 600 is entry 88 of page 2.
    const auto page = static_cast<size_t>(block / kPageBlocks);
    if (page >= pages.size() || !pages[page])
        return nullptr;
    return &pages[page]->entries[static_cast<size_t>(block % kPageBlocks)];
}

TSignal::blockStruct& TSignal::makeEntry(int channel, int block)
{
    // getBlock has already checked channel against channelCount, so sizing the table to
    // channelCount covers it.
    if (static_cast<size_t>(channel) >= blockTable.size())
        blockTable.resize(static_cast<size_t>(channelCount));
    auto& pages = blockTable[static_cast<size_t>(channel)];
    const auto page = static_cast<size_t>(block / kPageBlocks);
    // The signal grew since the table was sized.
    if (page >= pages.size())
        pages.resize(static_cast<size_t>(blocksFor(blockCount, kPageBlocks)));
    if (!pages[page])
        pages[page] = std::make_unique<TablePage>();
    // The count grows even when the page already existed, because an entry is made only for a
    // block whose data is null.
    pages[page]->loaded += 1;
    return pages[page]->entries[static_cast<size_t>(block % kPageBlocks)];
}

void TSignal::dropEntry(int channel, int block) noexcept
{
    auto& page = blockTable[static_cast<size_t>(channel)][static_cast<size_t>(block / kPageBlocks)];
    // A page is freed only once none of its entries holds data, so no data pointer is lost with
    // it.
    if (--page->loaded == 0)
        page.reset();
}

void* TSignal::loadedData(int channel, int block)
{
    const blockStruct* entry = findEntry(channel, block);
    return entry ? entry->data : nullptr;
}

void TSignal::allocBlockTable()
{
    blockTable.clear();
    blockTable.resize(static_cast<size_t>(channelCount));
}

void TSignal::freeBlockTable() noexcept
{
    // Every queued block has a counted entry, so findEntry finds each one; blocks that are still
    // referenced are freed as well.
    for (const BlockKey& key : loadedBlocks)
        freeBlock(findEntry(key.channel, key.block)->data);
    loadedBlocks.clear();
    blockTable.clear();
}

const void* TSignal::getBlock(int channel, int block)
{
    if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
        return nullptr;
    blockStruct* entry = findEntry(channel, block);
    if (!entry || !entry->data) {
        // Before the entry is made: an eviction may free its page.
        if (loadedBlocks.size() > static_cast<size_t>(cacheLimit))
            evictBlock();
        void* data = loadBlock(channel, block);
        // A failed load counts no reference.
        if (!data)
            return nullptr;
        // Counted in its page and registered before anything else can
        // throw, so the data is never lost.
        entry = nullptr;
        try {
            entry = &makeEntry(channel, block);
            loadedBlocks.push_back(BlockKey{channel, block});
        } catch (...) {
            if (entry)
                dropEntry(channel, block);
            freeBlock(data);
            throw;
        }
        entry->data = data;
        // The new data starts with no references; the increment below gives the caller's one.
        entry->refs = 0;
    }
    entry->refs += 1;
    return entry->data;
}

void TSignal::releaseBlock(int channel, int block)
{
    if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
        return;
    blockStruct* entry = findEntry(channel, block);
    // Unmatched releases, or releases of blocks that are not loaded, are ignored instead of
    // pushing refs below zero.
    if (entry && entry->refs > 0)
        entry->refs -= 1;
}

bool TSignal::evictBlock()
{
    // First in, first out among the unreferenced blocks; reading a block does
    // not move it.
    for (auto it = loadedBlocks.begin(); it != loadedBlocks.end(); ++it) {
        blockStruct& entry = *findEntry(it->channel, it->block);
        if (entry.refs == 0 && entry.data) {
            freeBlock(entry.data);
            entry.data = nullptr;
            // The key is copied first because erase invalidates it.
            const BlockKey key = *it;
            loadedBlocks.erase(it);
            dropEntry(key.channel, key.block);
            return true;
        }
    }
    return false;
}

void TSignal::setCacheLimit(int blocks)
{
    // Limits below 1 are raised to 1.
    cacheLimit = std::max(blocks, 1);
    // Stops early when every remaining block is referenced.
    while (loadedBlocks.size() > static_cast<size_t>(cacheLimit) && evictBlock()) {
    }
}

void TSignal::addObserver(TSignalObserver* observer)
{
    observers.push_back(observer);
}

void TSignal::removeObserver(TSignalObserver* observer)
{
    std::erase(observers, observer);
}

void TSignal::notifyObservers()
{
    // A copy, so an observer may detach itself (or another) while being told.
    const std::vector<TSignalObserver*> current = observers;
    for (TSignalObserver* observer : current) {
        // Observers detached during this call are skipped. Ones attached during it are not told
        // until the next notification, and one registered twice is told twice.
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            observer->signalChanged();
    }
}
