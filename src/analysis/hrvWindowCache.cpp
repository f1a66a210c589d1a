#include "analysis/hrvWindowCache.h"

#include "analysis/hrvMeasures.h"
#include "analysis/trend.h"

#include <algorithm>

void THRVWindowCache::compare(const TTrend& nnNow, const TTrend& diffNow)
{
    nn = &nnNow;
    diff = &diffNow;
}

bool THRVWindowCache::sameSlice(const Series& before, const TTrend& now, double from, double to)
{
    const hrv::Window a = hrv::timeWindow(before.times, from, to);
    const hrv::Window b = hrv::timeWindow(now.times, from, to);
    if (a.count != b.count)
        return false;
    if (a.count <= 0)
        return true;
    // The figures of a window depend on its values alone.
    const auto first = before.values.begin() + a.first;
    return std::equal(first, first + a.count, now.values.begin() + b.first);
}

bool THRVWindowCache::unchanged(double from, double to) const
{
    return kept && nn && diff && from < to && sameSlice(lastNN, *nn, from, to) && sameSlice(lastDiff, *diff, from, to);
}

void THRVWindowCache::keep()
{
    if (!nn || !diff)
        return;
    // Copied into the vectors already held: a day's series in new ones
    // would be paged in afresh after every edit.
    auto copy = [](Series& to, const TTrend& from) {
        to.times.assign(from.times.begin(), from.times.end());
        to.values.assign(from.values.begin(), from.values.end());
    };
    copy(lastNN, *nn);
    copy(lastDiff, *diff);
    kept = true;
}

void THRVWindowCache::clear()
{
    kept = false;
    lastNN = {};
    lastDiff = {};
}
