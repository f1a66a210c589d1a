#pragma once
// The beat list of an open study, kept in its beats file: a headerless array
// of little-endian records of 20 + 52 x channel count bytes, one per beat.
// Every read and change goes straight to the file through one record buffer.
#include "model/beat.h"
#include "platform/stdioFile.h"

#include <cstdint>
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

    int getCount() override;
    // False for an index out of range or a record that cannot be read whole.
    bool getBeat(int index, TBeat& beat) override;
    bool getNextBeat(int index, TBeat& beat) override;
    bool getPreviousBeat(int index, TBeat& beat) override;
    bool getFirstBeat(TBeat& beat) override;
    bool getLastBeat(TBeat& beat) override;
    // Appends after the last record. Throws holter::FileError when the record
    // cannot be written (nothing is counted then) and holter::ModelError when
    // the beat lies before the last one.
    int addBeat(const TBeat& beat) override;
    // Rewrites the record at beat.index; ignored out of range. A new time
    // that would break the order of the list throws holter::ModelError.
    void updateBeat(const TBeat& beat) override;
    void markDeleted(int index) override;
    void markUndeleted(int index) override;

    int getRecordSize() const { return recordSize; }
    // The file held more records than the recording can have beats (ten a
    // second): only that many are counted.
    bool isDamaged() const { return damaged; }
    // Forces the records written so far to the disk; FileError on failure.
    void sync() { file.sync(); }

private:
    void encode(const TBeat& beat);
    void decode(int index, TBeat& beat) const;
    bool readRecord(int index);
    void writeRecord(int index);
    bool readStoredTime(int index, int32_t& ms);
    void setStoredClass(int index, int32_t classId);

    TSignal* signal;
    std::string path;
    holter::StdioFile file;
    int count = 0;
    int recordSize;
    int channelCount;
    bool damaged = false;
    int32_t lastTimeMs = 0; // stored time of the last record, for the order check
    std::vector<unsigned char> record;
};
