// A group of threads sent to the background and back: a helper thread that a
// member starts is born at the lowest priority and joins its group, so that
// it comes back with the group.
#include "platform/threadPriority.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

TEST(ThreadPriority, AHelperAMemberStartsComesBackWithTheGroup)
{
    EXPECT_EQ(holter::TThreadPriority::current(), nullptr);
    holter::TThreadPriority group;
    std::mutex mutex;
    std::condition_variable changed;
    pid_t helperId = 0;
    bool back = false;
    bool helperWasLowest = false;
    std::thread member([&] {
        const holter::TThreadPriority::Member in(&group);
        EXPECT_EQ(holter::TThreadPriority::current(), &group);
        group.setLowest(true);
        std::thread helper([&, joining = holter::TThreadPriority::current()] {
            const holter::TThreadPriority::Member alsoIn(joining);
            std::unique_lock lock(mutex);
            helperId = ::gettid();
            helperWasLowest = holter::TThreadPriority::atLowest(helperId);
            changed.notify_all();
            changed.wait(lock, [&] { return back; });
        });
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return helperId != 0; });
        }
        // Back from the background while the helper still runs.
        const bool raised = group.setLowest(false);
        if (::geteuid() == 0) {
            EXPECT_TRUE(raised);
            EXPECT_FALSE(holter::TThreadPriority::atLowest(helperId));
        }
        {
            const std::lock_guard lock(mutex);
            back = true;
        }
        changed.notify_all();
        helper.join();
    });
    member.join();
    EXPECT_TRUE(helperWasLowest);
    EXPECT_EQ(holter::TThreadPriority::current(), nullptr);
}
