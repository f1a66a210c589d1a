// The memory card: inserted rather than connected; erasing deletes its
// recording file.
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/memoryCardSource.h"
#include "recorders/recorderKind.h"

namespace {

// Holds one card device for both erase and marks. Because the device is a member, make_unique on
// this class searches the drives and reads HOLTER.ECG at once, and throws the device's DeviceError
// when no card is found.
class TMemoryCardRecorder : public IRecorderEraser, public IRecorderMarks {
public:
    bool erase() override { return device.deleteRecording(); }
    int getEventCapacity() override { return device.getEventCapacity(); }
    int readEvents(double* times) override { return device.readEvents(times); }

private:
    TMemoryCardHolterDevice device;
};

class TMemoryCardRecorderKind : public IRecorderKind {
public:
    const char* storedValue() const override { return "Memory card"; }
    TRecorderChoice settingChoice() const override { return {TRecorderButton::MemoryCard}; }
    bool insertsCard() const override { return true; }
    // The port settings are ignored: a card is found by searching the drives, not through a stored
    // device.
    std::unique_ptr<TSource> openSource(const RecorderDeviceSettings&) const override
    {
        return std::make_unique<TMemoryCardSource>();
    }
    std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings&) const override
    {
        return std::make_unique<TMemoryCardRecorder>();
    }
    bool keepsPatientMarks() const override { return true; }
    // Builds a second device of its own, so the drives are searched again and the event table is
    // read from the file as it is now.
    std::unique_ptr<IRecorderMarks> reachForMarks(const RecorderDeviceSettings&) const override
    {
        return std::make_unique<TMemoryCardRecorder>();
    }
};

} // namespace

std::unique_ptr<IRecorderKind> makeMemoryCardRecorderKind()
{
    return std::make_unique<TMemoryCardRecorderKind>();
}
