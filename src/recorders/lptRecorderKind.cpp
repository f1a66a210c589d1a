// The recorder on a parallel port, LPT1 or LPT2: no patient marks; its
// erase is followed over the port's handshake until it confirms.
#include "platform/clock.h"
#include "recorders/lptPort.h"
#include "recorders/lptSource.h"
#include "recorders/recorderKind.h"

#include <cstdint>
#include <string>

namespace {

using holter::parport::IParallelPort;

class TLptRecorder : public IRecorderEraser {
public:
    static constexpr int kEraseMarks = 60;
    static constexpr int kEraseMark = 0xAA;
    static constexpr int64_t kWaitLimitMs = 30000;
    // A recorder that keeps sending anything but its marks gives up here.
    static constexpr int64_t kEraseLimitMs = 5 * 60 * 1000;

    // Claims the port for this erase; it is released with the object.
    TLptRecorder(const std::string& portName, const RecorderDeviceSettings& devices)
        : port(openLptPort(portName, devices))
    {
        // A newly claimed port drives its data lines; the recorder's bytes
        // come in only once they are inputs, as a transfer leaves them. No
        // pause and no second write: this is not the transfer's reset.
        port->writePortByte(port->baseAddress() + 2, holter::parport::kControlIdle);
    }

    // The marks need not follow each other; other bytes are read and
    // ignored.
    bool erase() override
    {
        const int64_t start = holter::clock().milliseconds();
        int marks = 0;
        while (marks < kEraseMarks) {
            if (holter::clock().milliseconds() - start > kEraseLimitMs)
                return false;
            const int b = holter::parport::handshakeByte(*port, kWaitLimitMs);
            if (b < 0)
                return false;
            if (b == kEraseMark)
                ++marks;
        }
        return true;
    }

private:
    std::unique_ptr<IParallelPort> port;
};

class TLptRecorderKind : public IRecorderKind {
public:
    TLptRecorderKind(const char* portName, int portItem) : portName(portName), portItem(portItem) {}

    const char* storedValue() const override { return portName; }
    TRecorderChoice settingChoice() const override { return {TRecorderButton::ParallelPort, portItem}; }
    std::unique_ptr<TSource> openSource(const RecorderDeviceSettings& devices) const override
    {
        return std::make_unique<TLPTSource>(portName, devices);
    }
    std::unique_ptr<IRecorderEraser> reachForErase(const RecorderDeviceSettings& devices) const override
    {
        return std::make_unique<TLptRecorder>(portName, devices);
    }

private:
    const char* portName;
    int portItem;
};

} // namespace

std::unique_ptr<IRecorderKind> makeLptRecorderKind(const char* portName, int portItem)
{
    return std::make_unique<TLptRecorderKind>(portName, portItem);
}
