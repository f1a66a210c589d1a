#include "processing/leadStillness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Not a sample value: the first sample read starts a run.
constexpr int kNoValue = 1000;

} // namespace

int TLeadStillness::tileLength(int samplingRate)
{
    return std::max(1, static_cast<int>(std::lround(tileSeconds * samplingRate)));
}

double TLeadStillness::stillSteps(double lsb)
{
    return lsb > 0.0 ? std::max(1.0, stillMv / lsb) : 1.0;
}

TLeadStillness::TLeadStillness(int samplingRate, double lsb, int leastRun_, std::int64_t first)
    : tile(tileLength(samplingRate)), steps(stillSteps(lsb)), wholeSteps(static_cast<int>(std::floor(steps))),
      leastRun(std::max(1, leastRun_)), next(first), runValue(kNoValue), runStart(first),
      currentTile(static_cast<std::size_t>(tile)), previousTile(static_cast<std::size_t>(tile)),
      tileIndex((first + tile - 1) / tile), levels(static_cast<std::size_t>(leastTiles)),
      moved(static_cast<std::size_t>(leastTiles)), measured(static_cast<std::size_t>(leastTiles), -1)
{
}

void TLeadStillness::read(const signed char* samples, int count, Part& part)
{
    if (count > 0) {
        readRuns(samples, count, part);
        readTiles(samples, count, part);
        next += count;
    }
    part.end = next;
    part.runStart = runStart;
    part.runRailed = atRail(runValue);
    part.stillOpen = stillFirst >= 0 ? Stretch{stillFirst * tile, stillEnd * tile, stillHums} : Stretch{};
}

void TLeadStillness::join(Part& part, Part&& later)
{
    part.runs.insert(part.runs.end(), later.runs.begin(), later.runs.end());
    part.still.insert(part.still.end(), later.still.begin(), later.still.end());
    part.end = later.end;
    part.runStart = later.runStart;
    part.runRailed = later.runRailed;
    part.stillOpen = later.stillOpen;
}

void TLeadStillness::readRuns(const signed char* x, int count, Part& part)
{
    // The run under way goes on as long as its value does.
    int i = 0;
    while (i < count && x[i] == runValue)
        ++i;
    if (i == count)
        return;
    if (next + i - runStart >= leastRun)
        part.runs.push_back({runStart, next + i, false, atRail(runValue)});
    // The run the samples end with, carried over to the next call.
    int last = count - 1;
    while (last > i && x[last - 1] == x[count - 1])
        --last;
    // Runs long enough between them: each holds two samples `step` apart,
    // the first at a multiple of `step` past where the last run left off,
    // so only those are compared; a pair that matches is followed out.
    const int step = std::max(1, leastRun / 2);
    for (int probe = i; probe + step < last;) {
        const int v = x[probe];
        if (x[probe + step] != v) {
            probe += step;
            continue;
        }
        int to = probe;
        while (to + 1 < last && x[to + 1] == v)
            ++to;
        if (to < probe + step) { // alike by chance
            probe += step;
            continue;
        }
        int from = probe;
        while (from > i && x[from - 1] == v)
            --from;
        if (to + 1 - from >= leastRun)
            part.runs.push_back({next + from, next + to + 1, false, atRail(v)});
        probe = to + 1;
    }
    runStart = next + last;
    runValue = x[count - 1];
}

void TLeadStillness::readTiles(const signed char* x, int count, Part& part)
{
    int i = 0;
    // Samples before the first whole tile are in no tile.
    if (filled == 0 && next < tileIndex * tile)
        i = static_cast<int>(std::min<std::int64_t>(count, tileIndex * tile - next));
    while (i < count) {
        if (filled > 0 || count - i < tile) {
            const int take = std::min(tile - filled, count - i);
            std::copy(x + i, x + i + take, currentTile.begin() + filled);
            filled += take;
            i += take;
            if (filled < tile)
                break;
            filled = 0;
            endTile(currentTile.data(), part);
        } else {
            endTile(x + i, part);
            i += tile;
        }
    }
}

void TLeadStillness::keepLevel(std::int64_t index, const signed char* samples)
{
    const auto at = static_cast<std::size_t>(index % leastTiles);
    if (measured[at] == index)
        return;
    int sum = 0;
    int low = samples[0], high = low;
    for (int i = 0; i < tile; ++i) {
        const int v = samples[i];
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    levels[at] = static_cast<float>(double(sum) / tile);
    moved[at] = high - low > wholeSteps;
    measured[at] = index;
}

void TLeadStillness::endTile(const signed char* samples, Part& part)
{
    bool still = havePrevious;
    for (int i = 0; still && i < tile; ++i)
        still = std::abs(samples[i] - previousTile[static_cast<std::size_t>(i)]) <= wholeSteps;
    const std::int64_t k = tileIndex;
    if (still) {
        keepLevel(k - 1, previousTile.data());
        keepLevel(k, samples);
    }
    stillInRow = still ? stillInRow + 1 : 0;

    // A tile that moves ends the stretch under way, unless the next still
    // tiles may yet join it with this one as their first.
    if (!still && stillFirst >= 0 && k > stillEnd) {
        part.still.push_back({stillFirst * tile, stillEnd * tile, stillHums});
        stillFirst = stillEnd = -1;
    }
    if (stillInRow >= leastTiles - 1) {
        const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
        if (*highest - *lowest <= steps) {
            const std::int64_t first = k - leastTiles + 1;
            if (stillFirst >= 0 && first > stillEnd) {
                part.still.push_back({stillFirst * tile, stillEnd * tile, stillHums});
                stillFirst = -1;
            }
            if (stillFirst < 0) {
                stillFirst = first;
                stillHums = false;
            }
            stillEnd = k + 1;
            stillHums = stillHums || std::find(moved.begin(), moved.end(), char(1)) != moved.end();
        }
    }

    std::copy(samples, samples + tile, previousTile.begin());
    havePrevious = true;
    ++tileIndex;
}
