// The stored template: pages, bands and their data sets, the names the
// generator and the graphics look up, placeholder sizes and texts kept byte
// for byte (they are the catalogue's message ids).
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Page.h"
#include "platform/report/reportErrors.h"
#include "report/fHolterReport.h"
#include "report/reportFigures.h"
#include "report/reportSections.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace holter::rpt;

namespace {

// Returns null both when no object has the name and when the object found is not a Band, so
// callers assert on the result before reading it.
const Band* bandOf(const Report& r, const char* name)
{
    return dynamic_cast<const Band*>(r.findObject(QString::fromLatin1(name)));
}

} // namespace

// 2100 x 2970 units is the paper the PDF filter turns into a 595 x 841-point page.
TEST(ReportTemplate, TwelveA4PagesWithHeadersAndFooters)
{
    TFormHolterReport form(nullptr);
    ASSERT_EQ(form.report.pageCount(), 12);
    for (int p = 0; p < 12; ++p) {
        const Page& page = form.report.page(p);
        EXPECT_EQ(page.paperWidth, 2100);
        EXPECT_EQ(page.paperHeight, 2970);
        int headers = 0, footers = 0;
        // Every object on the page is tried as a Band and the others are skipped; each comparison
        // adds 1 or 0 to its count.
        for (int i = 0; i < page.objectCount(); ++i)
            if (auto* b = dynamic_cast<const Band*>(&page.object(i))) {
                headers += b->kind == Band::Kind::PageHeader;
                footers += b->kind == Band::Kind::PageFooter;
            }
        // The first page must carry no page header and each later page exactly one, while all
        // twelve carry exactly one footer.
        EXPECT_EQ(headers, p == 0 ? 0 : 1) << "page " << p;
        EXPECT_EQ(footers, 1) << "page " << p;
    }
    EXPECT_EQ(form.report.title(), QStringLiteral("Informe Mirovanta Holter"));
}

// Each band is checked for its kind and the data set it iterates; an empty data set name is
// expected for the report title.
TEST(ReportTemplate, BandsRunOverTheirDataSets)
{
    TFormHolterReport form(nullptr);
    const struct {
        const char* band;
        Band::Kind kind;
        const char* dataSet;
    } cases[] = {
        {"ReportTitle1", Band::Kind::ReportTitle, ""},
        {"MasterData1", Band::Kind::MasterData, "dataSummary"},
        {"bandSummaryTableHeader", Band::Kind::MasterData, "dataSummary"},
        {"bandSummaryTableDetail", Band::Kind::MasterData, "data24hourTable"},
        {"bandSummaryTableDetail48", Band::Kind::MasterData, "data48hourTable"},
        {"bandBradyTableDetail48", Band::Kind::MasterData, "data48hourTable"},
        {"bandBPMGraphic", Band::Kind::MasterData, "dataSummary"},
        {"bandSTTableDetail", Band::Kind::MasterData, "data24hourTable"},
        {"bandHRVTimeTableFooter", Band::Kind::MasterData, "dataSummary"},
        {"bandHRVFreqTableDetail48", Band::Kind::MasterData, "data48hourTable"},
        {"bandQTGraphic", Band::Kind::MasterData, "dataSummary"},
        {"bandPRGraphic", Band::Kind::MasterData, "dataSummary"},
        {"bandEventStrip", Band::Kind::MasterData, "dataEventStrips"},
        {"bandEventStripExtra", Band::Kind::DetailData, "dataEventStripSegments"},
        {"bandFullDisclosure", Band::Kind::MasterData, "dataFullDisclosureSegments"},
    };
    // The ASSERT ends the test at the first band that is missing or is not a Band, so the kind and
    // data set checks never read through null.
    for (const auto& c : cases) {
        const Band* b = bandOf(form.report, c.band);
        ASSERT_NE(b, nullptr) << c.band;
        EXPECT_EQ(b->kind, c.kind) << c.band;
        EXPECT_EQ(b->dataSet, QString::fromLatin1(c.dataSet)) << c.band;
    }
    // The event-strip master band must print even when its detail band over dataEventStripSegments
    // yields no rows.
    EXPECT_TRUE(bandOf(form.report, "bandEventStrip")->printIfDetailEmpty);
}

