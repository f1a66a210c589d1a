#include "processing/waveletQRSDetector.h"

#include "model/signal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <utility>

namespace {

using BeatData = TQRSDetector::BeatData;

int sgn(double v)
{
    return (v > 0.0) - (v < 0.0);
}

int toInt(double v)
{
    return static_cast<int>(std::trunc(v));
}

bool present(std::int32_t p)
{
    return TQRSDetector::isPresent(p);
}

// Every comparison made, joined without a branch: the scans mispredict only
// where they find something.
template <typename View>
bool strictExtremum(const View& w, int i, int d)
{
    const double a = w(i - d), b = w(i), c = w(i + d);
    return ((a < b) & (c < b)) | ((b < a) & (b < c));
}

template <typename View>
bool extremum23(const View& w, int i)
{
    return strictExtremum(w, i, 2) | strictExtremum(w, i, 3);
}

} // namespace

template <typename T>
const typename TWaveletQRSDetector<T>::Parameters TWaveletQRSDetector<T>::defaultParameters = {0.05, 0.2};

// ---------------------------------------------------------------- marker

template <typename T>
TWaveletQRSDetector<T>::TMarker::TMarker(int size_) : size(size_), storage(3 * static_cast<std::size_t>(size_), 0)
{
}

template <typename T>
int TWaveletQRSDetector<T>::TMarker::get(int i) const
{
    if (i < -size || i >= 2 * size)
        return 0;
    return storage[static_cast<std::size_t>(i + size)];
}

template <typename T>
void TWaveletQRSDetector<T>::TMarker::set(int i, int mark)
{
    if (i < -size || i >= 2 * size)
        return;
    storage[static_cast<std::size_t>(i + size)] = mark;
}

template <typename T>
void TWaveletQRSDetector<T>::TMarker::rotate()
{
    std::copy(storage.begin() + size, storage.end(), storage.begin());
    std::fill(storage.end() - size, storage.end(), 0);
}

// ---------------------------------------------------------------- life cycle

template <typename T>
TWaveletQRSDetector<T>::TWaveletQRSDetector(TECGWaveletTransform<T>* transform_)
    : transform(transform_), parameters(defaultParameters)
{
}

template <typename T>
TWaveletQRSDetector<T>::~TWaveletQRSDetector()
{
    // A run that ended in an error never reached finish: give the blocks
    // back so the transform's caches balance.
    releaseWindows();
}

template <typename T>
void TWaveletQRSDetector<T>::releaseWindows()
{
    for (auto& w : windows) {
        if (w)
            w->release();
        w.reset();
    }
}

template <typename T>
void TWaveletQRSDetector<T>::start(TSignal* signal_, double startTime_, double endTime_, int lead_)
{
    TQRSDetector::start(signal_, startTime_, endTime_, lead_);
    releaseWindows();
    for (int k = 0; k < 4; ++k) {
        TSignal* scale = transform->getScale(k);
        windows[k] = std::make_unique<TFilterWindow<double>>();
        windows[k]->length = scale->blockSize;
        windows[k]->block = -1;
    }
    for (int i = 0; i < std::min(signal->channelCount, maxLeads); ++i)
        initLeadState(leads[i], signal, parameters);
}

template <typename T>
void TWaveletQRSDetector<T>::finish()
{
    if (!signal)
        return;
    for (int i = 0; i < std::min(signal->channelCount, maxLeads); ++i)
        freeLeadState(leads[i]);
    releaseWindows();
    TQRSDetector::finish();
}

template <typename T>
void TWaveletQRSDetector<T>::initLeadState(LeadState& state, TSignal* signal, const Parameters& p)
{
    state.rate = signal->samplingRate;
    state.period = 1.0 / state.rate;
    state.resolutionBits = signal->resolutionBits;
    state.blockSize = signal->blockSize;
    state.blockSamples = signal->blockSize;
    state.searchRadius = p.searchRadius;
    state.redundancyRadius = p.redundancyRadius;
    state.meanRR = 0.75;
    state.intervals.clear();
    state.lastSlope = 0.0;
    state.pending = false;
    state.pendingIndex = 0;
    state.hasLastR = false;
    state.lastR = 0;
    state.hasNextP = false;
    state.marker = std::make_unique<TMarker>(state.blockSize);
}

template <typename T>
void TWaveletQRSDetector<T>::freeLeadState(LeadState& state)
{
    state.marker.reset();
}

template <typename T>
TSignal* TWaveletQRSDetector<T>::getCombinedSignal()
{
    return transform->getCombinedSignal();
}

template <typename T>
void TWaveletQRSDetector<T>::readCombined(int channel, int start, int count, double* out)
{
    transform->combinedSamples(channel, start, count, out);
}

template <typename T>
typename TWaveletQRSDetector<T>::Scales TWaveletQRSDetector<T>::borrowScales(int lead_, int block)
{
    Scales w;
    for (int k = 0; k < 4; ++k) {
        TFilterWindow<double>& win = *windows[k];
        TSignal* scale = transform->getScale(k);
        // Take the new blocks before giving back the old ones, so a block
        // used again is never evicted in between; a failing load gives back
        // what was taken.
        TFilterWindow<double> fresh;
        fresh.length = scale->blockSize;
        fresh.signal = scale;
        fresh.channel = lead_;
        fresh.block = block;
        fresh.previous = static_cast<const double*>(scale->getBlock(lead_, block - 1));
        fresh.current = static_cast<const double*>(scale->getBlock(lead_, block));
        fresh.next = static_cast<const double*>(scale->getBlock(lead_, block + 1));
        win.release();
        win.length = fresh.length;
        win.signal = std::exchange(fresh.signal, nullptr);
        win.channel = fresh.channel;
        win.block = fresh.block;
        win.previous = fresh.previous;
        win.current = fresh.current;
        win.next = fresh.next;
        const double* previous = win.previous;
        const double* current = win.current;
        const double* next = win.next;
        w[k] = ScaleView{previous, current, next, win.length};
    }
    const int n = leads[lead_].blockSize;
    leads[lead_].blockSamples = std::clamp(signal->getSampleCount() - block * n, 0, n);
    return w;
}

