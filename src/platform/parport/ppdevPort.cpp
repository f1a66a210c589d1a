/*
 * Drives the parallel port through Linux ppdev. PpdevDriver checks the device path, opens and
 * claims the device through an IPpdevCalls object, and hands the descriptor to a PpdevPort.
 * PpdevPort releases the claim and closes the descriptor when it is destroyed. Register access
 * maps onto the ppdev read and write ioctls. Control bits 4 to 7 are held in the port object, and
 * the data direction is switched with PPDATADIR. SystemCalls forwards to the real system calls and
 * repeats ioctls that a signal interrupts.
 */
#include "platform/parport/ppdevPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QtGlobal>

namespace holter::parport {
namespace {

class SystemCalls final : public IPpdevCalls {
public:
    // O_CLOEXEC keeps the claimed descriptor out of programs started through exec.
    int open(const char* path) override { return ::open(path, O_RDWR | O_CLOEXEC); }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        int r;
        // An ioctl interrupted by a signal (EINTR) is repeated, so signal delivery does not break
        // a register access. Other failures return -1 with errno set.
        do
            r = ::ioctl(fd, request, arg);
        while (r < 0 && errno == EINTR);
        return r;
    }
    int close(int fd) override { return ::close(fd); }
};

} // namespace

IPpdevCalls& systemPpdevCalls()
{
    // Function-local static: it is built on first use with thread-safe initialisation, and every
    // caller shares it.
    static SystemCalls calls;
    return calls;
}

PpdevPort::PpdevPort(int base, int fd, IPpdevCalls& calls) : IParallelPort(base), fd(fd), calls(calls) {}

PpdevPort::~PpdevPort()
{
    // The claim is released before the descriptor is closed. Both results are ignored, since a
    // destructor has no way to report them.
    calls.ioctl(fd, PPRELEASE, nullptr);
    calls.close(fd);
}

uint8_t PpdevPort::readRegister(Register r)
{
    unsigned char value = 0;
    switch (r) {
    case Register::Data:
        // The ioctl result is not looked at. If the call fails, value keeps its initial 0.
        calls.ioctl(fd, PPRDATA, &value);
        return value;
    case Register::Status:
        calls.ioctl(fd, PPRSTATUS, &value);
        return value;
    case Register::Control:
        calls.ioctl(fd, PPRCONTROL, &value);
        // Only the low four bits come from the hardware and the upper four are the last written.
        // kControlIdle 0x24 therefore reads back as 0x04 | 0x20 = 0x24, with bit 5 intact.
        return static_cast<uint8_t>((value & 0x0F) | highControl);
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

void PpdevPort::writeRegister(Register r, uint8_t value)
{
    unsigned char v = value;
    switch (r) {
    case Register::Data:
        calls.ioctl(fd, PPWDATA, &v);
        return;
    case Register::Status:
        // Writes to the status register are dropped.
        return; // read-only
    case Register::Control:
        // PPDATADIR is issued only when bit 5 differs from its last written state. Because
        // highControl starts at 0, the first write of 0x24 turns the data lines to input.
        if ((value ^ highControl) & kDataInput) {
            int reverse = (value & kDataInput) ? 1 : 0;
            calls.ioctl(fd, PPDATADIR, &reverse);
        }
        highControl = value & 0xF0;
        // Only the low nibble reaches PPWCONTROL: writing 0x26 switches direction, then sends
        // 0x06.
        v = value & 0x0F;
        calls.ioctl(fd, PPWCONTROL, &v);
        return;
    }
}

OpenFailure failureOf(int error)
{
    // A missing device or driver counts as NotFound, refused access as NoPermission, EBUSY as
    // Busy, and every other errno as Other.
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
        return OpenFailure::NoPermission;
    case EBUSY:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

std::unique_ptr<IParallelPort> PpdevDriver::open(std::string_view portName, const std::string& devicePath,
                                                 OpenFailure& failure, std::string& detail)
{
    const int base = baseAddressOf(portName);
    // Only LPT1 and LPT2 are expected. Q_ASSERT stops on any other name in debug builds.
    Q_ASSERT(base != 0);
    const auto fail = [&](int error) -> std::unique_ptr<IParallelPort> {
        failure = failureOf(error);
        detail = std::strerror(error);
        return nullptr;
    };
    // A path that is not "/dev/parport" plus digits fails as if the device were absent, so no
    // other file is opened.
    if (!isPortDevicePath(devicePath))
        return fail(ENOENT);
    const int fd = calls.open(devicePath.c_str());
    if (fd < 0)
        return fail(errno);
    if (calls.ioctl(fd, PPCLAIM, nullptr) < 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        calls.close(fd);
        return fail(error);
    }
    // On success, failure and detail are reset, so nothing from an earlier failed attempt is left
    // in them.
    failure = OpenFailure::None;
    detail.clear();
    return std::make_unique<PpdevPort>(base, fd, calls);
}

IParallelPortDriver& ppdevDriver()
{
    // Built once, over the real system calls, and shared by every caller.
    static PpdevDriver driver(systemPpdevCalls());
    return driver;
}

} // namespace holter::parport
