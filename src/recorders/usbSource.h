#pragma once
// The recording of the USB recorder as a source: one 528-byte block per
// read, until the recorder runs out (a short block) or two days of samples.
#include "recorders/source.h"
#include "recorders/usbHolterDevice.h"

#include <cstdint>
#include <memory>

class TUSBSource : public TSource {
public:
    // Opens the device (which may throw) and copies its format.
    explicit TUSBSource(const RecorderDeviceSettings& devices);

    void open() override;
    bool isActive() override { return active; }
    int getProgress() override;
    // One block; n must be at least the block size. -1 when the read failed,
    // and when the recorder ends without having sent a single byte.
    int read(void* buffer, int n) override;
    void close() override;

    int getChannelCount() override { return format.channelCount; }
    int getSamplingRate() override { return format.samplingRate; }
    int getBytesPerSample() override { return format.bytesPerSample; }
    int getBitsPerSample() override { return format.bitsPerSample; }
    double getMinValue() override { return format.minValue; }
    double getMaxValue() override { return format.maxValue; }
    const char* getProperty(const char* key) override { return device->getProperty(key); }
    void abort() override { device->abort(); }

    // One day of samples; the download may last kRecorderDays of them.
    int64_t getExpectedBytes() const { return expected; }

private:
    std::unique_ptr<TUSBHolterDevice> device;
    SignalFormat format;
    int64_t delivered = 0;
    int64_t expected = 0;
    bool active = false;
};
