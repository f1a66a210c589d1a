#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace holter {
namespace {

class SystemClock final : public IClock {
public:
    int64_t milliseconds() override
    {
        using namespace std::chrono;
        return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleep(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

SystemClock systemClock;
// A worker thread reads it while a test may install another.
std::atomic<IClock*> installed{nullptr};

} // namespace

IClock& clock()
{
    IClock* c = installed.load();
    return c ? *c : systemClock;
}

IClock* setClock(IClock* clock)
{
    return installed.exchange(clock);
}

} // namespace holter
