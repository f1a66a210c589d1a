/*
 * Stores the points of a plain trend and of fixed-length group trends. TTrend keeps every finite
 * (time, value) pair in order. TGroupTrend maps each finite pair to the group holding its time and
 * lets each subclass fold the value into that group's figure through resetGroups and addToGroup.
 * setup must come before add, since it fixes the length and count that add checks against.
 * copyGroups takes over a span of groups, with their running state, from a trend of the same kind
 * and layout.
 */
#include "analysis/trend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace {

bool inRange(int i, std::size_t size)
{
    // A negative index is rejected before the cast, which would otherwise turn it into a huge
    // size.
    return i >= 0 && static_cast<std::size_t>(i) < size;
}

template <class V>
void resetTo(V& v, int count, typename V::value_type value)
{
    v.assign(static_cast<std::size_t>(count), value);
}

} // namespace

void TTrend::reset()
{
    times.clear();
    values.clear();
}

void TTrend::reserve(int points)
{
    const auto n = static_cast<std::size_t>(std::max(points, 0));
    times.reserve(n);
    values.reserve(n);
}

void TTrend::add(double time, double value)
{
    // Dropping the pair whole keeps times and values the same length.
    if (!std::isfinite(time) || !std::isfinite(value))
        return;
    times.push_back(time);
    values.push_back(value);
}

int TTrend::count() const
{
    return static_cast<int>(times.size());
}

double TTrend::getTime(int i) const
{
    // An out-of-range index reads as 0 rather than failing.
    return inRange(i, times.size()) ? times[static_cast<std::size_t>(i)] : 0.0;
}

double TTrend::getValue(int i) const
{
    return inRange(i, values.size()) ? values[static_cast<std::size_t>(i)] : 0.0;
}

void TTrend::valuesInto(std::vector<double>& out) const
{
    const auto n = static_cast<std::size_t>(std::max(count(), 0));
    out.assign(n, 0.0);
    // The copy is bounded by both sizes, so a shorter values store leaves trailing zeros.
    values.copyTo(out.data(), std::min(n, values.size()));
}

double trendLineValue(const TTrend& trend, int i)
{
    const double v = trend.getValue(i);
    // A value of exactly 0, which an empty group holds, becomes NaN; a true reading of 0 does too.
    return v == 0.0 ? std::numeric_limits<double>::quiet_NaN() : v;
}

bool trendHasReading(const TTrend& trend, int i)
{
    if (i < 0 || i >= trend.count())
        return false;
    if (trend.getValue(i) != 0.0)
        return true;
    const auto* avg = dynamic_cast<const TAvgGroupTrend*>(&trend);
    // Only a mean trend can tell a real 0 apart, from its group's count: an ST minute averaging
    // exactly 0 mm over some beats still counts.
    return avg && inRange(i, avg->counts.size()) && avg->counts[static_cast<std::size_t>(i)] > 0;
}

void TGroupTrend::setup(double length, int count)
{
    groupLength = length;
    groupCount = std::max(count, 0);
    groupValues.resize(static_cast<std::size_t>(groupCount), 0.0);
    resetGroups();
}

void TGroupTrend::reset()
{
    resetGroups();
}

void TGroupTrend::add(double time, double value)
{
    if (!std::isfinite(time) || !std::isfinite(value))
        return;
    // Truncation toward zero, checked in double so a huge quotient cannot
    // overflow the conversion.
    const double g = std::trunc(time / groupLength);
    // With a length of 0, the quotient is infinite or NaN and fails this test; at 60 s, a time of
    // 125 s gives group 2.
    if (!(g >= 0.0 && g < static_cast<double>(groupCount)))
        return;
    addToGroup(static_cast<int>(g), value);
}

int TGroupTrend::count() const
{
    return groupCount;
}

double TGroupTrend::getTime(int i) const
{
    // The group's start time, given even beyond the group count.
    return i * groupLength;
}

double TGroupTrend::getValue(int i) const
{
    return inRange(i, groupValues.size()) ? groupValues[static_cast<std::size_t>(i)] : 0.0;
}

void TGroupTrend::valuesInto(std::vector<double>& out) const
{
    const auto n = static_cast<std::size_t>(std::max(count(), 0));
    out.assign(n, 0.0);
    std::copy_n(groupValues.begin(), std::min(n, groupValues.size()), out.begin());
}