template <typename T>
int TWaveletQRSDetector<T>::detectBlock(int lead_, int block, BeatData* out)
{
    if (lead >= 0 && lead != lead_)
        return 0;
    return detectQRS(leads[lead_], borrowScales(lead_, block), out);
}

template <typename T>
int TWaveletQRSDetector<T>::delineateScales(int lead_, const Scales& w, const FirstSearch& first,
                                            const std::vector<Delineation>& beats, BeatData* out)
{
    if (lead >= 0 && lead != lead_)
        return 0;
    return delineateBeats(leads[lead_], w, first.thresholds, first.flat, beats, out);
}

// ---------------------------------------------------------------- detection

template <typename T>
void TWaveletQRSDetector<T>::markMaxima(LeadState& state, const ScaleView& w2, const ScaleView& w3,
                                        const ScaleView& w4, const double thr[3], int from, int to)
{
    markLines(state, w2, w3, w4, thr, from, to);
    // Lines set marks up to `reach` beside from .. to: those marks pass the
    // same tests as every other.
    const int reach = lineReach(state);
    removeIsolated(state, from - reach, to + reach);
    removeRedundant(state, w3, from - reach, to + reach);
}

template <typename T>
int TWaveletQRSDetector<T>::lineReach(const LeadState& state)
{
    // j within trunc(i - r) .. i + r of i, h within the same of j
    return 2 * (toInt(state.rate * state.searchRadius) + 1);
}

namespace {

// One scale over first .. last in a row: what the view reads there, without
// the view's choice of block at every sample.
class TScaleRow {
public:
    template <typename View>
    TScaleRow(const View& w, int first_, int last)
        : first(first_), values(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(last - first_ + 1)))
    {
        double* const out = values.get(); // sample i at out[i - first]
        int filled = first;
        for (const auto& [block, start] : {std::pair{w.previous, -w.n}, {w.current, 0}, {w.next, w.n}}) {
            const int from = std::max(first, start), to = std::min(last, start + w.n - 1);
            if (!block || from > to)
                continue;
            std::fill(out + (filled - first), out + (from - first), 0.0);
            std::copy(block + (from - start), block + (to - start) + 1, out + (from - first));
            filled = to + 1;
        }
        std::fill(out + (filled - first), out + (last - first) + 1, 0.0);
    }
    double operator()(int i) const { return values[static_cast<std::size_t>(i - first)]; }

private:
    int first;
    std::unique_ptr<double[]> values;
};

// The line search of markLines, each mark handed to `mark(index, sign)`:
// it reads only the scales, so it may run apart from the marker. A mark's
// sign is that of W2 at its index, so the marks are the same whatever order
// they come in: each line of one sign looks only at the W3 and W2 samples
// that no earlier line of that sign looked at (the windows move on with i).
template <typename View, typename Mark>
void searchLines(int n, double radius, const View& w2, const View& w3, const View& w4, const double thr[3], int from,
                 int to, Mark&& mark)
{
    // Outside the three blocks every scale reads 0, which holds no extremum
    // and no mark: the loops need not walk there.
    const int lo = std::max(from, -n);
    const int hi = std::min(to, 2 * n - 1);
    if (lo > hi)
        return;
    // j within trunc(i - radius) .. i + radius of i, h within the same of j
    auto firstNear = [radius](int i) { return toInt(i - radius); };
    auto lastNear = [radius](int i) { return toInt(std::floor(i + radius)); };
    const int jLo = firstNear(lo), jHi = lastNear(hi);
    const TScaleRow r4(w4, lo - 2, hi + 2);
    const TScaleRow r3(w3, jLo - 3, jHi + 3);
    const TScaleRow r2(w2, firstNear(jLo) - 4, lastNear(jHi) + 4);

    // per sign -1, 0, 1: the last W3 and W2 sample looked at
    int doneJ[3], doneH[3];
    std::fill(std::begin(doneJ), std::end(doneJ), std::numeric_limits<int>::min());
    std::fill(std::begin(doneH), std::end(doneH), std::numeric_limits<int>::min());
    // The W4 maxima that start lines first, in a loop of their own without
    // a branch per sample: few samples are one.
    const auto tops = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(hi - lo + 1));
    std::size_t count = 0;
    for (int i = lo; i <= hi; ++i) {
        tops[count] = i;
        count += (std::fabs(r4(i)) >= thr[2]) & strictExtremum(r4, i, 2);
    }
    for (std::size_t t = 0; t < count; ++t) {
        const int i = tops[t];
        const int sign = sgn(r4(i));
        // sgn(v) == sign && |v| >= bar; for sign +-1 one product, exact
        auto beyond = [sign](double v, double bar) {
            if (sign == 0)
                return sgn(v) == 0 && std::fabs(v) >= bar;
            const double u = sign * v;
            return u > 0.0 && u >= bar;
        };
        int& lastJ = doneJ[sign + 1];
        int& lastH = doneH[sign + 1];
        for (int j = std::max(firstNear(i), lastJ + 1); j <= lastNear(i); ++j) {
            if (!(beyond(r3(j), thr[1]) && extremum23(r3, j)))
                continue;
            for (int h = std::max(firstNear(j), lastH + 1); h <= lastNear(j); ++h) {
                if (beyond(r2(h), thr[0]) && (extremum23(r2, h) || strictExtremum(r2, h, 4)))
                    mark(h, sign);
            }
            lastH = std::max(lastH, lastNear(j));
        }
        lastJ = std::max(lastJ, lastNear(i));
    }
}

} // namespace

template <typename T>
void TWaveletQRSDetector<T>::markLines(LeadState& state, const ScaleView& w2, const ScaleView& w3,
                                       const ScaleView& w4, const double thr[3], int from, int to)
{
    TMarker& m = *state.marker;
    searchLines(state.blockSize, state.rate * state.searchRadius, w2, w3, w4, thr, from, to,
                [&m](int h, int sign) { m.set(h, sign); });
}

