// The heart-rate analysis run over a few beats, read as the user reads it:
// through the report's variables and charts, each found by its result's
// name.
#include "analysis/heartRateAnalysis.h"
#include "analysis/result.h"
#include "model/beat.h"
#include "platform/dateTime.h"
#include "platform/report/objectRegistry.h"
#include "report/fHolterReport.h"
#include "report/views/TfrHistogramView.h"
#include "report/views/TfrTrendView.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using holter::rpt::TfrHistogramView;
using holter::rpt::TfrTrendView;

namespace {

TBeat beat(double time, int classId, double rr, double rate, double meanRR = 0.0)
{
    TBeat b;
    b.time = time;
    b.duration = 0.1;
    b.classId = classId;
    b.valid = true;
    b.setGlobalValue(TGlobalMeasure::RR, rr);
    b.setGlobalValue(TGlobalMeasure::MeanRR, meanRR);
    b.setGlobalValue(TGlobalMeasure::HeartRate, rate);
    return b;
}

QString valueOf(TFormHolterReport& f, const char* name)
{
    holter::rpt::Value v;
    f.reportGetValue(QString::fromUtf8(name), v);
    const auto* t = std::get_if<QString>(&v);
    return t ? *t : QStringLiteral("<none>");
}

template <class T>
std::unique_ptr<T> filled(TFormHolterReport& f, const char* cls, const char* name)
{
    std::unique_ptr<holter::rpt::View> v = holter::rpt::createObject(QString::fromLatin1(cls));
    v->name = QString::fromLatin1(name);
    v->setBounds(0, 0, 200, 100);
    QStringList lines;
    f.reportEnterRect(lines, *v);
    return std::unique_ptr<T>(static_cast<T*>(v.release()));
}

} // namespace

TEST(HeartRateFigures, ARunPrintsItsSummaryHourRowsAndCharts)
{
    ReportLocale locale;
    ReportStudy s(120.0, "20090617223000");
    THolterAnalysis* hr = s.study->getAnalysis(THeartRateAnalysis::NAME);
    ASSERT_NE(hr, nullptr);
    hr->setHours(2);
    hr->start();
    // Half-minute medians 72, 70, 90, 60 and 90 in hour 0, 100 in hour 1;
    // the beat at 185 s has no rate and only counts.
    for (const TBeat& b : {beat(10, 1, 0.8, 72, 0.81), beat(20, 1, 0.9, 80, 0.83), beat(25, 1, 0.7, 70, 0.85),
                           beat(60, 1, 1.0, 60), beat(70, 1, 1.0, 70), beat(95, 1, 1.0, 90), beat(125, 1, 1.0, 60),
                           beat(150, 0, 0.5, 90), beat(185, 2, 0.6, 0.0), beat(3600, 1, 0.9, 100)})
        hr->processBeat(b);
    hr->finish();

    TFormHolterReport f(&s.db);
    f.study = s.study;
    f.recordingStart = holter::encodeDateTime(2009, 6, 17, 22, 30, 0);
    const struct {
        int row; // -1: the whole recording
        const char* variable;
        const char* printed;
    } cases[] = {
        {-1, "HEART_RATE/avgBPMvalue", "80"},        {-1, "HEART_RATE/minBPMvalue", "60"},
        // The last beat's half minute, cut by the recording's end, sets no
        // extreme: the first of the two 90s is the highest.
        {-1, "HEART_RATE/minBPMtimestamp", "22:32:00"}, {-1, "HEART_RATE/maxBPMvalue", "90"},
        {-1, "HEART_RATE/maxBPMtimestamp", "22:31:30"}, {-1, "HEART_RATE/totalBeatCount", "10"},
        {1, "HEART_RATE/maxBPMPerHour", "-"},
        {0, "HEART_RATE/beatCountPerHour", "9"},     {0, "HEART_RATE/minBPMPerHour", "60"},
        {0, "HEART_RATE/avgBPMPerHour", "76"},       {0, "HEART_RATE/maxBPMPerHour", "90"},
        {1, "HEART_RATE/beatCountPerHour", "1"},     {1, "HEART_RATE/avgBPMPerHour", "100"},
        {2, "HEART_RATE/avgBPMPerHour", "-"},
    };
    for (const auto& c : cases) {
        f.hourRow = std::max(c.row, 0);
        EXPECT_EQ(valueOf(f, c.variable), QString::fromLatin1(c.printed)) << c.variable << " row " << c.row;
    }

    auto bpm = filled<TfrTrendView>(f, "TfrTrendView", "BPMTrendGraphic");
    ASSERT_GE(bpm->count(), 121);
    EXPECT_EQ(bpm->values()[0], 72);
    EXPECT_EQ(bpm->values()[2], 70);
    EXPECT_EQ(bpm->values()[120], 100);
    auto rrAvg = filled<TfrTrendView>(f, "TfrTrendView", "RRAvgTrendGraphic");
    ASSERT_GE(rrAvg->count(), 1);
    EXPECT_DOUBLE_EQ(rrAvg->values()[0], 0.83);
    // Ten RR intervals in bins of 10 ms: 0.5, 0.6, 0.7, 0.8, 0.9 twice and 1.0 four times.
    auto rr = filled<TfrHistogramView>(f, "TfrHistogramView", "RRHistogramGraphic");
    ASSERT_EQ(rr->bins().size(), 200u);
    int counted = 0;
    for (int n : rr->bins())
        counted += n;
    EXPECT_EQ(counted, 10);
    EXPECT_EQ(rr->bins()[100], 4);
}
