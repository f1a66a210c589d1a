#pragma once
// The analyses of a study, created with the settings of the configuration
// and registered on it under their fixed names. The handle of the study owns
// them from then on; the processing tail, the opening of a processed study
// and the benchmark all register through here.
#include <memory>
#include <string>
#include <vector>

class THolterAnalysis;
class THolterDatabase;
class THolterStudy;
class TStudyHandle;

// The settings the analyses are created with.
struct AnalysisSettings {
    double stDepressionLimit = 1.0; // mm
    double stElevationLimit = 1.0;  // mm
    double pauseInterval = 2.0;     // s
    int bradycardiaBPMLimit = 60;
    int tachycardiaBPMLimit = 120;
    // Seconds from the recording start to the next occurrence of each time of day.
    double awakeStart = 0.0;
    double awakeEnd = 0.0;
    double asleepStart = 0.0;
    double asleepEnd = 0.0;
};

// Reads the nine "analysis/" keys. A number that is not greater than 0 (an
// unreadable text gives 0) takes the key's built-in default; the heart-rate
// limits are truncated to whole beats per minute. A time that does not read
// gives 0 (the recording start).
AnalysisSettings readAnalysisSettings(THolterDatabase& database, const std::string& recordingDateTime);

// Seconds from the recording start ("yyyymmddhhnnss"; its date is not used)
// to the next occurrence of a time of day written as hours, a separator (the
// text's third character), minutes and optional seconds; a full day when it
// equals the start. 0 when the text is not such a time.
double secondsToTimeOfDay(const std::string& text, const std::string& recordingDateTime);
// Whether the analyses read the text as a time of day (the rule above).
bool isAnalysisTimeOfDay(const std::string& text);

// After the study's recording start was changed from `previousDateTime`:
// the registered analyses' windows that are times of day (the awake and
// asleep periods) keep their times of day, now counted from the new start,
// and the results are marked stale. False when no window moved.
bool retimeAnalyses(THolterStudy& study, const std::string& previousDateTime);

// Creates the analyses in their order, registers each under its name and
// gives each the study's beat hours. The study does not own them: the
// returned set does. When a registration fails (a name already registered),
// nothing stays registered from this call and the error passes on.
std::vector<std::unique_ptr<THolterAnalysis>> registerAnalyses(THolterStudy& study, THolterDatabase& database);

// The names registerAnalyses registers, in its order.
std::vector<std::string> analysisNames();

// Removes the analyses from the study before their owner deletes them.
void unregisterAnalyses(THolterStudy& study, const std::vector<std::unique_ptr<THolterAnalysis>>& analyses);

// Registers the analyses and leaves them to the handle, which takes them off
// the study and deletes them in their order of creation before it closes it.
void attachAnalyses(TStudyHandle& study, THolterDatabase& database);
