/*
 * Computes a 512-point forward transform in place. Eight butterfly stages step their twiddle from
 * a shared table. A final span-2 stage also fills the powers and, if asked, the phases. A
 * bit-reversal pass then puts all four arrays into natural bin order.
 */
#include "analysis/fft512.h"

#include <cmath>
#include <utility>

namespace {

constexpr int N = 512;
constexpr int STAGES = 9;
constexpr double PI = 3.14159265358979;
constexpr double POWER_FLOOR = 0.0005;

// Stage factor per butterfly span 512, 256, ..., 2: e^(-2*pi*i/span).
struct Twiddles {
    double cosines[STAGES];
    double sines[STAGES];
    Twiddles()
    {
        for (int s = 0; s < STAGES; ++s) {
            // For s = 0 the span is 512, so half is 256 and the angle pi/256 is one step of
            // e^(-2*pi*i/512). Each later stage doubles the angle.
            const double half = (1 << (STAGES - s)) / 2;
            const double a = PI / half;
            cosines[s] = std::cos(a);
            sines[s] = -std::sin(a);
        }
    }
};

const Twiddles& twiddles()
{
    static const Twiddles table;
    return table;
}

} // namespace

void fft512(double re[], double im[], double power[], double phase[], int n)
{
    const Twiddles& tw = twiddles();
    if (n != N)
        return;

    // Every stage but the last (spans 512 down to 4).
    for (int s = 0; s < STAGES - 1; ++s) {
        const int span = N >> s;
        const int half = span / 2;
        double wr = 1.0;
        double wi = 0.0;
        for (int j = 0; j < half; ++j) {
            for (int t = j; t < N; t += span) {
                const int u = t + half;
                const double dr = re[t] - re[u];
                const double di = im[t] - im[u];
                re[t] += re[u];
                im[t] += im[u];
                re[u] = dr * wr - di * wi;
                im[u] = di * wr + dr * wi;
            }
            // Complex multiply by the stage factor steps w^j to w^(j+1), avoiding a cos and sin
            // per j.
            const double nr = wr * tw.cosines[s] - wi * tw.sines[s];
            wi = wi * tw.cosines[s] + wr * tw.sines[s];
            wr = nr;
        }
    }

    // Last stage (span 2) with powers and phases. Even positions hold bins
    // 0 to 255 (bit-reversed), odd ones bins 256 to 511.
    for (int t = 0; t < N; t += 2) {
        const double ar = re[t];
        const double ai = im[t];
        re[t] = ar + re[t + 1];
        im[t] = ai + im[t + 1];
        re[t + 1] = ar - re[t + 1];
        im[t + 1] = ai - im[t + 1];

        power[t] = re[t] * re[t] + im[t] * im[t];
        // Negated comparison, so a NaN power is floored too.
        const bool floored = !(power[t] > POWER_FLOOR);
        if (floored)
            power[t] = POWER_FLOOR;
        power[t + 1] = re[t + 1] * re[t + 1] + im[t + 1] * im[t + 1];
        if (phase) {
            phase[t] = floored ? 0.0 : std::atan2(im[t], re[t]);
            // Odd positions have no floor, so only an exact zero power gives phase 0.
            phase[t + 1] = power[t + 1] != 0.0 ? std::atan2(im[t + 1], re[t + 1]) : 0.0;
        }
    }

    // Bit reversal into natural bin order.
    int j = 0;
    for (int i = 0; i < N - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
            std::swap(power[i], power[j]);
            if (phase)
                std::swap(phase[i], phase[j]);
        }
        // Adds one to j in reversed bit order: it clears leading ones from the top bit down, then
        // sets the first zero. For example, j = 256 becomes 128.
        int k = N / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}
