// "24 hs." chosen on a recording a little longer than a day: the processing ends at
// 24 hours, keeps no beat after it, and the report prints the day's tables
// without the bands of a second day.
#include "model/beat.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/report/View.h"
#include "processing/processingRun.h"
#include "report/fHolterReport.h"
#include "support/acquiredStudy.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(DaySpan, TwentyFourHoursAreProcessedAndReportedAsOneDay)
{
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};

    // 24 h 10 min of one lead, flat (a lead off) but for a rhythm from
    // 86,300 s to 86,500 s, a beat every 0.8 s, across the day's end.
    const int rate = 250;
    const double seconds = 24 * 3600.0 + 600.0;
    const double from = 86300.0;
    synth::Options o;
    o.leads = 1;
    o.seconds = 200.0;
    o.noiseSteps = 1.0;
    const auto piece = synth::render(synth::regular(0.5, 0.8, o.seconds), o)[0];
    std::string frames(static_cast<size_t>(seconds * rate), '\0');
    std::copy(piece.begin(), piece.end(), frames.begin() + static_cast<long>(from * rate));
    THolterStudy* study = newStudyWithFrames(db, rate, 1, frames);
    ASSERT_EQ(study->getRecordingHours(), 25);

    // The dialog proposes "48 hs.", which holds it all; the user chose "24 hs.".
    ASSERT_EQ(TProcessingRun::defaultSpan(*study), TProcessingRun::Span48);
    TProcessingRun run(study);
    run.span = TProcessingRun::Span24;
    ASSERT_TRUE(run.run(nullptr));
    EXPECT_DOUBLE_EQ(run.endTime, 86400.0);

    // Beats up to the day's end (the one at 86,399.7 s among them), none after.
    TBeat first, last;
    ASSERT_TRUE(study->beats->getFirstBeat(first));
    ASSERT_TRUE(study->beats->getLastBeat(last));
    EXPECT_GT(first.getChannelValue(0, TChannelMeasure::Fiducial), from);
    EXPECT_NEAR(last.getChannelValue(0, TChannelMeasure::Fiducial), 86399.7, 0.05);
    EXPECT_GT(study->beats->getCount(), 100);
    EXPECT_EQ(study->getBeatHours(), 24);

    const char* tables[] = {"printSummaryTable", "printBradyTable", "printSTTable", "printHRVTimeTable",
                            "printHRVFreqTable"};
    for (const char* flag : tables)
        study->reportData->setOption(flag, "true");
    TFormHolterReport form(nullptr);
    form.study = study;
    form.readReportOptions(study);
    form.setupReportLayout();
    auto visible = [&form](const char* name) {
        const holter::rpt::View* v = form.report.findObject(QString::fromLatin1(name));
        return v && v->visible;
    };
    EXPECT_TRUE(visible("bandSummaryTableDetail"));
    for (const char* band : {"bandSummaryTableDetail48", "bandBradyTableDetail48", "bandSTTableDetail48",
                             "bandHRVTimeTableDetail48", "bandHRVFreqTableDetail48"})
        EXPECT_FALSE(visible(band)) << band;
    db.closeStudy(study);
}

} // namespace
