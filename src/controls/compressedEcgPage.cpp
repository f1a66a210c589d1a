#include "controls/compressedEcgPage.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/dateTime.h"

#include <algorithm>
#include <cmath>

namespace holter {

TPageRect TPageGeometry::section(double time, double duration) const
{
    if (time + duration <= startTime || time >= startTime + pageLength())
        return {};
    const double a = (time - startTime) * (1 / lineLength);
    const double e = (time + duration - startTime) * (1 / lineLength);
    TPageRect r;
    r.left = static_cast<int>(width * (a - std::floor(a)));
    r.right = static_cast<int>(width * (e - std::floor(e)));
    r.top = static_cast<int>(std::floor(a)) * lineHeight;
    r.bottom = (static_cast<int>(std::floor(e)) + 1) * lineHeight;
    return r;
}

int recordingLines(double duration, double lineLength)
{
    if (!(lineLength > 0) || !(duration > 0))
        return 0;
    return static_cast<int>(std::ceil(duration / lineLength));
}

int pageScrollMaximum(int lines, int lineCount) { return lines > lineCount ? lines - lineCount : 0; }

long long lineLabelSecond(double signalStart, double startTime, double lineLength, int k)
{
    // The time of day rounded to the millisecond, so 10:23:37 stored as
    // 10:23:36.99999 still labels 10:23:37.
    const double fraction = signalStart - std::floor(signalStart);
    const double t0 = static_cast<double>(std::llround(fraction * kMillisecondsPerDay)) / 1000.0 + startTime;
    return static_cast<long long>(std::floor(t0) + k * lineLength);
}

QString clockText(long long s)
{
    // A page may start before the recording: its clock starts at 00:00:00.
    s = std::max(s, 0LL);
    auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two((s / 3600) % 24) + QLatin1Char(':') + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60);
}

std::vector<int> pageBeatColors(TBeatList* beats, TBeatClassification* classification,
                                const ColorCodeMap& codes, const TPageGeometry& page)
{
    const int w = std::max(page.width, 0);
    std::vector<int> table(static_cast<size_t>(w) * static_cast<size_t>(std::max(page.lineCount, 0)),
                           kNoColor);
    if (!beats || w == 0 || page.lineHeight < 1)
        return table;
    auto paint = [&](int line, int from, int to, int color) {
        if (line < 0 || line >= page.lineCount)
            return;
        from = std::max(from, 0);
        to = std::min(to, w);
        int* row = table.data() + static_cast<size_t>(line) * static_cast<size_t>(w);
        for (int x = from; x < to; ++x)
            row[x] = color;
    };
    const double end = page.startTime + page.pageLength();
    TBeat beat;
    bool found = beats->findBeatAt(page.startTime, beat) || beats->findBeatAfter(page.startTime, beat);
    while (found && beat.time < end) {
        if (beat.valid) {
            int color = 0;
            if (classification && beat.classId != 0)
                if (TBeatClass* cls = classification->getClass(beat.classId))
                    color = static_cast<int>(classColor(codes, cls->label));
            const TPageRect r = page.section(beat.time, beat.duration);
            const int line = r.top / page.lineHeight;
            if (r.right < r.left) {
                paint(line, r.left, w, color);
                paint(((r.top + r.bottom) / 2) / page.lineHeight, 0, r.right, color);
            } else {
                paint(line, r.left, r.right, color);
            }
        }
        // The next beat in list order; the list ascends in time.
        found = beats->getNextBeat(beat.index, beat);
    }
    return table;
}

void TPageTraces::prepare(TSignal* signal, int first, int perLine, int lines, int width,
                          unsigned channels)
{
    const Key key{signal, signal ? signal->getSampleCount() : 0, first, perLine, lines, width, channels};
    if (valid_ && key == key_)
        return;
    key_ = key;
    valid_ = true;
    ++fills_;
    expanded_ = perLine < width;
    stride_ = static_cast<size_t>(expanded_ ? perLine + 1 : width);
    const size_t total = stride_ * 4 * static_cast<size_t>(std::max(lines, 0));
    min_.assign(total, 0);
    max_.assign(expanded_ ? 0 : total, 0);
    if (!signal || perLine <= 0 || width <= 0)
        return;
    for (int l = 0; l < lines; ++l) {
        const int start = first + l * perLine;
        for (int c = 0; c < std::min(signal->channelCount, 4); ++c) {
            if (!(channels & (1u << c)))
                continue;
            const size_t o = offset(l, c);
            if (expanded_) {
                for (int i = 0; i <= perLine; ++i)
                    min_[o + static_cast<size_t>(i)] = signal->getSample(c, start + i);
            } else {
                signal->channels[static_cast<size_t>(c)]->getEnvelope(start, perLine, &min_[o], &max_[o], 0,
                                                                      width, false);
            }
        }
    }
}

} // namespace holter
