#include "platform/threadPriority.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace holter {

namespace {

// The kernel's I/O priority interface, which the C library does not wrap.
constexpr int kIoprioWhoProcess = 1; // a thread id on Linux
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioIdle = kIoprioClassIdle << kIoprioClassShift;

int ioPriorityOf(pid_t thread)
{
    return static_cast<int>(::syscall(SYS_ioprio_get, kIoprioWhoProcess, thread));
}

bool setIoPriority(pid_t thread, int value)
{
    return ::syscall(SYS_ioprio_set, kIoprioWhoProcess, thread, value) == 0;
}

} // namespace

struct TThreadPriority::State : std::enable_shared_from_this<State> {
    State() : ownPolicy(::sched_getscheduler(0)), ownIoPriority(ioPriorityOf(::gettid())) {}
    bool apply(pid_t thread, bool lowest) const;

    const int ownPolicy;
    const int ownIoPriority;
    mutable std::mutex mutex;
    std::vector<pid_t> threads;
    bool lowest = false;
};

namespace {

// Kept alive by the thread's own member while it is set.
thread_local TThreadPriority::State* currentGroup = nullptr;

} // namespace

TThreadPriority::Shared TThreadPriority::current()
{
    return currentGroup ? currentGroup->shared_from_this() : nullptr;
}

TThreadPriority::TThreadPriority() : state(std::make_shared<State>()) {}

TThreadPriority::Member::Member(TThreadPriority* group) : Member(group ? group->state : nullptr) {}

TThreadPriority::Member::Member(Shared group) : group(std::move(group)), outer(currentGroup), thread(::gettid())
{
    if (!this->group)
        return;
    State& joined = *this->group;
    currentGroup = &joined;
    const std::lock_guard lock(joined.mutex);
    // A thread made by a member inherits the lowest: it is set either way.
    joined.apply(thread, joined.lowest);
    joined.threads.push_back(thread);
}

TThreadPriority::Member::~Member()
{
    if (!group)
        return;
    currentGroup = outer;
    const std::lock_guard lock(group->mutex);
    std::erase(group->threads, thread);
}

bool TThreadPriority::State::apply(pid_t thread, bool lowest) const
{
    const sched_param none{};
    if (lowest)
        return (::sched_setscheduler(thread, SCHED_IDLE, &none) == 0) & setIoPriority(thread, kIoprioIdle);
    // Unknown values of its own (the calls failed) are the defaults.
    const bool io = setIoPriority(thread, std::max(ownIoPriority, 0));
    return io & (::sched_setscheduler(thread, ownPolicy >= 0 ? ownPolicy : SCHED_OTHER, &none) == 0);
}

bool TThreadPriority::setLowest(bool lowest)
{
    const std::lock_guard lock(state->mutex);
    state->lowest = lowest;
    bool ok = true;
    for (const pid_t thread : state->threads)
        ok &= state->apply(thread, lowest);
    return ok;
}

bool TThreadPriority::isLowest() const
{
    const std::lock_guard lock(state->mutex);
    return state->lowest;
}

bool TThreadPriority::atLowest(pid_t thread)
{
    return ::sched_getscheduler(thread) == SCHED_IDLE && ioPriorityOf(thread) == kIoprioIdle;
}

} // namespace holter
