#include "recorders/usbSource.h"

#include "platform/check.h"

TUSBSource::TUSBSource(const RecorderDeviceSettings& devices) : device(std::make_unique<TUSBHolterDevice>(devices))
{
    device->getSignalFormat(format);
}

void TUSBSource::open()
{
    device->startDownload();
    delivered = 0;
    expected = int64_t(format.channelCount) * format.samplingRate * format.bytesPerSample * 86400;
    active = true;
}

int TUSBSource::getProgress()
{
    return recorderProgress(delivered, expected);
}

int TUSBSource::read(void* buffer, int n)
{
    HOLTER_CHECK(n >= TUSBHolterDevice::kBlockSize, "usbSource");
    const int count = device->readBlock(buffer);
    if (count < 0)
        return -1;
    // A recorder that sends nothing at all (another converter, or a time-out
    // before the first byte) is a failed download, not an empty recording.
    if (count == 0 && delivered == 0)
        return -1;
    delivered += count;
    if (count < TUSBHolterDevice::kBlockSize || delivered >= expected * kRecorderDays)
        active = false;
    return count;
}

void TUSBSource::close()
{
    device->stopDownload();
}
