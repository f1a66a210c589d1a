/*
 * Checks how a prepared report reaches an export filter. RecordingFilter turns every callback into
 * a text line and writes them all in finish, so a whole export becomes one file. That file can be
 * compared byte for byte with a golden copy or with a second export. The other tests cover
 * exporting twice from one preparation, a filter that throws from onData or finish, an unwritable
 * target folder and duplicate filter registration.
 */
#include "demoReport.h"
#include "platform/errors.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/PictureView.h"
#include "platform/report/RichView.h"
#include "platform/report/renderer.h"
#include "support/tempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes one line per call it receives; the text is the file it finishes.
class RecordingFilter : public rpt::ExportFilter {
public:
    using ExportFilter::ExportFilter;
    void onBeginDoc() override { log << "beginDoc \"" + report().title() + "\""; }
    void onEndDoc() override { log << "endDoc"; }
    void onBeginPage() override
    {
        // page counts the onBeginPage calls, so each header is right only while pages begin once
        // each and in prepared order.
        const auto& p = report().preparedPage(page++);
        log << QStringLiteral("beginPage %1x%2").arg(p.paperWidth).arg(p.paperHeight);
    }
    void onEndPage() override { log << "endPage"; }
    void onData(int x, int y, rpt::View& v) override
    {
        // The fill colour is written in hexadecimal.
        log << QStringLiteral("data %1 %2 %3x%4 %5 %6 frame=%7/%8/%9 fill=%10")
                   .arg(x).arg(y).arg(v.dx).arg(v.dy).arg(v.className(), v.name)
                   .arg(v.frameTyp).arg(v.frameStyle).arg(double(v.frameWidth))
                   .arg(v.fillColor, 0, 16);
        // Pictures, rich text and add-ins each add an indented line with what only their type
        // carries.
        if (auto* pic = dynamic_cast<rpt::PictureView*>(&v))
            log << QStringLiteral("  picture kind=%1 %2x%3 bytes=%4")
                       .arg(int(pic->kind())).arg(pic->image().width()).arg(pic->image().height())
                       .arg(pic->bytes().size());
        if (auto* r = dynamic_cast<rpt::RichView*>(&v))
            log << "  rtf " + r->rtf;
        if (auto* t = dynamic_cast<TestAddIn*>(&v))
            log << QStringLiteral("  addin values=%1 label=%2").arg(t->values.size()).arg(t->label);
    }
    void onText(int x, int y, const QString& line, rpt::MemoView& m) override
    {
        log << QStringLiteral("text %1 %2 \"%3\" %4pt adjust=%5").arg(x).arg(y).arg(line).arg(m.font.size).arg(m.adjust);
    }
    // All lines go out in one write, and a short write throws FileError.
    void finish() override
    {
        log << "finish";
        const QByteArray bytes = (log.join('\n') + '\n').toUtf8();
        if (out().write(bytes) != bytes.size())
            throw holter::FileError("error writing file");
    }
    QStringList log;
    int page = 0;
};

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each export gets a new filter, so the page counter and the log start empty every time.
rpt::ExportFilterFactory recording()
{
    return [](QIODevice& out, const rpt::Report& r) { return std::make_unique<RecordingFilter>(out, r); };
}

} // namespace

// The whole demo report as the export filters see it: the call order, every
// object's place and the placed lines. Byte-exact against the golden file.
TEST(ExportDriver, DemoReportCallsMatchTheGoldenFile)
{
    DemoReport demo;
    demo.report.prepare();
    // The golden file expects the three pages the demo data makes.
    ASSERT_EQ(demo.report.preparedPageCount(), 3);
    TempDir dir;
    const auto target = dir.path() / "demo.txt";
    demo.report.exportTo(recording(), QString::fromStdString(target.string()));
    const std::string actual = readFile(target);
    const std::filesystem::path golden = std::filesystem::path(HOLTER_TEST_DATA_DIR) / "report" / "demoReport.export.golden";
    const std::string expected = readFile(golden);
    // On a mismatch the output is also saved in the temp directory so it can be diffed against the
    // golden file.
    if (actual != expected) {
        std::ofstream(std::filesystem::temp_directory_path() / "demoReport.export.actual", std::ios::binary) << actual;
        FAIL() << "differs from " << golden << "; actual in " << std::filesystem::temp_directory_path() / "demoReport.export.actual";
    }
}

