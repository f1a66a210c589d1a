#include "views/stMeasurement.h"

#include "analysis/holterAnalysis.h"
#include "analysis/stAnalysis.h"
#include "model/signal.h"
#include "views/averageMeasures.h"
#include "views/beatAverager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace holter {

namespace {

int within(int index, int size)
{
    return std::clamp(index, 0, size - 1);
}

} // namespace

STCaliperSet defaultSTCalipers(TSignal& signal)
{
    STCaliperSet out{};
    for (int c = 0; c < signal.channelCount && c < TBeat::maxChannels; ++c)
        out[c] = {signal.timeToSample(-0.05), signal.timeToSample(0.04), signal.timeToSample(0.12)};
    return out;
}

STCaliperSet delineatedSTCalipers(const TBeatAverager& averager, const std::vector<TBeat>& beats)
{
    TSignal& s = *averager.signal;
    STCaliperSet out = defaultSTCalipers(s);
    const int width = std::max(1, s.timeToSample(0.02));
    const int before = s.timeToSample(0.06);
    for (int c = 0; c < s.channelCount && c < TBeat::maxChannels; ++c) {
        std::array<TAverageCursor, kAverageCursorCount> waves = defaultAverageCursors();
        for (TAverageCursor& w : waves)
            w.known = false;
        placeWaveCursors(waves, averager, beats, c);
        if (!waves[QRSi].known || !waves[QRSf].known)
            continue;
        const Vector a = averager.getAverage(c);
        const int onset = averageIndex(waves[QRSi].position, s.samplingRate, a.size);
        const int end = averageIndex(waves[QRSf].position, s.samplingRate, a.size);
        // The flattest window, the nearest the QRS of equals.
        int iso = std::max(0, onset - width / 2);
        double flattest = -1.0;
        for (int last = onset; last - width >= std::max(0, onset - before); --last) {
            const auto [low, high] = std::minmax_element(a.data + last - width, a.data + last);
            if (flattest < 0 || *high - *low < flattest) {
                flattest = *high - *low;
                iso = last - width + width / 2;
            }
        }
        out[c] = {iso - averager.preSamples, end - averager.preSamples,
                  within(end + s.timeToSample(0.06), a.size) - averager.preSamples};
    }
    return out;
}

double stLevelMm(const TBeatAverager& averager, int channel, const TSTCalipers& k, bool relativeToJ)
{
    const Vector a = averager.getAverage(channel);
    const int I = within(averager.preSamples + k.iso, a.size);
    const int J = within(averager.preSamples + k.j, a.size);
    const int S = within(averager.preSamples + k.st, a.size);
    return ((relativeToJ ? a.data[J] : a.data[S]) - a.data[I]) * averager.signal->lsb * 10.0;
}

void moveSTCaliper(int& offset, int delta, int preSamples, int windowLength)
{
    offset = within(preSamples + offset + delta, windowLength) - preSamples;
}

void measureBeatST(TBeat& beat, const TBeatAverager& averager, const STCaliperSet& calipers, bool relativeToJ)
{
    const int channels = std::min(averager.signal->channelCount, TBeat::maxChannels);
    for (int c = 0; c < channels; ++c) {
        const Vector a = averager.getAverage(c);
        const TSTCalipers& k = calipers[c];
        const int I = within(averager.preSamples + k.iso, a.size);
        const int J = within(averager.preSamples + k.j, a.size);
        const int S = within(averager.preSamples + k.st, a.size);
        beat.setChannelValue(c, TChannelMeasure::StLevel, (relativeToJ ? a.data[J] : a.data[S]) - a.data[I]);
        if (S > J) {
            const double rise = a.data[S] - a.data[J];
            beat.setChannelValue(c, TChannelMeasure::StSlope, rise > 0 ? 1.0 : rise < 0 ? -1.0 : 0.0);
        }
    }
}

TSTMeasurementRun::TSTMeasurementRun(TBeatAverager& averager, TBeatList& beats,
                                     TBeatClassification* classification)
    : averager(averager), beats(beats), classification(classification)
{
}

void TSTMeasurementRun::start()
{
    averager.reset();
    changed = {};
    written = 0;
    count = beats.getCount();
    hasBeat = beats.getFirstBeat(beat);
}