// Every name is looked up as written, so a placeholder renamed in the template but not in the
// callers fails here with that name.
TEST(ReportTemplate, EveryNameTheLayoutAndTheGraphicsLookUpExists)
{
    TFormHolterReport form(nullptr);
    // Written as the generator and the graphics write them; lookups ignore case.
    const char* names[] = {
        "bandSummaryTableHeader", "bandSummaryTableDetail", "bandSummaryTableDetail48", "bandBradyTableHeader",
        "bandBradyTableDetail", "bandBradyTableDetail48", "bandBPMGraphic", "bandRRGraphic", "bandPVCGraphic",
        "bandPSVCGraphic", "bandSTGraphic", "bandSTTableHeader", "bandSTTableDetail", "bandSTTableDetail48",
        "bandHRVTimeGraphic", "bandHRVTimeTableHeader", "bandHRVTimeTableDetail", "bandHRVTimeTableDetail48",
        "bandHRVTimeTableFooter", "bandHRVFreqGraphic", "bandHRVFreqTableHeader", "bandHRVFreqTableDetail",
        "bandHRVFreqTableDetail48", "bandHRVFreqTableFooter", "bandQTGraphic", "bandPRGraphic", "memoBPMTrend",
        "MemoRRHistogram", "memoRRAvgTrend", "memoPVCTrend", "memoPSVCTrend", "MemoSTHistogram1",
        "MemoSTHistogram2", "MemoSTHistogram3", "memoSTTrend1", "memoSTTrend2", "memoSTTrend3", "MemoNNHist",
        "MemoNNDiffHist", "MemoSDNN24Trend", "MemoRMSSD24Trend", "MemoPNN5024Trend", "MemoAVGNN5Trend",
        "MemoSDNN5Trend", "MemoLorenzPlot", "MemoPSDPlot", "MemoPSDAwakePlot", "MemoPSDAsleepPlot",
        "MemoVLFPowerTrend", "MemoLFPowerTrend", "MemoHFPowerTrend", "MemoPSD3DPlot", "MemoQTvsRRPlot1",
        "MemoQTvsRRPlot3", "MemoQTTrend2", "MemoQTcvsRRPlot2", "MemoQTcTrend3", "MemoPRHistogram1",
        "MemoPRHistogram3", "memoPRTrend1", "memoPRTrend3", "memoEventStrip", "memoEventStripExtra",
        "MemoFullDisclosure", "PictureLogo", "RichTextConclusion", "MemoRiskIndicator", "MemoRiskIndicatorArea",
        "MemoRiskHigh", "MemoRiskMedium", "MemoRiskLow", "MemoBeatCountPerLabel", "MemoInstitutionName",
        "MemoDepartment", "MemoOtherData", "memoBPMavg", "memoBPMmin", "memoBPMmax"};
    // findObject returns null for an unknown name; each miss is reported with the name that
    // failed.
    for (const char* n : names)
        EXPECT_NE(form.report.findObject(QString::fromLatin1(n)), nullptr) << n;
    // And every name the table of sections gives.
    for (const holter::ReportSection& section : holter::reportSections()) {
        // Band names listed by each section must exist as template objects, reported with the
        // section key.
        for (const char* band : section.bands)
            EXPECT_NE(form.report.findObject(QString::fromLatin1(band)), nullptr) << section.key << " " << band;
        for (const holter::ReportGraphic& g : section.graphics)
            for (int n = 1; n <= (section.perChannel ? 3 : 1); ++n) {
                const QString placeholder =
                    QString::fromLatin1(g.placeholder) + (section.perChannel ? QString::number(n) : QString());
                EXPECT_NE(form.report.findObject(placeholder), nullptr) << section.key << " " << placeholder.toStdString();
            }
    }
}

