#include "controls/ecgStripGeometry.h"

#include "controls/chartFrame.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/dateTime.h"
#include "platform/draw/tColor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

constexpr long long kRowLimit = 32767;

long long satMul(long long a, long long b)
{
    long long r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? LLONG_MIN : LLONG_MAX;
    return r;
}

long long satSub(long long a, long long b)
{
    long long r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? LLONG_MAX : LLONG_MIN;
    return r;
}

long long truncToLL(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return LLONG_MAX;
    if (d <= -9.2e18)
        return LLONG_MIN;
    return static_cast<long long>(d);
}

int shiftBits(int bits) { return std::clamp(bits, 0, 62); }

int rowFromDeflection(int baseline, long long deflection)
{
    deflection = std::clamp(deflection, -4 * kRowLimit, 4 * kRowLimit);
    return static_cast<int>(std::clamp(baseline - deflection, -kRowLimit, kRowLimit));
}

long long floorMod(long long a, long long b)
{
    long long r = a % b;
    return r < 0 ? r + b : r;
}

} // namespace

namespace holter {

EcgGeometry ecgGeometry(const EcgGeometryInput& in)
{
    EcgGeometry g;
    g.W = in.width;
    g.H = in.height;
    g.P = in.width / in.viewTime;
    g.L = 0.2 * g.P;
    g.S = 0.2 * g.L;
    g.C = chartTrunc(2.0 * g.L);
    g.V = in.visibleCount;
    g.B = g.V > 0 ? g.H / g.V : 0;
    g.bits = in.resolutionBits;
    if (in.hasSignal) {
        g.N = in.samplesInView;
        g.F = in.firstSample;
        g.A = truncToLL((in.maxValue - in.minValue) * 256.0 / in.heightUnit);
    }
    return g;
}

int ecgBaseline(const EcgGeometry& g, double verticalOffset, int k)
{
    long long b = chartTrunc(g.C * 0.1 * verticalOffset + g.B / 2) + static_cast<long long>(k) * g.B;
    return static_cast<int>(std::clamp(b, -1000000000LL, 1000000000LL));
}

int ecgSampleY(int baseline, long long v, long long mean, long long A, int C, int bits)
{
    const long long scaled = satMul(satSub(v, mean), A) >> 8;
    return rowFromDeflection(baseline, satMul(C, scaled) >> shiftBits(bits));
}

int ecgCubicY(int baseline, double value, long long mean, long long A, int C, int bits)
{
    const double product = C * (value - static_cast<double>(mean)) * static_cast<double>(A) / 256.0;
    return rowFromDeflection(baseline, truncToLL(product) >> shiftBits(bits));
}

EcgGridMode ecgGridMode(double L)
{
    if (!(L >= 10))
        return EcgGridMode::none;
    if (L >= 50)
        return EcgGridMode::smallLines;
    if (L >= 20)
        return EcgGridMode::smallDots;
    return EcgGridMode::largeOnly;
}

std::vector<int> ecgGridPositions(double step, int limit)
{
    std::vector<int> out;
    if (!(step > 0) || !std::isfinite(step))
        return out;
    for (double p = 0; p < limit; p += step)
        out.push_back(chartPixel(p));
    return out;
}

int ecgTimeLabelStep(int T, double viewTime, int W)
{
    const double r = (T + 10) * viewTime / W;
    if (r <= 1)
        return 1;
    if (r <= 5)
        return 5;
    if (r <= 10)
        return 10;
    if (r <= 30)
        return 30;
    return 60;
}

std::vector<EcgTimeLabel> ecgTimeLabels(double signalStart, double startTime, double viewTime, int W,
                                        int T)
{
    std::vector<EcgTimeLabel> out;
    if (!(viewTime > 0) || W <= 0)
        return out;
    const long long step = ecgTimeLabelStep(T, viewTime, W);
    const double t0 = (signalStart - std::floor(signalStart)) * kSecondsPerDay + startTime;
    // Far beyond any recording the second counts would overflow.
    if (!(std::fabs(t0) < 1e15) || !(std::fabs(t0 + viewTime) < 1e15))
        return out;
    const long long floorT0 = truncToLL(std::floor(t0));
    // Rounded up to the step, as the integer division of the non-negative case.
    long long first = floorT0 >= 0 ? ((step + floorT0 - 1) / step) * step
                                   : -(((-floorT0) / step) * step);
    const long long last = truncToLL(std::floor(t0 + viewTime));
    // More labels than pixels would only overdraw one another.
    for (long long s = first, n = 0; s <= last && n <= W; s += step, ++n) {
        const int centre = chartTrunc(W * (static_cast<double>(s) - t0) / viewTime);
        if (centre >= 0) // rounding toward zero may start a second before the view
            out.push_back({s, centre - T / 2});
    }
    // A label centred near an edge would be cut there: shift it in, and drop
    // it if it then runs into its neighbour.
    const int gap = 10;
    if (!out.empty() && out.front().x < 0) {
        out.front().x = 0;
        if (out.size() > 1 && out[1].x < T + gap)
            out.erase(out.begin());
    }
    if (!out.empty() && out.back().x > W - T) {
        out.back().x = std::max(0, W - T);
        if (out.size() > 1 && out.back().x < out[out.size() - 2].x + T + gap)
            out.pop_back();
    }
    return out;
}

QString ecgClockText(long long second)
{
    const long long s = floorMod(second, static_cast<long long>(kSecondsPerDay));
    return QString::asprintf("%2.2i:%2.2i:%2.2i", int(s / 3600), int((s / 60) % 60), int(s % 60));
}

std::uint32_t ecgPrematurityColor(double rr, double meanRR)
{
    double p = std::clamp(rr - meanRR, -0.5, 0.0);
    if (std::isnan(p))
        p = 0;
    const int k = static_cast<int>(-2.0 * p * 127);
    return tColor(2 * k, 127 - k, 0);
}

double ecgBeatMark(const TBeat& beat)
{
    if (beat.hasChannelValue(0, TChannelMeasure::Fiducial))
        return beat.getChannelValue(0, TChannelMeasure::Fiducial);
    return beat.time + beat.duration * 0.5;
}

int ecgBeatNearest(TBeatList& list, double t, double tolerance)
{
    // A beat's mark lies within its span, and no beat's span reaches back
    // further than this before the mark: beats starting earlier are too far.
    constexpr double kLongestSpan = 5.0;
    TBeat beat;
    if (!(tolerance >= 0) || !list.findBeatAfter(t - tolerance - kLongestSpan, beat))
        return -1;
    int nearest = -1;
    double best = tolerance;
    for (int guard = list.getCount(); beat.time <= t + tolerance && guard >= 0; --guard) {
        const double distance = std::fabs(ecgBeatMark(beat) - t);
        if (distance < best || (nearest < 0 && distance <= best)) {
            best = distance;
            nearest = beat.index;
        }
        if (!list.getNextBeat(beat.index, beat))
            break;
    }
    return nearest;
}

int ecgBeatColor(const TBeat& beat, TBeatClassification* classification, const ColorCodeMap& codes)
{
    if (!classification || beat.classId == 0)
        return 0;
    TBeatClass* cls = classification->getClass(beat.classId);
    if (!cls)
        return 0;
    const std::string& label = cls->label;
    const std::string key = label.substr(0, label.find('/'));
    return codes.color(key).value_or(0);
}

} // namespace holter

