#pragma once
// The text of an error as the user reads it, in the interface's language:
// the error's own text (the file and archive layers' fixed texts in the
// user's words), and for a file error the file it concerns and the reason.
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace holter {

std::string errorText(const std::exception& error);
// The same text as the cause within a sentence, after its colon: its first
// letter lowercase, unless it begins a word in capitals.
std::string causeText(const std::exception& error);

// The system's reason for an error number, in the interface's language; a
// general text for 0.
std::string systemReasonText(int errorNumber);

// The notice of a study's edit that a crash or a power cut interrupted,
// found by its opening: undone, or kept when it had been saved whole.
std::string interruptedEditText(int studyId, bool kept);

// The notice of study files the index did not list, moved at start-up into
// `folder` (the paths they were moved to; their names are listed).
std::string movedUnindexedText(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& moved);

// The notice of a study whose state could not be read, opened as acquired.
std::string unknownStudyStateText(int studyId);

// The notice of a recording cut short and kept aside at start-up: `study`
// names the study (its number and patient), `file` where the recording is.
std::string partialRecordingText(const std::string& study, const std::filesystem::path& file);

// The notice of a patient table whose damaged records were left out at
// start-up: where the table as it was is kept (empty when not yet), and
// how many patients of studies came back from their recordings.
std::string damagedPatientTableText(const std::filesystem::path& copy, int recovered);

// A file offered as a recording that is none.
std::string notARecordingText(const std::string& file);

// True for the system's error numbers of a full disk or an exhausted quota.
bool isDiskFull(int errorNumber) noexcept;

} // namespace holter
