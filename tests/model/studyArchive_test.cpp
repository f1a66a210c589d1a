#include "model/archiveTestFiles.h"
#include "model/studyArchive.h"
#include "model/zipFileExtractor.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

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

TEST(StudyArchive, StagesUnderTheNewNumberAndPlacesOnlyWhenAsked)
{
    TempDir dir;
    const fs::path db = dir.path() / "HOLTER.DB";
    fs::create_directories(db / "sub");
    writeZip(dir.path() / "a.zip", {{"00000012.STUDY", "study"},
                                    {"../evil", "x"},
                                    {"sub/00000012.ecg", "not this one"},
                                    {"00000012.ecg", "ecg"},
                                    {"00000012.txt", "y"},
                                    {"00000013.beats", "z"}},
             studyarchive::comment(12));
    TZipFileExtractor archive((dir.path() / "a.zip").string());

    {
        studyarchive::StagedStudy staged(db, archive, 12, 41);
        // The record alone first, to be checked before the big entries.
        EXPECT_TRUE(staged.has(".study"));
        EXPECT_FALSE(staged.has(".ecg"));
        staged.extractFiles(archive, 12, [](const std::string&) { return std::uint64_t{1} << 20; });
        EXPECT_TRUE(staged.has(".ecg"));
        EXPECT_FALSE(staged.has(".beats"));
        EXPECT_EQ(staged.file(".ecg").parent_path().parent_path(), db);
        EXPECT_EQ(readBytes(staged.file(".ecg")), "ecg");
        EXPECT_EQ(readBytes(staged.file(".study")), "study");
        staged.moveIntoPlace();
        EXPECT_EQ(readBytes(db / "00000041.study"), "study");
    }
    // Not kept: nothing of the load is left.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"HOLTER.DB", "HOLTER.DB/sub", "a.zip"}));

    {
        studyarchive::StagedStudy staged(db, archive, 12, 41);
        staged.extractFiles(archive, 12, [](const std::string&) { return std::uint64_t{1} << 20; });
        staged.moveIntoPlace();
        staged.keep();
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"HOLTER.DB", "HOLTER.DB/00000041.ecg",
                                                              "HOLTER.DB/00000041.study", "HOLTER.DB/sub",
                                                              "a.zip"}));
}

TEST(StudyArchive, FailedExtractionLeavesNoStagingFolder)
{
    TempDir dir;
    writeZip(dir.path() / "a.zip", {{"00000012.study", std::string(5000, 's')}}, studyarchive::comment(12));
    std::string bytes = readBytes(dir.path() / "a.zip");
    breakFirstChecksum(bytes);
    writeBytes(dir.path() / "a.zip", bytes);

    TZipFileExtractor archive((dir.path() / "a.zip").string());
    EXPECT_THROW(studyarchive::StagedStudy(dir.path(), archive, 12, 12), ArchiveError);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.zip"});
}

} // namespace
