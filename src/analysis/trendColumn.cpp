#include "analysis/trendColumn.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// The count of `unit` that reads back as exactly `number`, bit for bit (so
// -0 and anything between two counts are not).
bool countOf(double number, double unit, std::int32_t& count)
{
    if (!(unit > 0.0) || !std::isfinite(unit))
        return false;
    const double scaled = std::nearbyint(number / unit);
    if (!(scaled >= std::numeric_limits<std::int32_t>::min() && scaled <= std::numeric_limits<std::int32_t>::max()))
        return false;
    count = static_cast<std::int32_t>(scaled);
    return std::bit_cast<std::uint64_t>(count * unit) == std::bit_cast<std::uint64_t>(number);
}

} // namespace

TTrendColumn::TTrendColumn(const std::vector<double>& numbers)
{
    reserve(numbers.size());
    for (double x : numbers)
        push_back(x);
}

TTrendColumn::TTrendColumn(std::initializer_list<double> numbers) : TTrendColumn(std::vector<double>(numbers)) {}

void TTrendColumn::setUnit(double u)
{
    if (u == unit)
        return;
    if (!wide && !counts.empty())
        widen();
    unit = u;
}

void TTrendColumn::copyTo(double* out, std::size_t n) const
{
    if (wide) {
        std::copy_n(doubles.begin(), n, out);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = counts[i] * unit;
}

void TTrendColumn::push_back(double number)
{
    std::int32_t count = 0;
    if (!wide && !countOf(number, unit, count))
        widen();
    if (wide)
        doubles.push_back(number);
    else
        counts.push_back(count);
}

void TTrendColumn::reserve(std::size_t n)
{
    if (wide)
        doubles.reserve(n);
    else
        counts.reserve(n);
}

void TTrendColumn::clear()
{
    counts.clear();
    doubles = {};
    wide = false;
}

void TTrendColumn::widen()
{
    std::vector<double> made;
    made.reserve(std::max(counts.capacity(), counts.size() + 1));
    for (std::int32_t c : counts)
        made.push_back(c * unit);
    doubles = std::move(made);
    counts = {};
    wide = true;
}

TTrendColumn::const_iterator TTrendColumn::erase(const_iterator first, const_iterator last)
{
    const auto b = static_cast<std::ptrdiff_t>(first.index);
    const auto e = static_cast<std::ptrdiff_t>(last.index);
    if (wide)
        doubles.erase(doubles.begin() + b, doubles.begin() + e);
    else
        counts.erase(counts.begin() + b, counts.begin() + e);
    return {this, first.index};
}

void TTrendColumn::insert(const_iterator at, const_iterator first, const_iterator last)
{
    if (first == last)
        return;
    const auto where = static_cast<std::ptrdiff_t>(at.index);
    const TTrendColumn& from = *first.column;
    if (!wide && (from.wide || from.unit != unit))
        widen();
    if (!wide) {
        counts.insert(counts.begin() + where, from.counts.begin() + static_cast<std::ptrdiff_t>(first.index),
                      from.counts.begin() + static_cast<std::ptrdiff_t>(last.index));
        return;
    }
    std::vector<double> numbers;
    numbers.reserve(last.index - first.index);
    for (auto i = first; i != last; ++i)
        numbers.push_back(*i);
    doubles.insert(doubles.begin() + where, numbers.begin(), numbers.end());
}

bool operator==(const TTrendColumn& a, const TTrendColumn& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const TTrendColumn& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
