#pragma once
// The memory-card recorder: the file "HOLTER.ECG" at the root of a
// removable drive. A 512-byte text header, a table of 1280 event entries,
// then the samples (three channels of signed bytes, interleaved). Each
// device searches the drives anew and keeps no file open.
#include "recorders/source.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TMemoryCardHolterDevice {
public:
    static constexpr int kHeaderSize = 512;
    static constexpr int kEventEntries = 1280;
    static constexpr int64_t kDataOffset = 5632;

    // Finds the card and reads the file. Throws DeviceError "cannot read the
    // mount table" (untranslated) or the translated no-card text.
    TMemoryCardHolterDevice();

    void getSignalFormat(SignalFormat& out) const { out = format; }
    int getEventCapacity() const { return kEventEntries; }
    // Times in seconds of the table's marks in table order (at most
    // getEventCapacity); 0 when the file cannot be read.
    int readEvents(double* times) const;
    // False when the file stays.
    bool deleteRecording();
    // "" for a key not held; valid while the device exists.
    const char* getProperty(const char* key) const;
    // Sets the battery mark from the event table: the first low-battery mark
    // not at 0 (bit 28), and the stop for a flat battery (bits 28 and 31,
    // which ends the walk); run by the constructor.
    void readMarkedTime();

    const std::string& getPath() const { return path; }
    // Local creation time of the file, "yyyymmddhhnnss"; empty when the
    // file system keeps none.
    const std::string& getRecordingDate() const { return recordingDate; }
    // Whole seconds of samples.
    double getRecordingDuration() const { return recordingDuration; }
    // Seconds to the first low-battery mark not at 0; 0 when none.
    double getBatteryMarkTime() const { return batteryMarkTime; }
    // The recording stopped because the battery ran out.
    bool isBatteryExhausted() const { return batteryExhausted; }

private:
    void findCard();
    void readHeader();
    void readDateAndLength();
    // The table's entries, unused ones for bytes the file lacks; empty when
    // the file cannot be opened.
    std::vector<uint32_t> readEventTable() const;

    std::string path;
    SignalFormat format;
    std::map<std::string, std::string> properties;
    std::string recordingDate;
    double recordingDuration = 0.0;
    double batteryMarkTime = 0.0;
    bool batteryExhausted = false;
};
