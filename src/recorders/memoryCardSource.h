#pragma once
// The samples of a memory card's "HOLTER.ECG", streamed from byte 5632 to
// the end of the file, which stays open while the source lives.
#include "platform/stdioFile.h"
#include "recorders/memoryCardHolterDevice.h"
#include "recorders/source.h"

#include <cstdint>
#include <memory>

class TMemoryCardSource : public TSource {
public:
    // Finds the card (its failure passes on) and opens the file; throws
    // DeviceError with the translated "No se pudo abrir el archivo".
    TMemoryCardSource();

    void open() override;
    // True until a read has met the end of the file.
    bool isActive() override;
    int getProgress() override;
    // 0 at the end; -1 when the card cannot be read any more.
    int read(void* buffer, int n) override;
    void close() override {}

    int getChannelCount() override { return format.channelCount; }
    int getSamplingRate() override { return format.samplingRate; }
    int getBytesPerSample() override { return format.bytesPerSample; }
    int getBitsPerSample() override { return format.bitsPerSample; }
    double getMinValue() override { return format.minValue; }
    double getMaxValue() override { return format.maxValue; }
    const char* getProperty(const char* key) override { return device->getProperty(key); }

    TMemoryCardHolterDevice& getDevice() { return *device; }

private:
    std::unique_ptr<TMemoryCardHolterDevice> device;
    SignalFormat format;
    holter::StdioFile file;
    int64_t expectedBytes = 0;
};
