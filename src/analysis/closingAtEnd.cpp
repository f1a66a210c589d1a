/*
 * Applies each change to an event list, group trend, value or event and, when keeping, records a
 * closure that restores what was there before. undo replays those closures newest first, so
 * several changes to the same spot unwind back to the oldest saved state.
 */
#include "analysis/closingAtEnd.h"

#include "analysis/result.h"
#include "analysis/trend.h"

#include <cmath>

void TClosingAtEnd::append(TEventList& list, double time, double duration, double value)
{
    list.append(time, duration, value);
    keep([&list] { list.events.pop_back(); });
}

void TClosingAtEnd::add(TCountGroupTrend& trend, double time)
{
    addToSum(trend, time, 1.0);
}

void TClosingAtEnd::add(TSumGroupTrend& trend, double time, double value)
{
    addToSum(trend, time, value);
}

void TClosingAtEnd::addToSum(TGroupTrend& trend, double time, double value)
{
    // Group index of the time: 95 s with 30-s groups gives 3. A time outside the grid, or a NaN,
    // adds nothing and keeps no undo.
    const double g = std::trunc(time / trend.groupLength);
    if (!(g >= 0.0 && g < static_cast<double>(trend.groupValues.size())))
        return;
    const auto i = static_cast<std::size_t>(g);
    const double before = trend.groupValues[i];
    trend.add(time, value);
    keep([&trend, i, before] { trend.groupValues[i] = before; });
}

void TClosingAtEnd::add(TValue& total, double amount)
{
    const double before = total.value;
    total.value += amount;
    keep([&total, before] { total.value = before; });
}

void TClosingAtEnd::set(TEvent& event, double time, double duration, double value)
{
    const TEvent before = event;
    event.set(time, duration, value);
    keep([&event, before] { event.set(before.time, before.duration, before.value); });
}

void TClosingAtEnd::undo()
{
    for (auto it = undos.rbegin(); it != undos.rend(); ++it)
        (*it)();
    undos.clear();
}

