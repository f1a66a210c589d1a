// The figure table against what it reads and what it is edited by: every
// figure found on the analyses the workstation registers, by the names and
// types the table declares; every value of the report data editor stored
// under the keys stored report data holds, and printed in its figure's place
// whatever name the figure prints under.
#include "analysis/heartRateAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/result.h"
#include "model/holterReportData.h"
#include "platform/report/MemoView.h"
#include "platform/report/PreparedPage.h"
#include "model/printOptionKeys.h"
#include "report/fHolterReport.h"
#include "report/reportFigures.h"
#include "reportStudy.h"
#include "support/realisticStudy.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using holter::TFigureRead;
using holter::TReportVariable;

namespace {

// The processed two-hour study with its analyses registered as the study
// window registers them, made once for the suite.
class FigureSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { study = std::make_unique<RealisticStudy>(); }
    static void TearDownTestSuite() { study.reset(); }
    static std::unique_ptr<RealisticStudy> study;
};
std::unique_ptr<RealisticStudy> FigureSources::study;

std::string described(const TReportVariable& v)
{
    return v.name + " (" + v.analysis + (v.result.empty() ? "" : "/" + v.result) + ")";
}

} // namespace

// A row misnamed or read as another type would print a blank field: each is
// named here. Channel figures are resolved on each channel of the study.
TEST_F(FigureSources, EveryFigureOfTheTableIsFoundOnTheWorkstationsAnalyses)
{
    const THolterStudy& s = *study->study;
    std::vector<std::string> unfound;
    for (const TReportVariable& v : holter::reportVariables()) {
        const bool perChannel = v.match == TReportVariable::Channel && *v.analysis;
        for (int channel = perChannel ? 0 : -1; channel < (perChannel ? 2 : 0); ++channel)
            if (!holter::figureSource(s, v, channel).found)
                unfound.push_back(described(v) + (perChannel ? " channel " + std::to_string(channel) : ""));
    }
    for (const holter::TReportGraphic& g : holter::reportGraphics()) {
        if (!g.chart)
            continue;
        for (int channel = 0; channel < (g.numbered ? 2 : 1); ++channel)
            if (!holter::graphicResult(s, g, g.numbered ? channel : -1))
                unfound.push_back(std::string(g.name) + " (" + g.chart->analysis + "/" + g.chart->result + ")");
    }
    // The tables view's columns print figures of the table, each read per
    // hour; a column naming another stops the table being made.
    try {
        holter::hourColumns();
    } catch (const std::logic_error& e) {
        unfound.push_back(e.what());
    }
    EXPECT_EQ(unfound, std::vector<std::string>{});
}

// Found by declaration, not by value: a result left empty on the study
// counts, one of another name, analysis or type does not.
TEST_F(FigureSources, ANameOrTypeTheAnalysesLackIsUnfoundAnEmptyResultIsFound)
{
    using H = THeartRateAnalysis;
    const struct {
        TReportVariable figure;
        bool found;
    } cases[] = {
        {{"count", TReportVariable::Exact, TFigureRead::Value, TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT}, true},
        {{"misnamed", TReportVariable::Exact, TFigureRead::Value, H::NAME, "AVG_BPM_"}, false},
        {{"no analysis", TReportVariable::Exact, TFigureRead::Value, "HEART RATE", H::AVG_BPM}, false},
        {{"a value read per hour", TReportVariable::Exact, TFigureRead::Hour, H::NAME, H::AVG_BPM}, false},
        {{"a trend read as a value", TReportVariable::Exact, TFigureRead::Value, H::NAME, H::AVG_BPM_PER_HOUR}, false},
        {{"an event read as a count", TReportVariable::Exact, TFigureRead::EventCount, H::NAME, H::MIN_BPM}, false},
        {{"a limit of another analysis", TReportVariable::Exact, TFigureRead::BradyLimit, H::NAME, ""}, false},
        {{"a study text", TReportVariable::Exact, TFigureRead::StudyDate, "", ""}, true},
    };
    // The pause count read by its declaration, whatever it holds.
    study->result<TValue>(TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT)->value = 0;
    for (const auto& c : cases)
        EXPECT_EQ(holter::figureSource(*study->study, c.figure, -1).found, c.found) << c.figure.name;
}