bool TSTMeasurementRun::step(int maxBeats, const STCaliperSet& calipers, bool relativeToJ)
{
    bool repaint = false;
    for (int i = 0; i < maxBeats && hasBeat; ++i) {
        if (beat.valid) {
            averager.addBeat(beat);
            repaint = repaint || beat.index % 10 == 0;
        }
        // Until the averager has taken a beat its averages are zeros: a level
        // read there is no measure, so the beat keeps the detector's.
        if (beat.valid && averager.count > 0) {
            const int channels = std::min(averager.signal->channelCount, int(TBeat::maxChannels));
            const bool counted = stLevelCounts(beatTypeCode(classification, beat));
            // Summed as the ST analysis sums them, level by level in mm.
            const double mmPerStep = 10.0 * averager.signal->lsb;
            auto sum = [channels, mmPerStep](const TBeat& b, double Change::*total, int Change::*n, Change* into) {
                for (int c = 0; c < channels; ++c)
                    if (b.hasChannelValue(c, TChannelMeasure::StLevel)) {
                        into[c].*total += b.getChannelValue(c, TChannelMeasure::StLevel) * mmPerStep;
                        ++(into[c].*n);
                    }
            };
            if (counted)
                sum(beat, &Change::before, &Change::beforeCount, changed.data());
            measureBeatST(beat, averager, calipers, relativeToJ);
            beats.updateBeat(beat);
            ++written;
            // The level as the list keeps it (whole steps), as the ST figures read it.
            TBeat stored;
            if (counted && beats.getBeat(beat.index, stored))
                sum(stored, &Change::after, &Change::afterCount, changed.data());
        }
        hasBeat = beats.getNextBeat(beat.index, beat);
    }
    return repaint;
}

int TSTMeasurementRun::progress() const
{
    if (count <= 0)
        return 0;
    if (!hasBeat)
        return 100;
    return static_cast<int>(static_cast<long long>(beat.index) * 100 / count);
}

namespace {

void drawChannel(QPainter& p, const QRect& r, const TBeatAverager& averager, const Vector& a, const TSTCalipers& k,
                 const STColumnCaption& caption)
{
    p.save();
    p.setClipRect(r);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    const TSignal& s = *averager.signal;
    const int x0 = r.left(), y0 = r.top(), rw = r.width(), rh = r.height();
    const int pw = rw - 8;
    const int base = (rh - 8) * 6 / 10;
    const int n = averager.windowLength;
    const double dur = static_cast<double>(n) / s.samplingRate;
    const double pxCm = (pw / dur) * 0.2 * 2;
    const double f = pxCm * (s.maxValue - s.minValue) / 1.0;
    QPolygon line;
    for (int i = 0; i < n && i < a.size; ++i) {
        const long long v = static_cast<long long>(f * a.data[i]);
        line.append(QPoint(x0 + 4 + i * pw / n, y0 + 4 + base - static_cast<int>(v >> s.resolutionBits)));
    }
    p.drawPolyline(line);
    p.setPen(QColor(128, 128, 128));
    for (int offset : {k.iso, k.j, k.st}) {
        const int x = x0 + 4 + (averager.preSamples + offset) * pw / n;
        p.drawLine(x, y0 + 4, x, y0 + rh - 4);
    }
    const int ms = static_cast<int>((static_cast<double>(k.st - k.j) / s.samplingRate) * 1000);
    p.drawText(QPoint(x0 + rw - 60, y0 + 5 + p.fontMetrics().ascent()), QStringLiteral("ST=J+%1").arg(ms));
    if (!caption.text.isEmpty()) {
        p.setPen(caption.warn ? QColor(255, 0, 0) : QColor(128, 128, 128));
        p.drawText(QPoint(x0 + 6, y0 + 5 + p.fontMetrics().ascent()), caption.text);
    }
    p.restore();
}

} // namespace

void paintSTAverages(QPainter& p, const QRect& rect, const TBeatAverager& averager, const STCaliperSet& calipers,
                     const QColor& separator, const std::array<STColumnCaption, TBeat::maxChannels>& captions)
{
    const int n = std::min(averager.signal->channelCount, TBeat::maxChannels);
    if (n <= 0)
        return;
    const int cw = rect.width() / n;
    for (int i = 0; i < n; ++i)
        drawChannel(p, QRect(rect.left() + i * cw, rect.top(), cw, rect.height()), averager, averager.getAverage(i),
                    calipers[i], captions[std::size_t(i)]);
    p.setPen(QPen(separator, 2));
    for (int i = 1; i < n; ++i)
        p.drawLine(rect.left() + i * cw, rect.top(), rect.left() + i * cw, rect.bottom());
}

} // namespace holter
