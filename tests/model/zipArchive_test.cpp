#include "model/archiveTestFiles.h"
#include "model/dosDateTime.h"
#include "model/zipFileCreator.h"
#include "model/zipFileExtractor.h"
#include "platform/errors.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/plantedLink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using holter::ArchiveError;
using holter::FileError;

namespace {

// Local time is part of the entry times; tests that fix bytes fix the zone.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

void setMTime(const fs::path& p, std::time_t t)
{
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

std::time_t mtimeOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return st.st_mtim.tv_sec;
}

std::string sampleData(size_t n)
{
    // Compressible but not trivial, and larger than one transfer piece.
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>((i % 64 < 32) ? (x >> 24) : static_cast<uint32_t>(i % 7));
    }
    return s;
}

template <typename F>
void expectArchiveError(F&& f, const std::string& text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const ArchiveError& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

struct EntryInfo {
    std::string name;
    uLong method, externalAttributes, extraSize, commentSize, dosDate, crc;
};

// What the zip library itself reads from the archive's central directory.
std::vector<EntryInfo> listEntries(const fs::path& archive)
{
    std::vector<EntryInfo> out;
    unzFile uf = unzOpen(archive.c_str());
    if (!uf)
        return out;
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
        char name[257] = {};
        unz_file_info info{};
        unzGetCurrentFileInfo(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        out.push_back({name, info.compression_method, info.external_fa, info.size_file_extra,
                       info.size_file_comment, info.dosDate, info.crc});
    }
    unzClose(uf);
    return out;
}

class ZipArchive : public ::testing::Test {
protected:
    TempDir dir;
    fs::path path(const std::string& name) const { return dir.path() / name; }

    // Files named after study 12, each with its own content and time.
    std::vector<fs::path> makeStudyFiles(const std::vector<std::string>& extensions)
    {
        std::vector<fs::path> paths;
        std::time_t t = 1767323046; // 2026-01-02 03:04:06 UTC
        for (const std::string& ext : extensions) {
            fs::path p = path("src") / ("00000012" + ext);
            fs::create_directories(p.parent_path());
            writeBytes(p, ext == ".ecg" ? sampleData(100000) : "content of " + ext + "\n");
            setMTime(p, t);
            t += 3601;
            paths.push_back(p);
        }
        return paths;
    }
};

TEST_F(ZipArchive, RoundTripKeepsOrderBytesTimesAndComment)
{
    const std::vector<std::string> exts = {".study", ".ecg", ".beats", ".class", ".events"};
    auto files = makeStudyFiles(exts);
    writeBytes(files[2], ""); // an empty file is an entry too

    TZipFileCreator creator;
    for (const auto& f : files)
        creator.AddFile(f.string());
    creator.SetComment("[holterArchive]\nStudyID=12\n");
    creator.SaveToFile(path("a.zip").string());

    const auto entries = listEntries(path("a.zip"));
    ASSERT_EQ(entries.size(), exts.size());
    for (size_t i = 0; i < exts.size(); ++i) {
        SCOPED_TRACE(exts[i]);
        EXPECT_EQ(entries[i].name, "00000012" + exts[i]);
        EXPECT_EQ(entries[i].method, 8u);
        EXPECT_EQ(entries[i].externalAttributes, 0u);
        EXPECT_EQ(entries[i].extraSize, 0u);
        EXPECT_EQ(entries[i].commentSize, 0u);
        EXPECT_EQ(entries[i].dosDate, holter::dostime::fromUnixTime(mtimeOf(files[i])));
    }

    TZipFileExtractor extractor(path("a.zip").string());
    EXPECT_EQ(extractor.GetComment(), "[holterArchive]\nStudyID=12\n");
    ASSERT_EQ(extractor.GetFileCount(), 5);
    fs::create_directories(path("out"));
    for (size_t i = 0; i < exts.size(); ++i) {
        SCOPED_TRACE(exts[i]);
        EXPECT_EQ(extractor.GetNextFilename(), "00000012" + exts[i]);
        const fs::path target = path("out") / ("x" + std::to_string(i));
        extractor.ExtractNextFile(target.string());
        EXPECT_EQ(readBytes(target), readBytes(files[i]));
        // Times go through the two-second DOS clock.
        EXPECT_EQ(mtimeOf(target), mtimeOf(files[i]) / 2 * 2);
    }
    // Past the last entry nothing more is written.
    extractor.ExtractNextFile(path("out/past").string());
    EXPECT_FALSE(fs::exists(path("out/past")));
}

TEST_F(ZipArchive, EmptyListGivesCommentOnlyArchive)
{
    TZipFileCreator creator;
    creator.SetComment("[holterArchive]\nStudyID=7\n");
    creator.SaveToFile(path("empty.zip").string());
    // Only the end record with the comment.
    const std::string comment = "[holterArchive]\nStudyID=7\n";
    EXPECT_EQ(readBytes(path("empty.zip")),
              std::string("PK\x05\x06", 4) + std::string(16, '\0') + std::string("\x1a\0", 2) + comment);

    // The zip library looks for the end record after offset 0 only, so it
    // cannot open an archive without entries.
    expectArchiveError([&] { TZipFileExtractor x(path("empty.zip").string()); }, "Cannot open zip file");
}

TEST_F(ZipArchive, ArchiveWithoutCommentReadsEmptyComment)
{
    auto files = makeStudyFiles({".events"});
    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.SaveToFile(path("bare.zip").string());
    TZipFileExtractor extractor(path("bare.zip").string());
    EXPECT_EQ(extractor.GetComment(), "");
    EXPECT_EQ(extractor.GetFileCount(), 1);
}

TEST_F(ZipArchive, FailedSaveLeavesExistingArchiveAndNoLeftovers)
{
    auto files = makeStudyFiles({".study"});
    writeBytes(path("keep.zip"), "old archive");

    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.AddFile(path("src/missing.ecg").string());
    try {
        creator.SaveToFile(path("keep.zip").string());
        ADD_FAILURE() << "missing file accepted";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "error opening file");
    }
    EXPECT_EQ(readBytes(path("keep.zip")), "old archive");
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++count;
    EXPECT_EQ(count, 2u); // src and keep.zip: no temporary file left

}

