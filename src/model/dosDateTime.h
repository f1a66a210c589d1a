#pragma once
// The zip format's DOS date and time (local time, two-second steps, years
// 1980 to 2107) to and from file times.
#include <cstdint>
#include <ctime>

namespace holter::dostime {

// Date in the high 16 bits, time in the low 16 bits. Times outside the DOS
// range are clamped to its first or last second.
uint32_t fromUnixTime(std::time_t t);

// The DOS date and time read as local time.
std::time_t toUnixTime(uint32_t dosDateTime);

} // namespace holter::dostime
