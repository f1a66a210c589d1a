#include "model/archiveTestFiles.h"
#include "model/ecgHeader.h"
#include "model/rawFileHolterDatabase.h"
#include "model/studyArchive.h"
#include "model/zipFileExtractor.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <climits>

#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace holter;

namespace {

StudyData studyRecord(int id, int patientId)
{
    StudyData s;
    s.id = id;
    s.patientId = patientId;
    s.status = PROCESSED_STUDY;
    s.studyDateTime = "20260314093000";
    s.ECGSamplingRate = "250";
    s.ECGChannels = "2";
    s.doctorName = "Dra. Ruiz";
    return s;
}

std::string ecgBytes(int studyId, int patientId, const std::string& name)
{
    ecgheader::PropertyMap props{{"patient/name", name}, {"patient/surname", "Pérez"}};
    ecgheader::PropertyMap device;
    ecgheader::SignalFormat signal;
    signal.channelCount = 2;
    signal.samplingRate = 250;
    signal.resolutionBits = 8;
    signal.channelNames = {"I", "II"};
    std::string bytes = ecgheader::build(studyId, patientId, props, device, "20260314093000", "", signal);
    bytes.resize(ecgheader::kHeaderSize, '\0');
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

struct ArchiveDatabaseTest : ::testing::Test {
    TempDir dir;
    fs::path source = dir.path() / "source";
    fs::path target = dir.path() / "target";
    fs::path archive = dir.path() / "study12.zip";

    std::unique_ptr<TRawFileHolterDatabase> openDb(const fs::path& folder)
    {
        return std::make_unique<TRawFileHolterDatabase>(folder, dir.path() / (folder.filename().string() + ".ini"));
    }

    // Study 12 of patient 3 with all six files, archived.
    void makeArchive(bool withReport = true)
    {
        auto db = openDb(source);
        db->writeStudyFile(db->studyFilePath(12, ".study"), studyRecord(12, 3));
        writeBytes(db->studyFilePath(12, ".ecg"), ecgBytes(12, 3, "Ana"));
        writeBytes(db->studyFilePath(12, ".beats"), std::string(300, '\x05'));
        writeBytes(db->studyFilePath(12, ".class"), "classes");
        writeBytes(db->studyFilePath(12, ".events"), "events");
        if (withReport)
            writeBytes(db->studyFilePath(12, ".report"), "<report/>");
        db->saveStudyArchive(12, archive.string());
    }

    // A database holding studies 1 to 40, all of patient 1.
    std::unique_ptr<TRawFileHolterDatabase> fortyStudies()
    {
        {
            auto db = openDb(target);
            for (int id = 1; id <= 40; ++id)
                db->writeStudyFile(db->studyFilePath(id, ".study"), studyRecord(id, 1));
            fs::remove(target / "STUDIES");
        }
        return openDb(target); // rebuilt from the study files
    }

};

TEST_F(ArchiveDatabaseTest, LoadsUnderItsOwnNumberWithFilesIntact)
{
    makeArchive();
    auto db = openDb(target);
    ASSERT_EQ(db->loadStudyArchive(archive.string()), 12);

    for (const char* ext : {".beats", ".class", ".events", ".report"})
        EXPECT_EQ(readBytes(db->studyFilePath(12, ext)), readBytes(source / ("00000012" + std::string(ext))))
            << ext;
    // Patient 3 there is patient 1 here: the header says so before any save,
    // so a rebuilt index files the study under its own patient.
    EXPECT_EQ(readBytes(db->studyFilePath(12, ".ecg")), withHeaderNumbers(readBytes(source / "00000012.ecg"), 12, 1));
    const auto pats = patientsOf(*db);
    ASSERT_EQ(pats.size(), 1u);
    EXPECT_EQ(pats[0].name, "Ana");
    EXPECT_EQ(pats[0].surname, "Pérez");
    EXPECT_EQ(pats[0].id, 1);

    StudyData expected = studyRecord(12, pats[0].id);
    const auto list = studiesOf(*db);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], expected);
    StudyData fromFile;
    ASSERT_TRUE(db->readStudyFile(db->studyFilePath(12, ".study"), fromFile));
    EXPECT_EQ(fromFile, expected);
    // The index on disk holds it too.
    db.reset();
    EXPECT_EQ(studiesOf(*openDb(target)), std::vector<StudyData>{expected});
}

