#pragma once
// User events of a study (a marked stretch of the recording) and their file:
// 273-byte records of start, length, description and the report flag.
#include "platform/stdioFile.h"

#include <memory>
#include <string>
#include <vector>

class TSignal;

class THolterEvent {
public:
    THolterEvent(int index, TSignal* signal);

    // Stores a copy of the text (UTF-8); null stores the empty text.
    void setDescription(const char* text);

    int index;        // position when created; not renumbered on removals
    TSignal* signal;  // not owned
    double start = 0.0;   // s from the recording start
    double length = 0.0;  // s
    std::string description;
    bool inReport = true;
};

class THolterEventList {
public:
    virtual ~THolterEventList() = default;
    virtual int getCount() const = 0;
    virtual THolterEvent* getEvent(int index) = 0;
    virtual THolterEvent* addEvent() = 0;
    virtual void removeEvent(int index) = 0;
    virtual void save() = 0;
    // For each event, whether the file holds it as it is now: false for one
    // added or changed since the last save, or whose save the disk refused
    // (the list holds it for the next save).
    virtual std::vector<bool> storedFlags() const = 0;
    // An event not stored yet that would be stored as `like` is; -1 when
    // none. Saving such an event again must not store it twice.
    virtual int findHeld(const THolterEvent& like) const = 0;
};

class TRawFileHolterEventList : public THolterEventList {
public:
    static constexpr int kRecordSize = 273;
    static constexpr int kDescriptionField = 256;
    // The most events a recording of that many seconds can have: a
    // recorder's whole table and one a second.
    static int64_t mostEvents(double seconds);

    // mode 0 opens and reads the file, 1 creates (or empties) it; throws
    // holter::FileError "error opening file", "error creating file" or
    // "invalid open mode".
    TRawFileHolterEventList(TSignal* signal, const std::string& path, unsigned char mode);
    // Saves (unless discarded), but never throws: callers that can report
    // errors call save() first.
    ~TRawFileHolterEventList() override;
    TRawFileHolterEventList(const TRawFileHolterEventList&) = delete;
    TRawFileHolterEventList& operator=(const TRawFileHolterEventList&) = delete;

    int getCount() const override;
    THolterEvent* getEvent(int index) override;
    THolterEvent* addEvent() override;
    void removeEvent(int index) override;
    // Rewrites the whole file, unless it already holds the events as they
    // are; on failure the old file stays and FileError is raised, the events
    // stay in memory.
    void save() override;
    std::vector<bool> storedFlags() const override;
    int findHeld(const THolterEvent& like) const override;
    // The object goes without saving: a study whose opening failed leaves
    // its files as they were.
    void discard() noexcept { discarded = true; }
    // From now on save() writes nothing, and raises holter::ModelError with
    // `why` when the file does not hold the events as they are; the object
    // goes without saving: a study whose files must stay as the opening
    // found them.
    void refuseSaves(std::string why);
    // The file ended inside a record (the part read stays as an event), a
    // record held no event (passed over), or the file held more records than
    // the recording can have events (the rest was not read).
    bool isDamaged() const { return damaged; }

private:
    void readAll();
    bool readEvent(double recordingEnd);
    static void appendEvent(std::string& out, const THolterEvent& event);
    static std::string recordOf(const THolterEvent& event);
    void noteStored();

    TSignal* signal;
    std::string path;
    holter::StdioFile file;
    std::vector<std::unique_ptr<THolterEvent>> events;
    // The records the file holds, as last read or saved.
    std::vector<std::string> storedRecords;
    bool discarded = false;
    bool damaged = false;
    std::string refusal;
};
