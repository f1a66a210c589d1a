#include "processing/leadFault.h"

#include "model/signal.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest step of a still tile, in mV.
constexpr double stillMv = 0.05;

int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

TLeadFault::TLeadFault(TSignal& signal_, int channel_)
    : signal(signal_), channel(channel_),
      tileLength(std::max(1, static_cast<int>(std::lround(tileSeconds * signal_.samplingRate)))),
      stillSteps(signal_.lsb > 0.0 ? std::max(1.0, stillMv / signal_.lsb) : 1.0)
{
}

void TLeadFault::fillChunk(int chunk, std::vector<Tile>& tiles)
{
    const int n = tileLength;
    const int first = chunk * chunkTiles * n;
    std::vector<double> x(static_cast<std::size_t>((chunkTiles + 1) * n));
    // One tile before the chunk, for the lag of its first tile.
    signal.getSamples(channel, first - n, static_cast<int>(x.size()), x.data());
    const int count = signal.getSampleCount();
    tiles.assign(chunkTiles, Tile());
    for (int k = 0; k < chunkTiles; ++k) {
        const int start = first + k * n;
        // Past the recording (or with no tile before it) there is nothing to judge.
        if (start - n < 0 || start + n > count)
            continue;
        const double* at = x.data() + static_cast<std::size_t>((k + 1) * n);
        bool still = true;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            still = still && std::fabs(at[i] - at[i - n]) <= stillSteps;
            sum += at[i];
        }
        tiles[static_cast<std::size_t>(k)] = {still, static_cast<float>(sum / n)};
    }
}

const TLeadFault::Tile& TLeadFault::tile(int k)
{
    const int chunk = floorDiv(k, chunkTiles);
    if (!latest || chunk != latestChunk) {
        auto it = chunks.find(chunk);
        if (it == chunks.end()) {
            it = chunks.emplace(chunk, std::vector<Tile>()).first;
            fillChunk(chunk, it->second);
            // The merge goes forward: two chunks behind are enough.
            while (chunks.begin()->first < chunk - 2)
                chunks.erase(chunks.begin());
        }
        latestChunk = chunk;
        latest = &it->second;
    }
    return (*latest)[static_cast<std::size_t>(k - chunk * chunkTiles)];
}

bool TLeadFault::failedFrom(int k)
{
    float low = 0.0f, high = 0.0f;
    // From the last tile back: a moving lead is rejected at its first tile.
    for (int j = leastTiles - 1; j >= 0; --j) {
        const Tile& t = tile(k + j);
        if (!t.still)
            return false;
        low = j == leastTiles - 1 ? t.level : std::min(low, t.level);
        high = j == leastTiles - 1 ? t.level : std::max(high, t.level);
        if (high - low > stillSteps)
            return false;
    }
    return true;
}

bool TLeadFault::failedNear(int from, int to)
{
    const int reach = static_cast<int>(std::lround(reachSeconds * signal.samplingRate));
    const int firstTile = floorDiv(from - reach, tileLength);
    const int lastTile = floorDiv(to + reach, tileLength);
    for (int k = firstTile - leastTiles + 1; k <= lastTile; ++k) {
        // A tile that moves ends every stretch holding it: go on past it.
        const Tile& t = tile(k + leastTiles - 1);
        if (!t.still) {
            k += leastTiles - 1;
            continue;
        }
        if (failedFrom(k))
            return true;
    }
    return false;
}
