#pragma once
// A simulated USB recorder behind the link layer, installed for its
// lifetime in place of libftdi1. It answers the command bytes from its
// script: 0x04 the header, 0x01 twice the recording in reads of any size,
// 0x05 the event-table blocks, 0xA5 three times the erase answer; 0x02 stops
// the recording. A read that cannot be served in full passes its time-out
// at once through the installed clock. Every call is recorded.
#include "platform/fakeClock.h"
#include "platform/ftdi/ftdiLink.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SimUsbRecorder : public holter::ftdi::IFtdiDriver {
public:
    SimUsbRecorder();
    ~SimUsbRecorder() override;
    SimUsbRecorder(const SimUsbRecorder&) = delete;
    SimUsbRecorder& operator=(const SimUsbRecorder&) = delete;

    // The script, set before the device opens.
    holter::ftdi::OpenFailure openFailure = holter::ftdi::OpenFailure::None;
    std::optional<std::string> header;     // the answer to 0x04; none: silence
    std::string recording;                 // sent after 0x01 twice
    int failingBlock = -1;                 // the read of this 528-byte block fails
    size_t stallAfter = std::string::npos; // the recording stops here and a read
                                           // then waits for an abort
    std::vector<std::string> eventBlocks;  // the answer to 0x05, block by block
    std::string eraseAnswer;               // sent while erasing, after the third 0xA5
    int shortWrite = 0;                    // this write (1-based, from the open) takes no byte

    // Calls in order: "open 0 0000:0000", "timeouts 5000 5000", "write 02",
    // "purge 1", "read 528", "sleep 500" (pauses of the device, once
    // recordSleeps is called; the time-outs of reads are not listed), "close".
    std::vector<std::string> calls() const;
    void clearCalls();
    // Lists the device's pauses among the calls.
    void recordSleeps(holter::TFakeClock& clock);
    // Recording bytes sent so far.
    size_t sent() const;
    bool isOpen() const;
    // Recording bytes of the 100 Hz event table entries / 32-bit entries.
    static std::string table16(const std::vector<uint16_t>& entries);
    static std::string table32(const std::vector<uint32_t>& entries);

    std::unique_ptr<holter::ftdi::IFtdiPort> open(int index, holter::ftdi::UsbId id,
                                                   holter::ftdi::OpenFailure& failure) override;

private:
    class Port;
    friend class Port;

    void log(std::string call);
    holter::ftdi::Status read(uint8_t* buffer, uint32_t wanted, uint32_t& received);
    void write(uint8_t byte, uint32_t& written);
    void purge(uint32_t mask);
    void abort();
    void closed();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> log_;
    std::deque<uint8_t> pending;
    bool streaming = false;
    size_t position = 0;
    bool erasing = false;
    size_t erased = 0;
    int starts = 0;
    int erases = 0;
    int writes = 0;
    uint32_t readTimeout = 0;
    bool open_ = false;
    bool aborted = false;
    bool inTimeout = false;
    holter::ftdi::IFtdiDriver* previous = nullptr;
};
