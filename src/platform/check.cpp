#include "platform/check.h"

#include <cstdio>
#include <cstdlib>

namespace holter::detail {

void checkFailed(const char* condition, const char* unit, int line) noexcept
{
    std::fprintf(stderr, "Assertion failed: %s, %s line %d\n", condition, unit, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace holter::detail
