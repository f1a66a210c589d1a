#include "recorders/lptSource.h"

#include "platform/clock.h"
#include "platform/textcodec.h"
#include "recorders/lptPort.h"

#include <algorithm>

using namespace holter::parport;

TLPTSource::TLPTSource(const std::string& portName, const RecorderDeviceSettings& devices)
    : baseAddress(lptBaseAddress(portName)), dataPort(baseAddress), statusPort(baseAddress + 1),
      controlPort(baseAddress + 2)
{
    port = openLptPort(portName, devices);
}

void TLPTSource::open()
{
    bytesRead = 0;
    expectedBytes = kExpectedBytes;
    active = true;
    failed = false;
    endMarkRun = 0;
    resetPort();
}

void TLPTSource::resetPort()
{
    port->writePortByte(controlPort, kControlIdle);
    // The recorder needs a moment to see the port settle; 10 ms is ample.
    holter::clock().sleep(10);
    port->writePortByte(controlPort, kControlIdle);
}

int TLPTSource::readByte()
{
    return handshakeByte(*port, kWaitLimitMs, &aborted);
}

int TLPTSource::getProgress()
{
    return recorderProgress(bytesRead, expectedBytes);
}

int TLPTSource::read(void* buffer, int n)
{
    if (failed)
        return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    n = std::min(n, kMaxRead);
    int taken = 0;
    while (taken < n && endMarkRun < kEndMarkRun) {
        const int b = readByte();
        if (b < 0) {
            // The bytes taken before the recorder fell silent are the
            // patient's: they go out now, and the next read fails.
            failed = true;
            if (taken == 0 || aborted)
                return -1;
            break;
        }
        out[taken++] = static_cast<uint8_t>(b);
        endMarkRun = b == kEndMark ? endMarkRun + 1 : 0;
    }
    if (endMarkRun >= kEndMarkRun)
        active = false;
    bytesRead += taken;
    if (bytesRead >= int64_t(expectedBytes) * kRecorderDays)
        active = false;
    return taken;
}

const char* TLPTSource::getProperty(const char* key)
{
    using holter::text::equalsNoCase;
    if (!key)
        return "";
    static constexpr const char* kProperties[][2] = {
        {"device_type", "lpt"}, {"sampling_rate", "100"}, {"channel_count", "3"},
        {"bits_per_sample", "8"}, {"resolution", "8"},
    };
    for (const auto& p : kProperties)
        if (equalsNoCase(key, p[0]))
            return p[1];
    return "";
}
