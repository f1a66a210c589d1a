#include "views/averageMeasures.h"

#include "model/beat.h"
#include "model/signal.h"
#include "model/vector.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "views/beatAverager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace holter {

std::array<TAverageCursor, kAverageCursorCount> defaultAverageCursors()
{
    const QColor blue(0, 0, 255), navy(0, 0, 128), lime(0, 255, 0), green(0, 128, 0), red(255, 0, 0),
        maroon(128, 0, 0), olive(128, 128, 0);
    return {{
        {true, 0.10, blue, QStringLiteral("Pi")},
        {true, 0.20, blue, QStringLiteral("Pf")},
        {true, 0.15, navy, QStringLiteral("P")},
        {true, 0.25, lime, QStringLiteral("QRSi")},
        {true, 0.35, lime, QStringLiteral("QRSf")},
        {true, 0.30, green, QStringLiteral("R")},
        {true, 0.40, red, QStringLiteral("Ti")},
        {true, 0.50, red, QStringLiteral("Tf")},
        {true, 0.45, maroon, QStringLiteral("T")},
        {true, 0.22, olive, QStringLiteral("ISO")},
        {true, 0.36, olive, QStringLiteral("J")},
        {true, 0.44, olive, QStringLiteral("ST = J + 80")},
    }};
}

std::array<TAverageMeasure, kAverageMeasureCount> averageMeasureLabels()
{
    using i18n::textId;
    const char* names[kAverageMeasureCount] = {
        textId("Dur. P"),   textId("Seg. PR"),  textId("Int. PR"), textId("Int. QRS"), textId("Seg. ST"),
        textId("Nivel ST"), textId("Pend. ST"), textId("Dur. T"),  textId("Int. ST"),  textId("Int. QT"),
        textId("Amp. P"),   textId("Amp. R"),   textId("Amp. T")};
    const char* units[kAverageMeasureCount] = {
        textId("seg."), textId("seg."), textId("seg."), textId("seg."), textId("seg."), textId("mm."),
        textId("mm/seg."), textId("seg."), textId("seg."), textId("seg."), textId("mm."), textId("mm."),
        textId("mm.")};
    std::array<TAverageMeasure, kAverageMeasureCount> out;
    for (int i = 0; i < kAverageMeasureCount; ++i)
        out[i] = {uiText(names[i]), 0.0, uiText(units[i])};
    return out;
}

int averageIndex(double position, int rate, int averageSize)
{
    // In extended precision, so that a position just short of a half sample
    // stays there (0.15 s at 250 Hz is sample 37, not 38).
    const int n = static_cast<int>(static_cast<long double>(rate) * position + 0.5L);
    return std::clamp(n, 0, averageSize - 1);
}

QString stCursorName(const std::array<TAverageCursor, kAverageCursorCount>& cursors)
{
    const int ms = static_cast<int>((cursors[ST].position - cursors[J].position) * 1000);
    return QStringLiteral("ST = J + %1").arg(ms);
}

