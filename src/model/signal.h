#pragma once
// The abstract multi-channel sampled signal, its channels and its observers.
//
// Samples are raw integers (v stands for v x lsb mV) held in blocks of
// blockSize samples per channel. Blocks are loaded on demand by the kind
// (loadBlock) into a small cache shared by all channels: before a new block
// is loaded, the earliest-loaded unreferenced block is freed once more than
// 64 blocks (or the limit set) are loaded. Every sample is readable: the last block may be
// partial, and its places past the last sample hold 0.
//
// Signals are used on the user-interface thread only; nothing is locked.
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TSignal;

class TSignalObserver {
public:
    virtual void signalChanged() = 0;

protected:
    ~TSignalObserver() = default;
};

class TChannel {
public:
    TChannel(int index, TSignal* signal);
    virtual ~TChannel() = default;
    TChannel(const TChannel&) = delete;
    TChannel& operator=(const TChannel&) = delete;

    // Minimum and maximum raw sample of each of `columns` columns covering
    // `span` samples from `start`, written at minimum[offset + i] and
    // maximum[offset + i]. Writes nothing when span < columns or either is 0.
    virtual void getEnvelope(int start, int span, int* minimum, int* maximum, int offset,
                             int columns, bool wrap);

    const char* getName() const { return name.c_str(); }
    void setName(const char* text) { name = text ? text : ""; }

    int index;
    TSignal* signal; // owner, not owned

protected:
    std::string name;
};

class TSignal {
public:
    struct blockStruct {
        void* data = nullptr; // the kind's block array; null while not loaded
        int refs = 0;         // getBlock calls not yet matched by releaseBlock
    };

    // A counted reference to one block, released when it goes out of scope.
    class BlockRef {
    public:
        BlockRef() = default;
        BlockRef(TSignal& signal, int channel, int block);
        ~BlockRef() { reset(); }
        BlockRef(BlockRef&& other) noexcept;
        BlockRef& operator=(BlockRef&& other) noexcept;
        BlockRef(const BlockRef&) = delete;
        BlockRef& operator=(const BlockRef&) = delete;

        const void* data() const { return data_; }
        template <typename T>
        const T* as() const { return static_cast<const T*>(data_); }
        explicit operator bool() const { return data_ != nullptr; }
        void reset() noexcept;

    private:
        TSignal* signal_ = nullptr;
        int channel_ = 0;
        int block_ = 0;
        const void* data_ = nullptr;
    };

    TSignal() = default;
    virtual ~TSignal();
    TSignal(const TSignal&) = delete;
    TSignal& operator=(const TSignal&) = delete;

    // Raw sample; 0 outside 0 .. sampleCount - 1.
    virtual int getSample(int channel, int index) = 0;
    // count raw samples from start as doubles; zeros outside 0 .. sampleCount - 1.
    virtual void getSamples(int channel, int start, int count, double* out) = 0;
    // Newly allocated block data (blockSize places, 0 past the last sample);
    // null for a block number not below blockCount.
    virtual void* loadBlock(int channel, int block) = 0;
    // Frees data returned by loadBlock (null accepted).
    virtual void freeBlock(void* data) = 0;
    // Appends interleaved frames; the base only notifies.
    virtual void appendInterleaved(const void* data, int bytes);
    // Appends count samples per channel, one array per channel; the base only notifies.
    virtual void appendChannels(const void* const* channelData, int count);
    // The signal changed without growing.
    virtual void notifyChanged();

    int getSampleCount() const { return sampleCount; }
    double getDuration() const;
    double sampleToTime(int index) const;
    // samplingRate x seconds + 0.5, truncated toward zero.
    int timeToSample(double seconds) const;
    void setResolution(int bits);
    void setRange(double min, double max);

    // Block data (loaded on demand) counting one reference, or null for a
    // channel or block out of range. Pair with releaseBlock, or use BlockRef.
    const void* getBlock(int channel, int block);
    void releaseBlock(int channel, int block);
    BlockRef blockRef(int channel, int block) { return BlockRef(*this, channel, block); }

    void addObserver(TSignalObserver* observer);
    // Detaches an observer (all its registrations); unknown ones are ignored.
    void removeObserver(TSignalObserver* observer);
    void notifyObservers();

    // Number of blocks currently held by the cache.
    int loadedBlockCount() const { return static_cast<int>(loadedBlocks.size()); }

    // Read directly by other units.
    int channelCount = 0;
    std::array<std::unique_ptr<TChannel>, 4> channels; // channel i at position i
    int blockSize = 4096;
    int blockCount = 0; // blocks holding samples, the last one maybe partial
    int samplingRate = 0;
    int resolutionBits = 0;
    double lsb = 0.0; // (maxValue - minValue) / 2^resolutionBits mV
    double minValue = 0.0;
    double maxValue = 0.0;

    static constexpr int maxChannels = 4;
    static constexpr int defaultCacheLimit = 64;

    // Blocks the cache holds before it frees one (defaultCacheLimit until
    // set); a lower limit frees unreferenced blocks down to it at once.
    int getCacheLimit() const { return cacheLimit; }
    void setCacheLimit(int blocks);

    // Blocks of `size` samples that `samples` samples fill, the last one
    // maybe partially.
    static int blocksFor(int samples, int size);

protected:
    // Sizes the (empty) block table for channelCount channels and the current
    // blockCount; the table grows by itself as blockCount grows.
    void allocBlockTable();
    // Frees the data of every loaded block, whatever its reference count, and
    // the table. Every kind calls it from its destructor: the base destructor
    // can no longer reach the kind's freeBlock.
    void freeBlockTable() noexcept;
    // The cached data of a block, null when it is not loaded: a kind whose
    // partial last block grew refills it in place, so that whoever holds it
    // sees the new samples.
    void* loadedData(int channel, int block);

    int sampleCount = 0;

private:
    struct BlockKey {
        int channel;
        int block;
    };

    // False when every loaded block is referenced.
    bool evictBlock();

    // The table in pages of kPageBlocks blocks, each made when a block of
    // its own is loaded and freed with its last loaded block: a table of
    // every block of a long recording, in each of the processing's many
    // derived signals, would outweigh the 65 blocks the cache holds.
    static constexpr int kPageBlocks = 256;
    struct TablePage {
        std::array<blockStruct, kPageBlocks> entries{};
        int loaded = 0; // entries holding data
    };

    // The block's entry, null when its page is not there.
    blockStruct* findEntry(int channel, int block) noexcept;
    // The entry of a block about to be loaded, counted in its page (made if
    // need be).
    blockStruct& makeEntry(int channel, int block);
    // Uncounts a block whose data was freed: its page goes with its last one.
    void dropEntry(int channel, int block) noexcept;

    std::vector<std::vector<std::unique_ptr<TablePage>>> blockTable; // [channel][block / kPageBlocks]
    std::deque<BlockKey> loadedBlocks;                                // in load order
    std::vector<TSignalObserver*> observers;          // in registration order, not owned
    int cacheLimit = defaultCacheLimit;
};
