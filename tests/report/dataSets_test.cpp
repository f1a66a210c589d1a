// The data-set cursors: which records each gives, and the ends.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/dateTime.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

namespace {

// Records of a data set as its cursor stands at each.
template <class First, class Eof, class Next, class Cursor>
std::vector<double> walk(First first, Eof eof, Next next, Cursor cursor, int limit = 100)
{
    std::vector<double> out;
    first();
    for (bool end = false; eof(end), !end && int(out.size()) < limit; next())
        out.push_back(cursor());
    return out;
}

void addEvent(ReportStudy& s, double start, double length, bool inReport)
{
    THolterEvent* e = s.study->events->addEvent();
    e->start = start;
    e->length = length;
    e->inReport = inReport;
}

} // namespace

TEST(ReportDataSets, HourTablesAndSummary)
{
    TFormHolterReport f(nullptr);
    const auto rows24 = walk([&] { f.data24hourTableFirst(); }, [&](bool& e) { f.data24hourTableCheckEOF(e); },
                             [&] { f.data24hourTableNext(); }, [&] { return double(f.hourRow); });
    ASSERT_EQ(rows24.size(), 24u);
    EXPECT_EQ(rows24.front(), 0);
    EXPECT_EQ(rows24.back(), 23);
    // The second day's rows: the hours the beats reach past the first day.
    struct Day2 {
        double lastBeat; // seconds
        std::size_t rows;
    };
    for (const Day2& d : {Day2{86401.0, 1}, Day2{47.5 * 3600.0, 24}, Day2{60 * 3600.0, 24}}) {
        SCOPED_TRACE(d.lastBeat);
        ReportStudy s;
        s.addBeat(d.lastBeat);
        f.study = s.study;
        const auto rows48 = walk([&] { f.data48hourTableFirst(); }, [&](bool& e) { f.data48hourTableCheckEOF(e); },
                                 [&] { f.data48hourTableNext(); }, [&] { return double(f.hourRow); });
        ASSERT_EQ(rows48.size(), d.rows);
        EXPECT_EQ(rows48.front(), 24);
        EXPECT_EQ(f.hourRow, 24 + int(d.rows)); // the end value stays until the next first
        f.study = nullptr;
    }
    for (int run = 0; run < 2; ++run) {
        const auto summary = walk([&] { f.dataSummaryFirst(); }, [&](bool& e) { f.dataSummaryCheckEOF(e); },
                                  [&] { f.dataSummaryNext(); }, [&] { return 1.0; });
        EXPECT_EQ(summary.size(), 1u);
    }
}

TEST(ReportDataSets, EventsFlaggedForTheReport)
{
    ReportStudy s;
    TFormHolterReport f(nullptr);
    f.study = s.study;
    auto strips = [&] {
        return walk([&] { f.dataEventStripsFirst(); }, [&](bool& e) { f.dataEventStripsCheckEOF(e); },
                    [&] { f.dataEventStripsNext(); }, [&] { return double(f.eventIndex); });
    };
    EXPECT_TRUE(strips().empty());
    for (int i = 0; i < 6; ++i)
        addEvent(s, 10.0 * i, 5.0, i == 0 || i == 3 || i == 4);
    EXPECT_EQ(strips(), (std::vector<double>{0, 3, 4}));
    // Without the strip view in the template's place there is no strip length.
    EXPECT_EQ(f.stripSeconds, 0.0);
}

TEST(ReportDataSets, ContinuationStripsCoverTheEvent)
{
    ReportStudy s;
    TFormHolterReport f(nullptr);
    f.study = s.study;
    f.printCompleteEvent = true;
    f.insertGraphicView(QStringLiteral("memoEventStrip"), QStringLiteral("TfrSignalView"),
                        QStringLiteral("EventStripGraphic"));
    f.dataEventStripsFirst();
    EXPECT_NEAR(f.stripSeconds, 676 / 3.6 / 25.0, 1e-12);
    const struct {
        double length;
        std::vector<double> segments;
        bool complete;
    } cases[] = {{7.5, {}, true}, {10.0, {1}, true}, {20.0, {1, 2}, true}, {20.0, {}, false}};
    for (const auto& c : cases) {
        addEvent(s, 0.0, c.length, true);
        f.eventIndex = s.study->events->getCount() - 1;
        f.printCompleteEvent = c.complete;
        const auto segments =
            walk([&] { f.dataEventStripSegmentsFirst(); }, [&](bool& e) { f.dataEventStripSegmentsCheckEOF(e); },
                 [&] { f.dataEventStripSegmentsNext(); }, [&] { return double(f.stripSegment); });
        EXPECT_EQ(segments, c.segments) << c.length << " s";
    }
    // No strip width: no continuation at all, rather than one without end.
    f.stripSeconds = 0.0;
    f.printCompleteEvent = true;
    const auto none =
        walk([&] { f.dataEventStripSegmentsFirst(); }, [&](bool& e) { f.dataEventStripSegmentsCheckEOF(e); },
             [&] { f.dataEventStripSegmentsNext(); }, [&] { return double(f.stripSegment); });
    EXPECT_TRUE(none.empty());
}