// A save that the system refuses names the archive and the reason, as the
// other file errors do, and leaves no temporary file beside it.
TEST_F(ZipArchive, FailedSaveNamesTheArchiveAndTheCause)
{
    auto files = makeStudyFiles({".study"});
    // Bytes that deflate cannot shrink.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    writeBytes(path("src/big.ecg"), noise);
    writeBytes(path("keep.zip"), "old archive");
    struct Case {
        const char* name;
        fs::path target;
        rlim_t sizeLimit;  // 0: none
        std::string text;
        int error;
    };
    const Case cases[] = {
        {"no folder", path("no/such/folder/a.zip"), 0, "Cannot create zip file", ENOENT},
        // A drive that fills up: writes past the limit fail.
        {"full", path("keep.zip"), 64 << 10, "Cannot write zip file", EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZipFileCreator creator;
        creator.AddFile(files[0].string());
        creator.AddFile(path("src/big.ecg").string());
        try {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            creator.SaveToFile(c.target.string());
            ADD_FAILURE() << "saved";
        } catch (const FileError& e) {
            EXPECT_EQ(e.what(), c.text);
            EXPECT_EQ(e.path, c.target.string());
            EXPECT_EQ(e.errorNumber, c.error);
        }
        EXPECT_EQ(readBytes(path("keep.zip")), "old archive");
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"keep.zip", "src"}));
    }
}

TEST_F(ZipArchive, TemporaryArchiveIsNeverWrittenThroughAPlantedLink)
{
    auto files = makeStudyFiles({".study"});
    writeBytes(path("victim"), "precious");
    const fs::path link = plantLinkAtNextTemporary(path("out.zip"), path("victim"), TZipFileCreator::kTemporaryTag);

    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.SaveToFile(path("out.zip").string());
    EXPECT_EQ(readBytes(path("victim")), "precious");
    EXPECT_TRUE(fs::is_symlink(link));
    TZipFileExtractor extractor(path("out.zip").string());
    EXPECT_EQ(extractor.GetFileCount(), 1);
}

