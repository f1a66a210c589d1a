#include "analysis/hrvWindowCache.h"

#include "analysis/hrvMeasures.h"
#include "analysis/trend.h"

#include <cstring>

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
}

} // namespace

void THRVWindowCache::compare(const TTrend& nnNow, const TTrend& diffNow)
{
    nn = &nnNow;
    diff = &diffNow;
    asked.clear();
}

THRVWindowCache::Digest THRVWindowCache::digestOf(double from, double to) const
{
    // The figures of a window depend on its values alone. The window never
    // wraps (unchanged takes from < to only), so its points run on.
    Digest d{0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL};
    for (const TTrend* series : {nn, diff}) {
        const hrv::Window w = hrv::timeWindow(series->times, from, to);
        const int count = w.count > 0 ? w.count : 0;
        d.a = mix(d.a, static_cast<std::uint64_t>(count));
        d.b = mix(d.b, ~static_cast<std::uint64_t>(count));
        for (int i = w.first; i < w.first + count; ++i) {
            const double value = series->values[static_cast<std::size_t>(i)];
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            d.a = mix(d.a, bits);
            d.b = mix(d.b ^ 0x3c6ef372fe94f82bULL, bits);
        }
    }
    return d;
}

bool THRVWindowCache::unchanged(double from, double to)
{
    if (!nn || !diff || !(from < to))
        return false;
    const Digest now = digestOf(from, to);
    asked[{from, to}] = now;
    const auto it = kept.find({from, to});
    return it != kept.end() && it->second == now;
}

void THRVWindowCache::keep()
{
    if (!nn || !diff)
        return;
    kept = std::move(asked);
    asked.clear();
}

void THRVWindowCache::clear()
{
    kept.clear();
    asked.clear();
}
