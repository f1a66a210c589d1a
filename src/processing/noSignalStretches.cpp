#include "processing/noSignalStretches.h"

#include <algorithm>
#include <cmath>

namespace {

int samplesFor(double seconds, int samplingRate)
{
    return std::max(1, static_cast<int>(std::ceil(seconds * samplingRate)) - 1);
}

} // namespace

int TNoSignalStretches::leastSamples(int samplingRate)
{
    return samplesFor(railSeconds, samplingRate);
}

void TNoSignalStretches::start(int leads_, int samplingRate)
{
    leads = std::max(0, leads_);
    least = samplesFor(leastSeconds, samplingRate);
    railLeast = leastSamples(samplingRate);
    runs.assign(static_cast<std::size_t>(leads), {});
    read = 0;
    stretches.clear();
    underWay = {};
}

void TNoSignalStretches::take(const TLeadStillness::Part* parts)
{
    if (leads == 0)
        return;
    read = parts[0].end;
    for (int c = 0; c < leads; ++c) {
        auto& own = runs[static_cast<std::size_t>(c)];
        // The run under way is replaced by what this part says of it.
        if (!own.empty() && own.back().end < 0)
            own.pop_back();
        const TLeadStillness::Part& part = parts[c];
        own.insert(own.end(), part.runs.begin(), part.runs.end());
        if (part.end - part.runStart >= railLeast)
            own.push_back({part.runStart, -1, false, part.runRailed});
    }
    // Every lead's fronts overlap or the earliest ending goes: what is left
    // of a lead is its runs still to meet the others'.
    underWay = {};
    for (;;) {
        std::int64_t first = 0, end = 0;
        int earliest = -1;
        bool open = false;
        bool railed = true;
        for (int c = 0; c < leads; ++c) {
            const auto& own = runs[static_cast<std::size_t>(c)];
            if (own.empty()) {
                // This lead's next run starts after `read - railLeast`: the
                // others' runs ended by then meet none of its own.
                for (auto& other : runs)
                    std::erase_if(other, [&](const Stretch& s) { return s.end >= 0 && s.end <= read - railLeast; });
                return;
            }
            const Stretch& s = own.front();
            const std::int64_t e = s.end < 0 ? read : s.end;
            railed = railed && s.railed;
            if (c == 0 || s.first > first)
                first = s.first;
            if (earliest < 0 || e < end) {
                end = e;
                earliest = c;
                open = s.end < 0;
            }
        }
        const Stretch joint{first, end, false, railed};
        if (open) {
            if (end - first >= needs(joint))
                underWay = joint;
            return;
        }
        if (end - first >= needs(joint))
            stretches.push_back(joint);
        auto& own = runs[static_cast<std::size_t>(earliest)];
        own.erase(own.begin());
    }
}

bool TNoSignalStretches::liesBetween(std::int64_t after, std::int64_t before) const
{
    auto longEnough = [&](const Stretch& s) {
        return s.first >= 0 && std::min(s.end, before) - std::max(s.first, after + 1) >= needs(s);
    };
    if (longEnough(underWay))
        return true;
    // Stretches are in order: the first that may reach past `after`.
    auto it = std::lower_bound(stretches.begin(), stretches.end(), after,
                               [](const Stretch& s, std::int64_t t) { return s.end <= t; });
    for (; it != stretches.end() && it->first < before; ++it)
        if (longEnough(*it))
            return true;
    return false;
}
