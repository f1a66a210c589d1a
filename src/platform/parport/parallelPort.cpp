/*
 * Maps LPT names to their classic base addresses and turns base-relative I/O addresses into
 * register reads and writes on an IParallelPort. It also holds the process-wide driver, which is
 * ppdev unless another is installed. handshakeByte builds on these to move one byte. It raises the
 * request bit in the control register and polls the status register's answer bit. It then reads
 * the data register, drops the request and waits for the answer to fall, giving up on a timeout or
 * abort.
 */
#include "platform/parport/parallelPort.h"

#include "platform/clock.h"
#include "platform/parport/ppdevPort.h"
#include "platform/textcodec.h"

#include <cassert>

namespace holter::parport {

int baseAddressOf(std::string_view portName)
{
    if (text::equalsNoCase(portName, "lpt1"))
        return kLpt1Base;
    if (text::equalsNoCase(portName, "lpt2"))
        return kLpt2Base;
    return 0;
}

Register IParallelPort::registerAt(int addr) const
{
    assert(addr >= base && addr <= base + 2);
    // The offset from the base is the Register value, so 0x379 on an LPT1 port is Status.
    return static_cast<Register>(addr - base);
}

void IParallelPort::writePortByte(int addr, int byte)
{
    writeRegister(registerAt(addr), static_cast<uint8_t>(byte));
}

int IParallelPort::readPortByte(int addr)
{
    return readRegister(registerAt(addr));
}

namespace {

// Null stands for the ppdev driver. Being atomic lets driver() and setDriver() run on different
// threads.
std::atomic<IParallelPortDriver*> installed{nullptr};

} // namespace

IParallelPortDriver& driver()
{
    IParallelPortDriver* d = installed.load();
    return d ? *d : ppdevDriver();
}

IParallelPortDriver* setDriver(IParallelPortDriver* d)
{
    return installed.exchange(d);
}

bool isPortDevicePath(std::string_view path)
{
    constexpr std::string_view prefix = "/dev/parport";
    // The path must be longer than the prefix, so a bare "/dev/parport" fails. Every later
    // character must be a digit, so "/dev/parport0/x" fails too.
    if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : path.substr(prefix.size()))
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string defaultDevicePath(std::string_view portName)
{
    // Any name other than LPT2, an unknown one included, gets /dev/parport0.
    return baseAddressOf(portName) == kLpt2Base ? "/dev/parport1" : "/dev/parport0";
}

namespace {

// Polls between looks at the clock and the abort flag: the clock is a call,
// the poll a register read.
constexpr int kPollsPerCheck = 4096;

// Polls the status register until its answer bit equals `raised`; false when
// the wait passes its limit or is aborted.
bool waitForAnswer(IParallelPort& port, int statusAddr, bool raised, int64_t timeoutMs,
                   const std::atomic<bool>* aborted)
{
    const int64_t start = holter::clock().milliseconds();
    // polls starts at 1, so the first clock and abort check comes after 4096 reads, not before the
    // first read.
    for (int polls = 1;; ++polls) {
        if (((port.readPortByte(statusAddr) & kAnswer) != 0) == raised)
            return true;
        if (polls % kPollsPerCheck == 0) {
            if (aborted && aborted->load(std::memory_order_relaxed))
                return false;
            // The limit is only looked at every 4096 polls, so a wait can run past timeoutMs by
            // the time those polls take.
            if (holter::clock().milliseconds() - start > timeoutMs)
                return false;
        }
    }
}

} // namespace

int handshakeByte(IParallelPort& port, int64_t timeoutMs, const std::atomic<bool>* aborted)
{
    const int dataAddr = port.baseAddress();
    const int statusAddr = dataAddr + 1;
    const int controlAddr = dataAddr + 2;
    // The control byte is read once and both writes are derived from it, so only the request bit
    // changes between them.
    const int c = port.readPortByte(controlAddr);
    port.writePortByte(controlAddr, c | kRequest);
    if (!waitForAnswer(port, statusAddr, true, timeoutMs, aborted))
        return -1;
    const int byte = port.readPortByte(dataAddr);
    // The request is dropped only after the data byte has been read. The second wait then
    // completes the cycle before the next byte can begin.
    port.writePortByte(controlAddr, c & ~kRequest);
    if (!waitForAnswer(port, statusAddr, false, timeoutMs, aborted))
        return -1;
    return byte;
}

} // namespace holter::parport
