#pragma once
// The threads of one piece of work that can be sent to the background: each
// thread joins the group while it runs, and the group goes to the system's
// lowest scheduling and I/O priority (its threads then run only when no other
// program wants the processor or the disk) and back, as a whole, at any
// time, also for threads that join afterwards.
#include <sys/types.h>

#include <memory>

namespace holter {

class TThreadPriority {
public:
    // The group's state, held by its members as well as by the group: a
    // helper may start, or end, after the work that owns the group is gone.
    struct State;
    using Shared = std::shared_ptr<State>;

    // The calling thread in `group` (null: in none) for the member's life,
    // at the group's priority from the start.
    class Member {
    public:
        explicit Member(TThreadPriority* group);
        explicit Member(Shared group);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        Shared group;
        State* outer; // the thread's group before this one
        pid_t thread;
    };

    // The group the calling thread is a member of, or null: a helper thread
    // a member starts joins it too, or it would keep the lowest priority it
    // was born with after the group comes back.
    static Shared current();

    // The threads' own priority is the one of the thread making the group.
    TThreadPriority();
    TThreadPriority(const TThreadPriority&) = delete;
    TThreadPriority& operator=(const TThreadPriority&) = delete;

    // Every member at the lowest priority, or back at its own. False when the
    // system refused a change: going back up needs a right an ordinary user
    // may lack (a thread left at the lowest still runs whenever a processor
    // is free).
    bool setLowest(bool lowest);
    bool isLowest() const;

    // Whether the thread runs at the lowest scheduling and I/O priority.
    static bool atLowest(pid_t thread);

private:
    const Shared state;
};

} // namespace holter
