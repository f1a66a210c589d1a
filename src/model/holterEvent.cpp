#include "model/holterEvent.h"

#include "model/rawFileRewrite.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/textcodec.h"

#include "model/signal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using holter::FileError;
using holter::StdioFile;

THolterEvent::THolterEvent(int index, TSignal* signal) : index(index), signal(signal) {}

void THolterEvent::setDescription(const char* text)
{
    description = text ? text : "";
}

TRawFileHolterEventList::TRawFileHolterEventList(TSignal* signal, const std::string& path, unsigned char mode)
    : signal(signal), path(path)
{
    if (mode == 0) {
        if (!file.open(path, "rb+"))
            throw FileError("error opening file", path, errno);
        readAll();
        noteStored();
    } else if (mode == 1) {
        if (!file.open(path, "wb+"))
            throw FileError("error creating file", path, errno);
    } else {
        throw FileError("invalid open mode");
    }
}

TRawFileHolterEventList::~TRawFileHolterEventList()
{
    try {
        if (!discarded)
            save();
    } catch (...) {
        // The caller had its chance through save(); a destructor must not throw.
    }
}

int TRawFileHolterEventList::getCount() const
{
    return static_cast<int>(events.size());
}

THolterEvent* TRawFileHolterEventList::getEvent(int index)
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return events[static_cast<size_t>(index)].get();
}

THolterEvent* TRawFileHolterEventList::addEvent()
{
    events.push_back(std::make_unique<THolterEvent>(getCount(), signal));
    return events.back().get();
}

void TRawFileHolterEventList::removeEvent(int index)
{
    if (index < 0 || index >= getCount())
        return;
    events.erase(events.begin() + index);
}

void TRawFileHolterEventList::refuseSaves(std::string why)
{
    refusal = std::move(why);
    discarded = true;
}

void TRawFileHolterEventList::save()
{
    std::string content;
    content.reserve(events.size() * kRecordSize);
    for (const auto& event : events)
        appendEvent(content, *event);
    if (!holter::holdsContent(file, content)) {
        if (!refusal.empty())
            throw holter::ModelError(refusal);
        file = holter::rewriteFile(path, [&](StdioFile& out) { out.write(content.data(), content.size()); });
    }
    noteStored();
}

void TRawFileHolterEventList::noteStored()
{
    storedRecords.clear();
    for (const auto& event : events)
        storedRecords.push_back(recordOf(*event));
}

// Records the file holds once each: of two equal events, one stored, the
// first is taken as the stored one.
std::vector<bool> TRawFileHolterEventList::storedFlags() const
{
    std::map<std::string, int> inFile;
    for (const std::string& r : storedRecords)
        ++inFile[r];
    std::vector<bool> flags;
    flags.reserve(events.size());
    for (const auto& event : events) {
        int& left = inFile[recordOf(*event)];
        flags.push_back(left > 0);
        if (left > 0)
            --left;
    }
    return flags;
}

int TRawFileHolterEventList::findHeld(const THolterEvent& like) const
{
    const std::vector<bool> stored = storedFlags();
    const std::string wanted = recordOf(like);
    for (size_t i = 0; i < events.size(); ++i)
        if (!stored[i] && recordOf(*events[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

namespace {

// A recorder's table holds at most this many events; beyond it, a recording
// holds at most one event a second.
constexpr int64_t kRecorderEvents = 1280;
// Times typed in the event editor are whole seconds of a clock.
constexpr double kTimeSlack = 1.0;

// A time or length as the program stores them: finite, not negative, and
// either 0 or at least a microsecond (no time of a recording is smaller;
// bytes that are no number often read as one).
bool isStoredTime(double t, double most)
{
    return std::isfinite(t) && t >= 0.0 && t <= most && (t == 0.0 || t >= 1e-6);
}

// A description as the program stores it: text, without control bytes.
bool isStoredText(const char* field, size_t size)
{
    for (size_t i = 0; i < size && field[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

int64_t TRawFileHolterEventList::mostEvents(double seconds)
{
    return kRecorderEvents + static_cast<int64_t>(std::ceil(std::clamp(seconds + kTimeSlack, 0.0, 1e9)));
}

void TRawFileHolterEventList::readAll()
{
    const int64_t size = file.size();
    damaged = size % kRecordSize != 0;
    // The file is bounded by the recording: a huge one is read only as far
    // as a recording of this length can have events.
    const double end = signal ? std::max(signal->getDuration(), 0.0) + kTimeSlack
                              : std::numeric_limits<double>::max();
    const int64_t most = signal ? mostEvents(signal->getDuration()) : INT64_MAX;
    if ((size + kRecordSize - 1) / kRecordSize > most)
        damaged = true;
    file.seek(0);
    for (int64_t records = 0; records < most && readEvent(end); ++records) {
    }
}

// A record that holds no event (a start or length that is no time of the
// recording, a description that is no text) is passed over and makes the
// file damaged. An event of a cut record keeps the defaults of the fields
// that were not read. False once the file ends.
bool TRawFileHolterEventList::readEvent(double recordingEnd)
{
    std::array<unsigned char, kRecordSize> record{};
    const size_t got = file.read(record.data(), record.size());
    if (got < 8)
        return false;
    const double start = holter::binio::getF64(record.data());
    const double length = got >= 16 ? holter::binio::getF64(record.data() + 8) : 0.0;
    std::array<char, kDescriptionField + 1> text{};
    if (got >= 16 + kDescriptionField)
        std::memcpy(text.data(), record.data() + 16, kDescriptionField);
    if (!isStoredTime(start, recordingEnd) || !isStoredTime(length, std::numeric_limits<double>::max())
        || !isStoredText(text.data(), kDescriptionField)) {
        damaged = true;
        return got == record.size();
    }
    THolterEvent* event = addEvent();
    event->start = start;
    event->length = length;
    event->description = holter::text::latin1ToUtf8(text.data());
    if (got == record.size())
        event->inReport = record[272] != 0;
    return got == record.size();
}

std::string TRawFileHolterEventList::recordOf(const THolterEvent& event)
{
    std::string record;
    appendEvent(record, event);
    return record;
}

void TRawFileHolterEventList::appendEvent(std::string& out, const THolterEvent& event)
{
    std::array<unsigned char, kRecordSize> record{};
    holter::binio::putF64(record.data(), event.start);
    holter::binio::putF64(record.data() + 8, event.length);
    // At most 255 characters, one Latin-1 byte each, and the NUL.
    const std::string bytes =
        holter::text::utf8ToLatin1(holter::text::fitToWidth(event.description, kDescriptionField));
    std::memcpy(record.data() + 16, bytes.data(), bytes.size());
    record[272] = event.inReport ? 1 : 0;
    out.append(reinterpret_cast<const char*>(record.data()), record.size());
}
