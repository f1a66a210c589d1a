#pragma once
// The ECG sample file: a header area of headerSize bytes followed by frames of
// channelCount interleaved samples, channel 0 first, one frame per sample index.
#include "model/signal.h"
#include "platform/stdioFile.h"

#include <cstdint>
#include <string>
#include <vector>

template <typename T>
class TRawFileChannel : public TChannel {
public:
    TRawFileChannel(int index, TSignal* signal) : TChannel(index, signal) {}
};

template <typename T>
class TRawFileSignal : public TSignal {
    static_assert(sizeof(T) == 1, "the ECG file holds one byte per sample");

public:
    // openMode 0 opens an existing file, 1 creates (or replaces) one.
    // Throws FileError "error opening file", "error creating file",
    // "invalid open mode" or "error writing file", and ModelError for a
    // channel count outside 1..4 or a sampling rate below 1.
    TRawFileSignal(const char* path, int channels, int samplingRate, int headerSize,
                   uint8_t openMode);
    TRawFileSignal(const std::string& path, int channels, int samplingRate, int headerSize,
                   uint8_t openMode)
        : TRawFileSignal(path.c_str(), channels, samplingRate, headerSize, openMode)
    {
    }
    ~TRawFileSignal() override;

    int getSample(int channel, int index) override;
    void getSamples(int channel, int start, int count, double* out) override;
    // FileError "error reading file" when a counted block cannot be read
    // whole; a block past the counted end gives null as before.
    void* loadBlock(int channel, int block) override;
    void freeBlock(void* data) override;
    // Writes at the end of the file; a piece need not end on a frame boundary
    // (the next one completes the frame). On a failed write the file is cut
    // back, nothing is counted and FileError "error writing file" is thrown.
    void appendInterleaved(const void* data, int bytes) override;
    // channelData[c] holds count samples of channel c.
    void appendChannels(const void* const* channelData, int count) override;

    // Reads min(length, headerSize) bytes from the start; returns how many.
    int readHeader(void* buffer, int length);
    // Writes min(length, headerSize) bytes at the start, then zeros up to headerSize.
    void writeHeader(const void* buffer, int length);
    // Forces the samples written so far to the disk; FileError on failure.
    void sync() { file.sync(); }

    const std::string& getPath() const { return path; }
    int getHeaderSize() const { return headerSize; }

private:
    void appendBytes(const void* data, int64_t bytes);
    void updateCounts();
    // One channel of a block into data (blockSize places, zeros past the
    // last sample); FileError "error reading file" when the file lacks it.
    void copyChannel(int channel, int block, T* data);

    std::string path;
    holter::StdioFile file;
    int headerSize = 0;
    int64_t fileSize = 0;

    // The last interleaved block read: the other channels of that block
    // load from it without touching the file (samples never change; a
    // partial block is read again once it grows).
    std::vector<T> frameBlock;
    int frameBlockIndex = -1;
};

extern template class TRawFileSignal<int8_t>;
