// The generator's options, layout and view insertion.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/dateTime.h"
#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Page.h"
#include "platform/report/PreparedPage.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

using namespace holter::rpt;

namespace {

// The sixteen print options; setAll and the all-off layout case walk this one list.
const char* const kFlags[] = {"printSummaryTable", "printBradyTable",     "printBPMGraphic",   "printRRGraphic",
                              "printPVCGraphic",   "printPSVCGraphic",    "printSTGraphic",    "printSTTable",
                              "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
                              "printQTGraphic",    "printPRGraphic",      "printCompleteEvent", "printFullDisclosure"};

void setAll(ReportStudy& s, const char* value)
{
    for (const char* f : kFlags)
        s.study->reportData->setOption(f, value);
}

// A missing object also counts as not visible, so callers cannot tell the two apart.
bool visible(const TFormHolterReport& form, const char* name)
{
    const View* v = form.report.findObject(QString::fromLatin1(name));
    return v && v->visible;
}

// Page numbers of the template that survive, told by a band on each.
std::vector<int> pagesLeft(const TFormHolterReport& form)
{
    // One band that marks each template page, in page order; pagesLeft pushes the mark's index k
    // rather than the page index, so the result names which template pages remain whatever
    // position they now hold, and 12 must match this array's size.
    const char* marks[] = {"ReportTitle1", "bandSummaryTableHeader", "bandBPMGraphic", "bandSTGraphic",
                           "bandHRVTimeGraphic", "bandHRVTimeTableHeader", "bandHRVFreqGraphic",
                           "bandHRVFreqTableHeader", "bandQTGraphic", "bandPRGraphic", "bandEventStrip",
                           "bandFullDisclosure"};
    std::vector<int> out;
    for (int p = 0; p < form.report.pageCount(); ++p)
        for (int k = 0; k < 12; ++k)
            if (form.report.page(p).findBand(QString::fromLatin1(marks[k])))
                out.push_back(k);
    return out;
}

} // namespace

TEST(ReportOptions, FlagsAreTrueOnlyForTrueInAnyCase)
{
    ReportStudy s;
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"tRuE", true},
                 {"", false},    {"1", false},   {"yes", false}, {"true ", false}};
    for (const auto& c : cases) {
        s.study->reportData->setOption("printQTGraphic", c.text);
        TFormHolterReport form(nullptr);
        form.readReportOptions(s.study);
        EXPECT_EQ(form.printQTGraphic, c.expected) << '"' << c.text << '"';
    }
}

