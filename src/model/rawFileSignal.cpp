#include "model/rawFileSignal.h"

#include "platform/errors.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <unistd.h>

using holter::FileError;
using holter::ModelError;

namespace {

constexpr int kBlockSize = 4096;
// Frames per write when appendChannels interleaves a long run.
constexpr int kAppendChunkFrames = 65536;

} // namespace

template <typename T>
TRawFileSignal<T>::TRawFileSignal(const char* path, int channels, int samplingRate,
                                  int headerSize, uint8_t openMode)
{
    if (openMode != 0 && openMode != 1)
        throw FileError("invalid open mode");
    // Checked before the file is touched: the counts divide by the channels
    // and only four channel slots exist.
    if (channels < 1 || channels > maxChannels)
        throw ModelError("invalid channel count");
    if (samplingRate < 1)
        throw ModelError("invalid sampling rate");
    if (headerSize < 0)
        throw ModelError("invalid header size");

    if (openMode == 0) {
        if (!path || !file.open(path, "rb+"))
            throw FileError("error opening file", path ? path : "", errno);
        // Unbuffered: every write reaches the file (or fails) at once, so a
        // failure is seen where it happens and nothing stale is left behind.
        std::setvbuf(file.handle(), nullptr, _IONBF, 0);
        fileSize = file.size();
        // A file shorter than its header area would take samples inside it.
        if (fileSize < headerSize || (fileSize - headerSize) / channels > INT_MAX)
            throw FileError("error opening file", path, 0);
        if (!file.seek(0))
            throw FileError("error opening file", path, errno);
        // A trailing partial frame is what an interrupted write left: it is
        // not counted, and what is appended later starts on a whole frame
        // (over it) rather than shifting every later sample across channels.
        fileSize = headerSize + (fileSize - headerSize) / channels * channels;
    } else {
        if (!path || !file.open(path, "wb+"))
            throw FileError("error creating file", path ? path : "", errno);
        std::setvbuf(file.handle(), nullptr, _IONBF, 0);
        const std::vector<unsigned char> zeros(static_cast<size_t>(headerSize), 0);
        file.write(zeros.data(), zeros.size());
        file.flush();
        fileSize = headerSize;
    }

    this->path = path;
    this->headerSize = headerSize;
    channelCount = channels;
    for (int i = 0; i < channels; ++i)
        this->channels[i] = std::make_unique<TRawFileChannel<T>>(i, this);
    this->samplingRate = samplingRate;
    resolutionBits = 8;
    setRange(-1.0, 1.0);
    blockSize = kBlockSize;
    updateCounts();
    allocBlockTable();
}

template <typename T>
TRawFileSignal<T>::~TRawFileSignal()
{
    freeBlockTable();
}

template <typename T>
void TRawFileSignal<T>::updateCounts()
{
    const int before = sampleCount;
    sampleCount = static_cast<int>((fileSize - headerSize) / channelCount);
    blockCount = blocksFor(sampleCount, blockSize);
    // A partial last block read before the append lacks the new samples.
    const int grown = before / blockSize;
    if (sampleCount == before || before % blockSize == 0)
        return;
    if (frameBlockIndex == grown)
        frameBlockIndex = -1;
    for (int c = 0; c < channelCount; ++c)
        if (void* data = loadedData(c, grown))
            copyChannel(c, grown, static_cast<T*>(data));
}

template <typename T>
int TRawFileSignal<T>::getSample(int channel, int index)
{
    if (index < 0 || index >= sampleCount)
        return 0;
    const int block = index / blockSize;
    const BlockRef ref = blockRef(channel, block);
    return ref ? static_cast<int>(ref.template as<T>()[index % blockSize]) : 0;
}

template <typename T>
void TRawFileSignal<T>::getSamples(int channel, int start, int count, double* out)
{
    if (count <= 0)
        return;
    const int64_t limit = sampleCount;
    int64_t first = start;
    int64_t last = first + count - 1;
    if (last < 0 || first >= limit) {
        std::fill(out, out + count, 0.0);
        return;
    }
    if (last >= limit)
        last = limit - 1;

    double* dst = out;
    if (first < 0) {
        dst = std::fill_n(dst, -first, 0.0);
        first = 0;
    }
    // Whole runs per block: one cache look-up per block, not per sample.
    const int firstBlock = static_cast<int>(first / blockSize);
    const int lastBlock = static_cast<int>(last / blockSize);
    for (int b = firstBlock; b <= lastBlock; ++b) {
        const int from = b == firstBlock ? static_cast<int>(first % blockSize) : 0;
        const int to = b == lastBlock ? static_cast<int>(last % blockSize) : blockSize - 1;
        const BlockRef ref = blockRef(channel, b);
        if (ref) {
            const T* src = ref.template as<T>();
            dst = std::copy(src + from, src + to + 1, dst);
        } else {
            dst = std::fill_n(dst, to - from + 1, 0.0);
        }
    }
    std::fill(dst, out + count, 0.0);
}