TEST(ExportDriver, ExportingAgainNeedsNoNewPreparation)
{
    DemoReport demo;
    demo.report.prepare();
    int firsts = 0;
    // A summary set that counts its first calls, added after prepare; firsts staying 0 shows that
    // exporting does not run the data sets again.
    demo.report.addDataSet({"summary", [&] { ++firsts; demo.summaryPending = true; },
                            [&](bool& eof) { eof = !demo.summaryPending; }, [&] { demo.summaryPending = false; }});
    QByteArray a, b;
    QBuffer ba(&a), bb(&b);
    ba.open(QIODevice::WriteOnly);
    bb.open(QIODevice::WriteOnly);
    demo.report.exportTo(recording(), ba);
    demo.report.exportTo(recording(), bb);
    EXPECT_EQ(firsts, 0);
    // Two exports of the same preparation give identical bytes.
    EXPECT_EQ(a, b);
}

TEST(ExportDriver, FailedExportLeavesTheTargetUntouched)
{
    struct Case {
        const char* what;
        bool throwInFinish;
        bool throwInData;
    };
    // One case fails in finish after writing to the device, the other throws from onData.
    for (const Case c : {Case{"finish fails after writing part", true, false}, Case{"a hook fails", false, true}}) {
        SCOPED_TRACE(c.what);
        DemoReport demo;
        demo.report.prepare();
        TempDir dir;
        const auto target = dir.path() / "report.pdf";
        // Existing content that the failed export must leave in place.
        std::ofstream(target) << "old report";
        class Failing : public RecordingFilter {
        public:
            Failing(QIODevice& out, const rpt::Report& r, Case c) : RecordingFilter(out, r), c_(c) {}
            void onData(int x, int y, rpt::View& v) override
            {
                if (c_.throwInData)
                    throw holter::HolterError("hook failed");
                RecordingFilter::onData(x, y, v);
            }
            void finish() override
            {
                out().write("partial");
                if (c_.throwInFinish)
                    throw holter::FileError("error writing file");
            }
            ~Failing() noexcept override = default;

        private:
            Case c_;
        };
        const rpt::ExportFilterFactory failing = [&](QIODevice& out, const rpt::Report& r) {
            return std::make_unique<Failing>(out, r, c);
        };
        // Both cases are expected as HolterError, the FileError thrown from finish included.
        EXPECT_THROW(demo.report.exportTo(failing, QString::fromStdString(target.string())), holter::HolterError);
        EXPECT_EQ(readFile(target), "old report");
        // A single entry means no temporary or partial file stays beside the target.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);
    }
}

TEST(ExportDriver, UnwritableFolderIsReported)
{
    DemoReport demo;
    demo.report.prepare();
    // Exporting into a folder that doesn't exist throws FileError.
    EXPECT_THROW(demo.report.exportTo(recording(), "/nonexistent-folder/report.txt"), holter::FileError);
}

TEST(ExportDriver, FiltersRegisterOnce)
{
    const auto before = rpt::exportFilters().size();
    rpt::registerExportFilter("Recorder (*.txt)", "*.txt", recording());
    // A second registration with the same name and mask adds no entry.
    rpt::registerExportFilter("Recorder (*.txt)", "*.txt", recording());
    ASSERT_EQ(rpt::exportFilters().size(), before + 1);
    // The one new entry goes to the end of the list.
    EXPECT_EQ(rpt::exportFilters().back().mask, "*.txt");
}
