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
      tileIndex((first + tile - 1) / tile), levels(static_cast<std::size_t>(leastTiles))
{
}

void TLeadStillness::read(const signed char* samples, int count, Part& part)
{
    const std::int64_t tileStart = tileIndex * tile;
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = next + i;
        const int v = samples[i];
        if (v != runValue) {
            if (at - runStart >= leastRun)
                part.runs.push_back({runStart, at});
            runStart = at;
            runValue = v;
        }
        // Samples before the first whole tile are in no tile.
        if (at < tileStart && filled == 0)
            continue;
        currentTile[static_cast<std::size_t>(filled++)] = v;
        if (filled == tile)
            endTile(part);
    }
    next += count;
    part.end = next;
    part.runStart = runStart;
    part.stillOpen = stillFirst >= 0 ? Stretch{stillFirst * tile, stillEnd * tile} : Stretch{};
}

void TLeadStillness::join(Part& part, Part&& later)
{
    part.runs.insert(part.runs.end(), later.runs.begin(), later.runs.end());
    part.still.insert(part.still.end(), later.still.begin(), later.still.end());
    part.end = later.end;
    part.runStart = later.runStart;
    part.stillOpen = later.stillOpen;
}

void TLeadStillness::endTile(Part& part)
{
    bool still = havePrevious;
    long sum = 0;
    for (int i = 0; i < tile; ++i) {
        const int v = currentTile[static_cast<std::size_t>(i)];
        sum += v;
        still = still && std::abs(v - previousTile[static_cast<std::size_t>(i)]) <= wholeSteps;
    }
    const std::int64_t k = tileIndex;
    levels[static_cast<std::size_t>(k % leastTiles)] = static_cast<float>(double(sum) / tile);
    stillInRow = still ? stillInRow + 1 : 0;

    // A tile that moves ends the stretch under way, unless the next still
    // tiles may yet join it with this one as their first.
    if (!still && stillFirst >= 0 && k > stillEnd) {
        part.still.push_back({stillFirst * tile, stillEnd * tile});
        stillFirst = stillEnd = -1;
    }
    if (stillInRow >= leastTiles - 1) {
        const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
        if (*high - *low <= steps) {
            const std::int64_t first = k - leastTiles + 1;
            if (stillFirst >= 0 && first > stillEnd) {
                part.still.push_back({stillFirst * tile, stillEnd * tile});
                stillFirst = -1;
            }
            if (stillFirst < 0)
                stillFirst = first;
            stillEnd = k + 1;
        }
    }

    std::swap(currentTile, previousTile);
    havePrevious = true;
    filled = 0;
    ++tileIndex;
}