void resampleCubic(TChannel* channel, int start, int count, int first, int columns, double* out)
{
    if (count <= 0 || columns <= 0 || columns < count)
        return;
    std::vector<double> q(static_cast<size_t>(count) + 3);
    channel->signal->getSamples(channel->index, start - 1, count + 3, q.data());
    const int last = first + columns - 1;
    double d = 0, e = 0, f = 0, g = 0;
    auto coefficients = [&](int m) {
        const double p0 = q[m], p1 = q[m + 1], p2 = q[m + 2], p3 = q[m + 3];
        d = (p3 - 3 * p2 + 3 * p1 - p0) / 6;
        e = (p2 - 2 * p1 + p0 - 6 * m * d) / 2;
        f = (1 - 2.0 * m) * e + (p1 - p0) + (3.0 * m * (1 - m) - 1) * d;
        g = p0 - (m - 1.0) * f - (m - 1.0) * (m - 1.0) * e - (m - 1.0) * (m - 1.0) * (m - 1.0) * d;
    };
    auto cubic = [&](int i) {
        const double h = static_cast<double>(i - first) * count / columns;
        return g + h * f + h * h * e + h * h * h * d;
    };
    int i = first;
    int m = 0;
    coefficients(0);
    while (i < last && m < count) {
        coefficients(m);
        const int c = std::min(last, first + static_cast<int>(static_cast<long long>(columns) * (m + 1) / count));
        for (; i < c; ++i)
            out[i] = cubic(i);
        ++m;
    }
    // The last column continues the last segment's cubic rather than
    // dropping to raw 0, which drew a spike at the right edge.
    for (; i <= last; ++i)
        out[i] = cubic(i);
}
