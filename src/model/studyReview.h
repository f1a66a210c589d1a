#pragma once
// What a processing run and the user's review leave with a study beyond its
// beats and classes: the span the run analysed and the pauses the user took
// out. Both are kept among the study's report data under keys of their own,
// so a study stored before them reads as having neither.
#include <optional>
#include <set>

class THolterReportData;

namespace holter {

// Seconds from the recording start.
struct AnalysedSpan {
    double start = 0.0;
    double end = 0.0;
};

std::optional<AnalysedSpan> analysedSpan(const THolterReportData& data);

// A new run: its span stored, and the pauses removed from an earlier run
// forgotten (they were found among beats that are no more).
void recordProcessing(THolterReportData& data, const AnalysedSpan& span);

// The times of the beats that end the removed pauses, exactly as the beat
// list gives them: only finite times from the recording's start to
// `recordingEnd` (seconds) are read; `damaged` when the text held anything
// else.
struct RemovedPauses {
    std::set<double> ends;
    bool damaged = false;
};
RemovedPauses readRemovedPauses(const THolterReportData& data, double recordingEnd);
// The same without an end: every finite time from the start.
std::set<double> removedPauses(const THolterReportData& data);
// Times that are not finite are not stored.
void setRemovedPauses(THolterReportData& data, const std::set<double>& ends);

} // namespace holter
