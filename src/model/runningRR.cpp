/*
 * Derives rhythm measures from beats. interval compares two beats channel by channel and takes the
 * median of the positive time differences, 0 when none is positive. add holds up to `intervals`
 * positive RR values, oldest first, so a 0 from interval is never held. meanRR and heartRate
 * summarize the held values: the first trims the extremes, the second does not.
 */
#include "model/runningRR.h"

#include "model/beat.h"

#include <algorithm>
#include <numeric>
#include <vector>

double TRunningRR::interval(const TBeat& earlier, const TBeat& later, int channels)
{
    std::vector<double> candidates;
    for (int c = 0; c < channels; ++c) {
        const bool rWaves = later.hasChannelValue(c, TChannelMeasure::RWave)
                            && later.getChannelValue(c, TChannelMeasure::RWave) > 0.0
                            && earlier.hasChannelValue(c, TChannelMeasure::RWave);
        const TChannelMeasure kind = rWaves ? TChannelMeasure::RWave : TChannelMeasure::Fiducial;
        const double d = later.getChannelValue(c, kind) - earlier.getChannelValue(c, kind);
        if (d > 0.0)
            candidates.insert(std::lower_bound(candidates.begin(), candidates.end(), d), d);
    }
    const std::size_t n = candidates.size();
    if (n == 0)
        return 0.0;
    return n % 2 == 1 ? candidates[n / 2] : (candidates[n / 2 - 1] + candidates[n / 2]) / 2.0;
}

double TRunningRR::meanRR() const
{
    if (recent.empty())
        return 0.0;
    const std::size_t count = recent.size();
    const double sum = std::accumulate(recent.begin(), recent.end(), 0.0);
    if (count < 3)
        return sum / static_cast<double>(count);
    const auto [shortest, longest] = std::minmax_element(recent.begin(), recent.end());
    // E.g. held 0.8, 0.8 and 2.0: a sum of 3.6, less 0.8 and 2.0, over 1 gives 0.8, so the one
    // pause does not lengthen the mean.
    return (sum - *shortest - *longest) / static_cast<double>(count - 2);
}

double TRunningRR::heartRate() const
{
    if (recent.empty())
        return 0.0;
    const double plain = std::accumulate(recent.begin(), recent.end(), 0.0) / static_cast<double>(recent.size());
    return plain > 0.0 ? 60.0 / plain : 0.0;
}

void TRunningRR::add(double rr)
{
    // Written as !(rr > 0.0) so that NaN is refused as well as zero and negatives.
    if (!(rr > 0.0))
        return;
    recent.push_back(rr);
    if (recent.size() > intervals)
        recent.pop_front();
}
