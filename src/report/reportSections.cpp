/*
 * Builds the table of report sections that the options dialog and the report generator share, and
 * from it the list of every graphic view the layout may place. Each row pairs a print option key
 * with the generator's member flag, a check box caption, its template bands and, for graphics,
 * placeholder, view class and view name triples. Tables come first, then graphics, then the two
 * Other sections, and this order is the order of the dialog's check boxes. placedReportGraphics()
 * flattens the triples and appends the three strip and full-disclosure views for the figure check.
 */
#include "report/reportSections.h"

#include "platform/i18n.h"
#include "report/fHolterReport.h"

namespace holter {

// The table is a function-local static, built on the first call and returned by reference, so
// every caller sees the same rows at the same addresses; the options dialog keeps its check boxes
// at the index of each row, so reordering rows reorders the boxes.
const std::vector<ReportSection>& reportSections()
{
    using i18n::textId;
    using R = TFormHolterReport;
    // Names the perChannel field in the ST, QT and PR graphic rows, whose graphics are placed once
    // per channel and numbered from 1; the other rows leave it false.
    constexpr bool kPerChannel = true;
    // Table rows list header, detail and 48-hour detail bands, with a footer for the two HRV
    // tables; graphic rows list one band. The Other rows have a null caption, because the dialog
    // gives them widgets of their own, and printCompleteEvent lists no band.
    static const std::vector<ReportSection> table = {
        {"printSummaryTable", &R::printSummaryTable, ReportSection::Table, textId("Sumario 24 hs."),
         {"bandSummaryTableHeader", "bandSummaryTableDetail", "bandSummaryTableDetail48"}},
        {"printBradyTable", &R::printBradyTable, ReportSection::Table, textId("Bradicardia / pausas"),
         {"bandBradyTableHeader", "bandBradyTableDetail", "bandBradyTableDetail48"}},
        {"printSTTable", &R::printSTTable, ReportSection::Table, textId("Análisis ST"),
         {"bandSTTableHeader", "bandSTTableDetail", "bandSTTableDetail48"}},
        {"printHRVTimeTable", &R::printHRVTimeTable, ReportSection::Table, textId("Análisis VFC (tiempo)"),
         {"bandHRVTimeTableHeader", "bandHRVTimeTableDetail", "bandHRVTimeTableDetail48", "bandHRVTimeTableFooter"}},
        {"printHRVFreqTable", &R::printHRVFreqTable, ReportSection::Table, textId("Análisis VFC (frecuencia)"),
         {"bandHRVFreqTableHeader", "bandHRVFreqTableDetail", "bandHRVFreqTableDetail48", "bandHRVFreqTableFooter"}},

        {"printBPMGraphic", &R::printBPMGraphic, ReportSection::Graphic,
         textId("Frecuencia cardíaca - tendencia 24 hs."), {"bandBPMGraphic"}, false,
         {{"memoBPMTrend", "TfrTrendView", "BPMTrendGraphic"}}},
        {"printRRGraphic", &R::printRRGraphic, ReportSection::Graphic,
         textId("Intervalo RR - distribución / tendencia 24 hs."), {"bandRRGraphic"}, false,
         {{"MemoRRHistogram", "TfrHistogramView", "RRHistogramGraphic"},
          {"memoRRAvgTrend", "TfrTrendView", "RRAvgTrendGraphic"}}},
        {"printPVCGraphic", &R::printPVCGraphic, ReportSection::Graphic, textId("Eventos ventriculares por minuto"),
         {"bandPVCGraphic"}, false, {{"memoPVCTrend", "TfrTrendView", "PVCTrendGraphic"}}},
        {"printPSVCGraphic", &R::printPSVCGraphic, ReportSection::Graphic,
         textId("Eventos supraventriculares por minuto"), {"bandPSVCGraphic"}, false,
         {{"memoPSVCTrend", "TfrTrendView", "PSVCTrendGraphic"}}},
        {"printSTGraphic", &R::printSTGraphic, ReportSection::Graphic, textId("Análisis ST"), {"bandSTGraphic"},
         kPerChannel,
         {{"MemoSTHistogram", "TfrHistogramView", "STHistogramGraphic"},
          {"memoSTTrend", "TfrTrendView", "STTrendGraphic"}}},
        {"printHRVTimeGraphic", &R::printHRVTimeGraphic, ReportSection::Graphic, textId("Análisis VFC (tiempo)"),
         {"bandHRVTimeGraphic"}, false,
         {{"MemoNNHist", "TfrHistogramView", "NNHist"},
          {"MemoNNDiffHist", "TfrHistogramView", "NNDiffHist"},
          {"MemoSDNN24Trend", "TfrTrendView", "SDNN24Trend"},
          {"MemoRMSSD24Trend", "TfrTrendView", "RMSSD24Trend"},
          {"MemoPNN5024Trend", "TfrTrendView", "PNN5024Trend"},
          {"MemoAVGNN5Trend", "TfrTrendView", "AVGNN5Trend"},
          {"MemoSDNN5Trend", "TfrTrendView", "SDNN5Trend"},
          {"MemoLorenzPlot", "TfrPlotView", "LorenzPlot"}}},
        {"printHRVFreqGraphic", &R::printHRVFreqGraphic, ReportSection::Graphic, textId("Análisis VFC (frecuencia)"),
         {"bandHRVFreqGraphic"}, false,
         {{"MemoPSDPlot", "TfrPlotView", "PSDPlot"},
          {"MemoPSDAwakePlot", "TfrPlotView", "PSDAwakePlot"},
          {"MemoPSDAsleepPlot", "TfrPlotView", "PSDAsleepPlot"},
          {"MemoVLFPowerTrend", "TfrTrendView", "VLFPowerTrend"},
          {"MemoLFPowerTrend", "TfrTrendView", "LFPowerTrend"},
          {"MemoHFPowerTrend", "TfrTrendView", "HFPowerTrend"},
          {"MemoPSD3DPlot", "TfrPlot3DView", "PSD3DPlot"}}},
        {"printQTGraphic", &R::printQTGraphic, ReportSection::Graphic, textId("Análisis QT"), {"bandQTGraphic"},
         kPerChannel,
         {{"MemoQTvsRRPlot", "TfrPlotView", "QTvsRRPlotGraphic"},
          {"MemoQTTrend", "TfrTrendView", "QTTrendGraphic"},
          {"MemoQTcvsRRPlot", "TfrPlotView", "QTcvsRRPlotGraphic"},
          {"MemoQTcTrend", "TfrTrendView", "QTcTrendGraphic"}}},
        {"printPRGraphic", &R::printPRGraphic, ReportSection::Graphic, textId("Análisis PR"), {"bandPRGraphic"},
         kPerChannel,
         {{"MemoPRHistogram", "TfrHistogramView", "PRHistogramGraphic"},
          {"memoPRTrend", "TfrTrendView", "PRTrendGraphic"}}},

        // Every event's whole length in strips, on the events' page.
        {"printCompleteEvent", &R::printCompleteEvent, ReportSection::Other, nullptr, {}},
        {"printFullDisclosure", &R::printFullDisclosure, ReportSection::Other, nullptr, {"bandFullDisclosure"}},
    };
    return table;
}

// Each entry takes the view's name and class, not its placeholder; numbered comes from the
// section's perChannel, since that one flag covers every graphic of the section.
std::vector<TPlacedGraphic> placedReportGraphics()
{
    std::vector<TPlacedGraphic> placed;
    for (const ReportSection& section : reportSections())
        for (const ReportGraphic& g : section.graphics)
            placed.push_back({g.name, g.className, section.perChannel});
    // These three views belong to no section row, so they are added separately to reach the figure
    // check as well; they are never numbered.
    for (const ReportGraphic& g : {kEventStripGraphic, kEventStripMoreGraphic, kFullDisclosureGraphic})
        placed.push_back({g.name, g.className, false});
    return placed;
}

} // namespace holter
