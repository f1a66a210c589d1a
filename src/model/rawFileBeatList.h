#pragma once
// The beat list of an open study, kept in its beats file: a headerless array
// of little-endian records of 20 + 52 x channel count bytes, one per beat.
// The 16 bits at byte 10, zero in files written before they were used, hold
// the beat's interval breaks (TIntervalBreak: 1 no signal, 2 a removed
// pause); other bits are not read.
// The records are held in memory as the file stores them, read in one pass
// at opening; every read is served from memory. Changes are written in bulk:
// the changed records go to the file together at the next flush (a sync, a
// megabyte of changes while a new file fills, the destruction), so the file
// stays the only stored form, byte for byte what a write per change would
// have made. A stored study's file (opened, not created) is written in place
// through the study's edit journal: a flush is whole or absent.
#include "model/beat.h"
#include "model/beatWriteLog.h"
#include "model/editJournal.h"
#include "platform/stdioFile.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class TRawFileBeatList : public TBeatList {
public:
    static constexpr int fixedSize = 20;
    static constexpr int channelBlockSize = 52;

    // mode 0 opens the file, 1 creates (or empties) it; throws
    // holter::FileError "error opening file", "error creating file" or
    // "invalid open mode". The signal fixes the record layout.
    TRawFileBeatList(TSignal* signal, const std::string& path, unsigned char mode);
    // Writes what is still pending; a failure is logged, not thrown.
    ~TRawFileBeatList() override;
    TRawFileBeatList(const TRawFileBeatList&) = delete;
    TRawFileBeatList& operator=(const TRawFileBeatList&) = delete;

    int getCount() override;
    // False for an index out of range.
    bool getBeat(int index, TBeat& beat) override;
    bool getNextBeat(int index, TBeat& beat) override;
    bool getPreviousBeat(int index, TBeat& beat) override;
    bool getFirstBeat(TBeat& beat) override;
    bool getLastBeat(TBeat& beat) override;
    // Appends after the last record. Throws holter::ModelError when the beat
    // lies before the last one, and holter::FileError when the changes
    // pending before it cannot be written; nothing is counted then.
    int addBeat(const TBeat& beat) override;
    // Rewrites the record at beat.index; ignored out of range. A new time
    // that would break the order of the list throws holter::ModelError.
    void updateBeat(const TBeat& beat) override;
    void markDeleted(int index) override;
    void markUndeleted(int index) override;
    std::uint64_t writeMark() override { return writes.mark(); }
    bool writtenSince(std::uint64_t mark, int& first, int& last) override
    {
        return writes.since(mark, first, last);
    }

    int getRecordSize() const { return recordSize; }
    static int recordSizeFor(int channels) { return fixedSize + channelBlockSize * channels; }
    // The most beats a recording of that many seconds can have (ten a
    // second and an allowance): a file holding more is damaged.
    static int64_t mostBeats(double seconds);
    // The file held more records than the recording can have beats (ten a
    // second): only that many are counted.
    bool isOversized() const { return oversized; }
    // Its size is no whole number of records, or it is oversized: the file
    // is not the beats of this recording as they were written.
    bool isDamaged() const { return oversized || partialRecord; }
    // Writes every changed record to the file, in ascending order; FileError
    // on failure, the records not written staying pending. Records the file
    // holds are first kept in the journal (when there is one), and the file
    // is synced before the journal goes; a journal that also awaits a whole
    // file (the class file of an edit) stays for its writer to finish.
    void flush() override;
    // Flushes, then forces the file to the disk; FileError on failure.
    void sync();
    // Waits for the block being made ahead, whose thread takes the priority
    // of the work that asked for it: that work may end and go first.
    void awaitBlockAhead() noexcept;
    // Changed records not yet written.
    int pendingCount() const { return pending; }
    // The journal of in-place writes; null for a file made anew (no stored
    // study lies under it).
    TEditJournal* editJournal() { return journal.get(); }
    // Changed records that overwrite records of the file.
    bool overwritesPending() const { return pending > 0 && firstChanged < onDisk; }

private:
    // Changes pending beyond this many bytes are written before the next one.
    static constexpr int64_t flushBytes = 1 << 20;

    void encode(const TBeat& beat, unsigned char* r) const;
    void decode(int index, TBeat& beat) const;
    // Records are held in blocks of 2^blockShift, so the list grows without
    // copying itself (every copy touches each page again).
    static constexpr int blockShift = 13;
    static constexpr int blockRecords = 1 << blockShift;
    unsigned char* at(int index) const
    {
        return blocks[static_cast<size_t>(index >> blockShift)].get()
               + static_cast<size_t>(index & (blockRecords - 1)) * recordSize;
    }
    // Appends a block of records: the one made ready ahead when there is
    // one. With `ahead`, the next block is then made ready on a thread of its
    // own, its pages touched there: a list that fills spends no time taking
    // fresh memory.
    void addBlock(bool ahead = false);
    void write(int first, int end);
    // flush, and sync when `sync` (or when the journal covers the writes).
    void commit(bool sync);
    void writePending();
    // The file's bytes under every changed record it holds, kept in the journal.
    void keepOverwrites();
    int32_t storedTime(int index) const;
    // Every change to a record in memory comes through here: the file and
    // the write log readers ask both follow from it.
    void markChanged(int index);
    void flushIfLarge();
    void setStoredClass(int index, int32_t classId);

    TSignal* signal;
    std::string path;
    holter::StdioFile file;
    int count = 0;
    int onDisk = 0;  // records the file held at the last write
    int recordSize;
    int channelCount;
    std::unique_ptr<TEditJournal> journal;
    bool oversized = false;
    bool partialRecord = false;
    std::vector<std::unique_ptr<unsigned char[]>> blocks; // the records, as the file stores them
    std::vector<unsigned char> record;  // a beat encoded before it is taken
    std::vector<bool> changed;          // per record: not yet written
    int pending = 0;                    // records marked in `changed`
    int firstChanged = 0;               // bounds of the marks; empty when pending is 0
    int lastChanged = -1;
    TBeatWriteLog writes; // every record changed in memory, written or not
    // The next block, being made ready; last, so that it is waited for
    // before anything else goes.
    std::future<std::unique_ptr<unsigned char[]>> nextBlock;
};
