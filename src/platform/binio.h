#pragma once
// Little-endian put/get of the fixed-size fields of the binary files.
#include <bit>
#include <cstdint>
#include <cstring>

namespace holter::binio {

static_assert(std::endian::native == std::endian::little,
              "the binary file helpers assume a little-endian host");

template <typename T>
inline void put(unsigned char* p, T value) noexcept
{
    std::memcpy(p, &value, sizeof(T));
}

template <typename T>
inline T get(const unsigned char* p) noexcept
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

inline void putI16(unsigned char* p, int16_t v) noexcept { put(p, v); }
inline void putI32(unsigned char* p, int32_t v) noexcept { put(p, v); }
inline void putU32(unsigned char* p, uint32_t v) noexcept { put(p, v); }
inline void putF32(unsigned char* p, float v) noexcept { put(p, v); }
inline void putF64(unsigned char* p, double v) noexcept { put(p, v); }
inline int16_t getI16(const unsigned char* p) noexcept { return get<int16_t>(p); }
inline int32_t getI32(const unsigned char* p) noexcept { return get<int32_t>(p); }
inline uint32_t getU32(const unsigned char* p) noexcept { return get<uint32_t>(p); }
inline float getF32(const unsigned char* p) noexcept { return get<float>(p); }
inline double getF64(const unsigned char* p) noexcept { return get<double>(p); }

} // namespace holter::binio