void TCountGroupTrend::resetGroups()
{
    resetTo(groupValues, groupCount, 0.0);
}

void TCountGroupTrend::addToGroup(int g, double)
{
    groupValues[static_cast<std::size_t>(g)] += 1.0;
}

void TSumGroupTrend::resetGroups()
{
    resetTo(groupValues, groupCount, 0.0);
}

void TSumGroupTrend::addToGroup(int g, double x)
{
    groupValues[static_cast<std::size_t>(g)] += x;
}

void TAvgGroupTrend::resetGroups()
{
    resetTo(groupValues, groupCount, 0.0);
    resetTo(sums, groupCount, 0.0);
    resetTo(counts, groupCount, 0);
}

void TAvgGroupTrend::addToGroup(int g, double x)
{
    const auto i = static_cast<std::size_t>(g);
    sums[i] += x;
    counts[i] += 1;
    // A running mean: 0.1 and then 0.3 give 0.2.
    groupValues[i] = sums[i] / counts[i];
}

void TStDevGroupTrend::resetGroups()
{
    resetTo(groupValues, groupCount, 0.0);
    resetTo(sums, groupCount, 0.0);
    resetTo(squares, groupCount, 0.0);
    resetTo(counts, groupCount, 0);
}

void TStDevGroupTrend::addToGroup(int g, double x)
{
    const auto i = static_cast<std::size_t>(g);
    sums[i] += x;
    squares[i] += x * x;
    counts[i] += 1;
    const double n = counts[i];
    // This is the population variance from the two sums: values 1 and 3 give (10 - 16 / 2) / 2 =
    // 1, so a deviation of 1. Rounding that leaves it at or below 0 gives 0.
    const double variance = (squares[i] - sums[i] * sums[i] / n) / n;
    groupValues[i] = variance > 0.0 ? std::sqrt(variance) : 0.0;
}

void TMedianGroupTrend::resetGroups()
{
    resetTo(groupValues, groupCount, 0.0);
    lists.assign(static_cast<std::size_t>(groupCount), {});
    filling = -1;
}

void TMedianGroupTrend::addToGroup(int g, double x)
{
    // Values come in time order: a group is whole once the next one starts,
    // and its list gives back the spare room its growth left (a third of
    // the lists of a long recording), for the next group to grow into.
    if (g != filling && filling >= 0 && std::size_t(filling) < lists.size())
        lists[std::size_t(filling)].shrink_to_fit();
    filling = g;
    auto& list = lists[static_cast<std::size_t>(g)];
    // The list stays sorted; an even count takes the upper middle value, so 1, 2, 3, 4 gives 3.
    list.insert(std::lower_bound(list.begin(), list.end(), x), x);
    groupValues[static_cast<std::size_t>(g)] = list[list.size() / 2];
}

bool TGroupTrend::copyGroups(const TGroupTrend& from, int first, int end)
{
    // The typeid test is what lets copyGroupState cast `from` to its own type; on a mismatch
    // nothing is copied.
    if (typeid(from) != typeid(*this) || from.groupLength != groupLength || from.groupCount != groupCount)
        return false;
    first = std::max(first, 0);
    end = std::min(end, groupCount);
    for (int g = first; g < end; ++g) {
        const auto i = static_cast<std::size_t>(g);
        groupValues[i] = from.groupValues[i];
        copyGroupState(from, i);
    }
    return true;
}

void TAvgGroupTrend::copyGroupState(const TGroupTrend& from, std::size_t i)
{
    const auto& f = static_cast<const TAvgGroupTrend&>(from);
    sums[i] = f.sums[i];
    counts[i] = f.counts[i];
}

void TStDevGroupTrend::copyGroupState(const TGroupTrend& from, std::size_t i)
{
    const auto& f = static_cast<const TStDevGroupTrend&>(from);
    sums[i] = f.sums[i];
    squares[i] = f.squares[i];
    counts[i] = f.counts[i];
}

void TMedianGroupTrend::copyGroupState(const TGroupTrend& from, std::size_t i)
{
    lists[i] = static_cast<const TMedianGroupTrend&>(from).lists[i];
}
