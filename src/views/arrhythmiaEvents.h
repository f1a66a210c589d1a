#pragma once
// The rhythm events of the arrhythmia view: the eleven kinds in tree order,
// their captions with counts, the caption of each event row, and the removal
// of a pause from the pause results.
#include <QString>

#include <array>

class TEvent;
class TEventList;
class THolterStudy;

namespace holter {

struct TArrhythmiaKind {
    int code;             // -1 a group of kinds
    const char* text;     // msgid; codes 6 to 8 are formats
    int parent;           // tree position of the group, -1 at the top
    const char* analysis; // registered name, null for a group
    const char* result;
};

inline constexpr int kArrhythmiaKindCount = 11;
inline constexpr int kPauseCode = 6;

const std::array<TArrhythmiaKind, kArrhythmiaKindCount>& arrhythmiaKinds();

// The event list of a kind; null for a group, or when the analysis or its
// result is not there.
TEventList* arrhythmiaEvents(const THolterStudy& study, int code);

// The caption of the node at a tree position, with its count.
QString arrhythmiaNodeCaption(const THolterStudy& study, int position);

// The caption of an event row: its wall-clock start (recordingStart in days)
// and what the kind tells of its size.
QString arrhythmiaRowCaption(int code, const TEvent& event, double recordingStart);

// A duration in the minutes form of a translated pattern ("n:ss"), or with
// its hours ("h:nn:ss", not wrapped at a day) from an hour on.
QString durationText(const char* pattern, const char* hoursPattern, double seconds);

// Takes the pause at `row` out of the pause results (events, total and
// hourly counts) and its interval out of the beats (THolterStudy::
// removeIntervalBefore), stored at once like any edit of the beats, so the
// rates, episodes and HRV of the next results leave it out, also after the
// study is closed and opened again, until it is processed again. False, and
// nothing changed, when there is no such pause.
bool removePause(THolterStudy& study, int row);

} // namespace holter
