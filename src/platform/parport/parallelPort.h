#pragma once
// The parallel port of a parallel-port recorder. An opened port is claimed
// for this process until the object is deleted; its three registers are
// reached by the classic I/O addresses: base (data), base + 1 (status) and
// base + 2 (control), base 0x378 for LPT1 and 0x278 for LPT2. The installed
// driver opens ports: Linux ppdev unless a test installs a simulated port.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace holter::parport {

inline constexpr int kLpt1Base = 0x378;
inline constexpr int kLpt2Base = 0x278;

// Control bit 1 is the workstation's request line, raw status bit 7 the
// recorder's answer; 0x24 turns the data lines to input (bit 5) with bit 2.
inline constexpr uint8_t kRequest = 0x02;
inline constexpr uint8_t kAnswer = 0x80;
inline constexpr uint8_t kControlIdle = 0x24;
inline constexpr uint8_t kDataInput = 0x20;

// 0x378 for "LPT1", 0x278 for "LPT2" (without regard to case), 0 otherwise.
int baseAddressOf(std::string_view portName);

enum class Register { Data = 0, Status = 1, Control = 2 };

class IParallelPort {
public:
    // Releases the port.
    virtual ~IParallelPort() = default;

    int baseAddress() const { return base; }
    // addr is base, base + 1 or base + 2; anything else is a programming error.
    void writePortByte(int addr, int byte);
    int readPortByte(int addr);

protected:
    explicit IParallelPort(int base) : base(base) {}

    // The control register as written, all eight bits: the port keeps bit 5
    // (data direction) itself where the hardware does not read it back.
    virtual uint8_t readRegister(Register r) = 0;
    virtual void writeRegister(Register r, uint8_t value) = 0;

private:
    Register registerAt(int addr) const;

    int base;
};

// Why a port could not be opened and claimed.
enum class OpenFailure { None, NotFound, NoPermission, Busy, Other };

class IParallelPortDriver {
public:
    virtual ~IParallelPortDriver() = default;
    // Opens and claims the port named "LPT1" or "LPT2" at devicePath; null
    // with the reason and the system's error text when it cannot.
    virtual std::unique_ptr<IParallelPort> open(std::string_view portName, const std::string& devicePath,
                                                OpenFailure& failure, std::string& detail) = 0;
};

// The installed driver: ppdev unless replaced.
IParallelPortDriver& driver();
// Installs a driver (null restores ppdev); returns the previous one.
IParallelPortDriver* setDriver(IParallelPortDriver* driver);

// "/dev/parport" followed by digits and nothing else: a device path from the
// configuration must not name any other file.
bool isPortDevicePath(std::string_view path);
// "/dev/parport0" for LPT1, "/dev/parport1" for LPT2.
std::string defaultDevicePath(std::string_view portName);

// One byte over the recorder's handshake: raise the request, wait for the
// answer, read the data, drop the request, wait for the answer to drop. The
// other control bits are written back as read. Each wait gives up after
// timeoutMs on the installed clock, or once `aborted` is raised (checked
// every few thousand polls, as the clock is: the polls do not sleep, so the
// transfer runs as fast as the recorder answers). The byte 0..255, or -1.
int handshakeByte(IParallelPort& port, int64_t timeoutMs, const std::atomic<bool>* aborted = nullptr);

} // namespace holter::parport
