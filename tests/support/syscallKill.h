#pragma once
// Runs work in a child process and kills it (SIGKILL, as a crash or a
// power switch would end the program) as it enters a chosen system call:
// the Nth call that a predicate picks, told by the file it touches. The
// child is traced by the parent (ptrace), so nothing in the code under test
// knows where it stops, and the call itself never runs.
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

namespace syscallkill {

// A storage call as the child enters it.
struct Call {
    enum Kind { Other, Write, Sync, Rename, Unlink };
    Kind kind = Other;
    // The file written or synced (its descriptor's target), the new name of
    // a rename, the name removed.
    std::string path;
};

enum class Outcome { Killed, Finished, Failed };

namespace detail {

inline std::string fdPath(pid_t pid, uint64_t fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", static_cast<int>(pid), static_cast<unsigned long long>(fd));
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

inline std::string childText(pid_t pid, uint64_t address)
{
    std::string out;
    char buffer[256];
    while (out.size() < PATH_MAX) {
        iovec local{buffer, sizeof buffer};
        iovec remote{reinterpret_cast<void*>(address + out.size()), sizeof buffer};
        const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (n <= 0)
            break;
        const std::string piece(buffer, static_cast<size_t>(n));
        const size_t end = piece.find('\0');
        out += piece.substr(0, end);
        if (end != std::string::npos)
            break;
    }
    return out;
}

inline Call describe(pid_t pid, const __ptrace_syscall_info& info)
{
    const auto& a = info.entry.args;
    Call call;
    switch (info.entry.nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
        call = {Call::Write, fdPath(pid, a[0])};
        break;
    case SYS_fsync:
    case SYS_fdatasync:
        call = {Call::Sync, fdPath(pid, a[0])};
        break;
#ifdef SYS_rename
    case SYS_rename:
        call = {Call::Rename, childText(pid, a[1])};
        break;
#endif
    case SYS_renameat:
    case SYS_renameat2:
        call = {Call::Rename, childText(pid, a[3])};
        break;
#ifdef SYS_unlink
    case SYS_unlink:
        call = {Call::Unlink, childText(pid, a[0])};
        break;
#endif
    case SYS_unlinkat:
        call = {Call::Unlink, childText(pid, a[1])};
        break;
    default:
        break;
    }
    return call;
}

// Forks a child that waits for its tracer, then runs `work` and ends with
// 0, or 2 when `work` raised, without destructors or flushes (as the
// program would end). The child, stopped at its start and traced; -1 when
// it could not be made or traced.
inline pid_t startTraced(const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        raise(SIGSTOP);
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    return child;
}

// Lets the traced child run to its next system-call stop (entry or exit):
// true with `info` filled; false once the child ended (`status` says how)
// or could no longer be waited for (`status` -1).
inline bool nextCallStop(pid_t child, int& status, __ptrace_syscall_info& info)
{
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
        deliver = 0;
        if (waitpid(child, &status, 0) != child) {
            status = -1;
            return false;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return false;
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
            continue;
        }
        info = {};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) > 0)
            return true;
    }
}

} // namespace detail

// Runs `work` in a child and kills it at the first call `stopAt` answers
// true for (it sees every storage call, in order, and may keep state).
// Finished when the child ends by itself (Failed when `work` threw or the
// child could not be traced).
inline Outcome runKilledAt(const std::function<void()>& work, std::function<bool(const Call&)> stopAt)
{
    const pid_t child = detail::startTraced(work);
    if (child < 0)
        return Outcome::Failed;
    int status = 0;
    __ptrace_syscall_info info{};
    while (detail::nextCallStop(child, status, info)) {
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        const Call call = detail::describe(child, info);
        if (call.kind != Call::Other && stopAt(call)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return Outcome::Killed;
        }
    }
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Finished : Outcome::Failed;
}

// What runFailingAt saw: whether the child was traced to its end, whether
// the chosen call came and was failed, and how the child ended (0 `work`
// returned, 2 it raised, else its own exit).
struct FailedRun {
    bool traced = false;
    bool failed = false;
    int exitCode = -1;
    bool threw() const { return exitCode == 2; }
};

// How many of the calls `failAt` picks fail: the first (a disk that refuses
// once), or each of them (a disk failing from then on).
enum class Failing { Once, Each };

// Runs `work` in a child, as runKilledAt does, but the first call `failAt`
// answers true for (or each, `Failing::Each`) does not run: it returns the
// error `errorNumber` and the child goes on. x86-64 only: elsewhere nothing
// is traced.
inline FailedRun runFailingAt(const std::function<void()>& work, std::function<bool(const Call&)> failAt,
                              int errorNumber, Failing failing_ = Failing::Once)
{
    FailedRun run;
#if defined(__x86_64__)
    const pid_t child = detail::startTraced(work);
    if (child < 0)
        return run;
    int status = 0;
    __ptrace_syscall_info info{};
    bool failing = false;
    while (detail::nextCallStop(child, status, info)) {
        user_regs_struct regs{};
        if (info.op == PTRACE_SYSCALL_INFO_EXIT && failing) {
            // The call that never ran returns the error.
            failing = false;
            ptrace(PTRACE_GETREGS, child, nullptr, &regs);
            regs.rax = static_cast<unsigned long long>(-static_cast<long long>(errorNumber));
            ptrace(PTRACE_SETREGS, child, nullptr, &regs);
            continue;
        }
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY || (run.failed && failing_ == Failing::Once))
            continue;
        const Call call = detail::describe(child, info);
        if (call.kind != Call::Other && failAt(call)) {
            // No such call: the kernel skips it.
            ptrace(PTRACE_GETREGS, child, nullptr, &regs);
            regs.orig_rax = static_cast<unsigned long long>(-1);
            ptrace(PTRACE_SETREGS, child, nullptr, &regs);
            failing = true;
            run.failed = true;
        }
    }
    if (status != -1 && WIFEXITED(status)) {
        run.traced = true;
        run.exitCode = WEXITSTATUS(status);
    }
#else
    (void)work;
    (void)failAt;
    (void)errorNumber;
    (void)failing_;
#endif
    return run;
}

// The Nth call of a kind on a file whose name ends with `suffix`.
inline std::function<bool(const Call&)> nth(Call::Kind kind, std::string suffix, int n = 1)
{
    return [kind, suffix = std::move(suffix), n, seen = 0](const Call& call) mutable {
        return call.kind == kind && call.path.ends_with(suffix) && ++seen == n;
    };
}

// The first call of a kind after `first` was seen.
inline std::function<bool(const Call&)> after(std::function<bool(const Call&)> first, Call::Kind kind)
{
    return [first = std::move(first), kind, reached = false](const Call& call) mutable {
        if (reached)
            return call.kind == kind;
        reached = first(call);
        return false;
    };
}

} // namespace syscallkill
