#include "model/rawFileBeatList.h"

#include "model/signal.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/threadPriority.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <sys/mman.h>
#include <unistd.h>

#include <QtGlobal>

using namespace holter::binio;

namespace {

// Offsets in the fixed part and in each channel block.
constexpr int offTime = 0, offDuration = 4, offRR = 6, offMeanRR = 8, offBreak = 10, offHeartRate = 12, offClass = 16;
constexpr int offFiducial = 0, offWaves = 4, offPPolarity = 24, offQrsPolarity = 26, offTPolarity = 28,
              offQrsEnergy = 32, offMeanEnergy = 36, offStLevel = 40, offStSlope = 42, offQrsWidth = 44,
              offQrsAmplitude = 46, offPR = 48, offQT = 50;
constexpr int stAbsent = -1000;
// The interval breaks a record keeps; other bits of its field are not read.
constexpr unsigned breakBits = NoSignalBreak | RemovedPauseBreak;
// Far above any heart: the beats a recording of a given length can hold.
constexpr double kMaxBeatsPerSecond = 10.0;
constexpr int64_t kBeatAllowance = 1000;

template <typename T>
T saturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Seconds to milliseconds, truncated toward zero. The tolerance, far below a
// millisecond and signed like the value, makes a value read back from the
// file (11 x 0.001 s) come back to the same milliseconds.
double milliseconds(double seconds)
{
    return std::trunc(seconds * 1000.0 + std::copysign(1e-6, seconds));
}

int32_t ms32(double seconds) { return saturate<int32_t>(milliseconds(seconds)); }
// 16-bit fields saturate: a long pause must not come back negative, and an
// RR interval at the limit is measured again from the beats' times.
int16_t ms16(double seconds) { return saturate<int16_t>(milliseconds(seconds)); }
static_assert(TBeatList::longestKeptRR == std::numeric_limits<int16_t>::max() * 0.001);
int16_t int16Part(double v) { return saturate<int16_t>(std::trunc(v)); }
// A level measured on an average beat is a fraction of a step: cut toward
// zero it would read every elevation and depression up to a step (0.3 mm at
// 8 bits over 8 mV) too small, so it is stored to the nearest step.
int16_t int16Nearest(double v) { return saturate<int16_t>(std::round(v)); }

// The records are read in one pass and written by runs, at their place on
// the descriptor.
size_t readAt(FILE* file, int64_t offset, void* buffer, size_t n)
{
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fileno(file), p + done, n - done, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
        offset += got;
    }
    return done;
}

void writeAt(FILE* file, const std::string& path, int64_t offset, const void* buffer, size_t n)
{
    auto* p = static_cast<const unsigned char*>(buffer);
    while (n > 0) {
        const ssize_t put = ::pwrite(fileno(file), p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw holter::FileError("error writing file", path, put < 0 ? errno : 0);
        p += put;
        n -= static_cast<size_t>(put);
        offset += put;
    }
}

} // namespace

int64_t TRawFileBeatList::mostBeats(double seconds)
{
    return static_cast<int64_t>(std::min(std::max(seconds, 0.0) * kMaxBeatsPerSecond, double(INT_MAX)))
           + kBeatAllowance;
}

TRawFileBeatList::TRawFileBeatList(TSignal* signal, const std::string& path, unsigned char mode)
    : signal(signal), path(path), recordSize(fixedSize + channelBlockSize * signal->channelCount),
      channelCount(signal->channelCount)
{
    if (mode == 0) {
        if (!file.open(path, "rb+"))
            throw holter::FileError("error opening file", path, errno);
        const int64_t size = file.size();
        int64_t stored = size / recordSize;
        partialRecord = size % recordSize != 0;
        // A damaged or hostile size must not make every reader walk
        // millions of records that no recording holds.
        const int64_t plausible = mostBeats(signal->getDuration());
        if (stored > plausible) {
            oversized = true;
            stored = plausible;
        }
        stored = std::min<int64_t>(stored, INT_MAX - blockRecords);
        // One pass, a block at a time; whole records only: a read that
        // stops short counts what it got.
        for (int64_t first = 0; first < stored; first += blockRecords) {
            addBlock();
            const size_t bytes = static_cast<size_t>(std::min<int64_t>(stored - first, blockRecords)) * recordSize;
            const size_t got = readAt(file.handle(), first * recordSize, blocks.back().get(), bytes);
            count = static_cast<int>(first + static_cast<int64_t>(got / static_cast<size_t>(recordSize)));
            if (got < bytes)
                break;
        }
        onDisk = count;
        journal = std::make_unique<TEditJournal>(path);
    } else if (mode == 1) {
        if (!file.open(path, "wb+"))
            throw holter::FileError("error creating file", path, errno);
    } else {
        throw holter::FileError("invalid open mode");
    }
    changed.assign(static_cast<size_t>(count), false);
    record.assign(static_cast<size_t>(recordSize), 0);
}

