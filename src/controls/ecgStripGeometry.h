#pragma once
// The layout of the ECG strip's paper and traces as plain functions: the
// geometry of a view, sample rows, grid steps, time labels and beat colours.
#include "platform/draw/colorCodeMap.h"

#include <QString>

#include <cstdint>
#include <vector>

class TBeat;
class TBeatClassification;
class TBeatList;
class TChannel;

// The unit's cubic resampling: out[first .. first + columns - 1] from count
// raw samples of the channel starting at start. Nothing when count or
// columns is 0 or columns < count.
void resampleCubic(TChannel* channel, int start, int count, int first, int columns, double* out);

namespace holter {

// The layout every drawing step of the strip shares.
struct EcgGeometry {
    int W = 0, H = 0;
    double P = 0; // pixels per second
    double L = 0; // large box (0.2 s)
    double S = 0; // small box (0.04 s)
    int C = 0; // pixels per centimetre of grid
    int N = 0; // samples in view
    int F = 0; // first sample in view
    int V = 0; // visible channels
    int B = 0; // band height; 0 without a visible channel
    long long A = 0; // amplitude scale in 1/256 steps
    int bits = 0;
};

struct EcgGeometryInput {
    int width = 0, height = 0;
    double viewTime = 10, startTime = 0;
    double heightUnit = 1;
    double verticalOffset = 0;
    int visibleCount = 0;
    // From the signal (TSignal::timeToSample of viewTime and startTime).
    int samplesInView = 0, firstSample = 0;
    double minValue = 0, maxValue = 0;
    int resolutionBits = 0;
    bool hasSignal = false;
};
EcgGeometry ecgGeometry(const EcgGeometryInput& in);

// Baseline of the k-th visible channel.
int ecgBaseline(const EcgGeometry& g, double verticalOffset, int k);

// Pixel row of a raw sample: baseline - ((C * (((v - mean) * A) >> 8)) >> bits),
// in 64 bits with saturation, clamped to +-32767.
int ecgSampleY(int baseline, long long v, long long mean, long long A, int C, int bits);
// Row of a resampled value: the product formed in double, truncated, shifted.
int ecgCubicY(int baseline, double value, long long mean, long long A, int C, int bits);

// Large and small grid steps to draw for a large box of L pixels.
enum class EcgGridMode { none, largeOnly, smallDots, smallLines };
EcgGridMode ecgGridMode(double L);
// Pixels trunc(p + 0.5) of p = 0, step, 2 step, ... below limit.
std::vector<int> ecgGridPositions(double step, int limit);

// Seconds between time labels, for a label T pixels wide on a W-pixel strip.
int ecgTimeLabelStep(int T, double viewTime, int W);
// The label seconds of the view and their text "hh:mm:ss" (time of day,
// wrapped into 0 .. 24 h).
struct EcgTimeLabel {
    long long second;
    int x; // left edge: centred on the second, shifted in at the strip's edges
};
std::vector<EcgTimeLabel> ecgTimeLabels(double signalStart, double startTime, double viewTime, int W,
                                        int T);
QString ecgClockText(long long second);

// Prematurity colour of a beat from its RR and mean RR (0x00BBGGRR).
std::uint32_t ecgPrematurityColor(double rr, double meanRR);

// Colour of a beat's class for the traces: 0 (black) unless its class has
// a type label with a colour code.
int ecgBeatColor(const TBeat& beat, TBeatClassification* classification, const ColorCodeMap& codes);

// Where the strip marks a beat (its triangle), in s: the first channel's
// detection mark, or the middle of the beat's span without one.
double ecgBeatMark(const TBeat& beat);
// How far from a beat's mark (s) a click still selects that beat.
inline constexpr double kEcgClickTolerance = 0.5;
// The index of the beat whose mark lies nearest `t` and not more than
// `tolerance` s from it, deleted beats included (they keep their place); -1
// for none. Of two marks equally near, the earlier.
int ecgBeatNearest(TBeatList& list, double t, double tolerance);

// Calls f(beat) for every beat of the list that starts before the view ends,
// from the one spanning `from` (else the first one after it).
template <class F>
void forEachBeatInView(TBeatList& list, double from, double to, F f);

} // namespace holter

#include "model/beat.h"

template <class F>
void holter::forEachBeatInView(TBeatList& list, double from, double to, F f)
{
    TBeat beat;
    bool found = list.findBeatAt(from, beat) || list.findBeatAfter(from, beat);
    // A list can hold no more beats than its count; the bound guards a list
    // whose next-beat walk does not advance.
    for (int guard = list.getCount(); found && beat.time < to && guard >= 0; --guard) {
        f(beat);
        found = list.getNextBeat(beat.index, beat);
    }
}
