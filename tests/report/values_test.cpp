// The report's variables: user values, study texts, tables of the whole
// recording and of the hour rows, the classification text, and names that
// stay unanswered.
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/dateTime.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/stAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

const QString kNone = QStringLiteral("<none>");

QString valueOf(TFormHolterReport& f, const char* name)
{
    holter::rpt::Value v;
    f.reportGetValue(QString::fromUtf8(name), v);
    if (const auto* t = std::get_if<QString>(&v))
        return *t;
    if (const auto* n = std::get_if<long long>(&v))
        return QStringLiteral("int:") + QString::number(*n);
    return kNone;
}

struct Values : ::testing::Test {
    ReportLocale locale;
    ReportStudy s{120.0, "20090617223000"};
    TFormHolterReport f{&s.db};
    void SetUp() override
    {
        f.study = s.study;
        f.recordingStart = holter::encodeDateTime(2009, 6, 17, 22, 30, 0);
    }
    // NN intervals and differences enough for the HRV figures of the
    // second and third hours (23:30 to 01:30), of the whole recording and
    // of the asleep window (00:00 to 06:00); none in the first hour.
    void nnIntervalsAfterTheFirstHour()
    {
        for (double t = 3610.0; t < 10800.0; t += 20.0) {
            s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND).add(t, 0.8);
            s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_DIFF_TREND).add(t, 0.01);
        }
    }
};

} // namespace

TEST_F(Values, UserValuesReplaceEverythingButTheReportName)
{
    s.result<TValue>(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM).value = 71.6;
    EXPECT_EQ(valueOf(f, "HEART_RATE/avgBPMvalue"), QStringLiteral("72"));
    s.study->reportData->setUserData("HEART_RATE/avgBPMvalue", "75");
    s.study->reportData->setUserData("REPORT_NAME", "Otro");
    s.study->reportData->setUserData("PVC/CountPerHour", "n/d");
    EXPECT_EQ(valueOf(f, "HEART_RATE/avgBPMvalue"), QStringLiteral("75"));
    EXPECT_EQ(valueOf(f, "REPORT_NAME"), QStringLiteral("Mirovanta Holter"));
    for (int row : {0, 5, 30}) {
        f.hourRow = row;
        EXPECT_EQ(valueOf(f, "PVC/CountPerHour"), QStringLiteral("n/d"));
    }
}

TEST_F(Values, StudyAndLetterheadTexts)
{
    s.study->properties["patient/name"] = "  Ana  ";
    s.study->properties["patient/state"] = " \t ";
    s.study->properties["patient/gender"] = "";
    EXPECT_EQ(valueOf(f, "demo/patient/name"), QStringLiteral("Ana"));
    EXPECT_EQ(valueOf(f, "demo/patient/state"), QStringLiteral("---"));
    EXPECT_EQ(valueOf(f, "demo/patient/gender"), QStringLiteral("---"));
    EXPECT_EQ(valueOf(f, "demo/patient/city"), QStringLiteral("---"));

    s.db.setConfig("institution/name", "Clínica Sur");
    s.db.setConfig("institution/data[0]", "Calle 1");
    EXPECT_EQ(valueOf(f, "institution/name"), QStringLiteral("Clínica Sur"));
    EXPECT_EQ(valueOf(f, "institution/department"), QString());
    EXPECT_EQ(valueOf(f, "institution/data"), QStringLiteral("Calle 1\n"));
    s.db.setConfig("institution/data[0]", "");
    EXPECT_EQ(valueOf(f, "institution/data"), QStringLiteral("\n"));
    EXPECT_EQ(valueOf(f, "institution/logo"), kNone);
}

TEST_F(Values, DatesAndRows)
{
    s.study->studyDateTime = "20090617000000";
    EXPECT_EQ(valueOf(f, "studyDateTime"), QStringLiteral("17/6/2009"));
    EXPECT_EQ(valueOf(f, "recordingDateTime"), QStringLiteral("17/6/2009 22:30"));
    s.study->studyDateTime = "00000000000000";
    s.study->recordingDateTime = "20090617256000";
    EXPECT_EQ(valueOf(f, "studyDateTime"), QStringLiteral("???"));
    EXPECT_EQ(valueOf(f, "recordingDateTime"), QStringLiteral("???"));

    ReportStudy::setGroups(s.result<TGroupTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR), std::vector<double>(24, 70.0));
    const struct {
        int row;
        const char* hour;
    } hours[] = {{0, "22:30"}, {1, "23:30"}, {2, "00:30"}, {24, "22:30"}};
    for (const auto& h : hours) {
        f.hourRow = h.row;
        EXPECT_EQ(valueOf(f, "hour"), QString::fromLatin1(h.hour)) << h.row;
    }
    THolterEvent* e = s.study->events->addEvent();
    e->setDescription("Dolor precordial");
    f.eventIndex = 0;
    EXPECT_EQ(valueOf(f, "eventDescription"), QStringLiteral("Dolor precordial"));
    f.fullDisclosurePageStart = 5400;
    EXPECT_EQ(valueOf(f, "fullDisclosurePageStartTime"), QStringLiteral("18/6/2009 00:00"));
    EXPECT_EQ(valueOf(f, "channelName(1)"), QString::fromUtf8(s.study->signal->channels[1]->getName()));
    EXPECT_EQ(valueOf(f, "channelName(7)"), kNone);
    EXPECT_EQ(valueOf(f, "channelName(-1)"), kNone);
}

