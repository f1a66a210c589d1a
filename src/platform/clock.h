#pragma once
// Every pause, time-out and elapsed-time check of the device links reads one
// injectable clock, so tests of waits that last seconds on a real recorder
// run at once.
#include <cstdint>

namespace holter {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds of a steady clock; only differences mean anything.
    virtual int64_t milliseconds() = 0;
    // Pauses the calling thread for at least ms milliseconds (none for ms <= 0).
    virtual void sleep(int ms) = 0;
};

// The installed clock; the system's steady clock unless replaced. Safe to
// call from any thread.
IClock& clock();
// Installs a clock (null restores the system's); returns the previous one.
// Tests install before a worker starts and restore after it has ended.
IClock* setClock(IClock* clock);

} // namespace holter
