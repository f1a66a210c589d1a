#pragma once
// The USB recorder: its byte protocol over the USB link. One device serves
// one job (a download, the event table or an erase); the connection stays
// open for the object's life and every construction reads the recorder's
// configuration header anew.
#include "platform/ftdi/ftdiLink.h"
#include "recorders/recorderDevices.h"
#include "recorders/source.h"

#include <map>
#include <memory>
#include <string>

class TUSBHolterDevice {
public:
    static constexpr int kBlockSize = 528;
    static constexpr int kHeaderSize = 128;

    // Opens the first device of the configured IDs (the default IDs when the
    // setting is empty or unusable) and reads the header. Throws DeviceError
    // with the translated open failure (and a second line when access to the
    // device was refused), or with the translated invalid-configuration text
    // when an accepted header fails its checksum.
    explicit TUSBHolterDevice(const RecorderDeviceSettings& devices);
    ~TUSBHolterDevice();
    TUSBHolterDevice(const TUSBHolterDevice&) = delete;
    TUSBHolterDevice& operator=(const TUSBHolterDevice&) = delete;

    void getSignalFormat(SignalFormat& out) const { out = format; }
    int getBlockSize() const { return kBlockSize; }
    // How many times readEvents may write.
    int getEventCapacity() const;

    bool startDownload();
    // One read of a whole block into buffer (kBlockSize bytes): the bytes
    // received, -1 when the read failed.
    int readBlock(void* buffer);
    bool stopDownload();
    // Erases the recording; false when a read failed, the recorder fell
    // silent or the last erase command was not taken.
    bool eraseRecorder();
    // Mark times in seconds from the recording start, getEventCapacity at
    // most; -1 when the first block of the table cannot be read.
    int readEvents(double* times);
    // "" for a key not held; valid while the device exists.
    const char* getProperty(const char* key) const;

    // Sum of the low seven bits of the first 120 bytes.
    static int computeHeaderChecksum(const uint8_t* header);

    // Makes a blocked read return soon (from another thread).
    void abort();

private:
    void readHeader();
    void writeCommand(uint8_t command, uint32_t* written = nullptr);
    int readFull(uint8_t* buffer, uint32_t wanted);

    std::unique_ptr<holter::ftdi::IFtdiPort> port;
    SignalFormat format;
    std::map<std::string, std::string> properties;
};
