#pragma once
// The patient's event marks of a recorder, added to a study's events: one
// five-second event around each mark.
class THolterEventList;

inline constexpr double kRecorderEventLead = 2.5;   // s before the mark
inline constexpr double kRecorderEventLength = 5.0; // s

// Adds an event per mark time (s from the recording start), in order, and
// returns how many were added. A mark beyond recordingLength (when that is
// not negative) is left out; an event never starts before 0.
int addRecorderEvents(THolterEventList& events, const double* times, int count, double recordingLength);
