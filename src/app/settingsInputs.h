#pragma once
// Reading what the user types into the settings dialogs. Every dialog checks
// all its inputs with these before it writes a single key.
#include <QString>
#include <QTime>

#include <optional>
#include <string>

namespace holter {

// Longest texts the readers of these keys hold (their fields keep a byte
// for the terminator).
inline constexpr int kGainTextMax = 31;
inline constexpr int kLeadNameMax = 19;

// A positive decimal number: blanks around it allowed, a decimal comma
// read as the point. The text to store (trimmed, with the point), or
// nothing when the text is not a positive number or something follows it.
std::optional<std::string> positiveNumberText(const std::string& typed);

// A time of day typed as "H:mm" or "HH:mm" (blanks of the input mask
// allowed around the hour); nothing when it is not a valid time.
std::optional<QTime> readTimeOfDay(const QString& typed);
// The same time as the settings store it for the analyses, "HH:mm" ("9:30"
// and "9 :30" give "09:30"); nothing when the analyses could not read it.
std::optional<std::string> storedTimeOfDay(const QString& typed);

// A lead or channel name: refused when nothing but blanks and control
// characters, or when it holds ';' (the separator of the stored names).
bool isValidLeadName(const QString& typed);

// The name proposed for a study archive: "<prefix> - name surname.zip",
// with folder separators and control characters replaced by '_' so that
// patient data cannot point the file elsewhere.
QString archiveFileName(const QString& prefix, const QString& name, const QString& surname);

} // namespace holter
