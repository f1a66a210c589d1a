#include "analysis/hrvMeasures.h"

#include "analysis/fft512.h"
#include "analysis/holterAnalysis.h"
#include "platform/dateTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hrv {

namespace {

using holter::kSecondsPerDay;

// The index after which a walk over the window goes on at index 0.
int wrapIndex(Window w, int count)
{
    return w.wrapAt >= 0 && w.wrapAt < count ? w.wrapAt : count;
}

// Calls f(value) for the window's points in order, wrapping at the end.
template <class F>
void forEachInWindow(const TTrendColumn& values, Window w, F f)
{
    const int c = static_cast<int>(values.size());
    if (c == 0)
        return;
    const int wrap = wrapIndex(w, c);
    int i = w.first;
    for (int k = 0; k < w.count; ++k) {
        f(values[static_cast<std::size_t>(i)]);
        if (++i >= wrap)
            i = 0;
    }
}

// The integral of a density over points [from, to) of `resolution` Hz each.
double bandPower(const double* spectrum, int from, int to, double resolution)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += spectrum[i];
    return sum * resolution;
}

// fft512's smallest power of the lower half.
constexpr double kPowerFloor = 0.0005;

// Adds weight x the mean of a density given in cells of `from` Hz (cell k
// spans (k - 1/2, k + 1/2) x from) over each output cell of `to` Hz, so the
// density's integral is kept whatever the two widths. Cell 0 of either grid
// reaches below 0 Hz as far as above: the mirror image of the positive side.
void spreadOntoGrid(const std::vector<double>& density, double from, double to, double* out, double weight)
{
    const int sourceCells = static_cast<int>(density.size());
    const int outCells = static_cast<int>(density.size());
    int k = 0;
    for (int j = 0; j < outCells; ++j) {
        const double lo = (j - 0.5) * to;
        const double hi = (j + 0.5) * to;
        while (k < sourceCells && (k + 0.5) * from <= lo)
            ++k;
        double integral = 0.0;
        for (int m = k; m < sourceCells && (m - 0.5) * from < hi; ++m) {
            const double overlap = std::min(hi, (m + 0.5) * from) - std::max(lo, (m - 0.5) * from);
            if (overlap > 0.0)
                integral += density[static_cast<std::size_t>(m)] * overlap;
        }
        out[j] += weight * integral / to;
    }
}

} // namespace

