#include "platform/threadPriority.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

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

thread_local TThreadPriority* currentGroup = nullptr;

} // namespace

TThreadPriority* TThreadPriority::current()
{
    return currentGroup;
}

TThreadPriority::TThreadPriority() : ownPolicy(::sched_getscheduler(0)), ownIoPriority(ioPriorityOf(::gettid())) {}

TThreadPriority::Member::Member(TThreadPriority* group) : group(group), outer(currentGroup), thread(::gettid())
{
    if (!group)
        return;
    currentGroup = group;
    const std::lock_guard lock(group->mutex);
    // A thread made by a member inherits the lowest: it is set either way.
    group->apply(thread, group->lowest);
    group->threads.push_back(thread);
}

TThreadPriority::Member::~Member()
{
    if (!group)
        return;
    currentGroup = outer;
    const std::lock_guard lock(group->mutex);
    std::erase(group->threads, thread);
}

bool TThreadPriority::apply(pid_t thread, bool lowest) const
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
    const std::lock_guard lock(mutex);
    this->lowest = lowest;
    bool ok = true;
    for (const pid_t thread : threads)
        ok &= apply(thread, lowest);
    return ok;
}

bool TThreadPriority::isLowest() const
{
    const std::lock_guard lock(mutex);
    return lowest;
}

bool TThreadPriority::atLowest(pid_t thread)
{
    return ::sched_getscheduler(thread) == SCHED_IDLE && ioPriorityOf(thread) == kIoprioIdle;
}

} // namespace holter
