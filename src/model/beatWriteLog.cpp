#include "model/beatWriteLog.h"

#include <algorithm>

void TBeatWriteLog::note(int index)
{
    if (indices.size() == capacity) {
        indices.clear();
        start = written;
    }
    indices.push_back(index);
    ++written;
}

bool TBeatWriteLog::since(Mark since, int& first, int& last) const
{
    if (since < start || since > written)
        return false;
    first = 0;
    last = -1;
    const auto from = indices.begin() + static_cast<std::ptrdiff_t>(since - start);
    if (from == indices.end())
        return true;
    const auto [low, high] = std::minmax_element(from, indices.end());
    first = *low;
    last = *high;
    return true;
}
