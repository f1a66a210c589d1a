#pragma once
// A source that plays a script of reads, for the worker and the acquisition
// dialog. A step can deliver bytes, fail, throw, or block until the test
// releases it or the worker aborts it. Calls are logged by name.
#include "platform/errors.h"
#include "recorders/source.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class ScriptedSource : public TSource {
public:
    enum class Kind { Bytes, Negative, Oversized, Throw, ThrowUnknown, Block };
    struct Step {
        Kind kind = Kind::Bytes;
        std::string bytes; // delivered by Bytes, and by Block once released
        std::string text;  // thrown by Throw
    };

    static Step bytes(std::string b) { return {Kind::Bytes, std::move(b), {}}; }
    static Step negative() { return {Kind::Negative, {}, {}}; }
    // Claims one byte more than the caller's buffer holds.
    static Step oversized() { return {Kind::Oversized, {}, {}}; }
    static Step thrown(std::string text) { return {Kind::Throw, {}, std::move(text)}; }
    static Step unknown() { return {Kind::ThrowUnknown, {}, {}}; }
    static Step block(std::string b = {}) { return {Kind::Block, std::move(b), {}}; }

    explicit ScriptedSource(std::vector<Step> steps = {}, int channels = 3, int rate = 250)
        : steps(steps.begin(), steps.end()), total(static_cast<int>(steps.size())), channels(channels), rate(rate)
    {
    }
    // The operation ("open", "isActive", "getProgress", "close") that throws
    // throwText instead of answering.
    std::string throwIn;
    std::string throwText;

    void open() override { call("open"); }
    bool isActive() override
    {
        call("isActive");
        std::lock_guard lock(m);
        return !steps.empty();
    }
    int getProgress() override
    {
        call("getProgress");
        std::lock_guard lock(m);
        return total == 0 ? 100 : (total - static_cast<int>(steps.size())) * 100 / total;
    }
    int read(void* buffer, int n) override
    {
        call("read");
        std::unique_lock lock(m);
        if (steps.empty())
            return 0;
        const Step s = steps.front();
        steps.pop_front();
        switch (s.kind) {
        case Kind::Negative:
            return -1;
        case Kind::Oversized:
            return n + 1;
        case Kind::Throw:
            throw holter::HolterError(s.text);
        case Kind::ThrowUnknown:
            throw 42;
        case Kind::Block:
            inBlock = true;
            cv.wait(lock, [this] { return released || aborted; });
            inBlock = false;
            released = false;
            if (aborted)
                return 0;
            break;
        case Kind::Bytes:
            break;
        }
        const int c = std::min(n, static_cast<int>(s.bytes.size()));
        std::memcpy(buffer, s.bytes.data(), static_cast<size_t>(c));
        // What did not fit comes with the next read.
        if (c < static_cast<int>(s.bytes.size()))
            steps.push_front(bytes(s.bytes.substr(static_cast<size_t>(c))));
        return c;
    }
    void close() override { call("close"); }
    void abort() override
    {
        std::lock_guard lock(m);
        aborted = true;
        cv.notify_all();
    }

    int getChannelCount() override { return channels; }
    int getSamplingRate() override { return rate; }
    int getBytesPerSample() override { return 1; }
    int getBitsPerSample() override { return 8; }
    double getMinValue() override { return -4.0; }
    double getMaxValue() override { return 4.0; }

    // Lets a blocked read go on and deliver its bytes.
    void release()
    {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
    bool isBlocked() const { return inBlock; }
    bool wasAborted()
    {
        std::lock_guard lock(m);
        return aborted;
    }
    bool called(const std::string& name)
    {
        std::lock_guard lock(m);
        for (const auto& c : calls)
            if (c == name)
                return true;
        return false;
    }

private:
    void call(const char* name)
    {
        {
            std::lock_guard lock(m);
            calls.emplace_back(name);
        }
        if (throwIn == name)
            throw holter::HolterError(throwText);
    }

    std::mutex m;
    std::condition_variable cv;
    std::deque<Step> steps;
    std::vector<std::string> calls;
    int total;
    int channels;
    int rate;
    bool released = false;
    bool aborted = false;
    std::atomic<bool> inBlock{false};
};