std::array<double, kAverageMeasureCount> computeAverageMeasures(
    const std::array<TAverageCursor, kAverageCursorCount>& cursors, const Vector& average, int rate, double step)
{
    auto pos = [&](int c) { return cursors[c].position; };
    auto n = [&](int c) { return averageIndex(pos(c), rate, average.size); };
    auto a = [&](int c) { return average.data[n(c)]; };
    auto amplitude = [&](int peak, int from, int to) {
        return std::trunc(a(peak)) - std::trunc((a(from) + a(to)) * 0.5);
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    auto known = [&](std::initializer_list<int> used) {
        return std::all_of(used.begin(), used.end(), [&](int c) { return cursors[c].known; });
    };
    // From one cursor to a later one: no value when either is not known or
    // the end comes first.
    auto interval = [&](int from, int to) {
        const double d = pos(to) - pos(from);
        return known({from, to}) && d >= 0 ? d : none;
    };
    const double k = step * 10.0;
    std::array<double, kAverageMeasureCount> m{};
    m[0] = interval(Pi, Pf);
    m[1] = interval(Pf, QRSi);
    m[2] = interval(Pi, QRSi);
    m[3] = interval(QRSi, QRSf);
    m[4] = interval(QRSf, Ti);
    m[5] = (a(ST) - a(ISO)) * k;
    m[6] = n(J) < n(ST) ? (a(ST) - a(J)) * k / (static_cast<double>(n(ST) - n(J)) / rate) : 0.0;
    m[7] = interval(Ti, Tf);
    m[8] = interval(QRSf, Tf);
    m[9] = interval(QRSi, Tf);
    m[10] = known({Pi, Pf}) ? amplitude(P, Pi, Pf) * k : none;
    m[11] = known({QRSi, QRSf}) ? amplitude(R, QRSi, QRSf) * k : none;
    m[12] = known({Ti, Tf}) ? amplitude(T, Ti, Tf) * k : none;
    return m;
}

std::vector<TBeat> averageBeatsBefore(TBeatAverager& averager, TBeatList& beats, int index, double timeRange)
{
    averager.reset();
    std::vector<TBeat> taken;
    TBeat beat;
    if (!beats.getBeat(index, beat))
        return taken;
    const double end = beat.time + beat.duration;
    if (!beats.findBeatAfter(end - timeRange, beat))
        return taken;
    do {
        if (beat.time >= end)
            break;
        if (beat.valid && averager.addBeat(beat))
            taken.push_back(beat);
    } while (beats.getNextBeat(beat.index, beat));
    return taken;
}

namespace {

// The cursors are placed from the wave peak times (s), the QRS width and
// the PR and QT intervals (s).
using enum TChannelMeasure;

struct Mean {
    double sum = 0.0;
    int n = 0;
    void add(double v)
    {
        sum += v;
        ++n;
    }
    bool any() const { return n > 0; }
    double value() const { return sum / n; }
};

// Where the detector's intervals start on a channel (s in the recording)
// when it has no onset of its own: 10 ms before the Q wave, else 20 ms
// before the R wave; nothing without either.
std::optional<double> intervalStart(const TBeat& b, int channel)
{
    if (b.hasChannelValue(channel, QWave))
        return b.getChannelValue(channel, QWave) - 0.01;
    if (b.hasChannelValue(channel, RWave))
        return b.getChannelValue(channel, RWave) - 0.02;
    return std::nullopt;
}

} // namespace

bool fitWindowToTheQT(TBeatAverager& averager, const std::vector<TBeat>& beats)
{
    const int rate = averager.signal ? averager.signal->samplingRate : 0;
    if (rate <= 0)
        return false;
    int needed = averager.defaultWindowLength();
    for (int channel = 0; channel < std::min(averager.signal->channelCount, int(TBeat::maxChannels)); ++channel) {
        Mean tEnd;
        for (const TBeat& b : beats) {
            const std::optional<double> onset = intervalStart(b, channel);
            if (onset && b.hasChannelValue(channel, QT))
                tEnd.add(*onset + b.getChannelValue(channel, QT) -
                         static_cast<double>(averager.segmentStart(b, channel)) / rate);
        }
        if (tEnd.any())
            needed = std::max(needed, static_cast<int>(std::ceil((tEnd.value() + 0.1) * rate)));
    }
    if (needed == averager.windowLength)
        return false;
    averager.setWindowLength(needed);
    for (const TBeat& b : beats)
        averager.addBeat(b);
    return true;
}

namespace {

// The order the waves keep: Pi <= P <= Pf <= QRSi < QRSf <= Ti <= T <= Tf.
// The QRS bounds and the peaks are what the detector measured; the P and T
// boundaries are derived from them and give way.
void markImpossibleBoundaries(std::array<TAverageCursor, kAverageCursorCount>& c)
{
    auto at = [&](int k) { return c[k].position; };
    if (at(QRSf) <= at(QRSi))
        c[QRSf].known = false;
    if (at(Pi) > at(P) || at(Pi) >= at(QRSi))
        c[Pi].known = false;
    if (at(Pf) < at(P) || at(Pf) > at(QRSi) || (c[Pi].known && at(Pf) <= at(Pi)))
        c[Pf].known = false;
    if (at(Tf) < at(T) || (c[QRSf].known && at(Tf) <= at(QRSf)))
        c[Tf].known = false;
    if (at(Ti) > at(T) || (c[QRSf].known && at(Ti) < at(QRSf)) || (c[Tf].known && at(Ti) >= at(Tf)))
        c[Ti].known = false;
}

void placeOnTheWaves(std::array<TAverageCursor, kAverageCursorCount>& cursors, const TBeatAverager& averager,
                     const std::vector<TBeat>& beats, int channel)
{
    const int rate = averager.signal ? averager.signal->samplingRate : 0;
    if (rate <= 0 || channel < 0 || channel >= TBeat::maxChannels)
        return;
    Mean p, r, t, onset, width, pr, qt;
    for (const TBeat& b : beats) {
        const double start = static_cast<double>(averager.segmentStart(b, channel)) / rate;
        auto has = [&](TChannelMeasure kind) { return b.hasChannelValue(channel, kind); };
        auto at = [&](TChannelMeasure kind) { return b.getChannelValue(channel, kind) - start; };
        if (has(PWave))
            p.add(at(PWave));
        if (has(RWave))
            r.add(at(RWave));
        if (has(TWave))
            t.add(at(TWave));
        if (const std::optional<double> o = intervalStart(b, channel))
            onset.add(*o - start);
        if (has(QrsWidth))
            width.add(b.getChannelValue(channel, QrsWidth));
        if (has(PR))
            pr.add(b.getChannelValue(channel, PR));
        if (has(QT))
            qt.add(b.getChannelValue(channel, QT));
    }
    const double last = static_cast<double>(averager.windowLength - 1) / rate;
    auto put = [&](int cursor, double position) {
        cursors[cursor].position = std::clamp(position, 0.0, last);
        cursors[cursor].known = true;
    };
    if (p.any())
        put(P, p.value());
    if (r.any())
        put(R, r.value());
    if (t.any())
        put(T, t.value());
    if (!onset.any())
        return;
    put(QRSi, onset.value());
    if (width.any())
        put(QRSf, onset.value() + width.value());
    if (pr.any())
        put(Pi, onset.value() - pr.value());
    if (qt.any())
        put(Tf, onset.value() + qt.value());
    // The P and T waves end and start as far from their peaks as their other
    // ends lie.
    if (p.any() && pr.any())
        put(Pf, 2.0 * p.value() - (onset.value() - pr.value()));
    if (t.any() && qt.any())
        put(Ti, 2.0 * t.value() - (onset.value() + qt.value()));
}

} // namespace

void placeWaveCursors(std::array<TAverageCursor, kAverageCursorCount>& cursors, const TBeatAverager& averager,
                      const std::vector<TBeat>& beats, int channel)
{
    placeOnTheWaves(cursors, averager, beats, channel);
    markImpossibleBoundaries(cursors);
}

} // namespace holter