// Sizes are in report units; a frame of 15 is the value whose four edges the PDF filter strokes as
// four lines.
TEST(ReportTemplate, PlaceholderSizesAndFrames)
{
    TFormHolterReport form(nullptr);
    const struct {
        const char* name;
        int dx, dy;
        bool framed;
    } cases[] = {
        {"memoBPMTrend", 644, 248, true},     {"MemoRRHistogram", 148, 160, true},
        {"MemoRRAvgTrend", 484, 160, true},   {"MemoPVCTrend", 644, 120, true},
        {"MemoPSVCTrend", 644, 120, true},    {"MemoSTHistogram2", 116, 112, false},
        {"MemoSTTrend3", 484, 112, false},    {"MemoNNHist", 180, 116, false},
        {"MemoSDNN24Trend", 364, 112, false}, {"MemoAVGNN5Trend", 552, 136, false},
        {"MemoRiskLow", 80, 32, true},        {"MemoRiskIndicatorArea", 168, 96, false},
        {"MemoPSDPlot", 180, 116, false},     {"MemoHFPowerTrend", 364, 112, false},
        {"MemoPSD3DPlot", 636, 324, false},   {"MemoQTvsRRPlot1", 132, 112, false},
        {"MemoQTcTrend2", 468, 112, false},   {"MemoPRHistogram3", 116, 112, false},
        {"memoPRTrend2", 484, 112, false},    {"MemoEventStrip", 676, 264, true},
        {"MemoEventStripExtra", 676, 264, true}, {"MemoFullDisclosure", 644, 824, true},
    };
    // Several names here differ in case from the list above (MemoRRAvgTrend against
    // memoRRAvgTrend), so these lookups depend on findObject ignoring case.
    for (const auto& c : cases) {
        const View* v = form.report.findObject(QString::fromLatin1(c.name));
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->dx, c.dx) << c.name;
        EXPECT_EQ(v->dy, c.dy) << c.name;
        // Only the framed cases are checked; an unframed placeholder may carry any frame value.
        if (c.framed) {
            EXPECT_EQ(v->frameTyp, 15) << c.name;
        }
    }
}

TEST(ReportTemplate, TextsAreKeptByteForByte)
{
    TFormHolterReport form(nullptr);
    QStringList all;
    // Every line of every memo is gathered, so contains() below compares whole lines exactly: the
    // trailing space in "Intervalo NN " and the doubled spaces around the dashes must match.
    form.report.forEachMemo([&](MemoView& m) { all << m.lines; });
    // The texts are read as UTF-8 so that accented letters and the degree sign compare with the
    // template's own strings.
    for (const char* text : {
             "Estudio: [demo/patient/name] [demo/patient/surname]  -  [studyDateTime]",
             "Estudio [REPORT_NAME]  -  ECG de [channelCount] canales",
             "Estudio [REPORT_NAME]  -  ECG de 1 canal",
             "Intervalo NN ",
             "N° historia clínica",
             "<< SDNN [hoursCount]hs. = [HRV/SDNN] ms.",
             "Bradicardia (FC < [ARRHYTHMIA/bradyBPMLimit] bpm)  -  pausas (RR > [PAUSE/pauseInterval] seg.)",
             "[eventDescription]  -  25 mm/seg, 10 mm/mV",
             "ECG comprimido \"full disclosure\"  -  [fullDisclosurePageStartTime] hs.",
             "Mínima: [HEART_RATE/minBPMvalue] a las [HEART_RATE/minBPMtimestamp]",
             "[HRV/NN_COUNT_PER_HOUR] / [HEART_RATE/beatCountPerHour]",
             "(ms.^2)",
         })
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    // Two-line labels stay two message ids.
    const auto* label = form.report.findObject(QStringLiteral("MemoSDNN24Trend"));
    // The object is only required to exist; the two-line check below scans all memos instead of
    // this one.
    ASSERT_NE(label, nullptr);
    // The match needs a memo whose lines are exactly these two strings, so a single joined line
    // "SDNN (mseg.)" would fail.
    bool twoLines = false;
    form.report.forEachMemo([&](MemoView& m) {
        twoLines |= m.lines == QStringList{QStringLiteral("SDNN"), QStringLiteral("(mseg.)")};
    });
    EXPECT_TRUE(twoLines);
}