TEST_F(ArchiveDatabaseTest, TakenNumberGivesNewNumberAndNewPatientEachTime)
{
    makeArchive(false);
    auto db = fortyStudies();
    const size_t patientsBefore = patientsOf(*db).size();

    ASSERT_EQ(db->loadStudyArchive(archive.string()), 41);
    EXPECT_FALSE(fs::exists(db->studyFilePath(41, ".report")));
    const int patient = patientsOf(*db).back().id;
    EXPECT_EQ(readBytes(db->studyFilePath(41, ".ecg")),
              withHeaderNumbers(readBytes(source / "00000012.ecg"), 41, patient));
    // The numbers of the header are those of the index entries.
    StudyData fromHeader;
    PatientData patientFromHeader;
    db->readEcgHeader(db->studyFilePath(41, ".ecg"), fromHeader, patientFromHeader);
    EXPECT_EQ(fromHeader.id, 41);
    EXPECT_EQ(fromHeader.patientId, studiesOf(*db).back().patientId);
    EXPECT_EQ(fromHeader.patientId, patient);
    // The study that had number 12 is untouched.
    StudyData twelve;
    ASSERT_TRUE(db->readStudyFile(db->studyFilePath(12, ".study"), twelve));
    EXPECT_EQ(twelve, studyRecord(12, 1));

    ASSERT_EQ(db->loadStudyArchive(archive.string()), 42);
    const auto pats = patientsOf(*db);
    ASSERT_EQ(pats.size(), patientsBefore + 2);
    const int first = pats[pats.size() - 2].id;
    const int second = pats.back().id;
    EXPECT_NE(first, second);

    const auto list = studiesOf(*db);
    ASSERT_EQ(list.size(), 42u);
    EXPECT_EQ(list[40], studyRecord(41, first));
    EXPECT_EQ(list[41], studyRecord(42, second));
    StudyData fromFile;
    ASSERT_TRUE(db->readStudyFile(db->studyFilePath(42, ".study"), fromFile));
    EXPECT_EQ(fromFile, studyRecord(42, second));

    // Indexes rebuilt from the files, before any save, file both loads under
    // their own patients.
    db.reset();
    fs::remove(target / "STUDIES");
    fs::remove(target / "PATIENTS");
    db = openDb(target);
    StudyData rebuilt;
    ASSERT_TRUE(db->firstStudy(rebuilt));
    std::map<int, int> patientOfStudy;
    for (bool found = true; found; found = db->nextStudy(rebuilt))
        patientOfStudy[rebuilt.id] = rebuilt.patientId;
    EXPECT_EQ(patientOfStudy[41], first);
    EXPECT_EQ(patientOfStudy[42], second);
    std::map<int, std::string> names;
    for (const PatientData& p : patientsOf(*db))
        names[p.id] = p.name;
    EXPECT_EQ(names[first], "Ana");
    EXPECT_EQ(names[second], "Ana");
}

TEST_F(ArchiveDatabaseTest, ExtractedFilesCarryTheEntryTimes)
{
    makeArchive();
    // Opened first: the study is in no index, and a start moves unlisted
    // files older than the index aside.
    auto sourceDb = openDb(source);
    const std::time_t t = 1767323046; // an even second
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (source / "00000012.beats").c_str(), times, 0), 0);
    sourceDb->saveStudyArchive(12, archive.string());
    sourceDb.reset();

    auto db = openDb(target);
    ASSERT_EQ(db->loadStudyArchive(archive.string()), 12);
    struct stat st {};
    ASSERT_EQ(stat(db->studyFilePath(12, ".beats").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, t);
}