template <typename T>
void TWaveletQRSDetector<T>::findLines(int lead_, int block, const Scales& w, FirstSearch& out)
{
    out.lines.clear();
    if (lead >= 0 && lead != lead_)
        return;
    LeadState& state = leads[lead_];
    const int n = state.blockSize;
    state.blockSamples = std::clamp(signal->getSampleCount() - block * n, 0, n);
    out.flat = blockThresholds(state, w, out.thresholds);
    if (out.flat)
        return;
    searchLines(n, state.rate * state.searchRadius, w[1], w[2], w[3], &out.thresholds[1], 0, n - 1,
                [&out](int h, int sign) { out.lines.push_back({h, sign}); });
}

namespace {

// The first index from `from` on, before `end`, that holds a mark; `end`
// when none does. Most stretches of a row hold none: sixteen at a time.
int nextMark(const int* marks, int from, int end)
{
    int i = from;
    for (; i + 16 <= end; i += 16) {
        int any = 0;
        for (int k = 0; k < 16; ++k)
            any |= marks[i + k];
        if (any != 0)
            break;
    }
    while (i < end && marks[i] == 0)
        ++i;
    return std::min(i, end);
}

// The set marks of a marker's row among first .. last, ascending: the tests
// of marks against the marks near them walk these, not every index. Marks
// cleared since read 0 where they stand.
class TSetMarks {
public:
    TSetMarks(const int* marks, int first, int last)
        : indices(std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(std::max(last - first + 1, 0))))
    {
        // Sixteen at a time where none holds a mark (most), else without a
        // branch per index.
        auto take = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                indices[count] = i;
                count += marks[i] != 0;
            }
        };
        int i = first;
        for (; i + 16 <= last + 1; i += 16) {
            if (nextMark(marks, i, i + 16) < i + 16)
                take(i, i + 16);
        }
        take(i, last + 1);
    }
    std::span<const int> all() const { return {indices.get(), count}; }
    // Those within lo .. hi; lo and hi never go back from call to call.
    std::span<const int> within(int lo, int hi)
    {
        while (begin < count && indices[begin] < lo)
            ++begin;
        end = std::max(end, begin);
        while (end < count && indices[end] <= hi)
            ++end;
        return {indices.get() + begin, end - begin};
    }

private:
    std::unique_ptr<int[]> indices;
    std::size_t count = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Hands each mark among from .. to that is still set, in order, to
// visit(i, mark, near) with the set marks within `radius` of it; marks[i]
// for -n <= i < 2n, none elsewhere.
template <typename Visit>
void walkSetMarks(int* marks, int n, double radius, int from, int to, Visit&& visit)
{
    const int first = std::max(from, -n), last = std::min(to, 2 * n - 1);
    auto near = [radius](int i) { return std::pair{toInt(i - radius), toInt(std::floor(i + radius))}; };
    TSetMarks set(marks, std::max(near(first).first, -n), std::min(near(last).second, 2 * n - 1));
    for (const int i : set.all()) {
        const int mark = marks[i];
        if (i < first || mark == 0)
            continue;
        if (i > last)
            break;
        const auto [lo, hi] = near(i);
        visit(i, mark, set.within(lo, hi));
    }
}

} // namespace

template <typename T>
void TWaveletQRSDetector<T>::removeIsolated(LeadState& state, int from, int to)
{
    const int n = state.blockSize;
    int* marks = state.marker->row() + n;
    walkSetMarks(marks, n, 0.15 * state.rate, from, to, [marks](int i, int mark, std::span<const int> near) {
        if (std::none_of(near.begin(), near.end(), [&](int k) { return marks[k] == -mark; }))
            marks[i] = 0;
    });
}

template <typename T>
void TWaveletQRSDetector<T>::removeRedundant(LeadState& state, const ScaleView& w3, int from, int to)
{
    const int n = state.blockSize;
    int* marks = state.marker->row() + n;
    walkSetMarks(marks, n, state.rate * state.redundancyRadius, from, to,
                 [marks, &w3](int i, int mark, std::span<const int> near) {
                     for (const int k : near) {
                         if (k == i || marks[k] != mark)
                             continue;
                         if (std::fabs(w3(i)) < std::fabs(w3(k))) {
                             marks[i] = 0;
                             break;
                         }
                         marks[k] = 0;
                     }
                 });
}

template <typename T>
bool TWaveletQRSDetector<T>::blockThresholds(const LeadState& state, const Scales& w, double thr[4])
{
    const int n = state.blockSize;
    static constexpr double factor[4] = {1.0, 1.25, 1.25, 0.5};
    bool flat = true;
    const double flatLevel = 0.005 * double(1 << state.resolutionBits);
    // The recording's last block is partial: its thresholds come from the
    // samples it holds, not from the zeros past the end.
    const int held = state.blockSamples > 0 ? std::min(state.blockSamples, n) : n;
    double e[4] = {};
    const double* c[4] = {w[0].current, w[1].current, w[2].current, w[3].current};
    if (c[0] && c[1] && c[2] && c[3]) {
        // The four sums side by side: each adds in its own order, and none
        // waits for the one before.
        for (int i = 0; i < held; ++i) {
            for (int k = 0; k < 4; ++k)
                e[k] += c[k][i] * c[k][i];
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; c[k] && i < held; ++i)
                e[k] += c[k][i] * c[k][i];
        }
    }
    for (int k = 0; k < 4; ++k) {
        thr[k] = std::sqrt(e[k] / (held + 1)) * factor[k];
        if (thr[k] > flatLevel)
            flat = false;
    }
    return flat;
}

template <typename T>
int TWaveletQRSDetector<T>::detectQRS(LeadState& state, const Scales& w, BeatData* out, const FirstSearch* first)
{
    double thr[4];
    if (first)
        std::copy(first->thresholds, first->thresholds + 4, thr);
    const bool flat = first ? first->flat : blockThresholds(state, w, thr);
    std::vector<Delineation> beats;
    findBeats(state, w, thr, flat, first, beats);
    return delineateBeats(state, w, thr, flat, beats, out);
}

