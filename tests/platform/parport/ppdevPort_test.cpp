/*
 * Tests the ppdev-backed parallel port against a fake of the kernel calls that logs each call, so
 * every test compares exact call sequences. PpdevDriver::open checks the path, opens the device
 * file and claims the port, and the port it returns releases the claim and closes the file when it
 * is destroyed. Register reads and writes at the LPT addresses map to ppdev ioctls, while the port
 * itself keeps the direction bit, because the fake, like the kernel, stores only the low four
 * control bits.
 */
#include "platform/parport/ppdevPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <string>
#include <vector>

using namespace holter::parport;

namespace {

// The kernel's side of ppdev, as far as the port relies on it: the control
// register reads back its low four bits only, and nothing works unclaimed.
struct FakeCalls : IPpdevCalls {
    // A nonzero errno here makes open or PPCLAIM fail with that errno, which is how each case
    // picks the refusal it exercises.
    int openError = 0;
    int claimError = 0;
    uint8_t data = 0;
    uint8_t status = 0;
    uint8_t control = 0;
    bool claimed = false;
    std::vector<std::string> log;

    int open(const char* path) override
    {
        log.push_back(std::string("open ") + path);
        if (openError) {
            errno = openError;
            return -1;
        }
        // A fixed descriptor: ioctl checks for it and the close entry in the log shows it.
        return 7;
    }
    int close(int fd) override
    {
        log.push_back("close " + std::to_string(fd));
        return 0;
    }
    int ioctl(int fd, unsigned long request, void* arg) override
    {
        EXPECT_EQ(fd, 7);
        auto* byte = static_cast<unsigned char*>(arg);
        switch (request) {
        case PPCLAIM:
            log.push_back("claim");
            if (claimError) {
                errno = claimError;
                return -1;
            }
            claimed = true;
            return 0;
        case PPRELEASE:
            log.push_back("release");
            claimed = false;
            return 0;
        case PPDATADIR:
            log.push_back("datadir " + std::to_string(*static_cast<int*>(arg)));
            return 0;
        case PPWCONTROL:
            log.push_back("wcontrol " + std::to_string(*byte));
            // Any of the high four bits reaching PPWCONTROL fails the test, so the port must send
            // the direction bit through PPDATADIR.
            EXPECT_EQ(*byte & 0xF0, 0) << "the kernel wants bit 5 through PPDATADIR";
            // Only the low nibble is kept, so PPRCONTROL never reads back bit 5.
            control = *byte & 0x0F;
            return 0;
        case PPRCONTROL:
            *byte = control;
            return 0;
        case PPWDATA:
            log.push_back("wdata " + std::to_string(*byte));
            data = *byte;
            return 0;
        case PPRDATA:
            *byte = data;
            return 0;
        case PPRSTATUS:
            *byte = status;
            return 0;
        }
        // A request outside the listed ones fails the test and returns EINVAL.
        ADD_FAILURE() << "unexpected ioctl " << request;
        errno = EINVAL;
        return -1;
    }
};

} // namespace

TEST(PpdevPort, OpensClaimsAndReleasesTheDeviceFile)
{
    FakeCalls calls;
    PpdevDriver driver(calls);
    OpenFailure failure = OpenFailure::Other;
    std::string detail = "stale";
    {
        // "lpt2" maps to 0x278 in any letter case, and on success the call overwrites the stale
        // failure and detail values.
        auto port = driver.open("lpt2", "/dev/parport1", failure, detail);
        ASSERT_TRUE(port);
        EXPECT_EQ(failure, OpenFailure::None);
        EXPECT_EQ(detail, "");
        EXPECT_EQ(port->baseAddress(), 0x278);
        EXPECT_TRUE(calls.claimed);
    }
    // Destroying the port at the end of the scope releases the claim before closing descriptor 7.
    EXPECT_FALSE(calls.claimed);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"open /dev/parport1", "claim", "release", "close 7"}));
}

