// Coefficient tables of the display filter chain, sampled at 250 Hz.
#include "processing/filterTables.h"

#include <cstdint>

namespace {

// Taps 0 up to the centre; the tables are symmetric.
const double notch50HzHalf[] = {
    -0.000532467, 0.0016295622, 0.0012896473, -0.0004213658, -0.0018740021, -0.0006959577,
    0.0020782683, 0.0024165822, -0.0010328511, -0.0038652915, -0.0013692518, 0.0039507615,
    0.0044406183, -0.0018547823, -0.0067241093, -0.0023141524, 0.0065514219, 0.0071918773,
    -0.0029525014, -0.0104640478, -0.0035262502, 0.009834415, 0.0106030284, -0.0042931413,
    -0.0149495289, -0.0049524857, 0.0136460748, 0.0144932509, -0.0058020742, -0.0199003666,
    -0.0064980418, 0.0177153836, 0.0185740742, -0.0073607276, -0.0249166819, -0.0080319171,
    0.0216904111, 0.0224794405, -0.0088264788, -0.02952541, -0.0094073014, 0.0251797396,
    0.0258163518, -0.0100496319, -0.0332444539, -0.0104775022, 0.0278097391, 0.0282224064,
    -0.0108951901, -0.035663472, -0.0111218609, 0.0292811075, 0.0294245838, -0.0112673151,
    0.9634976521,
};

const double notch60HzHalf[] = {
    -0.0013606868, 0.0006180812, 0.0017133061, 0.000142694, -0.0017947918, -0.0000029493,
    0.0027754058, 0.0006718192, -0.0033302696, -0.0011814371, 0.0042042314, 0.0021747477,
    -0.0048679275, -0.0033063931, 0.0055444819, 0.0048100412, -0.0059849253, -0.0065434132,
    0.0062180162, 0.0085579664, -0.0061002365, -0.0107561316, 0.0055981119, 0.0130971338,
    -0.0046305925, -0.0154724968, 0.0031656817, 0.0177874302, -0.0011774193, -0.0199173718,
    -0.001323336, 0.0217438104, 0.0043029668, -0.0231450664, -0.007694622, 0.0240115217,
    0.0114042504, -0.0242501274, -0.0153113, 0.023792901, 0.0192771138, -0.0226017566,
    -0.0231474405, 0.020672468, 0.0267658652, -0.0180368145, -0.0299764976, 0.0147638347,
    0.0326389764, -0.0109553703, -0.0346335429, 0.0067415144, 0.0358681777, -0.0022755975,
    0.9637140063,
};

// 31 entries for 62 taps: an even length, mirrored below without a single centre tap.
const double lowpass35HzHalf[] = {
    0.0001953022, 0.0000328318, -0.0004334316, -0.0006634275, -0.000031952, 0.0011614112,
    0.0015052129, -0.0000698603, -0.0024811934, -0.0028458753, 0.0003956266, 0.0046683777,
    0.0048229674, -0.0011376158, -0.0081027008, -0.0076115107, 0.0025977389, 0.0133806226,
    0.0115071863, -0.0052993109, -0.0216545159, -0.0171860081, 0.0103600708, 0.0358291405,
    0.0266881186, -0.021136777, -0.0665910953, -0.0494241861, 0.0568229703, 0.2108176187,
    0.3238842645,
};

// Returns the half followed by its mirror image: tap k >= halfCount is half[count - 1 - k], so
// count may be at most 2 * halfCount for that index to stay in the table.
std::vector<double> mirrored(const double* half, int halfCount, int count)
{
    std::vector<double> taps(half, half + halfCount);
    // For 109 from 55, taps 55..108 are half[53]..half[0], so the centre half[54] appears once;
    // for 62 from 31, tap 31 is half[30] again, a doubled centre.
    for (int k = halfCount; k < count; ++k)
        taps.push_back(half[count - 1 - k]);
    return taps;
}

} // namespace

std::vector<double> notch50HzTaps()
{
    return mirrored(notch50HzHalf, 55, 109);
}

std::vector<double> notch60HzTaps()
{
    return mirrored(notch60HzHalf, 55, 109);
}

std::vector<double> lowpass35HzTaps()
{
    return mirrored(lowpass35HzHalf, 31, 62);
}

std::vector<double> baselineTaps()
{
    constexpr int width = 128;
    constexpr int count = 3 * (width - 1) + 1; // 382
    constexpr std::int64_t scale = std::int64_t{1} << 21; // 128^3
    constexpr std::int64_t decimals = 10000000000;        // 10 decimal places
    // ways[i]: number of ways to write i as a + b + c, each in 0..127; two
    // box convolutions build it.
    std::vector<std::int64_t> pairs(2 * width - 1, 0);
    for (int a = 0; a < width; ++a)
        for (int b = 0; b < width; ++b)
            ++pairs[a + b];
    // pairs[s] counts a + b = s over 255 sums; spreading each over another 0..127 gives ways,
    // whose total is 128^3, equal to scale, so the average has unit gain and the unrounded taps
    // sum to zero.
    std::vector<std::int64_t> ways(count, 0);
    for (int s = 0; s < 2 * width - 1; ++s)
        for (int c = 0; c < width; ++c)
            ways[s + c] += pairs[s];
    std::vector<double> taps(count);
    for (int i = 0; i < count; ++i) {
        // Exact (delta - t/2^21) * 1e10 = num / 2^21, rounded half up in integers
        // so that ties are decided on the exact value, not on a double.
        const std::int64_t num = ((i == 191 ? scale : 0) - ways[i]) * decimals;
        std::int64_t q = num / scale;
        std::int64_t r = num % scale;
        // C++ division truncates toward zero; this turns q and r into the floor quotient and a
        // non-negative remainder, so the half-up test below works for negative values too.
        if (r < 0) {
            r += scale;
            --q;
        }
        // Example: tap 0 has ways 1, num -1e10: truncation gives q -4768, r -779264; floored, q
        // -4769, r 1317888; 2r >= 2^21, so q returns to -4768 and the tap is -0.0000004768.
        if (2 * r >= scale)
            ++q;
        taps[i] = static_cast<double>(q) / static_cast<double>(decimals);
    }
    return taps;
}