// An event the recording's end cuts (one marked in its last seconds) gets
// no continuation strip past that end, which would be a blank panel.
TEST(ReportDataSets, ContinuationStripsEndWithTheRecording)
{
    ReportStudy s; // 120 s
    TFormHolterReport f(nullptr);
    f.study = s.study;
    f.printCompleteEvent = true;
    f.insertGraphicView(QStringLiteral("memoEventStrip"), QStringLiteral("TfrSignalView"),
                        QStringLiteral("EventStripGraphic"));
    f.dataEventStripsFirst(); // strips of 7.51 s
    const struct {
        double start, length;
        std::vector<double> segments;
    } cases[] = {{110.0, 30.0, {1}}, {100.0, 20.0, {1, 2}}, {0.0, 20.0, {1, 2}}};
    for (const auto& c : cases) {
        addEvent(s, c.start, c.length, true);
        f.eventIndex = s.study->events->getCount() - 1;
        const auto segments =
            walk([&] { f.dataEventStripSegmentsFirst(); }, [&](bool& e) { f.dataEventStripSegmentsCheckEOF(e); },
                 [&] { f.dataEventStripSegmentsNext(); }, [&] { return double(f.stripSegment); });
        EXPECT_EQ(segments, c.segments) << c.start << " s + " << c.length << " s";
    }
}

TEST(ReportDataSets, FullDisclosurePages)
{
    TFormHolterReport f(nullptr);
    f.fullDisclosureRowsPerPage = 30;
    f.fullDisclosureSecondsPerRow = 40;
    f.fullDisclosureStart = 600;
    const struct {
        double length;
        std::vector<double> pages;
    } cases[] = {{3600, {600, 1800, 3000}}, {3601, {600, 1800, 3000, 4200}}, {0, {}}, {-3600, {}}};
    for (const auto& c : cases) {
        f.fullDisclosureLength = c.length;
        const auto pages = walk(
            [&] { f.dataFullDisclosureSegmentsFirst(); }, [&](bool& e) { f.dataFullDisclosureSegmentsCheckEOF(e); },
            [&] { f.dataFullDisclosureSegmentsNext(); }, [&] { return f.fullDisclosurePageStart; });
        EXPECT_EQ(pages, c.pages) << c.length;
    }
}

// The range the options give can run past the recording (the hour a new
// study starts with, a clock time read as the next day): no page begins
// where there is no ECG, and with none the full-disclosure page goes.
TEST(ReportDataSets, FullDisclosurePagesEndWithTheRecording)
{
    const struct {
        double seconds;
        const char* minutesPerPage;
        const char* startTime; // "" for the recording's start
        std::vector<double> pages;
    } cases[] = {
        {600, "20", "", {0}},
        {1800, "30", "", {0}},
        {5000, "20", "", {0, 1200, 2400}},
        {7200, "20", "08:30", {}}, // 22.5 h after a 10:00 start
        {7200, "20", "11:30", {5400, 6600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s from " + c.startTime);
        ReportStudy s(c.seconds, "20090617100000");
        THolterReportData& d = *s.study->reportData;
        d.setOption("printFullDisclosure", "true");
        d.setOption("fullDisclosureMinutesPerPage", c.minutesPerPage);
        d.setOption("fullDisclosureStartTime", c.startTime);
        TFormHolterReport f(nullptr);
        f.study = s.study;
        f.recordingStart = holter::encodeDateTime(2009, 6, 17, 10, 0, 0);
        f.readReportOptions(s.study);
        f.setupReportLayout();
        const auto pages = walk(
            [&] { f.dataFullDisclosureSegmentsFirst(); }, [&](bool& e) { f.dataFullDisclosureSegmentsCheckEOF(e); },
            [&] { f.dataFullDisclosureSegmentsNext(); }, [&] { return f.fullDisclosurePageStart; });
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(f.report.findObject(QStringLiteral("bandFullDisclosure")) != nullptr, !c.pages.empty());
    }
}