TEST(PpdevPort, EachRefusalNamesItsReason)
{
    const struct {
        const char* name;
        const char* path;
        int openError, claimError;
        OpenFailure failure;
        std::vector<std::string> log;
    } cases[] = {
        {"no module or no port", "/dev/parport0", ENOENT, 0, OpenFailure::NotFound, {"open /dev/parport0"}},
        {"no port behind the file", "/dev/parport0", ENXIO, 0, OpenFailure::NotFound, {"open /dev/parport0"}},
        {"not in group lp", "/dev/parport0", EACCES, 0, OpenFailure::NoPermission, {"open /dev/parport0"}},
        {"busy", "/dev/parport0", 0, EBUSY, OpenFailure::Busy, {"open /dev/parport0", "claim", "close 7"}},
        {"other", "/dev/parport0", EIO, 0, OpenFailure::Other, {"open /dev/parport0"}},
        // A path that is not a parallel port's device file is never opened.
        {"foreign path", "/dev/sda", 0, 0, OpenFailure::NotFound, {}},
        {"climbing path", "/dev/parport0/../../etc/passwd", 0, 0, OpenFailure::NotFound, {}},
    };
    // Each refusal leaves a nonempty detail. A failed claim (EBUSY) closes the descriptor it
    // opened, a failed open logs nothing after "open", ENOENT and ENXIO both give NotFound, and a
    // path outside /dev/parportN fails as NotFound without any call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCalls calls;
        calls.openError = c.openError;
        calls.claimError = c.claimError;
        PpdevDriver driver(calls);
        OpenFailure failure = OpenFailure::None;
        std::string detail;
        EXPECT_FALSE(driver.open("LPT1", c.path, failure, detail));
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(detail.empty());
        EXPECT_EQ(calls.log, c.log);
    }
}

TEST(PpdevPort, RegistersMapToTheirIoctlsAndTheControlKeepsTheDataDirection)
{
    FakeCalls calls;
    PpdevDriver driver(calls);
    OpenFailure failure;
    std::string detail;
    auto port = driver.open("LPT1", "/dev/parport0", failure, detail);
    ASSERT_TRUE(port);
    calls.log.clear();

    // Bit 5 goes through PPDATADIR, only when it changes; the rest through
    // PPWCONTROL.
    port->writePortByte(0x37A, 0x24);
    // The second 0x24 logs only "wcontrol 4", since bit 5 (0x20) has not changed.
    port->writePortByte(0x37A, 0x24);
    // The kernel reads back 0x04: the port gives 0x24, so "c | 2" keeps
    // the data lines as inputs.
    EXPECT_EQ(port->readPortByte(0x37A), 0x24);
    // Read-modify-write: 0x24 | 0x02 = 0x26 sends control 6 and keeps bit 5 set, so no PPDATADIR
    // is logged.
    port->writePortByte(0x37A, port->readPortByte(0x37A) | 0x02);
    EXPECT_EQ(port->readPortByte(0x37A), 0x26);
    // Clearing bit 5 logs "datadir 0" before "wcontrol 4".
    port->writePortByte(0x37A, 0x04);
    EXPECT_EQ(port->readPortByte(0x37A), 0x04);
    port->writePortByte(0x378, 0x5A);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"datadir 1", "wcontrol 4", "wcontrol 4", "wcontrol 6",
                                                   "datadir 0", "wcontrol 4", "wdata 90"}));

    calls.data = 0xC3;
    calls.status = 0x87;
    EXPECT_EQ(port->readPortByte(0x378), 0xC3);
    // The raw status, bit 7 as the hardware presents it.
    EXPECT_EQ(port->readPortByte(0x379), 0x87);
}

TEST(ParallelPortNames, BaseAddressesAndDevicePaths)
{
    // Only LPT1 and LPT2, in any case, have base addresses; anything else gives 0. Device numbers
    // start at zero, so LPT1 is /dev/parport0.
    EXPECT_EQ(baseAddressOf("LPT1"), 0x378);
    EXPECT_EQ(baseAddressOf("lpt2"), 0x278);
    EXPECT_EQ(baseAddressOf("Lpt2"), 0x278);
    EXPECT_EQ(baseAddressOf("COM1"), 0);
    EXPECT_EQ(baseAddressOf("LPT3"), 0);
    EXPECT_EQ(baseAddressOf(""), 0);
    EXPECT_EQ(defaultDevicePath("LPT1"), "/dev/parport0");
    EXPECT_EQ(defaultDevicePath("lpt2"), "/dev/parport1");

    // Accepted: "/dev/parport" followed by one or more digits and nothing else. Trailing spaces,
    // subpaths, relative forms and ".." segments are refused.
    for (const char* good : {"/dev/parport0", "/dev/parport1", "/dev/parport12"})
        EXPECT_TRUE(isPortDevicePath(good)) << good;
    for (const char* bad : {"", "/dev/parport", "/dev/parportX", "/dev/parport0 ", "/dev/parport0/x",
                            "dev/parport0", "/dev/../dev/parport0", "/tmp/parport0", "/dev/ttyS0"})
        EXPECT_FALSE(isPortDevicePath(bad)) << bad;
}
