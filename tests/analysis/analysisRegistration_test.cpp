#include "analysis/analysisRegistration.h"

#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyHandle.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RegistrationTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};

    THolterStudy* newStudy(const std::string& recordingDateTime)
    {
        PatientData patient;
        db.addPatient(patient);
        StudyData d;
        d.patientId = patient.id;
        d.recordingDateTime = recordingDateTime;
        d.ECGSamplingRate = "250";
        d.ECGChannels = "2";
        d.ECGResolution = "8";
        return db.createStudy(d);
    }

    static void addBeatAt(THolterStudy* study, double t)
    {
        TBeat beat(0, study->signal);
        beat.time = t;
        beat.duration = 0.1;
        study->beats->addBeat(beat);
    }
};

TEST_F(RegistrationTest, DefaultsAndTheLimitsRules)
{
    struct Case {
        const char* key;
        const char* value; // nullptr: left unset
        double AnalysisSettings::*member;
        double expected;
    };
    const Case cases[] = {
        {"analysis/ST/depressionLimit", nullptr, &AnalysisSettings::stDepressionLimit, 1.0},
        {"analysis/ST/depressionLimit", "0", &AnalysisSettings::stDepressionLimit, 1.0},
        {"analysis/ST/depressionLimit", "-2.5", &AnalysisSettings::stDepressionLimit, 1.0},
        {"analysis/ST/depressionLimit", "abc", &AnalysisSettings::stDepressionLimit, 1.0},
        {"analysis/ST/depressionLimit", "1.5 mm", &AnalysisSettings::stDepressionLimit, 1.5},
        {"analysis/ST/elevationLimit", "2", &AnalysisSettings::stElevationLimit, 2.0},
        {"analysis/arrhythmia/pauseInterval", nullptr, &AnalysisSettings::pauseInterval, 2.0},
        {"analysis/arrhythmia/pauseInterval", "2.75", &AnalysisSettings::pauseInterval, 2.75},
    };
    for (const Case& c : cases) {
        db.setConfig(c.key, c.value ? c.value : "");
        EXPECT_DOUBLE_EQ(readAnalysisSettings(db, "20260101103000").*c.member, c.expected)
            << c.key << " = " << (c.value ? c.value : "(unset)");
    }

    // Heart-rate limits are truncated to whole beats per minute.
    db.setConfig("analysis/arrhythmia/tachycardiaBPMLimit", "119.9");
    db.setConfig("analysis/arrhythmia/bradycardiaBPMLimit", "-5");
    const AnalysisSettings s = readAnalysisSettings(db, "20260101103000");
    EXPECT_EQ(s.tachycardiaBPMLimit, 119);
    EXPECT_EQ(s.bradycardiaBPMLimit, 60);

    // A limit past what a whole number holds means "never", not a negative one.
    db.setConfig("analysis/arrhythmia/tachycardiaBPMLimit", "3000000000");
    db.setConfig("analysis/arrhythmia/bradycardiaBPMLimit", "1e12");
    const AnalysisSettings huge = readAnalysisSettings(db, "20260101103000");
    EXPECT_EQ(huge.tachycardiaBPMLimit, std::numeric_limits<int>::max());
    EXPECT_EQ(huge.bradycardiaBPMLimit, std::numeric_limits<int>::max());
}

TEST(AnalysisTimes, SecondsToTheNextOccurrenceOfATimeOfDay)
{
    struct Case {
        const char* text;
        const char* start;
        double expected;
    };
    const Case cases[] = {
        // The default hours for a recording that starts at 10:30.
        {"12:00", "20260101103000", 5400.0},
        {"18:00", "20260101103000", 27000.0},
        {"00:00", "20260101103000", 48600.0},
        {"06:00", "20260101103000", 70200.0},
        // The start itself is a full day away.
        {"12:00", "20260101120000", 86400.0},
        {"12:00:30", "20260101120000", 30.0},
        // The third character separates hours and minutes.
        {"07.15", "20260101070000", 900.0},
        {"7:15", "20260101070000", 0.0},
        {"9 :30", "20260101090000", 1800.0},
        // Not a time: the recording start.
        {"", "20260101103000", 0.0},
        {"tarde", "20260101103000", 0.0},
        {"25:00", "20260101103000", 0.0},
        {"12:61", "20260101103000", 0.0},
        // A start whose time of day is no time of day counts from midnight,
        // so every time stays within one day after the start.
        {"00:00", "20260101253000", 86400.0},
        {"06:00", "20260101999999", 21600.0},
        {"06:00", "2026010110-100", 21600.0},
        {"06:00", "20260101", 21600.0},
    };
    // Worked out in fractions of a day, as the times are read.
    for (const Case& c : cases)
        EXPECT_NEAR(secondsToTimeOfDay(c.text, c.start), c.expected, 1e-6) << c.text << " from " << c.start;
}

