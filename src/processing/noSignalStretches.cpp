#include "processing/noSignalStretches.h"

#include "model/signal.h"

#include <algorithm>
#include <cmath>

namespace {
// Raw samples are whole steps; a level held through resampling stays
// within a hair of itself.
constexpr double kLevelTolerance = 0.5;
constexpr int kMaxLeads = 4;
} // namespace

void TNoSignalStretches::start(TSignal* signal_)
{
    signal = signal_;
    leads = signal ? std::min(signal->channelCount, kMaxLeads) : 0;
    least = signal ? static_cast<std::int64_t>(std::ceil(leastSeconds * signal->samplingRate)) : 0;
    runStart = 0;
    scanned = 0;
    stretches.clear();
}

void TNoSignalStretches::restartRun(std::int64_t at, const double* values)
{
    runStart = at;
    for (int c = 0; c < leads; ++c)
        low[c] = high[c] = values[c];
}

void TNoSignalStretches::closeRun(std::int64_t end)
{
    if (least > 0 && end - runStart >= least)
        stretches.push_back({runStart, end});
}

void TNoSignalStretches::scan(int from, int to)
{
    if (!signal || leads == 0 || to <= from)
        return;
    if (from != scanned) {
        closeRun(scanned);
        runStart = from;
        scanned = from;
    }
    const int count = to - from;
    std::vector<double> samples(static_cast<std::size_t>(count) * leads);
    for (int c = 0; c < leads; ++c)
        signal->getSamples(c, from, count, samples.data() + static_cast<std::size_t>(c) * count);
    double values[kMaxLeads];
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = std::int64_t{from} + i;
        bool level = at > runStart;
        for (int c = 0; c < leads; ++c) {
            values[c] = samples[static_cast<std::size_t>(c) * count + i];
            level = level && std::max(high[c], values[c]) - std::min(low[c], values[c]) <= kLevelTolerance;
        }
        if (level) {
            for (int c = 0; c < leads; ++c) {
                low[c] = std::min(low[c], values[c]);
                high[c] = std::max(high[c], values[c]);
            }
            continue;
        }
        if (at > runStart)
            closeRun(at);
        restartRun(at, values);
    }
    scanned = to;
}

bool TNoSignalStretches::liesBetween(std::int64_t after, std::int64_t before) const
{
    auto longEnough = [&](std::int64_t first, std::int64_t end) {
        return std::min(end, before) - std::max(first, after + 1) >= least;
    };
    // The run under way counts as far as it was scanned.
    if (least > 0 && longEnough(runStart, scanned))
        return true;
    // Stretches are in order: the first that may reach past `after`.
    auto it = std::lower_bound(stretches.begin(), stretches.end(), after,
                               [](const Stretch& s, std::int64_t t) { return s.end <= t; });
    for (; it != stretches.end() && it->first < before; ++it)
        if (longEnough(it->first, it->end))
            return true;
    return false;
}
