#include "views/stMeasurement.h"

#include "model/signal.h"
#include "views/beatAverager.h"

#include <QPainter>

#include <algorithm>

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

TSTMeasurementRun::TSTMeasurementRun(TBeatAverager& averager, TBeatList& beats) : averager(averager), beats(beats)
{
}

void TSTMeasurementRun::start()
{
    averager.reset();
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
            measureBeatST(beat, averager, calipers, relativeToJ);
            beats.updateBeat(beat);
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

void drawChannel(QPainter& p, const QRect& r, const TBeatAverager& averager, const Vector& a, const TSTCalipers& k)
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
    p.restore();
}

} // namespace

void paintSTAverages(QPainter& p, const QRect& rect, const TBeatAverager& averager, const STCaliperSet& calipers,
                     const QColor& separator)
{
    const int n = std::min(averager.signal->channelCount, TBeat::maxChannels);
    if (n <= 0)
        return;
    const int cw = rect.width() / n;
    for (int i = 0; i < n; ++i)
        drawChannel(p, QRect(rect.left() + i * cw, rect.top(), cw, rect.height()), averager, averager.getAverage(i),
                    calipers[i]);
    p.setPen(QPen(separator, 2));
    for (int i = 1; i < n; ++i)
        p.drawLine(rect.left() + i * cw, rect.top(), rect.left() + i * cw, rect.bottom());
}

} // namespace holter
