#pragma once
// The parallel port over Linux ppdev: /dev/parportN opened and claimed, the
// registers through its ioctls. Needs the kernel modules parport_pc and
// ppdev, and read-write access to the device file (group lp); no privilege
// beyond that, and nothing installed.
#include "platform/parport/parallelPort.h"

namespace holter::parport {

// The system calls the port makes, a seam for tests. Each returns what the
// system call does, -1 with errno on failure.
class IPpdevCalls {
public:
    virtual ~IPpdevCalls() = default;
    virtual int open(const char* path) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int close(int fd) = 0;
};

IPpdevCalls& systemPpdevCalls();

class PpdevPort final : public IParallelPort {
public:
    // Takes over an open, claimed descriptor.
    PpdevPort(int base, int fd, IPpdevCalls& calls);
    // Releases the claim and closes the descriptor.
    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

protected:
    uint8_t readRegister(Register r) override;
    void writeRegister(Register r, uint8_t value) override;

private:
    int fd;
    IPpdevCalls& calls;
    // The kernel takes the data direction (control bit 5) only through
    // PPDATADIR and reads back the low four control bits alone; bits 4 to 7
    // are kept here as last written. A freshly claimed port drives its data
    // lines.
    uint8_t highControl = 0;
};

class PpdevDriver final : public IParallelPortDriver {
public:
    explicit PpdevDriver(IPpdevCalls& calls) : calls(calls) {}
    std::unique_ptr<IParallelPort> open(std::string_view portName, const std::string& devicePath,
                                        OpenFailure& failure, std::string& detail) override;

private:
    IPpdevCalls& calls;
};

// The driver over the real system calls.
IParallelPortDriver& ppdevDriver();

// The reason of an errno from opening or claiming.
OpenFailure failureOf(int error);

} // namespace holter::parport
