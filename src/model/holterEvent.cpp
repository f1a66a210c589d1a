#include "model/holterEvent.h"

#include "model/rawFileRewrite.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/textcodec.h"

#include <cerrno>
#include <array>
#include <cstring>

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

void TRawFileHolterEventList::save()
{
    file = holter::rewriteFile(path, [this](StdioFile& out) { writeAll(out); });
}

void TRawFileHolterEventList::readAll()
{
    damaged = file.size() % kRecordSize != 0;
    file.seek(0);
    while (readEvent() != nullptr) {
    }
}

// An event exists as soon as its start has been read; the fields of a cut
// record that were not read keep their defaults.
THolterEvent* TRawFileHolterEventList::readEvent()
{
    unsigned char number[8];
    if (file.read(number, 8) != 8)
        return nullptr;
    THolterEvent* event = addEvent();
    event->start = holter::binio::getF64(number);
    if (file.read(number, 8) != 8)
        return nullptr;
    event->length = holter::binio::getF64(number);

    std::array<char, kDescriptionField + 1> text{};
    if (file.read(text.data(), kDescriptionField) != kDescriptionField)
        return nullptr;
    event->description = holter::text::latin1ToUtf8(text.data());

    unsigned char flag = 0;
    if (file.read(&flag, 1) != 1)
        return nullptr;
    event->inReport = flag != 0;
    return event;
}

void TRawFileHolterEventList::writeAll(StdioFile& out) const
{
    for (const auto& event : events)
        writeEvent(out, *event);
}

void TRawFileHolterEventList::writeEvent(StdioFile& out, const THolterEvent& event)
{
    std::array<unsigned char, kRecordSize> record{};
    holter::binio::putF64(record.data(), event.start);
    holter::binio::putF64(record.data() + 8, event.length);
    // At most 255 characters, one Latin-1 byte each, and the NUL.
    const std::string bytes =
        holter::text::utf8ToLatin1(holter::text::fitToWidth(event.description, kDescriptionField));
    std::memcpy(record.data() + 16, bytes.data(), bytes.size());
    record[272] = event.inReport ? 1 : 0;
    out.write(record.data(), record.size());
}