template <typename T>
int TWaveletQRSDetector<T>::delineateBeats(LeadState& state, const Scales& w, const double thr[4], bool flat,
                                           const std::vector<Delineation>& beats, BeatData* out)
{
    // The next beat's P wave as the last beat delineated found it, kept
    // block-relative like the R waves, and forgotten after a flat stretch.
    if (state.hasNextP) {
        const int n = state.blockSize;
        state.nextP.sample -= n;
        for (std::int32_t* p : {&state.nextP.pOnset, &state.nextP.pPeak, &state.nextP.pEnd})
            if (present(*p))
                *p -= n;
    }
    if (!flat)
        std::copy(thr, thr + 4, state.signalThresholds);
    // Each beat's QRS is the one its predecessor found as its next beat's on
    // the same scales: found once per block, not twice.
    BeatData qrs;
    int count = 0;
    for (const Delineation& beat : beats) {
        const BeatData* found = count > 0 && qrs.sample == beat.r ? &qrs : nullptr;
        out[count++] = delineateBeat(state, w, state.signalThresholds, beat.r, beat.next, beat.meanRR, found, &qrs);
    }
    if (flat)
        state.hasNextP = false;
    return count;
}

template <typename T>
void TWaveletQRSDetector<T>::findBeats(LeadState& state, const Scales& w, const double thr[4], bool flat,
                                       const FirstSearch* first, std::vector<Delineation>& beats)
{
    const int n = state.blockSize;
    beats.clear();
    if (flat) {
        // The lead starts afresh after a flat stretch; its marks stay. The
        // beat waiting for its successor gets none: it is handed on with
        // the one its mean RR foretold, or a lead off would cost it.
        if (state.hasLastR) {
            const int r = state.lastR - n;
            beats.push_back({r, r + toInt(state.meanRR * state.rate), state.meanRR});
        }
        state.meanRR = 0.75;
        state.intervals.clear();
        state.pending = false;
        state.hasLastR = false;
        return;
    }

    TMarker& m = *state.marker;
    const ScaleView& w2 = w[1];
    // A mark near the block's end may get its opposite-sign partner from a
    // line of the next block, and a mark cleared as isolated never comes
    // back: the isolation test waits until every line that could give a
    // mark its partner has been marked, so the last marks of a block are
    // judged with the next one.
    if (first) {
        for (const LineMark& mark : first->lines)
            m.set(mark.index, mark.sign);
    } else {
        markLines(state, w[1], w[2], w[3], &thr[1], 0, n - 1);
    }
    const int unsettled = lineReach(state) + toInt(std::ceil(0.15 * state.rate));
    removeIsolated(state, -unsettled, n - 1 - unsettled);
    removeRedundant(state, w[2], 0, n - 1);

    const int* marks = m.row() + n;
    auto firstMark = [&](int from) { return nextMark(marks, std::max(from, -n), n); };

    if (!state.pending) {
        const int c = firstMark(0);
        if (c < n) {
            state.pending = true;
            state.pendingIndex = c;
        }
    } else {
        state.pendingIndex -= n;
    }
    if (state.hasLastR)
        state.lastR -= n;
    bool searchedBack = false;

    auto goOnAfter = [&](int x) {
        const int k = firstMark(x + 1);
        if (k < n)
            state.pendingIndex = k;
        else
            state.pending = false;
    };

    while (state.pending) {
        const int c = state.pendingIndex;
        const int j = firstMark(c + 1);
        if (j >= n)
            break;
        const int mc = m.get(c);
        const int mj = m.get(j);
        // A candidate whose mark has been cleared since is no candidate.
        if (mc == 0 || mc == mj || j - c >= 0.15 * state.rate) {
            m.set(c, 0);
            state.pendingIndex = j;
            continue;
        }
        int z = c;
        while (z < j && !(mc > 0 ? w2(z) < 0.0 : w2(z) > 0.0))
            ++z;

        const double rr = state.hasLastR ? (z - state.lastR) * state.period : 0.0;
        if (rr > 0.0 && rr < 0.2) {
            m.set(c, 0);
            m.set(j, 0);
            goOnAfter(j);
            continue;
        }
        // Until two intervals are known there is no mean to judge one by:
        // each beat is taken as it comes, as in Pan and Tompkins' learning
        // phase (see TRRAverages), so no single interval sets the mean.
        const bool learning = state.intervals.count() < 2;
        const double slope = std::max(std::fabs(w2(c)), std::fabs(w2(j)));
        // A candidate the search back found within 360 ms of the last QRS
        // with under half its steepest slope is that beat's T wave (Pan and
        // Tompkins, IEEE Trans. Biomed. Eng. 32(3):230-236, 1985).
        if (searchedBack && rr > 0.0 && rr < 0.36 && slope < 0.5 * state.lastSlope) {
            m.set(c, 0);
            m.set(j, 0);
            goOnAfter(j);
            continue;
        }
        // A beat is missing past 166 % of the regular average (Pan and
        // Tompkins' RR MISSED LIMIT), so an irregular rhythm's long intervals
        // are not searched through for beats.
        if (searchedBack || learning || rr <= 1.66 * state.intervals.regularMean()) {
            if (state.hasLastR) {
                // The first beat of a lead is read with its own interval.
                beats.push_back({state.lastR, z, state.intervals.count() > 0 ? state.meanRR : rr});
                state.intervals.add(rr);
                state.meanRR = state.intervals.mean();
            }
            state.lastR = z;
            state.hasLastR = true;
            state.lastSlope = slope;
            searchedBack = false;
            goOnAfter(j);
            continue;
        }
        // A beat seems missing: mark again in between with lower thresholds.
        const double lowered[3] = {thr[1] * 0.7, thr[2] * 0.7, thr[3] * 0.7};
        markMaxima(state, w[1], w[2], w[3], lowered, toInt(state.lastR + 0.2 * state.rate),
                   toInt(z - 0.2 * state.rate));
        const int i = firstMark(state.lastR);
        searchedBack = true;
        if (i < n)
            goOnAfter(i);
        else
            state.pending = false;
    }

    m.rotate();
}

