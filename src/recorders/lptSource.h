#pragma once
// The recording of a parallel-port recorder as a source: byte by byte over
// the port's handshake, until 32 bytes 0x55 in a row or two days of samples.
// The port is claimed from construction until the source is deleted.
#include "platform/parport/parallelPort.h"
#include "recorders/recorderDevices.h"
#include "recorders/source.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TLPTSource : public TSource {
public:
    // A day of samples, the progress's scale; a transfer without an end
    // mark ends after kRecorderDays of them.
    static constexpr int32_t kExpectedBytes = 25920000; // 3 x 100 x 86400
    static constexpr int kEndMarkRun = 32;
    static constexpr uint8_t kEndMark = 0x55;
    // Per handshake wait; a recorder silent for longer fails the read.
    static constexpr int64_t kWaitLimitMs = 30000;
    // The most one read takes, whatever the caller's buffer: the progress
    // and a stop request are seen every 8192 handshakes, and a recording
    // without an end mark stops at the same byte as it always has.
    static constexpr int kMaxRead = 8192;

    // "LPT1" or "LPT2" in any case; throws DeviceError "port unsupported"
    // for any other name, or the translated access failure with its reason.
    TLPTSource(const std::string& portName, const RecorderDeviceSettings& devices);

    void open() override;
    bool isActive() override { return active; }
    int getProgress() override;
    // -1 on abort, or when the recorder stays silent past the wait limit
    // before a byte of this read came; a read that took bytes first
    // delivers them and the next read fails. At most kMaxRead bytes.
    int read(void* buffer, int n) override;
    void close() override {}

    int getChannelCount() override { return 3; }
    int getSamplingRate() override { return 100; }
    int getBytesPerSample() override { return 1; }
    int getBitsPerSample() override { return 8; }
    double getMinValue() override { return -4.0; }
    double getMaxValue() override { return 4.0; }
    const char* getProperty(const char* key) override;
    // Once aborted, reads fail at once until the source is deleted.
    void abort() override { aborted = true; }

    int getDataPort() const { return dataPort; }
    int getStatusPort() const { return statusPort; }
    int getControlPort() const { return controlPort; }

private:
    void resetPort();
    int readByte();

    std::unique_ptr<holter::parport::IParallelPort> port;
    int32_t bytesRead = 0;
    int32_t expectedBytes = kExpectedBytes;
    bool active = false;
    int32_t endMarkRun = 0;
    bool failed = false; // a handshake gave up; reads fail until open
    int baseAddress;
    int dataPort;
    int statusPort;
    int controlPort;
    std::atomic<bool> aborted{false};
};