// Reaching FAIL means insertGraphicView returned without throwing; an exception of another type
// escapes the catch and fails the test as an error.
TEST(ReportTemplate, AMissingPlaceholderIsNamedInTheError)
{
    TFormHolterReport form(nullptr);
    try {
        form.insertGraphicView(QStringLiteral("memoNoSuchTrend"), QStringLiteral("TfrTrendView"),
                               QStringLiteral("X"));
        FAIL() << "no error";
    } catch (const ReportError& e) {
        // Only the presence of the placeholder's name in the message is checked, not its wording.
        EXPECT_NE(std::string(e.what()).find("memoNoSuchTrend"), std::string::npos) << e.what();
    }
}

// The template and the table of printed figures are held to each other
// both ways: a name only one side has is an error that names it.
TEST(ReportTemplate, FiguresAndTemplateDifferingIsAnErrorNamingTheFigure)
{
    // Each case changes its own copy of this table, so one case's edit never leaks into the next.
    const auto placed = holter::placedReportGraphics();
    const struct {
        const char* what;
        // A case changes either the report, the copied graphics table, or both, and must raise an
        // error naming the value in named.
        std::function<void(Report&, std::vector<holter::TPlacedGraphic>&)> change;
        const char* named;
    } cases[] = {
        {"a text names a variable no figure answers",
         [](Report& r, auto&) {
             // The extra line adds a variable to memoBPMavg that no figure supplies.
             r.forEachMemo([](MemoView& m) {
                 if (m.name == QLatin1String("memoBPMavg"))
                     m.lines << QStringLiteral("Mediana: [HEART_RATE/medianBPMvalue]");
             });
         },
         "[HEART_RATE/medianBPMvalue]"},
        {"a figure no text prints",
         [](Report& r, auto&) {
             // Replacing the variable with an empty string in every memo leaves the figure in the
             // table with nothing printing it.
             r.forEachMemo([](MemoView& m) { m.lines.replaceInStrings(QStringLiteral("[HEART_RATE/maxBPMPerHour]"), QString()); });
         },
         "HEART_RATE/maxBPMPerHour"},
        {"a channel figure no text prints",
         [](Report& r, auto&) {
             // The \d matches any single-digit channel argument, so every channel's copy of the
             // variable is removed at once.
             const QRegularExpression st(QStringLiteral("\\[ST/MAX_DEPRESSION_PER_HOUR\\(\\d\\)\\]"));
             r.forEachMemo([&](MemoView& m) { m.lines.replaceInStrings(st, QString()); });
         },
         "ST/MAX_DEPRESSION_PER_HOUR"},
        {"a graphic placed that no figure fills",
         [](Report&, auto& p) { p.push_back({"HRTrendGraphic", "TfrTrendView", false}); }, "HRTrendGraphic"},
        {"a graphic placed as another kind of view",
         [](Report&, auto& p) {
             // Only the class of the matching entry changes; its name stays, so the error must
             // come from the view kind.
             for (auto& g : p)
                 if (std::string(g.name) == "BPMTrendGraphic")
                     g.className = "TfrHistogramView";
         },
         "BPMTrendGraphic"},
        {"a graphic figure the layout never places",
         [](Report&, auto& p) {
             // Removing the entry leaves a graphic figure that the placed table no longer covers.
             std::erase_if(p, [](const holter::TPlacedGraphic& g) { return std::string(g.name) == "LorenzPlot"; });
         },
         "LorenzPlot"},
        {"a graphic figure the template lacks", [](Report& r, auto&) { r.findObject(QStringLiteral("PictureLogo"))->name = QStringLiteral("Logo"); },
         "PictureLogo"},
    };
    {
        // The unchanged template and table must pass first, so each error below comes from its
        // case's change alone.
        TFormHolterReport form(nullptr);
        EXPECT_NO_THROW(holter::checkReportFigures(form.report, placed));
    }
    for (const auto& c : cases) {
        // A fresh form per case is needed because the changes edit the report in place.
        TFormHolterReport form(nullptr);
        std::vector<holter::TPlacedGraphic> changed = placed;
        c.change(form.report, changed);
        try {
            // Returning normally means the change went unnoticed, which is recorded as a failure
            // naming the case.
            holter::checkReportFigures(form.report, changed);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ReportError& e) {
            // For the first case the bracketed variable is expected; for the others the bare
            // figure or graphic name.
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