int findFirstAfter(const TTrendColumn& times, double t)
{
    int lo = 0;
    int hi = static_cast<int>(times.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (t >= times[static_cast<std::size_t>(mid)])
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int findLastBefore(const TTrendColumn& times, double t)
{
    int lo = 0;
    int hi = static_cast<int>(times.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (t > times[static_cast<std::size_t>(mid)])
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

Window timeWindow(const TTrendColumn& times, double from, double to)
{
    const int c = static_cast<int>(times.size());
    Window w;
    if (c == 0)
        return w;
    const int first = findFirstAfter(times, from);
    const int last = findLastBefore(times, to);
    if (from <= to) {
        w.first = first;
        w.count = last - first + 1;
        if (w.count < 0)
            w.count = 0;
        return w;
    }
    // Wrapping window: the searches return the last (first) point even when
    // it is not later than `from` (earlier than `to`), so each part is taken
    // only when its bound point really lies in it. Counting the two parts
    // also keeps a window holding every point from coming out empty. The
    // later part stops one day after `to`, where the time of day leaves the
    // window again.
    const auto at = [&](int i) { return times[static_cast<std::size_t>(i)]; };
    const double headEnd = to + kSecondsPerDay;
    const int headLast = findLastBefore(times, headEnd);
    const int head = at(first) > from && at(headLast) < headEnd && headLast >= first ? headLast - first + 1 : 0;
    const int tail = at(last) < to ? last + 1 : 0;
    w.first = head > 0 ? first : 0;
    w.count = head + tail;
    w.wrapAt = head > 0 ? headLast + 1 : -1;
    return w;
}

MeanSD meanSD(const TTrendColumn& values, Window w)
{
    MeanSD r;
    if (w.empty())
        return r;
    double s = 0.0;
    double q = 0.0;
    forEachInWindow(values, w, [&](double v) {
        s += v;
        q += v * v;
    });
    const double mean = s / w.count;
    const double variance = (q - s * mean) / w.count;
    r.mean = mean * 1000.0;
    r.sd = variance > 0.0 ? std::sqrt(variance) * 1000.0 : 0.0;
    return r;
}

SuccessiveDiffs successiveDiffs(const TTrendColumn& diffs, Window w)
{
    SuccessiveDiffs r;
    if (w.empty())
        return r;
    // A difference of exactly 50 ms, as stored, does not count.
    const double limit = 0.05 + THolterAnalysis::STORED_TIME_TOLERANCE;
    double q = 0.0;
    int beyond = 0;
    forEachInWindow(diffs, w, [&](double d) {
        q += d * d;
        if (d > limit || d < -limit)
            ++beyond;
    });
    r.rmssd = std::sqrt(q / w.count) * 1000.0;
    r.pnn50 = beyond * 100.0 / w.count;
    return r;
}

double sdannIndex(const std::vector<double>& segmentMeans)
{
    int k = 0;
    double s = 0.0;
    double q = 0.0;
    for (double v : segmentMeans) {
        if (v > 0.0) {
            ++k;
            s += v;
            q += v * v;
        }
    }
    if (k == 0)
        return 0.0;
    const double mean = s / k;
    const double variance = (q - s * mean) / k;
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

double sdnnIndex(const std::vector<double>& segmentDeviations)
{
    int k = 0;
    double s = 0.0;
    for (double v : segmentDeviations) {
        if (v > 0.0) {
            ++k;
            s += v;
        }
    }
    return k > 0 ? s / k : 0.0;
}

Histogram nnHistogram(const TTrendColumn& values)
{
    Histogram bins{};
    for (double v : values) {
        const double bin = std::floor(v * 128.0);
        if (bin >= 0.0 && bin < HISTOGRAM_BINS)
            ++bins[static_cast<std::size_t>(bin)];
    }
    return bins;
}

int histogramMode(const Histogram& bins)
{
    int mode = 0;
    for (int i = 1; i < HISTOGRAM_BINS; ++i)
        if (bins[static_cast<std::size_t>(i)] > bins[static_cast<std::size_t>(mode)])
            mode = i;
    return mode;
}

double triangularIndex(int nnCount, const Histogram& bins)
{
    const std::int64_t h = bins[static_cast<std::size_t>(histogramMode(bins))];
    return h > 0 ? static_cast<double>(nnCount / h) : 0.0;
}

double tinn(const Histogram& bins)
{
    const int mode = histogramMode(bins);
    if (mode < 1 || mode > HISTOGRAM_BINS - 2)
        return 0.0;
    const std::int64_t h = bins[static_cast<std::size_t>(mode)];
    const auto b = [&](int j) { return bins[static_cast<std::size_t>(j)]; };

    // The triangle's left side depends on n only and its right side on m
    // only, so the squared error splits into a constant plus L(n) plus R(m),
    // each the change against a zero triangle. The first pair of least error
    // in the order n, then m ascending is then the first n of least L with
    // the first m of least R: the same pair as the exhaustive search, in
    // 512² steps instead of 512³.
    std::int64_t bestLeft = std::numeric_limits<std::int64_t>::max();
    int bestN = 0;
    for (int n = 0; n < mode; ++n) {
        std::int64_t e = 0;
        for (int j = n + 1; j <= mode; ++j) {
            const std::int64_t d = (j - n) * h / (mode - n) - b(j);
            e += d * d - b(j) * b(j);
        }
        if (e < bestLeft) {
            bestLeft = e;
            bestN = n;
        }
    }
    std::int64_t bestRight = std::numeric_limits<std::int64_t>::max();
    int bestM = mode + 1;
    for (int m = mode + 1; m < HISTOGRAM_BINS; ++m) {
        std::int64_t e = 0;
        for (int j = mode + 1; j < m; ++j) {
            const std::int64_t d = (m - j) * h / (m - mode) - b(j);
            e += d * d - b(j) * b(j);
        }
        if (e < bestRight) {
            bestRight = e;
            bestM = m;
        }
    }
    return std::floor((bestM - bestN) * 1000.0 * (1.0 / 128.0));
}

void computePSD(const TTrendColumn& values, Window w, double* out, int n)
{
    const int half = n / 2;
    for (int i = 0; i < half; ++i)
        out[i] = 0.0;
    if (w.empty() || n != 512 || values.empty())
        return;

    double sum = 0.0;
    forEachInWindow(values, w, [&](double v) { sum += v; });
    const double mean = sum / w.count;

    // One value per interval: bin k of a segment lies at k / (n x its mean NN)
    // hertz. Each segment's density is spread onto the common grid of 1/n Hz
    // cells, and the segments are averaged by their real length, so a short
    // last segment or window weighs what it holds.
    std::vector<double> re(static_cast<std::size_t>(n));
    std::vector<double> im(static_cast<std::size_t>(n));
    std::vector<double> power(static_cast<std::size_t>(n));
    std::vector<double> density(static_cast<std::size_t>(half));
    const int c = static_cast<int>(values.size());
    const int wrap = wrapIndex(w, c);
    int position = w.first;
    int remaining = w.count;
    while (remaining > 0) {
        int j = 0;
        double segmentSum = 0.0;
        for (; j < n && remaining > 0; ++j, --remaining) {
            const double v = values[static_cast<std::size_t>(position)];
            segmentSum += v;
            re[static_cast<std::size_t>(j)] = v - mean;
            im[static_cast<std::size_t>(j)] = 0.0;
            if (++position >= wrap)
                position = 0;
        }
        const int length = j;
        for (; j < n; ++j) {
            re[static_cast<std::size_t>(j)] = 0.0;
            im[static_cast<std::size_t>(j)] = 0.0;
        }
        const double step = segmentSum / length; // s per value
        if (!(step > 0.0))
            continue;
        fft512(re.data(), im.data(), power.data(), nullptr, n);
        for (int k = 0; k < half; ++k) {
            // The transform's floor stands for no power at all.
            const double p = power[static_cast<std::size_t>(k)] > kPowerFloor ? power[static_cast<std::size_t>(k)] : 0.0;
            density[static_cast<std::size_t>(k)] = (k == 0 ? 1.0 : 2.0) * p * step / length;
        }
        spreadOntoGrid(density, 1.0 / (n * step), 1.0 / n, out, length);
    }
    for (int i = 0; i < half; ++i)
        out[i] /= w.count;
}

BandPowers computeBandPowers(const double* spectrum, int n)
{
    const int e1 = static_cast<int>(n * 0.003);
    const int e2 = static_cast<int>(n * 0.04);
    const int e3 = static_cast<int>(n * 0.15);
    const int e4 = static_cast<int>(n * 0.4);
    const double resolution = 1.0 / n; // Hz per point
    BandPowers p;
    p.ulf = bandPower(spectrum, 0, e1, resolution);
    p.vlf = bandPower(spectrum, e1, e2, resolution);
    p.lf = bandPower(spectrum, e2, e3, resolution);
    p.hf = bandPower(spectrum, e3, e4, resolution);
    p.total = p.ulf + p.vlf + p.lf + p.hf;
    return p;
}

SpectrumValues spectrumValues(const BandPowers& p)
{
    SpectrumValues v;
    v.ulf = p.ulf * 1000 * 1000;
    v.vlf = p.vlf * 1000 * 1000;
    v.lf = p.lf * 1000 * 1000;
    v.hf = p.hf * 1000 * 1000;
    v.total = p.total * 1000 * 1000;
    const double lfhf = p.total - p.ulf - p.vlf;
    if (lfhf > 0.0) {
        v.lfNorm = 100 * p.lf / lfhf;
        v.hfNorm = 100 * p.hf / lfhf;
    }
    if (p.hf > 0.0)
        v.lfHfRatio = p.lf / p.hf;
    return v;
}

} // namespace hrv
