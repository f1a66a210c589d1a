#pragma once
// The page arithmetic of the compressed ECG display, kept apart from the
// window: where a beat lies on the page, the beat colours per line and
// column, the line labels, the scroll range, and the page's trace data held
// between drawings so that redrawing an unchanged page reads no samples.
#include "platform/draw/beatColors.h"

#include <QString>

#include <cstdint>
#include <vector>

class TBeatClassification;
class TBeatList;
class TSignal;

namespace holter {

struct TPageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TPageRect&) const = default;
};

struct TPageGeometry {
    double startTime = 0.0;
    double lineLength = 10.0;
    int lineCount = 10;
    int width = 0;      // W
    int lineHeight = 0; // LH

    double pageLength() const { return lineCount * lineLength; }
    // The beat's span [time, time + duration) on the page: left < right
    // within one line; right < left when it crosses a line end (its second
    // part on the line whose top is (top + bottom) / 2). Empty when off the page.
    TPageRect section(double time, double duration) const;
};

// Lines of a recording: ceil(duration / lineLength); 0 for no length.
int recordingLines(double duration, double lineLength);
int pageScrollMaximum(int lines, int lineCount);

// The clock second at the left edge of line k, the page start taken from
// the time of day of signalStart (days since 1899-12-30) plus startTime.
long long lineLabelSecond(double signalStart, double startTime, double lineLength, int k);
// "hh:mm:ss" of a second count, hours modulo 24; a count below 0 (a page
// starting before the recording) shows as 00:00:00.
QString clockText(long long second);

constexpr int kNoColor = -1;
// One colour per line and column (line * width + column), kNoColor where no
// usable beat lies. Without a classification every usable beat is black.
std::vector<int> pageBeatColors(TBeatList* beats, TBeatClassification* classification,
                                const ColorCodeMap& codes, const TPageGeometry& page);

// Per line and visible channel, either the column envelope (compressed
// mode, N >= W) or the raw samples of the line and the first of the next
// (expanded mode). Filled again only when the page, size or signal changes.
class TPageTraces {
public:
    struct Key {
        const TSignal* signal = nullptr;
        int sampleCount = 0;
        int first = 0;   // F
        int perLine = 0; // N
        int lines = 0;
        int width = 0;
        unsigned channels = 0; // bit per channel read
        bool operator==(const Key&) const = default;
    };

    // Reads the page when the key differs from the last one.
    void prepare(TSignal* signal, int first, int perLine, int lines, int width, unsigned channels);
    void invalidate() { valid_ = false; }
    bool expanded() const { return expanded_; }
    // Compressed mode: width values each.
    const int* minimum(int line, int channel) const { return &min_[offset(line, channel)]; }
    const int* maximum(int line, int channel) const { return &max_[offset(line, channel)]; }
    // Expanded mode: perLine + 1 values, from the line's first sample.
    const int* samples(int line, int channel) const { return &min_[offset(line, channel)]; }
    // How often the page was read (for the benchmark and tests).
    int fills() const { return fills_; }

private:
    size_t offset(int line, int channel) const
    {
        return (static_cast<size_t>(line) * 4 + static_cast<size_t>(channel)) * stride_;
    }
    Key key_;
    bool valid_ = false;
    bool expanded_ = false;
    size_t stride_ = 0;
    std::vector<int> min_, max_;
    int fills_ = 0;
};

} // namespace holter
