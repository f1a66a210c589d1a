#pragma once
// A study database for the window and workflow tests: study 1 processed (two
// hours, three channels at 250 Hz, with rate changes, ventricular ectopics
// and a pause, through the processing run), study 2 acquired (three minutes).
// It is built once into the build tree and copied per test, so each test
// may change its own copy.
#include <filesystem>
#include <string>

namespace fixture {

inline constexpr int kProcessedStudy = 1;
inline constexpr int kAcquiredStudy = 2;
inline constexpr const char* kProcessedName = "María";
inline constexpr const char* kProcessedSurname = "García";
inline constexpr const char* kProcessedDate = "20090616103000";
inline constexpr const char* kAcquiredDate = "20100102090000";

// The database folder and settings file of a copy.
struct StudyDatabase {
    std::filesystem::path folder;   // "HOLTER.DB"
    std::filesystem::path settings; // settings.ini
};

// Copies the fixture into `dir` (built first when the build tree has none).
StudyDatabase copyStudyDatabase(const std::filesystem::path& dir);

// A database in `dir` holding only study 1, processed over the given hours;
// built anew each time (the benchmarks' day).
StudyDatabase processedDay(const std::filesystem::path& dir, double hours = 24.0);

// The recording of the processed study, for a benchmark of its own length.
std::string processedFrames(double seconds);

} // namespace fixture
