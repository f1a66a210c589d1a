/*
 * Tests how the report engine runs bands over data sets while it prepares pages. The data sets log
 * their first, next and eof calls into the same log that the on-enter-rect hook writes each
 * printed object to. A case can therefore compare the whole sequence of calls and prints. Further
 * tests cover page overflow with repeated header and footer, page numbers across template pages,
 * an unknown data set, hook changes to template objects, and a band taller than a page's free
 * space.
 */
#include "platform/report/Band.h"
#include "platform/report/reportErrors.h"
#include "reportFixture.h"

#include <gtest/gtest.h>

using Log = std::vector<std::string>;

namespace {

// Master band "M" on data set A with detail band "D" on B; each holds one
// memo named after it. The flags and counts vary per case.
std::string masterDetail(bool masterVisible, bool printIfEmpty)
{
    // The detail band sits directly under the master, each 20 high, and each memo's only line is
    // its own name.
    return std::string("<report><page>")
           + "<band name='M' kind='masterData' dataSet='A' y='0' height='20' visible='" + (masterVisible ? "1" : "0")
           + "' printIfDetailEmpty='" + (printIfEmpty ? "1" : "0") + "'/>"
           + "<band name='D' kind='detailData' dataSet='B' y='20' height='20'/>"
           + "<memo name='m' band='M' x='0' y='0' dx='100' dy='20'><l>m</l></memo>"
           + "<memo name='d' band='D' x='0' y='20' dx='100' dy='20'><l>d</l></memo>"
           + "</page></report>";
}

// One scenario: the record count of each data set, the master's visible and printIfDetailEmpty
// flags, and the expected log.
struct RunnerCase {
    const char* what;
    int masterRecords;
    int detailRecords;
    bool masterVisible;
    bool printIfEmpty;
    Log expected;
};

} // namespace

TEST(BandRunner, DataSetCallsAndPrintsFollowTheRecords)
{
    // The master prints only once the detail data set has been opened and found non-empty; the
    // detail restarts with first for each master record, and eof is checked after every move.
    const RunnerCase cases[] = {
        {"detail rerun from first for each master record", 2, 1, true, false,
         {"first A", "eof A", "first B", "eof B", "print m", "print d", "next B", "eof B", "next A", "eof A",
          "first B", "eof B", "print m", "print d", "next B", "eof B", "next A", "eof A"}},
        {"empty detail hides its master", 1, 0, true, false,
         {"first A", "eof A", "first B", "eof B", "next A", "eof A"}},
        {"printIfDetailEmpty prints the master alone", 1, 0, true, true,
         {"first A", "eof A", "first B", "eof B", "print m", "next A", "eof A"}},
        {"no master record, no detail run", 0, 3, true, false, {"first A", "eof A"}},
        {"hidden master skips its data sets and details", 3, 3, false, false, {}},
    };
    for (const RunnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        ScriptedDataSet a("A", c.masterRecords, log), b("B", c.detailRecords, log);
        rpt::Report report;
        loadTemplateText(report, masterDetail(c.masterVisible, c.printIfEmpty));
        report.addDataSet(a.dataSet());
        report.addDataSet(b.dataSet());
        report.setOnEnterRect([&](QStringList&, rpt::View& v) { log.push_back("print " + v.name.toStdString()); });
        report.prepare();
        EXPECT_EQ(log, c.expected);
        // Even a run that prints nothing yields one prepared page.
        ASSERT_EQ(report.preparedPageCount(), 1);
    }
}

TEST(BandRunner, OverflowRepeatsHeaderAndFooterAndNumbersPagesAcrossTemplatePages)
{
    // 1000 tenths of a millimetre = 360 units: header and footer of 20 leave
    // room for three bands of 100.
    const char* page = "<page width='1000' height='1000'>"
                       "<band name='H' kind='pageHeader' y='0' height='20'/>"
                       "<band name='R' kind='masterData' dataSet='rows' y='20' height='100'/>"
                       "<band name='F' kind='pageFooter' y='120' height='20'/>"
                       "<memo band='H' x='0' y='0' dx='200' dy='20'><l>H[PAGE#]</l></memo>"
                       "<memo band='R' x='0' y='20' dx='200' dy='20'><l>r[row]</l></memo>"
                       "<memo band='F' x='0' y='120' dx='200' dy='20'><l>F[PAGE#]</l></memo>"
                       "</page>";
    // The first template page holds a title and a band without a data set, printed once; the
    // second template page's pages are numbered on from 2.
    rpt::Report report;
    loadTemplateText(report, std::string("<report><page width='1000' height='1000'>"
                                         "<band name='T' kind='reportTitle' y='0' height='30'/>"
                                         "<band name='O' kind='masterData' y='30' height='10'/>"
                                         "<memo band='T' x='0' y='0' dx='200' dy='20'><l>title</l></memo>"
                                         "<memo band='O' x='0' y='30' dx='200' dy='10'><l>once [PAGE#]</l></memo>"
                                         "</page>")
                                 + page + "</report>");
    Log log;
    ScriptedDataSet rows("rows", 5, log);
    report.addDataSet(rows.dataSet());
    // [row] takes the data set's current row, so each band shows the record it was printed for.
    report.setOnGetValue([&](const QString& name, rpt::Value& v) {
        if (name == "row")
            v = static_cast<long long>(rows.row);
    });
    report.prepare();
    // Five rows at three per page need two pages after the title page.
    ASSERT_EQ(report.preparedPageCount(), 3);
    EXPECT_EQ(pageLines(report.preparedPage(0)), (Log{"title", "once 1"}));
    EXPECT_EQ(pageLines(report.preparedPage(1)), (Log{"H2", "r0", "r1", "r2", "F2"}));
    EXPECT_EQ(pageLines(report.preparedPage(2)), (Log{"H3", "r3", "r4", "F3"}));

    // Band outputs stack under the header; the footer sits at the bottom.
    auto firstRow = report.preparedPage(1).createView(1);
    auto secondRow = report.preparedPage(1).createView(2);
    auto footer = report.preparedPage(1).createView(4);
    // The header height of 20 puts the first row at 20 and the next at 120; the footer sits at 360
    // minus its own 20.
    EXPECT_EQ(firstRow->y, 20);
    EXPECT_EQ(secondRow->y, 120);
    EXPECT_EQ(footer->y, 340);
}

