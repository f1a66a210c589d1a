#pragma once
// Counting block references that others still hold on a signal.
#include "model/signal.h"

#include <algorithm>
#include <utility>
#include <vector>

// How many of the `suspects` (channel, block) still carry references taken
// by someone else. Every other block is referenced here, which forces the
// cache to evict every unreferenced block; what stays loaded beyond our own
// blocks is held elsewhere. Needs at least 2 x 66 other blocks.
inline int heldBlockReferences(TSignal& signal, const std::vector<std::pair<int, int>>& suspects)
{
    std::vector<TSignal::BlockRef> held;
    for (int c = 0; c < signal.channelCount; ++c) {
        for (int b = 0; b < signal.blockCount; ++b) {
            if (std::find(suspects.begin(), suspects.end(), std::pair{c, b}) == suspects.end())
                held.push_back(signal.blockRef(c, b));
        }
    }
    return signal.loadedBlockCount() - static_cast<int>(held.size());
}
