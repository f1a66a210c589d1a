#pragma once
// A clock for tests: time stands still until someone sleeps or advances it,
// and a sleep moves the time at once instead of waiting.
#include "platform/clock.h"

#include <atomic>
#include <functional>

namespace holter {

class TFakeClock : public IClock {
public:
    explicit TFakeClock(int64_t start = 0) : now(start) {}

    int64_t milliseconds() override { return now.load(); }
    void sleep(int ms) override
    {
        if (ms > 0)
            now += ms;
        sleeps++;
        if (onSleep)
            onSleep(ms);
    }
    void advance(int64_t ms) { now += ms; }
    int sleepCount() const { return sleeps.load(); }

    // Runs after each sleep, on the sleeping thread (a test can change the
    // world a device waits for).
    std::function<void(int ms)> onSleep;

private:
    std::atomic<int64_t> now;
    std::atomic<int> sleeps{0};
};

// Installs a clock for a scope and restores the previous one.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) : previous(setClock(&clock)) {}
    ~ScopedClock() { setClock(previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    IClock* previous;
};

} // namespace holter
