// The analyses run over a recording's beats and the report prepared from
// them, read as the cardiologist reads it: a bradycardia lasting the whole
// recording, and an HRV series too short for any figure.
#include "analysis/holterAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterReportData.h"
#include "platform/report/MemoView.h"
#include "platform/report/PreparedPage.h"
#include "report/fHolterReport.h"
#include "report/reportFigures.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

using namespace holter::rpt;

namespace {

// Every analysis of the study over its beats, as a pass does.
void runAnalyses(ReportStudy& s, int hours)
{
    TBeat beat;
    for (auto& a : s.analyses) {
        a->classification = s.study->classification;
        a->setHours(hours);
        a->start();
        for (int i = 0; s.study->beats->getBeat(i, beat); ++i)
            a->processBeat(beat);
        a->finish();
    }
}

// Beats of class `classId` at `bpm` (their RR and rate) from `from` s.
void addBeats(ReportStudy& s, double from, int count, double bpm, int classId = 1)
{
    for (int i = 0; i < count; ++i) {
        TBeat b;
        b.time = from + i * 60.0 / bpm;
        b.duration = 0.1;
        b.classId = classId;
        b.setGlobalValue(TGlobalMeasure::RR, i == 0 && from == 0.0 ? 0.0 : 60.0 / bpm);
        b.setGlobalValue(TGlobalMeasure::MeanRR, 60.0 / bpm);
        b.setGlobalValue(TGlobalMeasure::HeartRate, bpm);
        s.study->beats->addBeat(b);
    }
}

// The printed lines of each page.
std::vector<QStringList> pageLines(const TFormHolterReport& form)
{
    std::vector<QStringList> pages;
    for (int p = 0; p < form.report.preparedPageCount(); ++p) {
        QStringList lines;
        const PreparedPage& page = form.report.preparedPage(p);
        for (int i = 0; i < page.objectCount(); ++i)
            if (auto view = page.createView(i); auto* memo = dynamic_cast<MemoView*>(view.get()))
                lines << memo->lines;
        pages.push_back(lines);
    }
    return pages;
}

QString valueOf(TFormHolterReport& f, const QString& name)
{
    Value v;
    f.reportGetValue(name, v);
    const auto* t = std::get_if<QString>(&v);
    return t ? *t : QStringLiteral("<none>");
}

void printOnly(ReportStudy& s, std::initializer_list<const char*> options)
{
    for (const char* o : {"printSummaryTable", "printBradyTable", "printBPMGraphic", "printRRGraphic",
                          "printPVCGraphic", "printPSVCGraphic", "printSTGraphic", "printSTTable",
                          "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
                          "printQTGraphic", "printPRGraphic", "printCompleteEvent", "printFullDisclosure"})
        s.study->reportData->setOption(o, "false");
    for (const char* o : options)
        s.study->reportData->setOption(o, "true");
}

} // namespace

// A heart at 35 bpm for all of its 15 minutes: the bradycardia runs to the
// last beat and is reported on the first page and in the hour tables.
TEST(FiguresOfARun, AWholeRecordBradycardiaIsPrinted)
{
    ReportLocale locale;
    ReportStudy s(900.0);
    s.study->classification->createClass(1)->setType(typeN, nullptr);
    addBeats(s, 0.0, 525, 35.0); // 15 min
    runAnalyses(s, 1);
    printOnly(s, {"printBradyTable"});

    TFormHolterReport form(&s.db);
    form.prepareReport(s.study);
    const std::vector<QStringList> pages = pageLines(form);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Bradicardia (FC < 60 bpm): 1 evento")))
        << pages[0].join('|').toStdString();
    // The table's hour row: its lowest rate, one episode of its beats from
    // the fifth on (the first four rest on fewer than three intervals).
    for (const char* cell : {"35", "1", "521"})
        EXPECT_TRUE(pages[1].contains(QString::fromLatin1(cell))) << cell << ": " << pages[1].join('|').toStdString();
}

// Two NN intervals among ventricular beats: no HRV figure has the data it
// needs, so every one prints "-" (the first page, the HRV pages, the risk
// scale's marker), never 0 or a value computed from two intervals.
TEST(FiguresOfARun, AnHrvSeriesOfTwoIntervalsPrintsADashForEveryFigure)
{
    ReportLocale locale;
    ReportStudy s(900.0);
    s.study->classification->createClass(1)->setType(typeN, nullptr);
    s.study->classification->createClass(2)->setType(typeV, nullptr);
    addBeats(s, 0.0, 4, 70.0);                  // N N N N: two NN intervals after the first
    addBeats(s, 4 * 60.0 / 70.0, 1000, 70.0, 2); // then ventricular only
    runAnalyses(s, 1);
    ASSERT_EQ(s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND).count(), 2);
    printOnly(s, {"printHRVTimeTable", "printHRVFreqTable"});

    TFormHolterReport form(&s.db);
    form.prepareReport(s.study);
    const std::vector<QStringList> pages = pageLines(form);
    ASSERT_EQ(pages.size(), 3u);
    for (const char* line : {"SDNN: - ms.", "RMSSD: - ms.", "SDNN index: - ms.", "PNN50: - %", "SDANN index: - ms."})
        EXPECT_TRUE(pages[0].contains(QString::fromLatin1(line))) << line << ": " << pages[0].join('|').toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("<< SDNN 1hs. = - ms."))) << pages[1].join('|').toStdString();

    // Every HRV figure the report prints, of the whole recording, its
    // windows and its first hour.
    form.hourRow = 0;
    int figures = 0;
    for (const holter::TReportVariable& v : holter::reportVariables()) {
        if (v.analysis != std::string(THRVAnalysis::NAME) || v.result == THRVAnalysis::NN_COUNT_PER_HOUR)
            continue;
        ++figures;
        EXPECT_EQ(valueOf(form, QString::fromStdString(v.name)), QStringLiteral("-")) << v.name;
    }
    EXPECT_GT(figures, 40);
}