template <typename T>
void* TRawFileSignal<T>::loadBlock(int channel, int block)
{
    if (block < 0 || block >= blockCount || channel < 0 || channel >= channelCount)
        return nullptr;
    auto data = std::make_unique<T[]>(static_cast<size_t>(blockSize));
    copyChannel(channel, block, data.get());
    return data.release();
}

template <typename T>
void TRawFileSignal<T>::copyChannel(int channel, int block, T* data)
{
    const int frames = std::min(blockSize, sampleCount - block * blockSize);
    if (block != frameBlockIndex) {
        const size_t frameBytes = static_cast<size_t>(channelCount) * frames;
        frameBlock.assign(static_cast<size_t>(channelCount) * blockSize, T{});
        frameBlockIndex = -1;
        const int64_t offset = headerSize + static_cast<int64_t>(block) * blockSize * channelCount;
        const size_t got = file.readAt(frameBlock.data(), frameBytes, offset);
        if (got != frameBytes) {
            // A counted block that cannot be read (an I/O error, or bytes the
            // file lost behind our back) is an error: zeros would be shown as
            // the patient's ECG. The next attempt reads again.
            std::clearerr(file.handle());
            throw FileError("error reading file");
        }
        frameBlockIndex = block;
    }
    // Past the last sample the block holds zeros.
    const T* src = frameBlock.data() + channel;
    for (int k = 0; k < blockSize; ++k)
        data[k] = src[static_cast<size_t>(k) * channelCount];
}

template <typename T>
void TRawFileSignal<T>::freeBlock(void* data)
{
    delete[] static_cast<T*>(data);
}

template <typename T>
void TRawFileSignal<T>::appendBytes(const void* data, int64_t bytes)
{
    // The next frame goes where the last counted byte ended, not at the
    // file's current end: bytes a failed write could not cut back, or bytes
    // lost behind our back, must not shift later frames across channels.
    const int64_t oldSize = fileSize;
    if ((oldSize + bytes - headerSize) / channelCount > INT_MAX || !file.seek(oldSize))
        throw FileError("error writing file", file.path(), errno);
    try {
        file.write(data, static_cast<size_t>(bytes));
    } catch (...) {
        // Cut off whatever part of the piece got through, so the file and the
        // counts stay in step and the next piece starts where this one did.
        std::clearerr(file.handle());
        if (ftruncate(fileno(file.handle()), static_cast<off_t>(oldSize)) != 0) {
            // Nothing more can be done; the counts ignore the piece and the
            // next append writes over it.
        }
        throw;
    }
    fileSize = oldSize + bytes;
}

template <typename T>
void TRawFileSignal<T>::appendInterleaved(const void* data, int bytes)
{
    if (bytes <= 0)
        return;
    appendBytes(data, bytes);
    updateCounts();
    TSignal::appendInterleaved(data, bytes);
}

template <typename T>
void TRawFileSignal<T>::appendChannels(const void* const* channelData, int count)
{
    if (count <= 0)
        return;
    const int64_t sizeBefore = fileSize;
    const int chunkFrames = std::min(count, kAppendChunkFrames);
    std::vector<T> frames(static_cast<size_t>(chunkFrames) * channelCount);
    try {
        for (int done = 0; done < count; done += chunkFrames) {
            const int n = std::min(chunkFrames, count - done);
            for (int c = 0; c < channelCount; ++c) {
                const T* src = static_cast<const T*>(channelData[c]) + done;
                for (int i = 0; i < n; ++i)
                    frames[static_cast<size_t>(i) * channelCount + c] = src[i];
            }
            appendBytes(frames.data(), static_cast<int64_t>(n) * channelCount);
        }
    } catch (...) {
        // Earlier chunks of this call are withdrawn too: all or nothing.
        // Even when the cut fails, the next append writes over what is left.
        if (fileSize != sizeBefore) {
            std::clearerr(file.handle());
            if (ftruncate(fileno(file.handle()), static_cast<off_t>(sizeBefore)) != 0) {
                // Nothing more can be done here.
            }
            fileSize = sizeBefore;
        }
        throw;
    }
    updateCounts();
    TSignal::appendChannels(channelData, count);
}

template <typename T>
int TRawFileSignal<T>::readHeader(void* buffer, int length)
{
    const int n = std::clamp(length, 0, headerSize);
    if (n == 0 || !file.seek(0))
        return 0;
    return static_cast<int>(file.read(buffer, static_cast<size_t>(n)));
}

template <typename T>
void TRawFileSignal<T>::writeHeader(const void* buffer, int length)
{
    const int n = std::clamp(length, 0, headerSize);
    std::vector<unsigned char> area(static_cast<size_t>(headerSize), 0);
    if (n > 0)
        std::copy_n(static_cast<const unsigned char*>(buffer), n, area.begin());
    if (!file.seek(0))
        throw FileError("error writing file", file.path(), errno);
    file.write(area.data(), area.size());
    file.flush();
}

template class TRawFileSignal<int8_t>;