// The keys stored report data holds, in the editor's order: what
// technicians typed before is found under them.
TEST(ReportDataRows, AreStoredUnderTheKeysStoredReportDataHolds)
{
    const std::vector<std::string> stored = {
        "HEART_RATE/avgBPMvalue", "HEART_RATE/minBPMvalue", "HEART_RATE/minBPMtimestamp", "HEART_RATE/maxBPMvalue",
        "HEART_RATE/maxBPMtimestamp", "HEART_RATE/totalBeatCount", "ST/STLEVEL_AVG(0)", "ST/STLEVEL_AVG(1)",
        "ST/STLEVEL_AVG(2)", "PVC/TotalCount", "PVC/PairCount", "PVC/RunCount", "PVC/MaxRunValue",
        "PVC/MaxRunTimestamp", "PVC/BigeminyCount", "PVC/TrigeminyCount", "PSVC/TotalCount", "PSVC/PairCount",
        "PSVC/RunCount", "PSVC/MaxRunValue", "PSVC/MaxRunTimestamp", "ARRHYTHMIA/BRADY_COUNT", "PAUSE/PAUSE_COUNT",
        "HRV/SDNN", "HRV/SDNN_IDX", "HRV/SDANN_IDX", "HRV/RMSSD", "HRV/PNN50", "HRV/HRV_INDEX", "HRV/TINN_INDEX",
        "HRV/SDNN_AWAKE", "HRV/RMSSD_AWAKE", "HRV/PNN50_AWAKE", "HRV/SDNN_ASLEEP", "HRV/RMSSD_ASLEEP",
        "HRV/PNN50_ASLEEP", "HRV/TOTAL_POWER", "HRV/ULF_POWER", "HRV/VLF_POWER", "HRV/LF_POWER", "HRV/HF_POWER",
        "HRV/LF_NORM", "HRV/HF_NORM", "HRV/LF_HF_RATIO", "HRV/TOTAL_POWER_AWAKE", "HRV/ULF_POWER_AWAKE",
        "HRV/VLF_POWER_AWAKE", "HRV/LF_POWER_AWAKE", "HRV/HF_POWER_AWAKE", "HRV/LF_NORM_AWAKE", "HRV/HF_NORM_AWAKE",
        "HRV/LF_HF_RATIO_AWAKE", "HRV/TOTAL_POWER_ASLEEP", "HRV/ULF_POWER_ASLEEP", "HRV/VLF_POWER_ASLEEP",
        "HRV/LF_POWER_ASLEEP", "HRV/HF_POWER_ASLEEP", "HRV/LF_NORM_ASLEEP", "HRV/HF_NORM_ASLEEP",
        "HRV/LF_HF_RATIO_ASLEEP",
    };
    std::vector<std::string> keys;
    for (const holter::TReportDataRow& row : holter::reportDataRows())
        keys.push_back(row.key);
    EXPECT_EQ(keys, stored);
}

// A value typed for each row prints, in the whole report, in its figure's
// place: the template names the figures, the keys come from the editor's
// rows, so a figure renamed in the table and the template keeps its value.
TEST(ReportDataRows, EachValueTypedPrintsInItsFiguresPlace)
{
    ReportLocale locale;
    ReportStudy s(120.0, "20090617223000");
    for (const char* key : kPrintOptionKeys)
        if (std::string(key).rfind("print", 0) == 0)
            s.study->reportData->setOption(key, "true");
    const auto& rows = holter::reportDataRows();
    auto marker = [](std::size_t i) { return QStringLiteral("@%1@").arg(i); };
    for (std::size_t i = 0; i < rows.size(); ++i)
        s.study->reportData->setUserData(rows[i].key, marker(i).toStdString());

    TFormHolterReport form(&s.db);
    form.prepareReport(s.study);
    QString printed;
    for (int p = 0; p < form.report.preparedPageCount(); ++p) {
        const holter::rpt::PreparedPage& page = form.report.preparedPage(p);
        for (int o = 0; o < page.objectCount(); ++o)
            if (const auto view = page.createView(o); auto* memo = dynamic_cast<holter::rpt::MemoView*>(view.get()))
                printed += memo->lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // The study has two channels: the third one's row prints nowhere.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool prints = rows[i].figure->printed && rows[i].channel < 2;
        EXPECT_EQ(printed.contains(marker(i)), prints) << rows[i].key;
    }
}