// A save killed before its end leaves its temporary archive, a copy of the
// study; the next save to that folder removes it, but neither the one
// another save is still writing nor the files of other writers.
TEST_F(ZipArchive, AKilledSavesTemporaryArchiveIsGoneAfterTheNextSave)
{
    const auto files = makeStudyFiles({".study", ".ecg"});
    // The save stops on a pipe that gives nothing until the save is killed.
    const fs::path pipe = path("src/00000012.beats");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(path("out"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            TZipFileCreator creator;
            for (const fs::path& f : files)
                creator.AddFile(f.string());
            creator.AddFile(pipe.string());
            creator.SaveToFile(path("out/a.zip").string());
        } catch (...) {
        }
        _exit(0);
    }
    // Once the save opens the pipe, the study's first files are in its archive.
    int writer = -1;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
        writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_GE(writer, 0) << "the save never reached the pipe";
    ::close(writer);
    const std::vector<std::string> left = folderNames(path("out"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], "a.zip");

    const std::string live = std::string("b.zip") + std::string(TZipFileCreator::kTemporaryTag) + "99_0";
    writeBytes(path("out") / live, "being written");
    const int lock = ::open((path("out") / live).c_str(), O_RDONLY);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    writeBytes(path("out/c.zip.tmp99_0"), "another writer's");
    writeBytes(path("out/notes.txt"), "the user's");
    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.SaveToFile(path("out/c.zip").string());
    ::close(lock);
    EXPECT_EQ(folderNames(path("out")), (std::vector<std::string>{live, "c.zip", "c.zip.tmp99_0", "notes.txt"}));
}

TEST_F(ZipArchive, ExtractorRefusesWhatIsNotAnArchive)
{
    writeBytes(path("text.zip"), "this is not a zip archive at all");
    fs::create_directories(path("folder.zip"));
    for (const char* name : {"missing.zip", "text.zip", "folder.zip"}) {
        SCOPED_TRACE(name);
        expectArchiveError([&] { TZipFileExtractor x(path(name).string()); }, "Cannot open zip file");
    }
}

TEST_F(ZipArchive, LocateIgnoresLetterCaseAndKeepsPositionOnMiss)
{
    auto files = makeStudyFiles({".study", ".ecg"});
    const fs::path upper = path("src/00000012.STUDY");
    fs::rename(files[0], upper);
    TZipFileCreator creator;
    creator.AddFile(upper.string());
    creator.AddFile(files[1].string());
    creator.SaveToFile(path("a.zip").string());

    TZipFileExtractor extractor(path("a.zip").string());
    EXPECT_FALSE(extractor.LocateAndExtractFile("00000012.beats", path("b").string()));
    EXPECT_FALSE(fs::exists(path("b")));
    EXPECT_FALSE(extractor.LocateAndExtractFile(std::string(300, 'a'), path("b").string()));
    EXPECT_EQ(extractor.GetNextFilename(), "00000012.STUDY");

    EXPECT_TRUE(extractor.LocateAndExtractFile("00000012.ECG", path("e").string()));
    EXPECT_EQ(readBytes(path("e")), readBytes(files[1]));
    EXPECT_TRUE(extractor.LocateAndExtractFile("00000012.study", path("s").string()));
    EXPECT_EQ(readBytes(path("s")), readBytes(upper));
    // An existing target is replaced, not appended to.
    writeBytes(path("e"), std::string(200000, 'x'));
    EXPECT_TRUE(extractor.LocateAndExtractFile("00000012.ecg", path("e").string()));
    EXPECT_EQ(readBytes(path("e")), readBytes(files[1]));
}

TEST_F(ZipArchive, ChecksumMismatchWritesFileThenReportsCorruption)
{
    auto files = makeStudyFiles({".ecg"});
    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.SaveToFile(path("a.zip").string());

    std::string bytes = readBytes(path("a.zip"));
    breakFirstChecksum(bytes);
    writeBytes(path("bad.zip"), bytes);

    TZipFileExtractor extractor(path("bad.zip").string());
    expectArchiveError([&] { extractor.ExtractNextFile(path("t").string()); }, "Zip file corrupted");
    EXPECT_EQ(readBytes(path("t")), readBytes(files[0]));

    // Damaged deflate data is refused as unreadable or as corrupted.
    std::string damaged = readBytes(path("a.zip"));
    for (size_t i = 100; i < 400; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0xFF);
    writeBytes(path("damaged.zip"), damaged);
    TZipFileExtractor second(path("damaged.zip").string());
    try {
        second.ExtractNextFile(path("u").string());
        ADD_FAILURE() << "damaged data accepted";
    } catch (const ArchiveError& e) {
        EXPECT_TRUE(std::string(e.what()) == "Cannot read zip file"
                    || std::string(e.what()) == "Zip file corrupted")
            << e.what();
    }
}

