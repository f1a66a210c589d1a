// A group of threads sent to the background and back: a helper thread that a
// member starts is born at the lowest priority and joins its group, so that
// it comes back with the group.
#include "platform/threadPriority.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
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
        EXPECT_NE(holter::TThreadPriority::current(), nullptr);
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

// A helper a member started may first run, or still run, once the work that
// owned the group has ended and taken the group with it (the beat list's
// helper outlives the processing run): it must touch nothing of it then.
enum class GroupEnds { BeforeTheHelperJoins, WhileTheHelperIsIn };

class ThreadPriorityGroupEnds : public testing::TestWithParam<GroupEnds> {};

TEST_P(ThreadPriorityGroupEnds, AHelperOutlivingItsGroupTouchesNothingFreed)
{
    const bool joinsFirst = GetParam() == GroupEnds::WhileTheHelperIsIn;
    std::promise<void> joined;
    std::promise<void> groupGone;
    std::thread helper;
    {
        auto group = std::make_unique<holter::TThreadPriority>();
        const holter::TThreadPriority::Member in(group.get());
        helper = std::thread([joinsFirst, &joined, gone = groupGone.get_future(),
                              joining = holter::TThreadPriority::current()] {
            if (!joinsFirst)
                gone.wait();
            {
                const holter::TThreadPriority::Member alsoIn(joining);
                EXPECT_NE(holter::TThreadPriority::current(), nullptr);
                joined.set_value();
                if (joinsFirst)
                    gone.wait();
            }
            EXPECT_EQ(holter::TThreadPriority::current(), nullptr);
        });
        if (joinsFirst)
            joined.get_future().wait();
    }
    groupGone.set_value();
    helper.join();
    EXPECT_EQ(holter::TThreadPriority::current(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ThreadPriority, ThreadPriorityGroupEnds,
                         testing::Values(GroupEnds::BeforeTheHelperJoins, GroupEnds::WhileTheHelperIsIn));