TEST_F(ArchiveDatabaseTest, InvalidArchivesLeaveNothingBehind)
{
    makeArchive();
    const std::string study = readBytes(source / "00000012.study");
    const std::string ecg = readBytes(source / "00000012.ecg");
    const std::string good = studyarchive::comment(12);
    // Well-formed, but far larger than any study record: a zip bomb must not
    // be read into memory whole (nor its nesting walked).
    std::string hugeStudy = study.substr(0, study.rfind("</holterStudy>"));
    for (int i = 0; i < 300000; ++i)
        hugeStudy += "<a>";
    for (int i = 0; i < 300000; ++i)
        hugeStudy += "</a>";
    hugeStudy += "</holterStudy>\n";
    std::string headerWithoutPatient = ecg;
    const size_t p0 = headerWithoutPatient.find("<patient>");
    const size_t p1 = headerWithoutPatient.find("</patient>") + 10;
    headerWithoutPatient.replace(p0, p1 - p0, std::string(p1 - p0, ' '));
    // Numbers in a comment ahead of the real ones: the header cannot be given
    // its new numbers with certainty.
    std::string numbersInAComment = ecg;
    const std::string note = "<!-- <studyID>5</studyID><patientID>5</patientID> -->";
    numbersInAComment.insert(numbersInAComment.find("<studyID>"), note);
    numbersInAComment.erase(numbersInAComment.find('\0'), note.size());

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string comment;
    };
    const std::vector<Case> cases = {
        {"no comment", {{"00000012.study", study}, {"00000012.ecg", ecg}}, ""},
        {"StudyID 0", {{"00000000.study", study}, {"00000000.ecg", ecg}}, studyarchive::comment(0)},
        {"StudyID abc", {{"00000012.study", study}}, "[holterArchive]\nStudyID=abc\n"},
        {"StudyID -5", {{"-0000005.study", study}}, "[holterArchive]\nStudyID=-5\n"},
        {"scratch range", {{"12345678.study", study}, {"12345678.ecg", ecg}}, studyarchive::comment(12345678)},
        {"too large", {{"00000012.study", study}}, "[holterArchive]\nStudyID=99999999999\n"},
        {"no study record", {{"00000012.ecg", ecg}, {"00000012.beats", "b"}}, good},
        {"no ECG file", {{"00000012.study", study}, {"00000012.beats", "b"}}, good},
        {"malformed study record", {{"00000012.study", "<holterStudy>"}, {"00000012.ecg", ecg}}, good},
        {"study record without status",
         {{"00000012.study", "<holterStudy id=\"12\"><patientId>3</patientId></holterStudy>"},
          {"00000012.ecg", ecg}},
         good},
        {"header without patient", {{"00000012.study", study}, {"00000012.ecg", headerWithoutPatient}}, good},
        {"header not XML", {{"00000012.study", study}, {"00000012.ecg", std::string(5000, 'x')}}, good},
        {"numbers in a comment", {{"00000012.study", study}, {"00000012.ecg", numbersInAComment}}, good},
        {"oversized study record", {{"00000012.study", hugeStudy}, {"00000012.ecg", ecg}}, good},
        {"escaping names",
         {{"../00000012.study", study}, {"HOLTER.DB/../../00000012.ecg", ecg}, {"/tmp/00000012.ecg", ecg}},
         good},
    };

    auto db = openDb(target);
    const std::vector<std::string> before = namesIn(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = dir.path() / "bad.zip";
        writeZip(bad, c.entries, c.comment);
        try {
            db->loadStudyArchive(bad.string());
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_STREQ(e.what(), "El archivo no es válido.");
        }
        fs::remove(bad);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_TRUE(patientsOf(*db).empty());
        EXPECT_TRUE(studiesOf(*db).empty());
    }

    // A corrupted entry is refused the same way.
    std::string bytes = readBytes(archive);
    breakFirstChecksum(bytes);
    writeBytes(dir.path() / "crc.zip", bytes);
    EXPECT_THROW(db->loadStudyArchive((dir.path() / "crc.zip").string()), ArchiveError);
    fs::remove(dir.path() / "crc.zip");
    EXPECT_EQ(namesIn(dir.path()), before);

    writeBytes(dir.path() / "text.zip", "not a zip");
    try {
        db->loadStudyArchive((dir.path() / "text.zip").string());
        ADD_FAILURE() << "accepted";
    } catch (const ArchiveError& e) {
        EXPECT_STREQ(e.what(), "Cannot open zip file");
    }
}

