#pragma once
// A benchmark runs on its full input under `make bench`, and on a small one
// when HOLTER_BENCH_SMOKE is set: `make test` runs every benchmark program
// that way once, so one that no longer builds or runs fails there.
#include <cstdlib>

namespace holter::bench {

inline bool smoke()
{
    static const bool on = std::getenv("HOLTER_BENCH_SMOKE") != nullptr;
    return on;
}

// The full size, or the small one in a smoke run.
template <class T>
T sized(T full, T small)
{
    return smoke() ? small : full;
}

} // namespace holter::bench