TEST(DosDateTime, ConvertsClampsAndRoundsDownToTwoSeconds)
{
    ScopedTimeZone utc("UTC0");
    struct Case {
        std::time_t unix;
        uint32_t dos;
    };
    const auto dos = [](int y, int mo, int d, int h, int mi, int s) {
        return static_cast<uint32_t>((((y - 1980) << 9) | (mo << 5) | d) << 16)
               | static_cast<uint32_t>((h << 11) | (mi << 5) | (s / 2));
    };
    for (const Case& c : {Case{1767323046, dos(2026, 1, 2, 3, 4, 6)},
                          Case{1767323047, dos(2026, 1, 2, 3, 4, 6)},
                          Case{315532800, dos(1980, 1, 1, 0, 0, 0)},
                          Case{0, dos(1980, 1, 1, 0, 0, 0)},          // before 1980: clamped
                          Case{-86400, dos(1980, 1, 1, 0, 0, 0)},
                          Case{7289654400, dos(2107, 12, 31, 23, 59, 58)}}) { // 2201
        SCOPED_TRACE(c.unix);
        EXPECT_EQ(holter::dostime::fromUnixTime(c.unix), c.dos);
    }
    EXPECT_EQ(holter::dostime::toUnixTime(dos(2026, 1, 2, 3, 4, 6)), 1767323046);
    EXPECT_EQ(holter::dostime::toUnixTime(dos(1980, 1, 1, 0, 0, 0)), 315532800);

    // Local time, not UTC, goes into the entry.
    ScopedTimeZone east("XXX-2");
    EXPECT_EQ(holter::dostime::fromUnixTime(1767323046), dos(2026, 1, 2, 5, 4, 6));
    EXPECT_EQ(holter::dostime::toUnixTime(dos(2026, 1, 2, 5, 4, 6)), 1767323046);
}

TEST_F(ZipArchive, FileTimesBefore1980AreClamped)
{
    ScopedTimeZone utc("UTC0");
    auto files = makeStudyFiles({".events"});
    setMTime(files[0], 0);
    TZipFileCreator creator;
    creator.AddFile(files[0].string());
    creator.SaveToFile(path("old.zip").string());
    const auto entries = listEntries(path("old.zip"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].dosDate, (1u << 5 | 1u) << 16); // 1980-01-01 00:00:00

    TZipFileExtractor(path("old.zip").string()).ExtractNextFile(path("back").string());
    EXPECT_EQ(mtimeOf(path("back")), 315532800);
}

TEST_F(ZipArchive, WritesExpectedBytes)
{
    ScopedTimeZone utc("UTC0");
    auto files = makeStudyFiles({".study", ".ecg"});
    writeBytes(files[1], std::string(300, '\x01') + "ECG");
    setMTime(files[1], 1767326647);
    TZipFileCreator creator;
    for (const auto& f : files)
        creator.AddFile(f.string());
    creator.SetComment("[holterArchive]\nStudyID=12\n");
    creator.SaveToFile(path("a.zip").string());
    EXPECT_EQ(readBytes(path("a.zip")), dataFile("archive/study12.zip"));
}

} // namespace

TEST_F(ZipArchive, LongEntryNameIsCutNotOverread)
{
    // A foreign archive may carry names longer than the reader keeps.
    const std::string longName(300, 'n');
    writeZip(path("long.zip"), {{longName, "x"}, {"short", "y"}}, "");
    TZipFileExtractor extractor(path("long.zip").string());
    EXPECT_EQ(extractor.GetNextFilename(), longName.substr(0, 256));
    extractor.ExtractNextFile(path("a").string());
    EXPECT_EQ(extractor.GetNextFilename(), "short");
}