// ---------------------------------------------------------------- delineation

namespace {

// The sample `seconds` away from p.
int at(double rate, std::int32_t p, double seconds)
{
    return toInt(p + seconds * rate);
}

// The value paired with the first present point; absent when none is.
int firstOf(std::initializer_list<std::pair<std::int32_t, int>> choices)
{
    for (const auto& [point, value] : choices) {
        if (present(point))
            return value;
    }
    return int(TQRSDetector::absent);
}

// Looks on W2 from `from` towards `limit` (either direction) for the strict
// extremum furthest beyond the bar in the direction `sign`.
template <typename View>
bool findBeyond(const View& w2, int from, double limit, int step, int sign, double bar, int& found)
{
    bool any = false;
    for (int i = from; step > 0 ? i <= limit : i >= limit; i += step) {
        const double v = w2(i) * sign;
        if (extremum23(w2, i) & (v > bar)) {
            bar = v;
            found = i;
            any = true;
        }
    }
    return any;
}

// QRS whose negative slope comes first on W2 (minIndex < maxIndex): the R
// peak at the zero crossing, S and the end after, Q and the onset before.
template <typename View>
void delineateUprightQrs(const View& w2, double rate, double bar, int minIndex, int maxIndex, BeatData& b)
{
    const double reach = 0.05 * rate;
    b.qrsPolarity = 1;
    int k = minIndex;
    while (k < maxIndex && !(w2(k) > 0.0))
        ++k;
    if (std::fabs(w2(k - 1)) <= std::fabs(w2(k)))
        k = k - 1;
    b.rPeak = k;

    int s = 0;
    if (findBeyond(w2, maxIndex, maxIndex + reach, 1, -1, bar, s)) {
        b.qrsEnd = at(rate, s, 0.005);
        int k2 = maxIndex;
        while (k2 < s && !(w2(k2) < 0.0))
            ++k2;
        b.sPeak = k2 - 1;
    } else {
        b.qrsEnd = toInt(maxIndex + 0.05 * rate - 0.01 * rate);
    }
    int q = 0;
    if (findBeyond(w2, minIndex, minIndex - reach, -1, 1, bar, q)) {
        b.qrsOnset = at(rate, q, -0.005);
        int k2 = minIndex;
        while (k2 > q && !(w2(k2) > 0.0))
            --k2;
        b.qPeak = k2 + 1;
    } else {
        b.qrsOnset = toInt(minIndex - 0.05 * rate + 0.01 * rate);
    }
}

// QRS whose positive slope comes first on W2 (maxIndex < minIndex): a
// negative main wave, read as rS, QR or QS by the waves found beside it.
template <typename View>
void delineateInvertedQrs(const View& w2, double rate, double bar, int minIndex, int maxIndex, BeatData& b)
{
    const double reach = 0.05 * rate;
    b.qrsPolarity = -1;
    int z = maxIndex;
    while (z < minIndex && !(w2(z) < 0.0))
        ++z;
    if (std::fabs(w2(z - 1)) <= std::fabs(w2(z)))
        z = z - 1;

    bool rBefore = false, rAfter = false;
    int before = 0, after = 0;
    int a = 0;
    if (findBeyond(w2, maxIndex, maxIndex - reach, -1, -1, bar, a)) {
        b.qrsOnset = at(rate, a, -0.005);
        int k = maxIndex;
        while (k > a && !(w2(k) < 0.0))
            --k;
        before = k + 1;
        rBefore = true;
    } else {
        b.qrsOnset = toInt(maxIndex - 0.05 * rate + 0.01 * rate);
    }
    int c = 0;
    if (findBeyond(w2, minIndex, minIndex + reach, 1, 1, bar, c)) {
        b.qrsEnd = at(rate, c, 0.005);
        int k = minIndex;
        while (k < c && !(w2(k) > 0.0))
            ++k;
        after = k - 1;
        rAfter = true;
    } else {
        b.qrsEnd = toInt(minIndex + 0.05 * rate - 0.01 * rate);
    }
    if (rBefore) { // rS
        b.rPeak = before;
        b.sPeak = z;
    } else if (rAfter) { // QR
        b.qPeak = z;
        b.rPeak = after;
    } else { // QS
        b.qPeak = z;
        b.sPeak = z;
    }
}

// QRS on W2: the largest positive and the most negative extremum near r
// give the slopes of the main wave.
template <typename View>
void delineateQrs(const View& w2, double thr1, double rate, int r, BeatData& b)
{
    int maxIndex = 0, minIndex = 0;
    bool hasMax = false, hasMin = false;
    double maxValue = 0.0, minValue = 0.0;
    for (int i = toInt(r - 0.1 * rate); i <= r + 0.1 * rate; ++i) {
        const double v = w2(i);
        const bool turns = extremum23(w2, i);
        if (turns & (v > maxValue)) {
            maxValue = v;
            maxIndex = i;
            hasMax = true;
        } else if (turns & (v < minValue)) {
            minValue = v;
            minIndex = i;
            hasMin = true;
        }
    }
    if (!hasMax || !hasMin)
        return;
    const double bar = 0.1 * thr1;
    if (minIndex < maxIndex)
        delineateUprightQrs(w2, rate, bar, minIndex, maxIndex, b);
    else
        delineateInvertedQrs(w2, rate, bar, minIndex, maxIndex, b);
}

// Where the QRS begins: its onset, else a guess from its first point found.
int qrsOnsetOf(const BeatData& b, double rate, int r)
{
    return firstOf({{b.qrsOnset, b.qrsOnset},
                    {b.qPeak, at(rate, b.qPeak, -0.01)},
                    {b.rPeak, at(rate, b.rPeak, -0.05)},
                    {r, at(rate, r, -0.05)}});
}

// The P wave is looked for back from its own QRS onset, from 0.34 s before
// it (the published wavelet delineator's P window: Martinez et al., IEEE
// Trans. Biomed. Eng. 51(4), 2004, as its authors set it, whose P wave's two
// slopes lie within 0.11 s of each other) to this delineator's own 5 ms
// before it: at a fast rate the PR segment is short and the P wave's last
// slope lies close to the QRS. The previous beat's T wave comes before the
// P wave, so the wave nearest the QRS is the P wave: no T end, right or
// wrong, decides where it may lie.
constexpr double pWindowStart = 0.34;
constexpr double pWindowEnd = 0.005;
constexpr double pSlopesApart = 0.11;

// The sign the QRS's first slope has on the scales (a rising slope reads
// negative); 0 where the QRS was not delineated.
int firstSlopeSign(const BeatData& b)
{
    if (b.qrsPolarity > 0)
        return present(b.qPeak) ? 1 : -1;
    if (b.qrsPolarity < 0)
        return present(b.rPeak) && present(b.sPeak) && b.rPeak < b.sPeak ? -1 : 1;
    return 0;
}

// P wave on W4: going back from the window's end, the first run of
// significant extrema of one sign is the P wave's last slope, and the run of
// the other sign before it, within a P wave's span of that slope, its first
// slope (the largest of each run); its peak is the zero crossing between
// them.
// `floor`: the earliest sample the search may reach (the previous beat's T
// end, where the P wave first found lay in that T wave).
template <typename View>
void delineateP(const View& w4, double thr3, double rate, int r, BeatData& b,
                int floor = std::numeric_limits<int>::min())
{
    const int onset = qrsOnsetOf(b, rate, r);
    int from = std::max(at(rate, onset, -pWindowStart), floor);
    int to = at(rate, onset, -pWindowEnd);
    // Scale 2^4 spreads the QRS's first slope over some 60 ms before it: a
    // lobe of that slope's sign reaching the window's end is the QRS's, up to
    // where it fades or changes sign.
    if (const int qrs = firstSlopeSign(b); qrs != 0 && sgn(w4(to)) == qrs) {
        while (to > from && sgn(w4(to - 1)) == qrs && std::fabs(w4(to - 1)) >= std::fabs(w4(to)))
            --to;
        while (to > from && sgn(w4(to - 1)) == qrs && std::fabs(w4(to - 1)) < std::fabs(w4(to)))
            --to;
    }
    const double bar = 0.2 * thr3;
    int slopes[2] = {0, 0}; // the last slope, then the first
    int runs = 0;
    int sign = 0;
    for (int i = to; i >= from; --i) {
        const double v = w4(i);
        if (!((std::fabs(v) > bar) & strictExtremum(w4, i, 2)))
            continue;
        if (sgn(v) != sign) {
            if (runs == 2)
                break;
            if (runs == 1) {
                from = std::max(from, toInt(slopes[0] - pSlopesApart * rate));
                if (i < from)
                    break;
            }
            sign = sgn(v);
            slopes[runs++] = i;
        } else if (std::fabs(v) > std::fabs(w4(slopes[runs - 1]))) {
            slopes[runs - 1] = i;
        }
    }
    const int high = slopes[0], low = slopes[1];
    if (runs < 2)
        return;
    const bool upright = w4(low) < 0.0;
    int k = high;
    while (k >= low && !(upright ? w4(k) < 0.0 : w4(k) > 0.0))
        --k;
    if (k < low)
        return;
    if (std::fabs(w4(k + 1)) <= std::fabs(w4(k)))
        k = k + 1;
    b.pPeak = k;
    b.pPolarity = upright ? 1 : -1;
    b.pOnset = at(rate, low, -0.01);
    b.pEnd = at(rate, high, 0.01);
}

// The T wave's slopes are looked for from 100 ms after r up to where the
// T wave of the longest QT the rate allows would end: Bazett's QT at a QTc
// of 600 ms, taken from r, so a little wider than that QT. The next beat
// bounds both the slopes and the end (`bound`, see delineateBeat).
constexpr double longestQTc = 0.6;

// Where the next beat's P wave was not found, the T wave still ends no later
// than where that P wave would begin: this beat's own PR interval before the
// next QRS onset where this beat's P wave was found (the PR interval of a
// sinus rhythm holds from beat to beat), else the shortest normal PR
// interval, 0.12 s (the normal adult PR interval is 0.12 to 0.20 s; e.g.
// Surawicz and Knilans, Chou's Electrocardiography in Clinical Practice, 6th
// ed., 2008).
constexpr double shortestPR = 0.12;

int nextPOnset(const BeatData& b, const BeatData& following, double rate, int r, int next)
{
    const int onset = qrsOnsetOf(following, rate, next);
    if (present(b.pOnset))
        return onset - (qrsOnsetOf(b, rate, r) - b.pOnset);
    return at(rate, onset, -shortestPR);
}

// A beat is premature under this share of the mean RR (the labelling's own
// test of prematurity).
constexpr double prematureRatio = 0.85;

// The T end: where the descending slope has faded, |W4| below this share of
// its extreme on that slope (the published wavelet delineator's threshold
// for a T end, Martinez et al. 2004), or earlier where |W4| turns up again
// (another wave begins).
constexpr double tEndFraction = 0.4;

// A T wave stands clear when both its slopes pass 0.25 of the RMS of scale
// 2^4 (the published wavelet delineator's threshold for a T wave: Martinez
// et al., IEEE Trans. Biomed. Eng. 51(4), 2004); thr3 is half that RMS.
constexpr double tSignificantShare = 0.5;

// Where a slope has faded: |W4| below tEndFraction of its extreme on that
// slope, or where |W4| turns up again (another wave begins); false when it
// has not by `stop`.
template <typename View>
bool fadesAfter(const View& w4, int slope, int stop, int& end)
{
    const double bar = tEndFraction * std::fabs(w4(slope));
    for (int e = slope + 1; e <= stop; ++e) {
        const double v = std::fabs(w4(e));
        if ((v < bar) | ((v <= std::fabs(w4(e - 1))) & (v < std::fabs(w4(e + 1))))) {
            end = e;
            return true;
        }
    }
    return false;
}

// A slope of the smoothed signal on W4: a positive maximum or a negative
// minimum.
template <typename View>
bool modulusMaximum(const View& w4, int i)
{
    const double a = w4(i - 2), v = w4(i), c = w4(i + 2);
    return ((v > 0.0) & (a < v) & (c < v)) | ((v < 0.0) & (v < a) & (v < c));
}

// The T wave's slopes are significant beside the window's steepest: above
// this share of it (the published wavelet delineator's threshold for the
// slopes of a T wave, Martinez et al., IEEE Trans. Biomed. Eng. 51(4), 2004).
constexpr double tSlopeShare = 0.125;

// The T wave is the first wave after the QRS of the T wave's polarity. The
// published wavelet delineator (Martinez et al. 2004) reads a T wave from its
// significant slopes in time order, its polarity from the steepest rising
// and falling slopes. The significant slopes fall into runs of one sign
// (one slope of the signal, however it pauses on the way); the T wave is the
// first run whose sign is that of the polarity's first slope and the run of
// the other sign right after it (the steepest slope of each). A second hump
// or a U wave, which come after the T wave's descent, however steep, no
// longer move the T wave out to their end (where a T wave and a U wave fuse,
// the T wave ends at the trough between them: Lepeschkin and Surawicz,
// Circulation 6, 1952), while a deflection of the other sign before it (a
// sloping ST segment, the first lobe of a biphasic T wave) leads into it. A
// slope that has not faded by the bound (one that runs on into the next
// beat's P wave) is no slope of the T wave. False without both slopes.
template <typename View>
bool firstWave(const View& w4, double thr3, int from, int to, int bound, int& first, int& second)
{
    const double bar = 0.2 * thr3;
    int faded = 0;
    auto slope = [&](int i) {
        return modulusMaximum(w4, i) && std::fabs(w4(i)) > bar && fadesAfter(w4, i, bound, faded);
    };
    double steepest = 0.0, rising = 0.0, falling = 0.0;
    int risingAt = 0, fallingAt = 0;
    for (int i = from; i <= to; ++i) {
        if (!slope(i))
            continue;
        const double v = w4(i);
        steepest = std::max(steepest, std::fabs(v));
        // A rising slope reads negative on the scales.
        if (v < rising) {
            rising = v;
            risingAt = i;
        }
        if (v > falling) {
            falling = v;
            fallingAt = i;
        }
    }
    if (rising == 0.0 || falling == 0.0)
        return false;
    const int leading = risingAt < fallingAt ? -1 : 1;
    const double significant = tSlopeShare * steepest;
    // The runs in turn, each by its steepest slope, until the one after the
    // first run of the leading sign has ended.
    bool inRun = false, haveFirst = false;
    int run = 0;
    for (int i = from; i <= to; ++i) {
        if (std::fabs(w4(i)) < significant || !slope(i))
            continue;
        if (inRun && sgn(w4(i)) == sgn(w4(run))) {
            if (std::fabs(w4(i)) > std::fabs(w4(run)))
                run = i;
            continue;
        }
        if (inRun && haveFirst)
            break;
        if (inRun && sgn(w4(run)) == leading) {
            first = run;
            haveFirst = true;
        }
        run = i;
        inRun = true;
    }
    if (!haveFirst)
        return false;
    second = run;
    return true;
}

// T wave: its peak is the zero crossing between the slopes, its end where
// the second has faded.
template <typename View>
void delineateT(const View& w4, double thr3, double rate, int r, int bound, double meanRR, BeatData& b)
{
    const int start = at(rate, r, 0.1);
    const int end = std::min(toInt(r + longestQTc * std::sqrt(std::max(meanRR, 0.0)) * rate), bound);
    int low = 0, high = 0;
    if (!firstWave(w4, thr3, start, end, bound, low, high))
        return;
    const bool upright = w4(low) < 0.0;
    int k = low;
    while (k <= high && !(upright ? w4(k) > 0.0 : w4(k) < 0.0))
        ++k;
    if (k > high)
        return;
    if (std::fabs(w4(k - 1)) <= std::fabs(w4(k)))
        k = k - 1;
    b.tPeak = k;
    b.tPolarity = upright ? 1 : -1;
    b.tOnset = at(rate, low, -0.02);
    b.tSignificant = std::min(std::fabs(w4(low)), std::fabs(w4(high))) > tSignificantShare * thr3;
    int e = 0;
    if (fadesAfter(w4, high, bound, e))
        b.tEnd = e;
}

// Isoelectric point: the first flat spot of W3 or W4 going back from the QRS.
template <typename View>
void findIsoelectric(const View& w3, const View& w4, double rate, BeatData& b)
{
    if (!present(b.rPeak))
        return;
    const int low = present(b.qPeak) ? at(rate, b.qPeak, -0.1) : at(rate, b.rPeak, -0.2);
    const int high = present(b.qPeak) ? at(rate, b.qPeak, -0.01) : at(rate, b.rPeak, -0.02);
    int v = high;
    while (v > low) {
        if ((0.5 * std::fabs(w4(v - 1) - w4(v + 1)) < 0.1) | (0.5 * std::fabs(w3(v - 1) - w3(v + 1)) < 0.1))
            break;
        --v;
    }
    if (v > low)
        b.isoelectric = v;
}

// ST point: 60 ms after the J point (the QRS end), where the ST level is
// read. The last sign change of W4 before the T wave is mostly the smoothed
// S nadir, inside the QRS.
void findStPoint(double rate, BeatData& b)
{
    if (present(b.qrsEnd))
        b.stPoint = at(rate, b.qrsEnd, 0.06);
}

// Every read of a beat's delineation lies within this much of its R wave
// and the next: before, the P window (0.34 s before a QRS onset at most
// 0.16 s before its R wave); after, the QRS search (0.15 s); both with the
// extremum tests' few samples.
constexpr double spanBefore = 0.6;
constexpr double spanAfter = 0.25;

} // namespace