TEST(ReportOptions, FullDisclosureRangeRowsAndFactor)
{
    // The recording starts at 10:00:00 and lasts 120 s.
    ReportStudy s(120.0, "20090617100000");
    THolterReportData& d = *s.study->reportData;
    const double start = holter::encodeDateTime(2009, 6, 17, 10, 0, 0);
    struct Case {
        const char* key;
        const char* value;
        double start, length;
        int rows;
        double seconds, factor;
    };
    // Keys 30, 60 and 120 give rows times seconds equal to their minutes, e.g. 40 × 45 s = 1800 s;
    // 45 and "x" both get the 30 rows of 40 s that every other case shows. A clock time before the
    // 10:00 start lands on the next day, 08:30 giving 22.5 h; 25:00, "garbage" and a start time
    // before the recording all give 0. A factor of 0 falls back to 2.5.
    const Case cases[] = {
        {"fullDisclosureMinutesPerPage", "45", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureMinutesPerPage", "x", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureMinutesPerPage", "30", 0, 3600, 40, 45, 2.5},
        {"fullDisclosureMinutesPerPage", "60", 0, 3600, 60, 60, 2.5},
        {"fullDisclosureMinutesPerPage", "120", 0, 3600, 80, 90, 2.5},
        {"fullDisclosureStartTime", "08:30", 22.5 * 3600, 3600, 30, 40, 2.5},
        {"fullDisclosureStartTime", "10:20", 1200, 3600, 30, 40, 2.5},
        {"fullDisclosureStartTime", "25:00", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureEndTime", "10:30", 0, 1800, 30, 40, 2.5},
        {"fullDisclosureStartDateTime", "2009-06-17T09:00:00", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureStartDateTime", "2009-06-17T10:01:00", 60, 3600, 30, 40, 2.5},
        {"fullDisclosureStartDateTime", "17/6/09 10:01:00", 60, 3600, 30, 40, 2.5},
        {"fullDisclosureStartDateTime", "garbage", 0, 3600, 30, 40, 2.5},
        // The end is cut to the recording's end, 120 s after its start.
        {"fullDisclosureEndDateTime", "2009-06-17T12:00:00", 0, 120, 30, 40, 2.5},
        {"fullDisclosureEndDateTime", "2009-06-17T09:00:00", 0, -3600, 30, 40, 2.5},
        {"fullDisclosureHeightFactor", "2,5", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureHeightFactor", "4", 0, 3600, 30, 40, 4},
        {"fullDisclosureHeightFactor", "0", 0, 3600, 30, 40, 2.5},
        {"fullDisclosureHeightFactor", "1.5", 0, 3600, 30, 40, 1.5},
    };
    // ReportLocale is in force for all cases, including the day-first "17/6/09 10:01:00", which
    // reads as 60 s after the start.
    ReportLocale locale;
    for (const Case& c : cases) {
        d.setOption(c.key, c.value);
        TFormHolterReport form(nullptr);
        form.recordingStart = start;
        form.readReportOptions(s.study);
        EXPECT_NEAR(form.fullDisclosureStart, c.start, 1e-3) << c.key << "=" << c.value;
        EXPECT_NEAR(form.fullDisclosureLength, c.length, 1e-3) << c.key << "=" << c.value;
        EXPECT_EQ(form.fullDisclosureRowsPerPage, c.rows) << c.key << "=" << c.value;
        EXPECT_EQ(form.fullDisclosureSecondsPerRow, c.seconds) << c.key << "=" << c.value;
        EXPECT_EQ(form.fullDisclosureHeightFactor, c.factor) << c.key << "=" << c.value;
        // Clearing the key after each case means every case changes exactly one option.
        d.setOption(c.key, "");
    }
}

// The study has two channels, so requests for channels 2 and 3 are dropped.
TEST(ReportOptions, ChannelsBeyondTheSignalStayOff)
{
    ReportStudy s; // two channels
    for (int i = 0; i < 4; ++i)
        s.study->reportData->setOption("fullDisclosurePrintChannel(" + std::to_string(i) + ")", "true");
    TFormHolterReport form(nullptr);
    form.readReportOptions(s.study);
    EXPECT_TRUE(form.fullDisclosureChannels[0]);
    EXPECT_TRUE(form.fullDisclosureChannels[1]);
    EXPECT_FALSE(form.fullDisclosureChannels[2]);
    EXPECT_FALSE(form.fullDisclosureChannels[3]);
}

TEST(ReportLayout, PagesGoWithTheirFlags)
{
    ReportStudy s;
    s.addBeat(100.0);
    s.study->events->addEvent()->length = 5; // the event page goes without one
    const struct {
        std::vector<const char*> off;
        std::vector<int> pages;
    } cases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{"printBPMGraphic", "printRRGraphic", "printPVCGraphic", "printPSVCGraphic"}, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{"printSTGraphic"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{"printSTGraphic", "printSTTable"}, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{"printSummaryTable", "printBradyTable", "printFullDisclosure", "printPRGraphic"}, {0, 2, 3, 4, 5, 6, 7, 8, 10}},
        {{"printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable", "printQTGraphic"},
         {0, 1, 2, 3, 9, 10, 11}},
        {std::vector<const char*>(std::begin(kFlags), std::end(kFlags)), {0, 10}},
    };
    // Each case turns every flag on and then the listed ones off. The four trend graphics together
    // remove page 2; the ST page stays while its table is on; summary plus brady, PR and full
    // disclosure remove pages 1, 9 and 11; the HRV and QT flags remove 4 to 8. With every flag
    // off, only page 0 and the event page 10 remain, the latter kept by the event added above.
    for (const auto& c : cases) {
        setAll(s, "true");
        for (const char* f : c.off)
            s.study->reportData->setOption(f, "false");
        TFormHolterReport form(nullptr);
        form.study = s.study;
        form.readReportOptions(s.study);
        form.setupReportLayout();
        EXPECT_EQ(pagesLeft(form), c.pages) << "first flag off: " << (c.off.empty() ? "none" : c.off.front());
    }
}

// Turning off just the ST graphic hides its band but keeps both ST table bands, and no
// STTrendGraphic1 view is inserted.
TEST(ReportLayout, GraphicOffHidesItsBandOnly)
{
    ReportStudy s;
    setAll(s, "true");
    s.study->reportData->setOption("printSTGraphic", "false");
    TFormHolterReport form(nullptr);
    form.study = s.study;
    form.readReportOptions(s.study);
    form.setupReportLayout();
    EXPECT_FALSE(visible(form, "bandSTGraphic"));
    EXPECT_TRUE(visible(form, "bandSTTableHeader"));
    EXPECT_TRUE(visible(form, "bandSTTableDetail"));
    EXPECT_EQ(form.report.findObject(QStringLiteral("STTrendGraphic1")), nullptr);
}

// The 48-hour detail bands show only when the last beat lies past 86400 s: a beat at 86400 leaves
// them hidden, one at 86401 shows them, and the 24-hour summary band stays visible either way.
TEST(ReportLayout, FortyEightHourBandsFollowTheBeatHours)
{
    const char* bands48[] = {"bandSummaryTableDetail48", "bandBradyTableDetail48", "bandSTTableDetail48",
                             "bandHRVTimeTableDetail48", "bandHRVFreqTableDetail48"};
    for (const double last : {86400.0, 86401.0}) {
        ReportStudy s;
        setAll(s, "true");
        s.addBeat(last);
        TFormHolterReport form(nullptr);
        form.study = s.study;
        form.readReportOptions(s.study);
        form.setupReportLayout();
        for (const char* b : bands48)
            EXPECT_EQ(visible(form, b), last > 86400.0) << b << " with the last beat at " << last;
        EXPECT_TRUE(visible(form, "bandSummaryTableDetail"));
    }
}

// The tables print the hours the beats reach: beats up to 24 h 04 min (a
// day's record repeated a little past the day) give the day and the one hour
// after it, not a second day of empty rows on a page of their own; a
// recording of minutes gives its one hour, not a day of hours never
// recorded. A study without beats keeps the day its titles name.
TEST(ReportLayout, TheHourTablesPrintTheHoursTheBeatsReach)
{
    ReportLocale locale;
    const struct {
        double lastBeat; // seconds; negative: no beat
        int rows;
        const char* lastRow;
    } cases[] = {{24 * 3600.0 + 240.0, 25, "14:30"}, {600.0, 1, "14:30"}, {5400.0, 2, "15:30"}, {-1, 24, "13:30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastBeat);
        ReportStudy s;
        setAll(s, "false");
        s.study->reportData->setOption("printSummaryTable", "true");
        s.study->reportData->setOption("printBradyTable", "true");
        if (c.lastBeat >= 0)
            s.addBeat(c.lastBeat);
        for (auto& a : s.analyses) {
            // Each analysis is sized to the hours the beats reach, at least one, and started, so
            // the tables have their hour rows.
            a->setHours(std::max(s.study->getBeatHours(), 1));
            a->start();
        }
        TFormHolterReport form(&s.db);
        form.prepareReport(s.study);
        // The rows' hours, table by table in print order (the recording starts at 14:30:05).
        std::vector<QString> hours;
        const QRegularExpression hour(QStringLiteral("^\\d\\d:\\d\\d$"));
        for (int p = 0; p < form.report.preparedPageCount(); ++p) {
            const PreparedPage& page = form.report.preparedPage(p);
            for (int i = 0; i < page.objectCount(); ++i)
                if (auto view = page.createView(i); auto* memo = dynamic_cast<MemoView*>(view.get()))
                    if (memo->lines.size() == 1 && hour.match(memo->lines[0]).hasMatch())
                        hours.push_back(memo->lines[0]);
        }
        // Two tables, summary and brady, each give one row per hour.
        ASSERT_EQ(hours.size(), 2u * std::size_t(c.rows));
        for (int table = 0; table < 2; ++table) {
            EXPECT_EQ(hours[std::size_t(table * c.rows)], "14:30");
            EXPECT_EQ(hours[std::size_t(table * c.rows + c.rows - 1)], c.lastRow);
            if (c.rows > 24) {
                // In the 25-row case row 23 is the day's last hour, and row 24 comes back round to
                // 14:30.
                EXPECT_EQ(hours[std::size_t(table * c.rows + 23)], "13:30");
            }
        }
        // The summary page and the one table page.
        EXPECT_EQ(form.report.preparedPageCount(), 2);
    }
}

TEST(ReportLayout, InsertedViewTakesThePlaceholdersPlace)
{
    TFormHolterReport form(nullptr);
    View* placeholder = form.report.findObject(QStringLiteral("MemoRRHistogram"));
    ASSERT_NE(placeholder, nullptr);
    placeholder->frameWidth = 2.5f;
    placeholder->frameColor = 0x123456;
    const int before = form.report.page(2).objectCount();
    // The placeholder name differs in letter case from the one found above, and the insert still
    // takes that placeholder's place.
    const int at = form.insertGraphicView(QStringLiteral("memoRRHistogram"), QStringLiteral("TfrHistogramView"),
                                          QStringLiteral("RRHistogramGraphic"));
    // The new view is appended at the end of page 2 and copies the placeholder's band, rectangle
    // and frame style, width and colour; the placeholder is then hidden.
    EXPECT_EQ(at, before);
    const View& v = form.report.page(2).object(at);
    EXPECT_EQ(v.className(), QStringLiteral("TfrHistogramView"));
    EXPECT_EQ(v.typeCode(), kTypeAddIn);
    EXPECT_EQ(v.name, QStringLiteral("RRHistogramGraphic"));
    EXPECT_EQ(v.band, placeholder->band);
    EXPECT_EQ(QRect(v.x, v.y, v.dx, v.dy), QRect(placeholder->x, placeholder->y, placeholder->dx, placeholder->dy));
    EXPECT_EQ(v.frameTyp, placeholder->frameTyp);
    EXPECT_EQ(v.frameWidth, 2.5f);
    EXPECT_EQ(v.frameColor, 0x123456u);
    EXPECT_FALSE(placeholder->visible);
}

TEST(ReportGenerator, AnInvalidRecordingDateStillPrepares)
{
    ReportLocale locale;
    ReportStudy s;
    s.study->recordingDateTime = "00000000000000";
    TFormHolterReport form(&s.db);
    // An all-zero recording date leaves recordingStart at 0, yet preparation finishes and still
    // gives at least ten pages.
    form.prepareReport(s.study);
    EXPECT_EQ(form.recordingStart, 0.0);
    EXPECT_GE(form.report.preparedPageCount(), 10); // no event, no event page
}

TEST(ReportLayout, TheEventPagePrintsOnlyWithAnEventForTheReport)
{
    ReportLocale locale;
    ReportStudy s;
    setAll(s, "false"); // the summary and the event page are all that can print
    THolterEvent* e = s.study->events->addEvent();
    e->start = 30;
    e->length = 5;
    e->setDescription("Palpitaciones");
    // The event page prints only when the event is marked inReport, giving two pages against one;
    // once the event is removed, one page remains.
    for (const bool flagged : {false, true}) {
        e->inReport = flagged;
        TFormHolterReport form(&s.db);
        form.prepareReport(s.study);
        EXPECT_EQ(visible(form, "bandEventStrip"), flagged);
        EXPECT_EQ(form.report.preparedPageCount(), flagged ? 2 : 1) << "flagged " << flagged;
    }
    s.study->events->removeEvent(0);
    TFormHolterReport none(&s.db);
    none.prepareReport(s.study);
    EXPECT_EQ(none.report.preparedPageCount(), 1);
}

TEST(ReportLayout, AChannelTheStudyLacksGetsNoViewNorText)
{
    ReportStudy s; // two channels
    setAll(s, "true");
    TFormHolterReport form(nullptr);
    form.study = s.study;
    form.readReportOptions(s.study);
    form.setupReportLayout();
    // Channel index 1 still gets its ST, QTc and PR views; index 2, beyond the two channels, gets
    // none, and its placeholders are hidden.
    for (const char* present : {"STTrendGraphic2", "STHistogramGraphic2", "QTcTrendGraphic2", "PRTrendGraphic2"})
        EXPECT_NE(form.report.findObject(QString::fromLatin1(present)), nullptr) << present;
    for (const char* absent : {"STTrendGraphic3", "STHistogramGraphic3", "QTvsRRPlotGraphic3", "QTTrendGraphic3",
                               "QTcvsRRPlotGraphic3", "QTcTrendGraphic3", "PRHistogramGraphic3", "PRTrendGraphic3"})
        EXPECT_EQ(form.report.findObject(QString::fromLatin1(absent)), nullptr) << absent;
    for (const char* placeholder : {"MemoSTTrend3", "MemoQTcvsRRPlot3", "memoPRTrend3"})
        EXPECT_FALSE(visible(form, placeholder)) << placeholder;
    // Every text of the third channel is hidden, those of the two others not.
    int third = 0, others = 0;
    // Memos whose variables end in "(2)]" belong to the missing channel and are hidden; those
    // ending in "(0)]" or "(1)]" stay visible.
    form.report.forEachMemo([&](MemoView& m) {
        const QString text = m.lines.join(QLatin1Char(' '));
        if (text.contains(QStringLiteral("(2)]"))) {
            ++third;
            EXPECT_FALSE(m.visible) << text.toStdString();
        } else if (text.contains(QStringLiteral("(1)]")) || text.contains(QStringLiteral("(0)]"))) {
            ++others;
            EXPECT_TRUE(m.visible) << text.toStdString();
        }
    });
    EXPECT_GE(third, 17); // summary, ST page and tables, QT and PR labels
    // Each text of the third channel has one counterpart for each of the other two channels, so
    // there are exactly twice as many of them.
    EXPECT_EQ(others, 2 * third);
    EXPECT_TRUE(visible(form, "MemoStudyTitle"));
    // With more than one channel, the many-channel title shows and the one-channel title is
    // hidden.
    EXPECT_FALSE(visible(form, "MemoStudyTitleOneChannel"));
}