TRawFileBeatList::~TRawFileBeatList()
{
    try {
        flush();
    } catch (const std::exception& e) {
        qWarning("Beats not written to \"%s\": %s", path.c_str(), e.what());
    } catch (...) {
        qWarning("Beats not written to \"%s\"", path.c_str());
    }
}

void TRawFileBeatList::awaitBlockAhead() noexcept
{
    if (nextBlock.valid())
        nextBlock.wait();
}

int TRawFileBeatList::getCount()
{
    return count;
}

int32_t TRawFileBeatList::storedTime(int index) const
{
    return getI32(at(index) + offTime);
}

void TRawFileBeatList::addBlock(bool ahead)
{
    const size_t bytes = static_cast<size_t>(blockRecords) * recordSize;
    if (nextBlock.valid()) {
        blocks.push_back(nextBlock.get());
    } else {
        blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(bytes));
#ifdef MADV_POPULATE_WRITE
        // The block's pages taken in one call: a fault per page, as each new
        // record reaches it, costs several times more, and the block fills
        // anyway but for the list's last one.
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto begin = (reinterpret_cast<uintptr_t>(blocks.back().get()) + page - 1) & ~(page - 1);
        const auto end = (reinterpret_cast<uintptr_t>(blocks.back().get()) + bytes) & ~(page - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); // a hint: failure is harmless
#endif
    }
    if (!ahead)
        return;
    try {
        // At the priority of the work that asked for it, as that work's own
        // threads are (background processing). The list outlives that work:
        // the helper holds its own share of the group.
        nextBlock = std::async(std::launch::async, [bytes, group = holter::TThreadPriority::current()] {
            const holter::TThreadPriority::Member member(group);
            auto block = std::make_unique_for_overwrite<unsigned char[]>(bytes);
            std::memset(block.get(), 0, bytes);
            return block;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the next block is taken when it is needed.
    }
}

void TRawFileBeatList::write(int first, int end)
{
    while (first < end) {
        const int blockEnd = std::min(end, (first / blockRecords + 1) * blockRecords);
        writeAt(file.handle(), path, static_cast<int64_t>(first) * recordSize, at(first),
                static_cast<size_t>(blockEnd - first) * recordSize);
        first = blockEnd;
    }
}

void TRawFileBeatList::markChanged(int index)
{
    writes.note(index);
    if (changed[static_cast<size_t>(index)])
        return;
    changed[static_cast<size_t>(index)] = true;
    if (pending++ == 0) {
        firstChanged = lastChanged = index;
    } else {
        firstChanged = std::min(firstChanged, index);
        lastChanged = std::max(lastChanged, index);
    }
}

void TRawFileBeatList::flushIfLarge()
{
    // Changes to a stored study wait for the end of their edit, which
    // writes them whole: they are in memory already.
    if (!journal && static_cast<int64_t>(pending) * recordSize >= flushBytes)
        flush();
}

void TRawFileBeatList::keepOverwrites()
{
    const int last = std::min(lastChanged, onDisk - 1);
    std::vector<unsigned char> old;
    for (int i = firstChanged; pending > 0 && i <= last;) {
        if (!changed[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end <= last && changed[static_cast<size_t>(end)])
            ++end;
        // The run's old records in one read.
        const size_t bytes = static_cast<size_t>(end - i) * recordSize;
        old.resize(bytes);
        if (readAt(file.handle(), static_cast<int64_t>(i) * recordSize, old.data(), bytes) != bytes)
            throw holter::FileError("error reading file", path, errno);
        for (int j = i; j < end; ++j) {
            const auto* before = reinterpret_cast<const char*>(old.data()) + static_cast<size_t>(j - i) * recordSize;
            journal->keepBytes(path, static_cast<int64_t>(j) * recordSize, {before, static_cast<size_t>(recordSize)},
                               {reinterpret_cast<const char*>(at(j)), static_cast<size_t>(recordSize)});
        }
        i = end;
    }
}

void TRawFileBeatList::flush()
{
    commit(false);
}

void TRawFileBeatList::sync()
{
    commit(true);
}

void TRawFileBeatList::commit(bool sync)
{
    if (journal) {
        keepOverwrites();
        journal->write();
    }
    writePending();
    // What the journal covers is on the disk before it goes.
    const bool journaled = journal && !journal->isEmpty();
    if (journaled || sync)
        file.sync();
    if (journaled && !journal->awaitsFiles())
        journal->finish();
}

void TRawFileBeatList::writePending()
{
    // Unchanged records between two changed ones are written with them when
    // they fill less than a page: they hold what the file holds, and one
    // write costs less than two.
    const int gap = std::max(1, 4096 / recordSize);
    auto isChanged = [&](int i) { return static_cast<bool>(changed[static_cast<size_t>(i)]); };
    int i = firstChanged;
    while (pending > 0 && i <= lastChanged) {
        if (!isChanged(i)) {
            ++i;
            continue;
        }
        int end = i + 1; // one past the run's last changed record
        for (int j = end; j <= lastChanged;) {
            if (isChanged(j)) {
                end = ++j;
                continue;
            }
            int k = j;
            while (k <= lastChanged && k - j < gap && !isChanged(k))
                ++k;
            if (k > lastChanged || !isChanged(k))
                break;
            j = k;
        }
        // Marks stay on the records of a run that fails: written at the next flush.
        firstChanged = i;
        write(i, end);
        for (; i < end; ++i) {
            if (isChanged(i)) {
                changed[static_cast<size_t>(i)] = false;
                --pending;
            }
        }
    }
    pending = 0;
    firstChanged = 0;
    lastChanged = -1;
    onDisk = count;
}

bool TRawFileBeatList::getBeat(int index, TBeat& beat)
{
    if (index < 0 || index >= count)
        return false;
    decode(index, beat);
    return true;
}

bool TRawFileBeatList::getNextBeat(int index, TBeat& beat)
{
    return getBeat(index + 1, beat);
}

bool TRawFileBeatList::getPreviousBeat(int index, TBeat& beat)
{
    return getBeat(index - 1, beat);
}

bool TRawFileBeatList::getFirstBeat(TBeat& beat)
{
    return getBeat(0, beat);
}

bool TRawFileBeatList::getLastBeat(TBeat& beat)
{
    return getBeat(count - 1, beat);
}

int TRawFileBeatList::addBeat(const TBeat& beat)
{
    encode(beat, record.data());
    const int32_t timeMs = getI32(record.data() + offTime);
    if (count > 0 && timeMs < storedTime(count - 1))
        throw holter::ModelError("TRawFileBeatList::addBeat : el latido es anterior al último latido");
    flushIfLarge();
    // Written at position count, not at the end of the file: a cut trailing
    // record is overwritten and the records stay aligned.
    if (count == static_cast<int>(blocks.size()) * blockRecords)
        addBlock(true);
    changed.push_back(false);
    std::memcpy(at(count), record.data(), record.size());
    markChanged(count);
    return count++;
}

void TRawFileBeatList::updateBeat(const TBeat& beat)
{
    const int index = beat.index;
    if (index < 0 || index >= count)
        return;
    encode(beat, record.data());
    const int32_t newMs = getI32(record.data() + offTime);
    if (storedTime(index) != newMs
        && ((index > 0 && newMs < storedTime(index - 1)) || (index + 1 < count && newMs > storedTime(index + 1))))
        throw holter::ModelError("TRawFileBeatList::updateBeat : el latido rompe el orden de la lista");
    if (std::memcmp(at(index), record.data(), record.size()) == 0)
        return;
    flushIfLarge();
    std::memcpy(at(index), record.data(), record.size());
    markChanged(index);
}

void TRawFileBeatList::setStoredClass(int index, int32_t classId)
{
    if (index < 0 || index >= count || getI32(at(index) + offClass) == classId)
        return;
    flushIfLarge();
    putI32(at(index) + offClass, classId);
    markChanged(index);
}

void TRawFileBeatList::markDeleted(int index)
{
    setStoredClass(index, -1);
}

void TRawFileBeatList::markUndeleted(int index)
{
    setStoredClass(index, 0);
}

void TRawFileBeatList::encode(const TBeat& beat, unsigned char* r) const
{
    // Reserved bytes are written as zero.
    std::memset(r, 0, static_cast<size_t>(recordSize));
    putI32(r + offTime, ms32(beat.time));
    putI16(r + offDuration, ms16(beat.duration));
    putI16(r + offRR, ms16(beat.getGlobalValue(TGlobalMeasure::RR)));
    putI16(r + offMeanRR, ms16(beat.getGlobalValue(TGlobalMeasure::MeanRR)));
    // Zero unless an interval break stands before the beat, as files written
    // before it was kept read.
    putI16(r + offBreak, static_cast<int16_t>(beat.breakBefore & breakBits));
    putF32(r + offHeartRate, static_cast<float>(beat.getGlobalValue(TGlobalMeasure::HeartRate)));
    putI32(r + offClass, beat.classId);

    for (int c = 0; c < channelCount; ++c) {
        unsigned char* b = r + fixedSize + channelBlockSize * c;
        // The record lays the kinds out by number, next to their offsets.
        // The channel tested once rather than per value (as getChannelValue
        // and hasChannelValue answer): this runs twice for every beat a run
        // appends.
        const bool held = beat.holdsChannel(c);
        const double* values = held ? beat.channelValues[c] : nullptr;
        const bool* present = held ? beat.channelPresent[c] : nullptr;
        auto v = [&](int kind) { return held ? values[kind] : 0.0; };
        auto has = [&](int kind) { return held && present[kind]; };
        putI32(b + offFiducial, ms32(v(0)));
        for (int k = 1; k <= 5; ++k)
            putI32(b + offWaves + 4 * (k - 1), has(k) ? ms32(v(k)) : 0);
        putI16(b + offPPolarity, int16Part(v(7)));
        putI16(b + offQrsPolarity, int16Part(v(6)));
        putI16(b + offTPolarity, int16Part(v(8)));
        putF32(b + offQrsEnergy, static_cast<float>(v(9)));
        putF32(b + offMeanEnergy, static_cast<float>(v(10)));
        putI16(b + offStLevel, has(11) ? int16Nearest(v(11)) : stAbsent);
        putI16(b + offStSlope, has(12) ? int16Part(v(12)) : stAbsent);
        putI16(b + offQrsWidth, has(13) ? ms16(v(13)) : 0);
        putI16(b + offQrsAmplitude, has(14) ? int16Part(v(14)) : 0);
        putI16(b + offPR, has(15) ? ms16(v(15)) : 0);
        putI16(b + offQT, has(16) ? ms16(v(16)) : 0);
    }
}

void TRawFileBeatList::decode(int index, TBeat& beat) const
{
    beat = TBeat(index, signal);
    const unsigned char* r = at(index);
    beat.time = getI32(r + offTime) * 0.001;
    beat.duration = getI16(r + offDuration) * 0.001;
    beat.classId = getI32(r + offClass);
    beat.valid = beat.classId >= 0;
    beat.setGlobalValue(TGlobalMeasure::RR, getI16(r + offRR) * 0.001);
    beat.setGlobalValue(TGlobalMeasure::MeanRR, getI16(r + offMeanRR) * 0.001);
    beat.setGlobalValue(TGlobalMeasure::HeartRate, getF32(r + offHeartRate));
    beat.breakBefore = static_cast<unsigned>(getI16(r + offBreak)) & breakBits;

    for (int c = 0; c < channelCount; ++c) {
        const unsigned char* b = r + fixedSize + channelBlockSize * c;
        double* v = beat.channelValues[c];
        bool* has = beat.channelPresent[c];
        auto take = [&](int kind, double value, bool present) {
            v[kind] = value;
            has[kind] = present;
        };
        auto takeMs = [&](int kind, int32_t ms) {
            if (ms > 0)
                take(kind, ms * 0.001, true);
        };
        take(0, getI32(b + offFiducial) * 0.001, true);
        for (int k = 1; k <= 5; ++k)
            takeMs(k, getI32(b + offWaves + 4 * (k - 1)));
        take(7, getI16(b + offPPolarity), true);
        take(6, getI16(b + offQrsPolarity), true);
        take(8, getI16(b + offTPolarity), true);
        take(9, getF32(b + offQrsEnergy), true);
        take(10, getF32(b + offMeanEnergy), true);
        for (int k : {11, 12}) {
            const int16_t x = getI16(b + (k == 11 ? offStLevel : offStSlope));
            if (x > stAbsent)
                take(k, x, true);
        }
        takeMs(13, getI16(b + offQrsWidth));
        if (const int16_t amplitude = getI16(b + offQrsAmplitude); amplitude > 0)
            take(14, amplitude, true);
        takeMs(15, getI16(b + offPR));
        takeMs(16, getI16(b + offQT));
    }
}