template <typename T>
typename TQRSDetector::BeatData TWaveletQRSDetector<T>::delineateBeat(LeadState& state, const Scales& w,
                                                                      const double thr[4], int r, int next,
                                                                      double meanRR)
{
    return delineateBeat(state, w, thr, r, next, meanRR, nullptr, nullptr);
}

template <typename T>
typename TWaveletQRSDetector<T>::SpanView TWaveletQRSDetector<T>::spanOf(const ScaleView& w, int lo, int hi,
                                                                        std::vector<double>& copy)
{
    const int n = w.n;
    const double* blocks[3] = {w.previous, w.current, w.next};
    for (int k = 0; k < 3; ++k) {
        const int origin = (k - 1) * n;
        if (blocks[k] && lo >= origin && hi < origin + n)
            return {blocks[k], origin, n};
    }
    // Across an edge: each block's part, zeros beyond the blocks and where
    // the view has none.
    copy.assign(static_cast<std::size_t>(hi - lo + 1), 0.0);
    for (int k = 0; k < 3; ++k) {
        const int origin = (k - 1) * n;
        const int from = std::max(lo, origin);
        const int to = std::min(hi + 1, origin + n);
        if (blocks[k] && from < to)
            std::copy(blocks[k] + (from - origin), blocks[k] + (to - origin), copy.begin() + (from - lo));
    }
    return {copy.data(), lo, hi - lo + 1};
}