TEST_F(RegistrationTest, ElevenAnalysesWithTheirSettingsAndTheBeatHours)
{
    db.setConfig("analysis/arrhythmia/pauseInterval", "3.5");
    db.setConfig("analysis/HRV/asleepEndTime", "a las seis");
    THolterStudy* study = newStudy("20260101103000");
    addBeatAt(study, 10.0);
    addBeatAt(study, 86400.5);

    auto analyses = registerAnalyses(*study, db);
    ASSERT_EQ(analyses.size(), 11u);
    const std::vector<std::string> names = {"ARRHYTHMIA", "BIGEMINY", "HEART_RATE", "HRV", "PAUSE", "PR",
                                            "PSVC", "PVC", "QT", "ST", "TRIGEMINY"};
    std::vector<std::string> registered;
    for (const auto& [name, analysis] : study->analyses) {
        registered.push_back(name);
        EXPECT_EQ(analysis->getHours(), 25) << name;
    }
    EXPECT_EQ(registered, names);
    EXPECT_DOUBLE_EQ(static_cast<TPauseAnalysis*>(study->getAnalysis("PAUSE"))->pauseInterval, 3.5);
    EXPECT_EQ(static_cast<TArrhythmiaAnalysis*>(study->getAnalysis("ARRHYTHMIA"))->tachyBPMLimit, 120);

    // The registered set runs as one pass.
    holter::updateResults(*study, nullptr);
    EXPECT_TRUE(study->resultsCurrent);

    // A second registration on the same study fails and leaves the first.
    try {
        registerAnalyses(*study, db);
        FAIL() << "registered twice";
    } catch (const holter::ModelError& e) {
        EXPECT_STREQ(e.what(), "THolterStudy::addAnalysis : ya existe un análisis registrado con el mismo nombre");
    }
    EXPECT_EQ(study->analyses.size(), 11u);
    EXPECT_EQ(study->getAnalysis("HEART_RATE"), analyses[0].get());

    unregisterAnalyses(*study, analyses);
    EXPECT_TRUE(study->analyses.empty());
    db.closeStudy(study);
}

// A recording start corrected on an open study: the awake and asleep
// periods keep their times of day, as a registration from the new start
// gives them, and the results wait for the next pass.
TEST_F(RegistrationTest, ANewRecordingStartMovesTheDayAndNightPeriods)
{
    db.setConfig("analysis/HRV/awakeStartTime", "08:30");
    db.setConfig("analysis/HRV/asleepStartTime", "23:00");
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"20260101100000", "20260101083000"}, // back onto a bound: a full day
        {"20260101100000", "20260101235930"}, // past midnight's bounds
        {"20260101230000", "20260102001500"}, // over midnight, the next day
        {"20260101103000", "20260101103000"}, // the same start: nothing moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        THolterStudy* study = newStudy(c.from);
        auto analyses = registerAnalyses(*study, db);
        holter::updateResults(*study, nullptr);
        study->recordingDateTime = c.to;
        EXPECT_EQ(retimeAnalyses(*study, c.from), std::string(c.from) != c.to);
        EXPECT_EQ(study->resultsCurrent, std::string(c.from) == c.to);
        const AnalysisSettings fresh = readAnalysisSettings(db, c.to);
        const auto* hrv = static_cast<THRVAnalysis*>(study->getAnalysis(THRVAnalysis::NAME));
        EXPECT_DOUBLE_EQ(hrv->awakeStart, fresh.awakeStart);
        EXPECT_DOUBLE_EQ(hrv->awakeEnd, fresh.awakeEnd);
        EXPECT_DOUBLE_EQ(hrv->asleepStart, fresh.asleepStart);
        EXPECT_DOUBLE_EQ(hrv->asleepEnd, fresh.asleepEnd);
        unregisterAnalyses(*study, analyses);
        db.closeStudy(study);
    }
}

TEST_F(RegistrationTest, AttachedAnalysesLeaveTheStudyWithTheHandle)
{
    TStudyHandle held(db, newStudy("20260101103000"));
    THolterStudy* study = held.get();
    const int id = study->id;
    attachAnalyses(held, db);
    EXPECT_EQ(study->analyses.size(), 11u);
    held.detach();
    EXPECT_TRUE(study->analyses.empty());
    // Registered anew, they go again before the study closes.
    attachAnalyses(held, db);
    EXPECT_EQ(study->analyses.size(), 11u);
    held.close();
    EXPECT_FALSE(db.isStudyOpen(id));
}

TEST_F(RegistrationTest, BeatHoursRoundUpOnlyPastTheHour)
{
    THolterStudy* study = newStudy("20260101103000");
    addBeatAt(study, 86400.0);
    auto analyses = registerAnalyses(*study, db);
    EXPECT_EQ(study->getAnalysis("HRV")->getHours(), 24);
    unregisterAnalyses(*study, analyses);
    db.closeStudy(study);
}

TEST_F(RegistrationTest, AFailureHalfWayLeavesNothingOfItsOwnRegistered)
{
    THolterStudy* study = newStudy("20260101103000");
    // "PAUSE" comes seventh: the six before it are taken back.
    auto pause = std::make_unique<TPauseAnalysis>(1.0);
    study->addAnalysis("PAUSE", pause.get());
    EXPECT_THROW(registerAnalyses(*study, db), holter::ModelError);
    ASSERT_EQ(study->analyses.size(), 1u);
    EXPECT_EQ(study->getAnalysis("PAUSE"), pause.get());
    study->analyses.clear();
    db.closeStudy(study);
}

} // namespace
