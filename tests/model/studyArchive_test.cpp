#include "model/fileBytes.h"
#include "model/studyArchive.h"
#include "model/zipFileExtractor.h"
#include "testutil/tempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace holter;

namespace {

TEST(StudyArchive, CommentNamesTheStudy)
{
    EXPECT_EQ(studyarchive::comment(12), "[holterArchive]\nStudyID=12\n");
    EXPECT_EQ(studyarchive::fileName(12, ".study"), "00000012.study");
    EXPECT_EQ(studyarchive::fileName(123456789, ".ecg"), "123456789.ecg");

    struct Case {
        const char* comment;
        int number;
    };
    for (const Case& c : {
             Case{"[holterArchive]\nStudyID=12\n", 12},
             Case{"[HOLTERARCHIVE]\r\nstudyid = 41\r\n", 41},
             Case{"[other]\nStudyID=5\n[holterArchive]\nStudyID=7", 7},
             Case{"[holterArchive]\nStudyID=9999999\n", 9999999},
             Case{"", 0},
             Case{"StudyID=12\n", 0}, // outside the section
             Case{"[holterArchive]\nStudyID=0\n", 0},
             Case{"[holterArchive]\nStudyID=abc\n", 0},
             Case{"[holterArchive]\nStudyID=12abc\n", 0},
             Case{"[holterArchive]\nStudyID=-5\n", 0},
             Case{"[holterArchive]\nStudyID=10000000\n", 0}, // scratch file range
             Case{"[holterArchive]\nStudyID=99999999999\n", 0},
             Case{"[holterArchive]\nOther=3\n", 0},
         }) {
        EXPECT_EQ(studyarchive::studyNumberFromComment(c.comment), c.number) << c.comment;
    }
}

TEST(StudyArchive, HoldsTheStudyFilesThatExistInOrder)
{
    TempDir dir;
    // Written in another order than the archive's, plus a stranger.
    for (const char* name : {"00000012.events", "00000012.study", "00000012.class", "00000012.ecg",
                             "00000012.beats", "00000013.study", "00000012.txt"})
        writeBytes(dir.path() / name, std::string("bytes of ") + name);

    const fs::path archive = dir.path() / "out.zip";
    studyarchive::save(dir.path(), 12, archive.string());
    TZipFileExtractor x(archive.string());
    EXPECT_EQ(x.GetComment(), "[holterArchive]\nStudyID=12\n");
    ASSERT_EQ(x.GetFileCount(), 5);
    for (const char* ext : {".study", ".ecg", ".beats", ".class", ".events"}) {
        const std::string name = std::string("00000012") + ext;
        EXPECT_EQ(x.GetNextFilename(), name);
        x.ExtractNextFile((dir.path() / "x").string());
        EXPECT_EQ(readBytes(dir.path() / "x"), "bytes of " + name);
    }

    // A number without files still gives an archive naming it.
    studyarchive::save(dir.path(), 77, archive.string());
    const std::string bytes = readBytes(archive);
    EXPECT_EQ(bytes.substr(bytes.size() - 27), "[holterArchive]\nStudyID=77\n");
    EXPECT_EQ(bytes.size(), 22u + 27u);
}

} // namespace
