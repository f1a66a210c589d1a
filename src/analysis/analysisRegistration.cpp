#include "analysis/analysisRegistration.h"

#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/holterAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trigeminyAnalysis.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/studyHandle.h"
#include "model/studyReview.h"
#include "platform/dateTime.h"
#include "platform/numtext.h"
#include "platform/recordingStart.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {

using holter::kSecondsPerDay;

// The number at the start of the key's text; the default's when that is not
// greater than 0.
double positiveSetting(THolterDatabase& database, const std::string& key)
{
    const double value = holter::numtext::leadingDouble(database.getConfig(key));
    if (value > 0.0)
        return value;
    return holter::numtext::leadingDouble(database.getDefaultConfig(key));
}

// Digits at text[pos...], at least one; false when there is none.
bool readDigits(const std::string& text, size_t& pos, int& value)
{
    const size_t from = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - from < 9)
        value = value * 10 + (text[pos++] - '0');
    return pos > from;
}

// Time of day as a fraction of a day; false when the text is not one.
bool readTimeOfDay(const std::string& text, double& dayFraction)
{
    // The separator is whatever stands third, as in "12:00" or "12.00".
    const char separator = text.size() >= 3 ? text[2] : ':';
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    int hour = 0, minute = 0, second = 0;
    if (!readDigits(text, pos, hour))
        return false;
    // Earlier settings dialogs stored a one-digit hour as "9 :30".
    while (pos < text.size() && text[pos] == ' ' && separator != ' ')
        ++pos;
    if (pos >= text.size() || text[pos] != separator)
        return false;
    ++pos;
    if (!readDigits(text, pos, minute))
        return false;
    if (pos < text.size() && text[pos] == separator) {
        ++pos;
        if (!readDigits(text, pos, second))
            return false;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
        return false;
    dayFraction = (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
    return true;
}

// The time of day of the recording start as a fraction of a day; fields
// that do not read count as 0, and a time that is no time of day (a damaged
// header's 25:30) as midnight, so every window bound stays within the day
// after the start.
double recordingTimeOfDay(const std::string& recordingDateTime)
{
    const holter::DateTimeText t = holter::readDateTimeText(recordingDateTime);
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return 0.0;
    return (t.hour * 3600.0 + t.minute * 60.0 + t.second) / kSecondsPerDay;
}

// Truncated to whole beats per minute; a limit too large for an int means
// "never" and stays the largest one rather than wrapping negative.
int wholeBPM(double value)
{
    return value < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(value)
                                                                         : std::numeric_limits<int>::max();
}

} // namespace

double secondsToTimeOfDay(const std::string& text, const std::string& recordingDateTime)
{
    double t = 0.0;
    if (!readTimeOfDay(text, t))
        return 0.0;
    const double s = recordingTimeOfDay(recordingDateTime);
    return t > s ? (t - s) * kSecondsPerDay : (t + 1.0 - s) * kSecondsPerDay;
}

bool isAnalysisTimeOfDay(const std::string& text)
{
    double t = 0.0;
    return readTimeOfDay(text, t);
}

bool retimeAnalyses(THolterStudy& study, const std::string& previousDateTime)
{
    auto* hrv = dynamic_cast<THRVAnalysis*>(study.getAnalysis(THRVAnalysis::NAME));
    const double shift =
        (recordingTimeOfDay(previousDateTime) - recordingTimeOfDay(study.recordingDateTime)) * kSecondsPerDay;
    if (!hrv || shift == 0.0)
        return false;
    // The same time of day from the new start, in (0, a day] as
    // secondsToTimeOfDay gives it.
    for (double* bound : {&hrv->awakeStart, &hrv->awakeEnd, &hrv->asleepStart, &hrv->asleepEnd}) {
        double moved = std::fmod(*bound + shift, kSecondsPerDay);
        if (moved <= 0.0)
            moved += kSecondsPerDay;
        *bound = moved;
    }
    hrv->passRecord.reset();
    study.resultsCurrent = false;
    return true;
}

AnalysisSettings readAnalysisSettings(THolterDatabase& database, const std::string& recordingDateTime)
{
    AnalysisSettings s;
    s.stDepressionLimit = positiveSetting(database, "analysis/ST/depressionLimit");
    s.stElevationLimit = positiveSetting(database, "analysis/ST/elevationLimit");
    s.pauseInterval = positiveSetting(database, "analysis/arrhythmia/pauseInterval");
    s.tachycardiaBPMLimit = wholeBPM(positiveSetting(database, "analysis/arrhythmia/tachycardiaBPMLimit"));
    s.bradycardiaBPMLimit = wholeBPM(positiveSetting(database, "analysis/arrhythmia/bradycardiaBPMLimit"));
    auto time = [&](const char* key) { return secondsToTimeOfDay(database.getConfig(key), recordingDateTime); };
    s.awakeStart = time("analysis/HRV/awakeStartTime");
    s.awakeEnd = time("analysis/HRV/awakeEndTime");
    s.asleepStart = time("analysis/HRV/asleepStartTime");
    s.asleepEnd = time("analysis/HRV/asleepEndTime");
    return s;
}

namespace {

using Factory = std::function<std::unique_ptr<THolterAnalysis>(const AnalysisSettings&)>;

// The analyses in their order of creation, each under its name.
const std::vector<std::pair<const char*, Factory>>& analysisTable()
{
    using S = const AnalysisSettings&;
    static const std::vector<std::pair<const char*, Factory>> table = {
        {THeartRateAnalysis::NAME, [](S) { return std::make_unique<THeartRateAnalysis>(); }},
        {TAbnormalBeatAnalysis::PVC, [](S) { return std::make_unique<TAbnormalBeatAnalysis>(typeV); }},
        {TAbnormalBeatAnalysis::PSVC, [](S) { return std::make_unique<TAbnormalBeatAnalysis>(typeS); }},
        {TSTAnalysis::NAME, [](S s) { return std::make_unique<TSTAnalysis>(s.stDepressionLimit, s.stElevationLimit); }},
        {TBigeminyAnalysis::NAME, [](S) { return std::make_unique<TBigeminyAnalysis>(); }},
        {TTrigeminyAnalysis::NAME, [](S) { return std::make_unique<TTrigeminyAnalysis>(); }},
        {TPauseAnalysis::NAME, [](S s) { return std::make_unique<TPauseAnalysis>(s.pauseInterval); }},
        {TArrhythmiaAnalysis::NAME,
         [](S s) { return std::make_unique<TArrhythmiaAnalysis>(s.bradycardiaBPMLimit, s.tachycardiaBPMLimit); }},
        {TPRAnalysis::NAME, [](S) { return std::make_unique<TPRAnalysis>(); }},
        {THRVAnalysis::NAME,
         [](S s) { return std::make_unique<THRVAnalysis>(s.awakeStart, s.awakeEnd, s.asleepStart, s.asleepEnd); }},
        {TQTAnalysis::NAME, [](S) { return std::make_unique<TQTAnalysis>(); }},
    };
    return table;
}

} // namespace

std::vector<std::string> analysisNames()
{
    std::vector<std::string> names;
    for (const auto& [name, make] : analysisTable())
        names.emplace_back(name);
    return names;
}

std::vector<std::unique_ptr<THolterAnalysis>> registerAnalyses(THolterStudy& study, THolterDatabase& database)
{
    const int hours = study.getBeatHours();
    const AnalysisSettings s = readAnalysisSettings(database, study.recordingDateTime);

    std::vector<std::unique_ptr<THolterAnalysis>> owned;
    try {
        for (const auto& [name, make] : analysisTable()) {
            owned.push_back(make(s));
            study.addAnalysis(name, owned.back().get());
            study.getAnalysis(name)->setHours(hours);
        }
        // The pauses the user removed stay out until the study is processed again.
        if (study.reportData)
            if (auto* pause = dynamic_cast<TPauseAnalysis*>(study.getAnalysis(TPauseAnalysis::NAME)))
                pause->setRemovedEnds(holter::removedPauses(*study.reportData));
    } catch (...) {
        unregisterAnalyses(study, owned);
        throw;
    }
    return owned;
}

void unregisterAnalyses(THolterStudy& study, const std::vector<std::unique_ptr<THolterAnalysis>>& analyses)
{
    for (auto it = study.analyses.begin(); it != study.analyses.end();) {
        bool ours = false;
        for (const auto& a : analyses)
            ours = ours || a.get() == it->second;
        it = ours ? study.analyses.erase(it) : std::next(it);
    }
}

namespace {

class StudyAnalyses : public IStudyAttachment {
public:
    StudyAnalyses(THolterStudy& study, std::vector<std::unique_ptr<THolterAnalysis>> owned)
        : study(study), owned(std::move(owned))
    {
    }
    ~StudyAnalyses() override
    {
        unregisterAnalyses(study, owned);
        for (auto& analysis : owned)
            analysis.reset();
    }

private:
    THolterStudy& study;
    std::vector<std::unique_ptr<THolterAnalysis>> owned;
};

} // namespace

void attachAnalyses(TStudyHandle& study, THolterDatabase& database)
{
    auto owned = registerAnalyses(*study, database);
    THolterStudy& on = *study;
    study.attach(std::make_unique<StudyAnalyses>(on, std::move(owned)));
}