// Sets the uncompressed size an entry declares, in its local header and in
// the central directory.
void declareSize(std::string& zipBytes, const std::string& name, uint32_t size)
{
    for (const auto& [signature, offset] : {std::pair{std::string("PK\x03\x04", 4), 22},
                                            std::pair{std::string("PK\x01\x02", 4), 24}}) {
        const size_t nameOffset = signature[2] == 3 ? 30 : 46;
        for (size_t at = zipBytes.find(signature); at != std::string::npos; at = zipBytes.find(signature, at + 1)) {
            if (zipBytes.compare(at + nameOffset, name.size(), name) != 0)
                continue;
            for (int i = 0; i < 4; ++i)
                zipBytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    }
}

// An archive of study 12: the small entries, then `bigName` holding
// `prefix` and `zeros` zero bytes, written in pieces.
void writeBigEntryZip(const fs::path& path, const std::vector<std::pair<std::string, const std::string*>>& small,
                      const std::string& bigName, const std::string& prefix, size_t zeros)
{
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    auto open = [&](const std::string& name) {
        zip_fileinfo info{};
        return zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) == ZIP_OK;
    };
    for (const auto& [name, data] : small) {
        ASSERT_TRUE(open(name));
        zipWriteInFileInZip(zf, data->data(), static_cast<unsigned>(data->size()));
        zipCloseFileInZip(zf);
    }
    ASSERT_TRUE(open(bigName));
    zipWriteInFileInZip(zf, prefix.data(), static_cast<unsigned>(prefix.size()));
    const std::string block(1 << 20, '\0');
    for (size_t done = 0; done < zeros; done += block.size())
        zipWriteInFileInZip(zf, block.data(), static_cast<unsigned>(std::min(block.size(), zeros - done)));
    zipCloseFileInZip(zf);
    zipClose(zf, studyarchive::comment(12).c_str());
}

