#pragma once
// A simulated parallel port with a recorder on it, installed for its
// lifetime in place of ppdev. The recorder follows the workstation's
// handshake: when the request line (control bit 1) rises it puts its next
// scripted byte on the data lines and raises its answer (status bit 7); when
// the request drops, the answer drops. It can stall (never answer again) or
// hold its answer raised. Like a real bidirectional port, a data read sees
// the recorder's byte only while control bit 5 turns the data lines to
// input; otherwise it reads back what the workstation last wrote. Every
// register write and every read other than the status polls is recorded.
#include "platform/fakeClock.h"
#include "platform/parport/parallelPort.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class SimParallelPort : public holter::parport::IParallelPortDriver {
public:
    SimParallelPort() { previous = holter::parport::setDriver(this); }
    ~SimParallelPort() override { holter::parport::setDriver(previous); }
    SimParallelPort(const SimParallelPort&) = delete;
    SimParallelPort& operator=(const SimParallelPort&) = delete;

    // The script, set before the port opens.
    holter::parport::OpenFailure openFailure = holter::parport::OpenFailure::None;
    std::string failureDetail;
    std::string bytes;                     // one byte per request, in order
    bool repeat = false;                   // start `bytes` again at its end, for ever
    size_t stallAfter = std::string::npos; // requests after this many bytes go unanswered
    size_t holdAfter = std::string::npos;  // the answer to this byte (1-based) never drops
    // Each status read moves this clock on, so waits pass their limits.
    holter::TFakeClock* clock = nullptr;
    int msPerStatusRead = 0;
    // Off for long transfers: the log would hold four entries per byte.
    bool logging = true;

    // "open LPT1 /dev/parport0", "C24" (control written), "D00" (data
    // written), "c" / "d" (control / data read), "release".
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex);
        return log_;
    }
    void clearCalls()
    {
        std::lock_guard lock(mutex);
        log_.clear();
    }
    // Bytes the recorder has put on the data lines.
    size_t sent() const { return sent_.load(); }
    int64_t statusReads() const { return statusReads_.load(); }
    bool isOpen() const { return open_.load(); }

    std::unique_ptr<holter::parport::IParallelPort> open(std::string_view portName, const std::string& devicePath,
                                                         holter::parport::OpenFailure& failure,
                                                         std::string& detail) override
    {
        log("open " + std::string(portName) + " " + devicePath);
        failure = openFailure;
        if (failure != holter::parport::OpenFailure::None) {
            detail = failureDetail;
            return nullptr;
        }
        open_ = true;
        return std::make_unique<Port>(*this, holter::parport::baseAddressOf(portName));
    }

private:
    class Port final : public holter::parport::IParallelPort {
    public:
        Port(SimParallelPort& sim, int base) : IParallelPort(base), sim(sim) {}
        ~Port() override
        {
            sim.log("release");
            sim.open_ = false;
        }

    protected:
        uint8_t readRegister(holter::parport::Register r) override { return sim.read(r); }
        void writeRegister(holter::parport::Register r, uint8_t value) override { sim.write(r, value); }

    private:
        SimParallelPort& sim;
    };

    static std::string hex(char kind, uint8_t v)
    {
        char s[4];
        std::snprintf(s, sizeof s, "%c%02X", kind, v);
        return s;
    }

    void log(std::string entry)
    {
        std::lock_guard lock(mutex);
        log_.push_back(std::move(entry));
    }

    uint8_t read(holter::parport::Register r)
    {
        using holter::parport::Register;
        switch (r) {
        case Register::Data:
            if (logging)
                log("d");
            return (control & holter::parport::kDataInput) ? lines : latch;
        case Register::Control:
            if (logging)
                log("c");
            return control;
        case Register::Status:
            statusReads_++;
            if (clock && msPerStatusRead)
                clock->advance(msPerStatusRead);
            return status;
        }
        return 0;
    }

    void write(holter::parport::Register r, uint8_t value)
    {
        using holter::parport::Register;
        if (r == Register::Data) {
            if (logging)
                log(hex('D', value));
            latch = value;
            return;
        }
        if (r != Register::Control)
            return;
        if (logging)
            log(hex('C', value));
        const bool wasRequest = control & holter::parport::kRequest;
        const bool request = value & holter::parport::kRequest;
        control = value;
        if (request && !wasRequest)
            answer();
        else if (!request && wasRequest && !holding)
            status &= static_cast<uint8_t>(~holter::parport::kAnswer);
    }

    void answer()
    {
        const size_t n = sent_.load();
        if (n >= stallAfter || bytes.empty() || (!repeat && n >= bytes.size()))
            return;
        lines = static_cast<uint8_t>(bytes[n % bytes.size()]);
        status |= holter::parport::kAnswer;
        sent_ = n + 1;
        holding = n + 1 == holdAfter;
    }

    mutable std::mutex mutex;
    std::vector<std::string> log_;
    uint8_t latch = 0; // driven by the workstation
    uint8_t lines = 0; // driven by the recorder
    uint8_t status = 0;
    uint8_t control = 0;
    bool holding = false;
    std::atomic<size_t> sent_{0};
    std::atomic<int64_t> statusReads_{0};
    std::atomic<bool> open_{false};
    holter::parport::IParallelPortDriver* previous = nullptr;
};
