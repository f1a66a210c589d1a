#include "platform/clock.h"
#include "platform/fakeClock.h"

#include <gtest/gtest.h>

#include <thread>

// A device wait written against the installed clock, as the recorder links
// poll: under the fake a 30-second wait ends at once, also on another thread.
TEST(Clock, AnInstalledFakeMovesTimeAtOnceForEveryThreadAndIsRestored)
{
    holter::IClock* system = &holter::clock();
    holter::TFakeClock fake(1000);
    {
        holter::ScopedClock installed(fake);
        int polls = 0;
        std::thread worker([&] {
            holter::IClock& c = holter::clock();
            const int64_t start = c.milliseconds();
            while (c.milliseconds() - start < 30000) {
                c.sleep(100);
                ++polls;
            }
        });
        worker.join();
        EXPECT_EQ(polls, 300);
        EXPECT_EQ(fake.milliseconds(), 31000);
        EXPECT_EQ(fake.sleepCount(), 300);
    }
    EXPECT_EQ(&holter::clock(), system);

    // The system clock really waits.
    const int64_t before = system->milliseconds();
    system->sleep(20);
    EXPECT_GE(system->milliseconds() - before, 20);
}
