#pragma once
// Always-on precondition check: a failed check prints the condition with the
// unit and line and aborts, whatever the build type.
namespace holter::detail {
[[noreturn]] void checkFailed(const char* condition, const char* unit, int line) noexcept;
}

#define HOLTER_CHECK(cond, unit) \
    ((cond) ? static_cast<void>(0) : ::holter::detail::checkFailed(#cond, unit, __LINE__))
