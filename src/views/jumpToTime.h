#pragma once
// The "Ir a horario" jump of the ECG strip and the compressed page: a typed
// time of day becomes its first occurrence at or after the recording start;
// pressed again without editing, the jump goes one day on while the
// recording lasts that long.
#include <QString>

#include <optional>

namespace holter {

// The input mask of the "hh:mm" edit (a one-digit hour allowed).
inline constexpr const char* kJumpTimeMask = "09:99;_";

// The time of day of an "hh:mm" text as the masked edit displays it (blanks
// shown as '_' or ' '), in days; nothing when it is no valid time.
std::optional<double> parseTimeOfDay(const QString& displayText);

struct JumpRequest {
    QString displayText;  // the edit's text as shown
    bool modified = true; // edited since the last successful jump
    double startTime = 0; // s from the recording start, now shown
    double duration = 0;  // s of the displayed signal
    double signalStart = 0; // the recording start, days since 1899-12-30
};

// The new start time in seconds, or nothing when the text is no time.
std::optional<double> jumpStartTime(const JumpRequest& request);

} // namespace holter