TEST(BandRunner, UnknownDataSetFailsAndLeavesNoPages)
{
    rpt::Report report;
    loadTemplateText(report, "<report><page><band name='M' kind='masterData' dataSet='nope' height='10'/></page></report>");
    // Preparation fails on the unknown data set and leaves no page behind.
    EXPECT_THROW(report.prepare(), rpt::ReportError);
    EXPECT_EQ(report.preparedPageCount(), 0);
}

TEST(BandRunner, EnterRectRunsOnTheTemplateObjectBeforeEachSnapshot)
{
    rpt::Report report;
    loadTemplateText(report, "<report><page>"
                             "<band name='M' kind='masterData' dataSet='A' y='100' height='50'/>"
                             "<memo name='moving' band='M' x='10' y='110' dx='100' dy='20' frame='15'><l>[n]</l></memo>"
                             "<memo name='late' band='M' x='10' y='130' dx='100' dy='20' visible='0'><l>late</l></memo>"
                             "</page></report>");
    Log log;
    ScriptedDataSet a("A", 3, log);
    report.addDataSet(a.dataSet());
    int calls = 0;
    // The hook gets the template object, so changes to y and frameWidth carry over to later
    // records, while replaced lines last for the current record only.
    report.setOnEnterRect([&](QStringList& lines, rpt::View& v) {
        if (v.name == "moving") {
            ++calls;
            EXPECT_EQ(lines, QStringList{"[n]"});
            v.y += 1;           // persists from record to record
            v.frameWidth += 1;  // likewise
            lines = QStringList{"[n]", "extra"}; // this record only
        } else if (a.row == 1) {
            v.visible = true; // shown from the second record on
        }
    });
    report.setOnGetValue([&](const QString&, rpt::Value& v) { v = QString::number(a.row); });
    report.prepare();

    ASSERT_EQ(report.preparedPageCount(), 1);
    const rpt::PreparedPage& page = report.preparedPage(0);
    // Records 0, 1, 2 of "moving" and records 1, 2 of "late".
    ASSERT_EQ(page.objectCount(), 5);
    std::vector<int> tops;
    std::vector<float> widths;
    for (int i = 0; i < page.objectCount(); ++i) {
        auto v = page.createView(i);
        if (v->name == "moving") {
            tops.push_back(v->y);
            widths.push_back(v->frameWidth);
        }
    }
    // Band outputs at 0, 50, 100; the object sits 10 below plus its moves.
    EXPECT_EQ(tops, (std::vector<int>{11, 62, 113}));
    // Each call adds 1 to the frame width, giving 2, 3 and 4.
    EXPECT_EQ(widths, (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(pageLines(page), (Log{"0", "extra", "1", "extra", "late", "2", "extra", "late"}));

    // A second run starts the data set again and keeps the template changes.
    report.prepare();
    auto first = report.preparedPage(0).createView(0);
    // The template y is 113 after the first run, so the first record moves it to 114, giving 14 in
    // a band at 0; two more records leave it at 116, with six hook calls in all.
    EXPECT_EQ(first->y, 14);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(report.findObject("moving")->y, 116);
}

TEST(BandRunner, BandTallerThanAPageTakesAPageOfItsOwn)
{
    // 340 units between header and footer; each record's band is 500.
    rpt::Report report;
    loadTemplateText(report, "<report><page width='1000' height='1000'>"
                             "<band name='H' kind='pageHeader' y='0' height='20'/>"
                             "<band name='Big' kind='masterData' dataSet='rows' y='20' height='500'/>"
                             "<memo band='Big' x='0' y='20' dx='100' dy='20'><l>big</l></memo>"
                             "</page></report>");
    Log log;
    ScriptedDataSet rows("rows", 3, log);
    report.addDataSet(rows.dataSet());
    report.prepare();
    // A band that cannot fit even in an empty page's 340 units is placed alone on a new page, not
    // split, so each record takes one page.
    ASSERT_EQ(report.preparedPageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pageLines(report.preparedPage(i)), (Log{"big"}));
}