// The span printed is the span analysed, in the whole hours the tables
// count: a recording of 24 h 04 min processed whole is not "48 hs.".
TEST_F(Values, HoursCountIsTheHoursAnalysed)
{
    EXPECT_EQ(valueOf(f, "hoursCount"), QStringLiteral("int:24")); // no beats
    const std::pair<double, const char*> lastBeats[] = {
        {5400.0, "int:2"}, {86400.0, "int:24"}, {86644.0, "int:25"}, {172800.0, "int:48"}};
    for (const auto& [time, hours] : lastBeats) {
        s.addBeat(time);
        EXPECT_EQ(valueOf(f, "hoursCount"), QString::fromLatin1(hours)) << time;
    }
}

TEST_F(Values, WholeRecordingTable)
{
    s.result<TEvent>(THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM).set(3725.0, 0, 41.5);
    s.result<TValue>(THeartRateAnalysis::NAME, THeartRateAnalysis::TOTAL_BEAT_COUNT).value = 101234;
    s.channel<TValue>(TSTAnalysis::NAME, TSTAnalysis::STLEVEL_AVG, 1).value = -0.84;
    nnIntervalsAfterTheFirstHour();
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::LF_HF_RATIO).value = 1.456;
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::HF_NORM_ASLEEP).value = 0.5;
    s.result<TValue>(TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT).value = 3;
    s.result<TEventList>(TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_EVENTS).append(10, 6, 45);
    s.result<TEventList>(TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_EVENTS).append(100, 6, 45);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"HEART_RATE/minBPMvalue", "42"},
        {"HEART_RATE/minBPMtimestamp", "23:32:05"},
        {"HEART_RATE/totalBeatCount", "101234"},
        {"ST/STLEVEL_AVG(1)", "-0,8"},
        {"ST/STLEVEL_AVG(0)", "0,0"},
        {"HRV/LF_HF_RATIO", "1,46"},
        {"HRV/HF_NORM_ASLEEP", "1"},
        {"PVC/MaxRunValue", "0"},
        {"PVC/MaxRunTimestamp", "---"},
        {"PAUSE/PAUSE_COUNT", "3"},
        {"PAUSE/pauseInterval", "2,0"},
        {"ARRHYTHMIA/BRADY_COUNT", "2"},
        {"ARRHYTHMIA/bradyBPMLimit", "int:60"},
        // Names no entry knows, and channels no result holds.
        {"HRV/AVGNN", "<none>"},
        {"HEART_RATE/avgBPM", "<none>"},
        {"ST/STLEVEL_AVG(5)", "<none>"},
        {"ST/STLEVEL_AVG", "<none>"},
        {"DATE", "<none>"},
        {"PAGE#", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(f, c.name), QString::fromUtf8(c.text)) << c.name;
    s.result<TEvent>(TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::MAX_RUN).set(3725.0, 4.0, 7);
    EXPECT_EQ(valueOf(f, "PVC/MaxRunValue"), QStringLiteral("7"));
    EXPECT_EQ(valueOf(f, "PVC/MaxRunTimestamp"), QStringLiteral("23:32:05"));
}

// The HRV figures print "-" where the analysis had not the data they need
// (too few NN intervals or differences in their span), else their value,
// 0 included: here 200 NN intervals in the first hour, the awake window,
// and no difference between them.
TEST_F(Values, HrvFiguresWithoutTheirDataPrintADash)
{
    auto& hrv = dynamic_cast<THRVAnalysis&>(*s.study->getAnalysis(THRVAnalysis::NAME));
    hrv.awakeStart = 0.0;
    hrv.awakeEnd = 3600.0;
    hrv.asleepStart = 7200.0;
    hrv.asleepEnd = 10800.0;
    auto& nn = s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND);
    for (int i = 1; i <= 200; ++i)
        nn.add(i * 10.0, 0.8);
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::SDNN).value = 48.4;
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::SDNN_AWAKE).value = 51.0;
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::LF_HF_RATIO_AWAKE).value = 0.874;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"HRV/SDNN", "48"},
        {"HRV/SDNN_AWAKE", "51"},
        {"HRV/LF_HF_RATIO_AWAKE", "0,87"},
        {"HRV/LF_POWER", "0"},
        {"HRV/SDNN_ASLEEP", "-"},
        {"HRV/RMSSD_AWAKE", "-"},
        {"HRV/PNN50_ASLEEP", "-"},
        {"HRV/LF_POWER_ASLEEP", "-"},
        {"HRV/LF_NORM_ASLEEP", "-"},
        {"HRV/LF_HF_RATIO_ASLEEP", "-"},
        {"HRV/TOTAL_POWER_ASLEEP", "-"},
        {"HRV/HRV_INDEX", "-"},
        {"HRV/SDANN_IDX", "-"},
        {"HRV/RMSSD", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(f, c.name), QString::fromUtf8(c.text)) << c.name;
    // Hour 1 holds no interval, whatever its trend holds.
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::AVGNN_PER_HOUR), {812.0, 790.0});
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::PNN50_PER_HOUR), {0.0, 0.0});
    f.hourRow = 0;
    EXPECT_EQ(valueOf(f, "HRV/AVGNN_PER_HOUR"), QStringLiteral("812"));
    EXPECT_EQ(valueOf(f, "HRV/PNN50_PER_HOUR"), QStringLiteral("-"));
    f.hourRow = 1;
    EXPECT_EQ(valueOf(f, "HRV/AVGNN_PER_HOUR"), QStringLiteral("-"));
}

