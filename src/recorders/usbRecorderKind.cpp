// The USB recorder: reached through its converter, erased and asked for
// its patient's marks over its own protocol.
#include "recorders/recorderKind.h"
#include "recorders/usbHolterDevice.h"
#include "recorders/usbSource.h"

namespace {

class TUsbRecorder : public IRecorderEraser, public IRecorderMarks {
public:
    explicit TUsbRecorder(const RecorderDeviceSettings& devices) : device(devices) {}
    bool erase() override { return device.eraseRecorder(); }
    int getEventCapacity() override { return device.getEventCapacity(); }
    int readEvents(double* times) override { return device.readEvents(times); }

private:
    TUSBHolterDevice device;
};

class TUsbRecorderKind : public IRecorderKind {
public:
    const char* storedValue() const override { return "USB"; }
    TRecorderChoice settingChoice() const override { return {TRecorderButton::UsbPort}; }
    std::unique_ptr<TSource> openSource(const RecorderDeviceSettings& devices) const override
    {
        return std::make_unique<TUSBSource>(devices);
    }
    std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings& devices) const override
    {
        return std::make_unique<TUsbRecorder>(devices);
    }
    bool keepsPatientMarks() const override { return true; }
    std::unique_ptr<IRecorderMarks> reachForMarks(const RecorderDeviceSettings& devices) const override
    {
        return std::make_unique<TUsbRecorder>(devices);
    }
};

} // namespace

std::unique_ptr<IRecorderKind> makeUsbRecorderKind()
{
    return std::make_unique<TUsbRecorderKind>();
}