template <typename T>
typename TQRSDetector::BeatData TWaveletQRSDetector<T>::delineateBeat(LeadState& state, const Scales& w,
                                                                      const double thr[4], int r, int next,
                                                                      double meanRR, const BeatData* qrs,
                                                                      BeatData* nextQrs)
{
    // Read through one stretch of memory per scale, unless the beat spans
    // more than the three blocks (a long gap before it).
    const int lo = std::min(r, next) - toInt(spanBefore * state.rate);
    const int hi = std::max(r, next) + toInt(spanAfter * state.rate);
    if (hi - lo >= 3 * state.blockSize)
        return delineateOn(state, w[1], w[2], w[3], thr, r, next, meanRR, qrs, nextQrs);
    const SpanView w2 = spanOf(w[1], lo, hi, state.spanCopies[0]);
    const SpanView w3 = spanOf(w[2], lo, hi, state.spanCopies[1]);
    const SpanView w4 = spanOf(w[3], lo, hi, state.spanCopies[2]);
    return delineateOn(state, w2, w3, w4, thr, r, next, meanRR, qrs, nextQrs);
}

template <typename T>
template <typename View>
typename TQRSDetector::BeatData TWaveletQRSDetector<T>::delineateOn(LeadState& state, const View& w2, const View& w3,
                                                                    const View& w4, const double thr[4], int r,
                                                                    int next, double meanRR, const BeatData* qrs,
                                                                    BeatData* nextQrs)
{
    const double rate = state.rate;
    BeatData b = qrs ? *qrs : BeatData();
    b.sample = r;
    if (!qrs)
        delineateQrs(w2, thr[1], rate, r, b);
    // This beat's P wave was looked for when the beat before it was
    // delineated, and bounded that beat's T wave: keep the same one.
    if (state.hasNextP && state.nextP.sample == r) {
        b.pOnset = state.nextP.pOnset;
        b.pPeak = state.nextP.pPeak;
        b.pEnd = state.nextP.pEnd;
        b.pPolarity = state.nextP.pPolarity;
    } else {
        delineateP(w4, thr[3], rate, r, b);
    }
    // The next beat bounds the T wave: nothing of it lies within 100 ms of
    // the next R wave, past the next QRS onset (a broad QRS may begin more
    // than 100 ms before its R wave) or inside the next P wave. A premature
    // beat (under 0.85 of the mean RR, as the labelling counts it premature)
    // is given no P wave: its window would reach back into this T wave.
    BeatData following;
    following.sample = next;
    delineateQrs(w2, thr[1], rate, next, following);
    if (nextQrs)
        *nextQrs = following;
    int qrsBound = at(rate, next, -0.1);
    if (present(following.qrsOnset))
        qrsBound = std::min(qrsBound, int(following.qrsOnset));
    int bound = qrsBound;
    if (next - r >= prematureRatio * meanRR * rate) {
        delineateP(w4, thr[3], rate, next, following);
        bound = std::min(bound, present(following.pOnset) ? int(following.pOnset) : nextPOnset(b, following, rate, r, next));
    }
    const BeatData beforeT = b;
    delineateT(w4, thr[3], rate, r, bound, meanRR, b);
    // At a fast rate the P window reaches back into this T wave, and a T
    // wave slope taken for the next P wave leaves the T wave without an end.
    // Read as if no P wave had been found (ending by the shortest normal PR
    // before the next QRS), a T wave that ends past the peak of the P wave
    // found holds that P wave: it is no P wave, and the next P wave is looked
    // for only after this T end.
    if (!present(b.tEnd) && present(following.pPeak)) {
        BeatData t = beforeT;
        delineateT(w4, thr[3], rate, r, std::min(qrsBound, at(rate, qrsOnsetOf(following, rate, next), -shortestPR)),
                   meanRR, t);
        if (present(t.tEnd) && following.pPeak <= t.tEnd) {
            b = t;
            for (std::int32_t* p : {&following.pOnset, &following.pPeak, &following.pEnd})
                *p = TQRSDetector::absent;
            following.pPolarity = 0;
            delineateP(w4, thr[3], rate, next, following, t.tEnd);
        }
    }
    findIsoelectric(w3, w4, rate, b);
    findStPoint(rate, b);
    state.nextP = following;
    state.hasNextP = true;
    return b;
}

template class TWaveletQRSDetector<signed char>;