TEST_F(Values, HourRowTable)
{
    ReportStudy::setGroups(s.result<TGroupTrend>(TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::TOTAL_COUNT_PER_HOUR), {0, 12, 3});
    ReportStudy::setGroups(s.result<TGroupTrend>(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM_PER_HOUR), {71.6, 0, 80});
    // ST means from beats: hour 1 averages exactly 0, hour 2 has no beats.
    auto& stLevel = s.channel<TAvgGroupTrend>(TSTAnalysis::NAME, TSTAnalysis::STLEVEL_PER_HOUR, 1);
    stLevel.setup(3600.0, 4);
    for (auto [t, v] : {std::pair{10.0, -0.84}, {3700.0, 0.5}, {3800.0, -0.5}, {11000.0, 0.36}})
        stLevel.add(t, v);
    ReportStudy::setGroups(s.channel<TMaxGroupTrend>(TSTAnalysis::NAME, TSTAnalysis::MAX_DEPRESSION_PER_HOUR, 1), {0, 1.25, 0});
    nnIntervalsAfterTheFirstHour();
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::LF_HF_RATIO_PER_HOUR), {0, 2.345});
    ReportStudy::setPoints(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::SDNN_PER_HOUR), {110.4, 95.5});
    const struct {
        const char* name;
        int row;
        const char* text;
    } cases[] = {
        {"PVC/CountPerHour", 0, "-"},
        {"PVC/CountPerHour", 1, "12"},
        {"PVC/CountPerHour", 30, "-"},
        {"HEART_RATE/avgBPMPerHour", 0, "72"},
        {"HEART_RATE/avgBPMPerHour", 1, "-"},
        {"ST/STLEVEL_PER_HOUR(1)", 0, "-0,8"},
        {"ST/STLEVEL_PER_HOUR(1)", 1, "0,0"},
        {"ST/STLEVEL_PER_HOUR(1)", 2, "-"},
        {"ST/STLEVEL_PER_HOUR(1)", 3, "0,4"},
        {"ST/STLEVEL_PER_HOUR(1)", 40, "-"},
        {"ST/STLEVEL_PER_HOUR(2)", 0, "-"}, // a channel without beats
        {"ST/MAX_DEPRESSION_PER_HOUR(1)", 0, "-"},
        {"ST/MAX_DEPRESSION_PER_HOUR(1)", 1, "1,3"},
        {"HRV/LF_HF_RATIO_PER_HOUR", 0, "-"}, // no NN interval in the first hour
        {"HRV/LF_HF_RATIO_PER_HOUR", 1, "2,35"},
        // Past the two hours the plain trend holds: no value.
        {"HRV/SDNN_PER_HOUR", 1, "96"},
        {"HRV/SDNN_PER_HOUR", 2, "-"},
        {"HRV/SDNN_PER_HOUR", 47, "-"},
    };
    for (const auto& c : cases) {
        f.hourRow = c.row;
        EXPECT_EQ(valueOf(f, c.name), QString::fromUtf8(c.text)) << c.name << " row " << c.row;
    }
}

TEST_F(Values, ClassificationTextCountsAllButU)
{
    TBeatClassification& c = *s.study->classification;
    c.addSubtypeLabel(1, "Multiforme");
    const struct {
        const char* label;
        int beats;
    } classes[] = {{"N", 1000}, {"V", 20}, {"S", 3}, {"U", 7}, {"V/Multiforme", 5}};
    int index = 0;
    for (const auto& k : classes) {
        TBeatClass* cls = c.newClass();
        c.labelClass(cls->id, k.label);
        for (int i = 0; i < k.beats; ++i, ++index) {
            s.addBeat(1.0 + 0.8 * index);
            cls->addBeat(index);
        }
    }
    EXPECT_EQ(valueOf(f, "classification/beatCountPerLabel"),
              QStringLiteral("N: 1000\nV: 20\nS: 3\nV/Multiforme: 5\n\nTotal de latidos clasificados: 1028\n"));
}