// Hostile archives: an entry past its bound is refused before a byte of it
// is written, an entry whose data runs past what it declares is refused
// while extracting; the database stays byte for byte as it was.
TEST_F(ArchiveDatabaseTest, EntriesBeyondTheirBoundsAreRefused)
{
    makeArchive();
    const std::string study = readBytes(source / "00000012.study");
    const std::string ecg = readBytes(source / "00000012.ecg");
    // study and ECG, then `bytes` zeros as the events entry.
    auto bomb = [&](const fs::path& path, size_t bytes) {
        writeBigEntryZip(path, {{"00000012.study", &study}, {"00000012.ecg", &ecg}}, "00000012.events", "", bytes);
    };
    const fs::path honest = dir.path() / "honest.zip";   // 300 MiB of events, as declared
    const fs::path lying = dir.path() / "lying.zip";     // 64 MiB declared as 1000 bytes
    const fs::path claimed = dir.path() / "claimed.zip"; // 2 bytes declared as 4 GiB
    bomb(honest, 300u << 20);
    bomb(lying, 64u << 20);
    std::string bytes = readBytes(lying);
    declareSize(bytes, "00000012.events", 1000);
    writeBytes(lying, bytes);
    bomb(claimed, 2);
    bytes = readBytes(claimed);
    declareSize(bytes, "00000012.events", 0xFFFFFFF0u);
    writeBytes(claimed, bytes);

    auto db = openDb(target);
    const auto before = snapshotOf(target);
    for (const fs::path& zip : {honest, lying, claimed}) {
        SCOPED_TRACE(zip.filename().string());
        try {
            db->loadStudyArchive(zip.string());
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_STREQ(e.what(), "El archivo no es válido.");
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
    }
    // The extractor itself: refused before anything is written.
    TZipFileExtractor extractor(honest.string());
    const fs::path out = dir.path() / "events.out";
    EXPECT_THROW(extractor.LocateAndExtractFile("00000012.events", out.string(), 256u << 20), ArchiveError);
    EXPECT_FALSE(fs::exists(out));
}

// The ECG's own header bounds its entry: 2 channels at 250 Hz allow about
// 300 MB, so a small archive holding 1 GiB of ECG, or an ECG whose data runs
// past the size it declares, is refused before 1 MiB of it is written (any
// write past that fails here, and would be a file error, not a refusal).
TEST_F(ArchiveDatabaseTest, ZipBombEcgIsRefusedBeforeItIsWritten)
{
    makeArchive();
    const std::string study = readBytes(source / "00000012.study");
    const std::string header = readBytes(source / "00000012.ecg").substr(0, ecgheader::kHeaderSize);
    // The study record, then the header and `zeros` bytes of samples as the ECG.
    auto withEcg = [&](const fs::path& path, size_t zeros) {
        writeBigEntryZip(path, {{"00000012.study", &study}}, "00000012.ecg", header, zeros);
    };
    const fs::path gib = dir.path() / "gib.zip";      // 1 GiB of ECG, as declared
    const fs::path lying = dir.path() / "lying.zip";  // 64 MiB declared as 10,000 samples
    withEcg(gib, size_t(1) << 30);
    EXPECT_LT(fs::file_size(gib), 2u << 20);
    withEcg(lying, 64u << 20);
    std::string bytes = readBytes(lying);
    declareSize(bytes, "00000012.ecg", ecgheader::kHeaderSize + 20000);
    writeBytes(lying, bytes);

    auto db = openDb(target);
    const auto before = snapshotOf(target);
    for (const fs::path& zip : {gib, lying}) {
        SCOPED_TRACE(zip.filename().string());
        try {
            FileSizeLimit full(1 << 20);
            db->loadStudyArchive(zip.string());
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_STREQ(e.what(), "El archivo no es válido.");
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
    }
    // Within what the header allows, the same archive loads.
    const fs::path fair = dir.path() / "fair.zip";
    withEcg(fair, 2u << 20);
    EXPECT_EQ(db->loadStudyArchive(fair.string()), 12);
}

// What the header of an archived ECG allows it to hold.
TEST(ArchiveEcgBound, FollowsTheChannelsAndRateOfTheHeader)
{
    auto header = [](const std::string& channels, const std::string& rate) {
        return "<holterFile><ecg><channels>" + channels + "</channels><samplingRate>" + rate
               + "</samplingRate></ecg></holterFile>";
    };
    const std::uint64_t week = 7 * 24 * 3600;
    struct Case {
        std::string header;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {header("2", "250"), 4096 + 2 * 250 * week},
        {header("4", "10000"), 4096 + 4 * std::uint64_t(INT_MAX)},  // int sample indices
        // Without a usable format, only the header area.
        {header("0", "250"), 4096},
        {header("5", "250"), 4096},
        {header("2", "1"), 4096},
        {header("2", "20000"), 4096},
        {header("2", "abc"), 4096},
        {header("", "250"), 4096},
        {"<holterFile><ecg>", 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(studyarchive::maxEcgBytes(c.header), c.bytes) << c.header;
}

TEST_F(ArchiveDatabaseTest, SavingNeedsNoRecordAndTakesOnlyExistingFiles)
{
    auto db = openDb(source);
    writeBytes(db->studyFilePath(5, ".ecg"), "e");
    writeBytes(db->studyFilePath(5, ".events"), "v");
    db->saveStudyArchive(5, archive.string());

    TZipFileExtractor x(archive.string());
    EXPECT_EQ(x.GetComment(), "[holterArchive]\nStudyID=5\n");
    ASSERT_EQ(x.GetFileCount(), 2);
    EXPECT_EQ(x.GetNextFilename(), "00000005.ecg");

    EXPECT_THROW(db->saveStudyArchive(5, (dir.path() / "missing/a.zip").string()), FileError);
}

} // namespace
