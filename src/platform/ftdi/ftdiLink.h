#pragma once
// The USB recorder link: the recorder sits behind a USB serial converter
// chip. One open connection is an IFtdiPort; the installed IFtdiDriver
// opens them. The real driver speaks libftdi1; tests install a simulated
// recorder. Status 0 means success throughout.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace holter::ftdi {

using Status = int;
inline constexpr Status kOk = 0;

// Purge masks.
inline constexpr uint32_t kPurgeRx = 1; // received and not yet read
inline constexpr uint32_t kPurgeTx = 2; // written and not yet sent

class IFtdiPort {
public:
    // Closes the connection.
    virtual ~IFtdiPort() = default;

    // Blocks until `wanted` bytes have come, the read time-out has passed
    // since the call or abort() was raised; status 0 with what arrived in
    // each of these cases. Non-zero only when the transfer failed.
    virtual Status read(uint8_t* buffer, uint32_t wanted, uint32_t& received) = 0;
    virtual Status write(const uint8_t* buffer, uint32_t n, uint32_t& written) = 0;
    virtual Status purge(uint32_t mask) = 0;
    virtual Status setTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    // From any thread: a blocked read returns soon, and later reads return
    // at once with what is already there.
    virtual void abort() = 0;
};

// Why an open failed.
enum class OpenFailure { None, NotFound, NoPermission, Other };

// USB vendor and product IDs; zero for both means the converter family's
// default IDs.
struct UsbId {
    int vendor = 0;
    int product = 0;
};

// "vvvv:pppp" in hexadecimal; the empty text gives the defaults; nothing for
// any other text.
std::optional<UsbId> parseUsbId(std::string_view text);

class IFtdiDriver {
public:
    virtual ~IFtdiDriver() = default;
    // The index-th device with those IDs (0 = the first found); null with
    // the reason when it cannot be opened.
    virtual std::unique_ptr<IFtdiPort> open(int index, UsbId id, OpenFailure& failure) = 0;
};

// The installed driver: libftdi1 unless replaced.
IFtdiDriver& driver();
// Installs a driver (null restores libftdi1); returns the previous one.
IFtdiDriver* setDriver(IFtdiDriver* driver);

// The deadline loop of a read: `slice` moves whatever has arrived (up to n
// bytes) and returns the count, 0 when nothing came, negative on a failure.
// Loops until `wanted` bytes, the time-out measured on the installed clock,
// or `aborted`; pauses 1 ms after an empty slice. Returns the failing slice's
// status or 0.
Status readWithDeadline(const std::function<int(uint8_t* buffer, int n)>& slice, uint8_t* buffer,
                        uint32_t wanted, uint32_t timeoutMs, const std::atomic<bool>& aborted,
                        uint32_t& received);

} // namespace holter::ftdi
