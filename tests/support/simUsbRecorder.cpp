#include "support/simUsbRecorder.h"

#include "platform/clock.h"

#include <chrono>
#include <cstdio>

using namespace holter::ftdi;

namespace {

constexpr size_t kBlock = 528;

std::string hex(uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

} // namespace

class SimUsbRecorder::Port final : public IFtdiPort {
public:
    explicit Port(SimUsbRecorder& sim) : sim(sim) {}
    ~Port() override { sim.closed(); }
    Status read(uint8_t* buffer, uint32_t wanted, uint32_t& received) override
    {
        return sim.read(buffer, wanted, received);
    }
    Status write(const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        written = 0;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t one = 0;
            sim.write(buffer[i], one);
            written += one;
        }
        return kOk;
    }
    Status purge(uint32_t mask) override
    {
        sim.purge(mask);
        return kOk;
    }
    Status setTimeouts(uint32_t readMs, uint32_t writeMs) override
    {
        std::lock_guard lock(sim.mutex);
        sim.readTimeout = readMs;
        sim.log_.push_back("timeouts " + std::to_string(readMs) + " " + std::to_string(writeMs));
        return kOk;
    }
    void abort() override { sim.abort(); }

private:
    SimUsbRecorder& sim;
};

SimUsbRecorder::SimUsbRecorder() : previous(setDriver(this)) {}

SimUsbRecorder::~SimUsbRecorder()
{
    setDriver(previous);
}

std::vector<std::string> SimUsbRecorder::calls() const
{
    std::lock_guard lock(mutex);
    return log_;
}

void SimUsbRecorder::clearCalls()
{
    std::lock_guard lock(mutex);
    log_.clear();
}

void SimUsbRecorder::recordSleeps(holter::TFakeClock& clock)
{
    clock.onSleep = [this](int ms) {
        std::lock_guard lock(mutex);
        if (!inTimeout)
            log_.push_back("sleep " + std::to_string(ms));
    };
}

size_t SimUsbRecorder::sent() const
{
    std::lock_guard lock(mutex);
    return position;
}

bool SimUsbRecorder::isOpen() const
{
    std::lock_guard lock(mutex);
    return open_;
}

std::string SimUsbRecorder::table16(const std::vector<uint16_t>& entries)
{
    std::string out;
    for (uint16_t e : entries) {
        out += static_cast<char>(e & 0xFF);
        out += static_cast<char>(e >> 8);
    }
    return out;
}

std::string SimUsbRecorder::table32(const std::vector<uint32_t>& entries)
{
    std::string out;
    for (uint32_t e : entries)
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((e >> shift) & 0xFF);
    return out;
}

std::unique_ptr<IFtdiPort> SimUsbRecorder::open(int index, UsbId id, OpenFailure& failure)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", id.vendor, id.product);
    log("open " + std::to_string(index) + " " + ids);
    failure = openFailure;
    if (openFailure != OpenFailure::None)
        return nullptr;
    std::lock_guard lock(mutex);
    open_ = true;
    aborted = false;
    writes = 0;
    return std::make_unique<Port>(*this);
}

void SimUsbRecorder::log(std::string call)
{
    std::lock_guard lock(mutex);
    log_.push_back(std::move(call));
}

Status SimUsbRecorder::read(uint8_t* buffer, uint32_t wanted, uint32_t& received)
{
    std::unique_lock lock(mutex);
    log_.push_back("read " + std::to_string(wanted));
    received = 0;
    if (streaming) {
        if (failingBlock >= 0 && position / kBlock == static_cast<size_t>(failingBlock))
            return 1;
        const size_t end = std::min(recording.size(), stallAfter);
        while (received < wanted && position < end)
            buffer[received++] = static_cast<uint8_t>(recording[position++]);
        if (received < wanted && position == stallAfter) {
            // A recorder that stopped answering: only an abort ends the wait
            // (a real minute at most, so that a fault cannot hang the tests).
            wake.wait_for(lock, std::chrono::seconds(60), [this] { return aborted; });
            return kOk;
        }
    } else if (erasing) {
        while (received < wanted && erased < eraseAnswer.size())
            buffer[received++] = static_cast<uint8_t>(eraseAnswer[erased++]);
    } else {
        while (received < wanted && !pending.empty()) {
            buffer[received++] = pending.front();
            pending.pop_front();
        }
    }
    if (received < wanted && !aborted) {
        inTimeout = true;
        lock.unlock();
        holter::clock().sleep(static_cast<int>(readTimeout));
        lock.lock();
        inTimeout = false;
    }
    return kOk;
}

void SimUsbRecorder::write(uint8_t byte, uint32_t& written)
{
    std::lock_guard lock(mutex);
    log_.push_back("write " + hex(byte));
    written = ++writes == shortWrite ? 0 : 1;
    if (byte != 0x01)
        starts = 0;
    if (byte != 0xA5)
        erases = 0;
    switch (byte) {
    case 0x01:
        if (++starts == 2) {
            streaming = true;
            position = 0;
        }
        break;
    case 0x02:
        streaming = false;
        erasing = false;
        break;
    case 0x04:
        if (header)
            pending.insert(pending.end(), header->begin(), header->end());
        break;
    case 0x05:
        for (const std::string& block : eventBlocks)
            pending.insert(pending.end(), block.begin(), block.end());
        break;
    case 0xA5:
        if (++erases == 3) {
            erasing = true;
            erased = 0;
        }
        break;
    default:
        break;
    }
}

void SimUsbRecorder::purge(uint32_t mask)
{
    std::lock_guard lock(mutex);
    log_.push_back("purge " + std::to_string(mask));
    if ((mask & kPurgeRx) != 0)
        pending.clear();
}

void SimUsbRecorder::abort()
{
    std::lock_guard lock(mutex);
    aborted = true;
    wake.notify_all();
}

void SimUsbRecorder::closed()
{
    std::lock_guard lock(mutex);
    log_.push_back("close");
    open_ = false;
    streaming = false;
}
