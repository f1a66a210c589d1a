#include "recorders/importListing.h"

#include "recorders/importFixtures.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Row {
    std::string file, patient, date;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.file << " | " << r.patient << " | " << r.date;
}

std::vector<Row> rowsOf(const std::vector<ImportListRow>& rows)
{
    std::vector<Row> out;
    for (const ImportListRow& r : rows)
        out.push_back({r.fileName.toStdString(), r.patient.toStdString(), r.dateTime.toStdString()});
    return out;
}

// A folder of recordings, legacy recordings, junk, a sub-folder and a FIFO.
struct ListingTest : ::testing::Test {
    TempDir dir;
    ListingTest()
    {
        const fs::path& d = dir.path();
        writeRecordingFile(d / "b.ecg", kMinimalHeader, countingSamples(10, 3));
        writeRecordingFile(d / ".hidden.ecg",
                           "<holterFile><patient><surname>Sola</surname></patient>"
                           "<recordingDateTime>20090230143005</recordingDateTime></holterFile>",
                           "");
        writeRecordingFile(d / "dtd.ecg", "<!DOCTYPE holterFile []>" + kMinimalHeader, "");
        writeRecordingFile(d / "other.xml", "<study><patient><name>No</name></patient></study>", "");
        writeBytes(d / "junk.bin", std::string("\x7f" "ELF\x02\x01", 6));
        LegacyFields f;
        f.patientName = "  Juan Perez ";
        writeLegacyFile(d / "a.dat", f, countingSamples(10, 3));
        fs::create_directory(d / "sub");
        writeRecordingFile(d / "sub" / "inner.ecg", kMinimalHeader, "");
        mkfifo((d / "pipe").c_str(), 0600);
    }
};

TEST_F(ListingTest, RecordingFilesOnlySortedByName)
{
    const std::vector<Row> expected = {
        {".hidden.ecg", " Sola", ""},
        {"b.ecg", "Ana Diaz", "6/17/2009 2:30 PM"},
    };
    EXPECT_EQ(rowsOf(listRecordingFiles(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates))), expected);
}

TEST_F(ListingTest, LegacyListsEveryRegularFile)
{
    const std::vector<Row> rows = rowsOf(listLegacyFiles(dir.path()));
    std::vector<std::string> names;
    for (const Row& r : rows)
        names.push_back(r.file);
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.ecg", "a.dat", "b.ecg", "dtd.ecg", "junk.bin", "other.xml"}));
    EXPECT_EQ(rows[1], (Row{"a.dat", "Juan Perez", "05-03-2001 14:30"}));
}

TEST(Listing, MissingFolderListsNothing)
{
    TempDir dir;
    EXPECT_TRUE(listRecordingFiles(dir.path() / "none").empty());
    EXPECT_TRUE(listLegacyFiles(dir.path() / "none").empty());
}

} // namespace
