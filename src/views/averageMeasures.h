#pragma once
// What the average-beat view reads off its average: twelve wave cursors
// (positions in s from the start of the average window) and the thirteen
// measures they give on one channel's average.
#include <QColor>
#include <QString>

#include <array>
#include <vector>

class TBeat;
class TBeatAverager;
class TBeatList;
class Vector;

namespace holter {

struct TAverageCursor {
    bool visible = true;
    double position = 0.0;
    QColor color;
    QString name;
    // False for a wave boundary placed where none can be (an end after the
    // next wave's onset): neither drawn nor measured until placed again.
    bool known = true;
};

struct TAverageMeasure {
    QString name;
    double value = 0.0;
    QString unit;
};

enum AverageCursor { Pi, Pf, P, QRSi, QRSf, R, Ti, Tf, T, ISO, J, ST, kAverageCursorCount };
inline constexpr int kAverageMeasureCount = 13;

std::array<TAverageCursor, kAverageCursorCount> defaultAverageCursors();
// Names and units, translated.
std::array<TAverageMeasure, kAverageMeasureCount> averageMeasureLabels();

// The sample index of a position, kept within the average.
int averageIndex(double position, int rate, int averageSize);
// "ST = J + <ms>", the J to ST distance truncated toward zero.
QString stCursorName(const std::array<TAverageCursor, kAverageCursorCount>& cursors);
// The thirteen values; `step` is mV per sample step. A value that cannot be
// (a negative duration or interval, or one read at a boundary not known) is
// NaN.
std::array<double, kAverageMeasureCount> computeAverageMeasures(
    const std::array<TAverageCursor, kAverageCursorCount>& cursors, const Vector& average, int rate, double step);

// Resets the averager and offers it the valid beats of the `timeRange`
// seconds that end with beat `index` (that beat included); nothing when the
// list lacks the beat. Returns the beats it took.
std::vector<TBeat> averageBeatsBefore(TBeatAverager& averager, TBeatList& beats, int index, double timeRange);

// Makes the averager's window long enough to hold, on every channel, the
// mean T wave end of `beats` (taken by averageBeatsBefore) and 0.1 s after
// it, never shorter than its first 0.8 s, and averages those beats again
// when the length changed. Returns whether it changed.
bool fitWindowToTheQT(TBeatAverager& averager, const std::vector<TBeat>& beats);

// Puts the wave cursors (Pi .. T) on the waves of an average of `beats` on
// `channel`: at the mean place, within the average window, of each wave the
// detector marked on those beats, the QRS onset where the beats' PR, QRS and
// QT intervals start (so the cursors' intervals are the beats' mean ones). A
// wave none of the beats has keeps its cursor where it was; the ST cursors
// stay the user's. A boundary out of the waves' order (a P wave ending after
// the QRS onset, a T wave starting before the QRS end, an end before its
// peak) is marked not known.
void placeWaveCursors(std::array<TAverageCursor, kAverageCursorCount>& cursors, const TBeatAverager& averager,
                      const std::vector<TBeat>& beats, int channel);

} // namespace holter
