#pragma once
// Whether a study archive could be loaded back: the one set of checks the
// load makes before a byte of a big entry is extracted and the save makes
// before it calls an archive saved. Each file is bounded by what the study's
// own record and recording say it can be.
#include "model/studyData.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace holter::studyarchive {

// A study's files as an archive or a folder holds them: its study record
// (none when it is missing or does not read), its ECG header text (the
// bytes before the first NUL) and the size of each file there is, by
// extension.
struct StudyContents {
    std::optional<StudyData> record;
    std::string ecgHeader;
    std::map<std::string, std::uint64_t> sizes;
};

// What keeps such a study from loading, in the user's language, or "": a
// readable record of a known state; an ECG whose header reads, names a
// usable format and its patient, and agrees with the record; each file
// within what the recording of that format and length can have, the beats
// file a whole number of records, and there for a processed study.
std::string whyNotLoadable(const StudyContents& contents);

// The largest file of that extension the study's record and recording
// allow (whyNotLoadable passed).
std::uint64_t boundOf(const StudyContents& contents, const std::string& extension);

// Whether the class file reads whole over the study's ECG and beats files
// (whyNotLoadable passed): what keeps it from loading, or "". `name` is the
// class file's name for the user.
std::string whyClassesNotLoadable(const StudyContents& contents, const std::filesystem::path& ecg,
                                  const std::filesystem::path& beats, const std::filesystem::path& classes,
                                  const std::string& name);

} // namespace holter::studyarchive
