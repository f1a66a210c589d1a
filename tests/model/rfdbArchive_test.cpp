#include "model/archiveTestFiles.h"
#include "model/ecgHeader.h"
#include "model/rawFileHolterDatabase.h"
#include "model/studyArchive.h"
#include "model/studyArchiveCheck.h"
#include "model/zipFileExtractor.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/fileSizeLimit.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cstring>
#include <string_view>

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
    s.ECGResolution = "8";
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

// An empty class record as a save writes it, for 2 channels at 250 Hz.
std::string emptyClassRecord(int32_t id)
{
    std::string r(4, '\0');
    std::memcpy(r.data(), &id, 4);
    std::string label = "%U";
    label.resize(64, '\0');
    const int32_t n = 0, m = 125;
    r += label;
    r.append(reinterpret_cast<const char*>(&n), 4);
    r.append(reinterpret_cast<const char*>(&m), 4);
    r.append(8 * 125 * 2 + 8 + 16 + 8 + 16 + 8, '\0');
    return r;
}

struct ArchiveDatabaseTest : ::testing::Test {
    ScopedTypeLabels labels;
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
        writeBytes(db->studyFilePath(12, ".beats"), std::string(3 * 124, '\0'));
        writeBytes(db->studyFilePath(12, ".class"), emptyClassRecord(-1) + emptyClassRecord(0));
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
            EXPECT_TRUE(std::string_view(e.what()).starts_with("El archivo no es válido")) << e.what();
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
            EXPECT_TRUE(std::string_view(e.what()).starts_with("El archivo no es válido")) << e.what();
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
    const std::string beats = readBytes(source / "00000012.beats");
    const std::string header = readBytes(source / "00000012.ecg").substr(0, ecgheader::kHeaderSize);
    // The study record and beats, then the header and `zeros` bytes of
    // samples as the ECG.
    auto withEcg = [&](const fs::path& path, size_t zeros) {
        writeBigEntryZip(path, {{"00000012.study", &study}, {"00000012.beats", &beats}}, "00000012.ecg", header,
                         zeros);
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
            EXPECT_TRUE(std::string_view(e.what()).starts_with("El archivo no es válido")) << e.what();
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
    }
    // Within what the header allows, the same archive loads.
    const fs::path fair = dir.path() / "fair.zip";
    withEcg(fair, 2u << 20);
    EXPECT_EQ(db->loadStudyArchive(fair.string()), 12);
}

// Each entry is bounded by what the study's own record and recording say it
// can be, before a byte of it is written: the beats and classes by the
// recording's length, the ECG by its header, which must agree with the
// record. A 1.5 MB archive holding 1 GiB of beats once loaded as a study
// that reported itself damaged at every opening; one whose header claimed
// another format than its record wrote gigabytes before it was refused.
TEST_F(ArchiveDatabaseTest, EntriesAreBoundedByTheStudysOwnRecording)
{
    makeArchive();
    const std::string study = readBytes(source / "00000012.study");
    const std::string ecg = readBytes(source / "00000012.ecg");
    // 5000 bytes of two channels at 250 Hz: 10 s of recording.
    const std::string beatRecord(124, '\0');
    // A processed study's archive holds its beats: one record beside any
    // other file, so that the file named is the one too large.
    auto bomb = [&](const char* name, const std::string& entry, size_t zeros) {
        const fs::path zip = dir.path() / (std::string(name) + ".zip");
        std::vector<std::pair<std::string, const std::string*>> small = {{"00000012.study", &study},
                                                                          {"00000012.ecg", &ecg}};
        if (entry != "00000012.beats")
            small.push_back({"00000012.beats", &beatRecord});
        writeBigEntryZip(zip, small, entry, "", zeros);
        return zip;
    };
    auto claimed = [&](const char* name, const std::string& entry, uint32_t size) {
        const fs::path zip = bomb(name, entry, 10);
        std::string bytes = readBytes(zip);
        declareSize(bytes, entry, size);
        writeBytes(zip, bytes);
        return zip;
    };
    ecgheader::PropertyMap props{{"patient/name", "Ana"}}, device;
    ecgheader::SignalFormat other;
    other.channelCount = 3;
    other.samplingRate = 100;
    other.resolutionBits = 8;
    std::string otherEcg = ecgheader::build(12, 3, props, device, "20260314093000", "", other);
    otherEcg.resize(ecgheader::kHeaderSize, '\0');
    const fs::path headerDisagrees = dir.path() / "headerDisagrees.zip";
    writeBigEntryZip(headerDisagrees, {{"00000012.study", &study}}, "00000012.ecg", otherEcg, 10);
    std::string bytes = readBytes(headerDisagrees);
    declareSize(bytes, "00000012.ecg", 3u << 30);
    writeBytes(headerDisagrees, bytes);
    const std::string cutClasses = readBytes(source / "00000012.class").substr(0, 3000);
    const fs::path damagedClasses = dir.path() / "damagedClasses.zip";
    writeZip(damagedClasses,
             {{"00000012.study", study},
              {"00000012.ecg", ecg},
              {"00000012.beats", readBytes(source / "00000012.beats")},
              {"00000012.class", cutClasses}},
             studyarchive::comment(12));
    const fs::path cutBeats = dir.path() / "cutBeats.zip";
    writeZip(cutBeats, {{"00000012.study", study}, {"00000012.ecg", ecg}, {"00000012.beats", beatRecord + "x"}},
             studyarchive::comment(12));

    struct Case {
        fs::path zip;
        const char* file;  // the file the refusal names
    };
    const Case cases[] = {
        {bomb("beats", "00000012.beats", 1u << 30), "00000012.beats"},
        {claimed("beatsClaimed", "00000012.beats", 200000), "00000012.beats"},
        {claimed("classes", "00000012.class", 20000), "00000012.class"},
        {claimed("events", "00000012.events", 2000 * 273), "00000012.events"},
        {headerDisagrees, "registro"},
        {damagedClasses, "00000012.class"},
        {cutBeats, "00000012.beats"},
    };
    auto db = openDb(target);
    const auto before = snapshotOf(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip.filename().string());
        try {
            FileSizeLimit full(1 << 20);
            db->loadStudyArchive(c.zip.string());
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with("El archivo no es válido: ")) << e.what();
            EXPECT_NE(std::string_view(e.what()).find(c.file), std::string_view::npos) << e.what();
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
        EXPECT_TRUE(patientsOf(*db).empty());
    }
    // Within what the recording allows, the same entries load.
    const fs::path fair = bomb("fair", "00000012.beats", 1100 * 124);
    EXPECT_EQ(db->loadStudyArchive(fair.string()), 12);
}

// An archive that agrees with itself but holds a study this workstation
// never stores (more than three channels, another sampling rate, more than
// 48 hours of recording) is refused before a byte of its ECG is written,
// naming the figure and its value: a 3 MB archive claiming 4 channels at
// 10 kHz once wrote 3 GB before it was refused.
TEST_F(ArchiveDatabaseTest, StudiesTheWorkstationNeverStoresAreRefusedNamingTheFigure)
{
    auto db = openDb(target);
    struct Case {
        const char* name;
        int channels;
        int rate;
        size_t sampleBytes;
        const char* told;
    };
    const Case cases[] = {
        {"4 channels at 10 kHz", 4, 10000, 64u << 20, "su ECG declara 4 canales, y un estudio tiene como máximo 3"},
        {"500 Hz", 3, 500, 64u << 20,
         "su ECG declara una frecuencia de muestreo de 500 Hz, y un estudio se graba a 100 o 250 Hz"},
        {"49 hours", 3, 100, size_t(3) * 100 * 49 * 3600,
         "su ECG dura 49:00:00, y un estudio dura como máximo 48 horas"},
    };
    const auto before = snapshotOf(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The study record and the ECG header agree on the format.
        StudyData record = studyRecord(12, 3);
        record.ECGChannels = std::to_string(c.channels);
        record.ECGSamplingRate = std::to_string(c.rate);
        const fs::path recordFile = dir.path() / "record.study";
        db->writeStudyFile(recordFile, record);
        const std::string study = readBytes(recordFile);
        ecgheader::PropertyMap props{{"patient/name", "Ana"}}, device;
        ecgheader::SignalFormat format;
        format.channelCount = c.channels;
        format.samplingRate = c.rate;
        format.resolutionBits = 8;
        std::string header = ecgheader::build(12, 3, props, device, "20260314093000", "", format);
        header.resize(ecgheader::kHeaderSize, '\0');
        const fs::path zip = dir.path() / "hostile.zip";
        writeBigEntryZip(zip, {{"00000012.study", &study}}, "00000012.ecg", header, c.sampleBytes);
        try {
            FileSizeLimit full(1 << 20);
            db->loadStudyArchive(zip.string());
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("El archivo no es válido: ") + c.told + ".");
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
        EXPECT_TRUE(patientsOf(*db).empty());
    }
}

// The length bound at its edge: 48 hours of recording is a study, one
// frame more is not, and the refusal gives the length rounded up.
TEST(ArchiveCheck, RecordingsOfUpTo48HoursLoad)
{
    ScopedTypeLabels labels;
    studyarchive::StudyContents c;
    StudyData record = studyRecord(12, 3);
    record.ECGChannels = "3";
    record.ECGSamplingRate = "100";
    c.record = record;
    ecgheader::PropertyMap props{{"patient/name", "Ana"}}, device;
    ecgheader::SignalFormat format;
    format.channelCount = 3;
    format.samplingRate = 100;
    format.resolutionBits = 8;
    c.ecgHeader = ecgheader::build(12, 3, props, device, "20260314093000", "", format);
    const std::uint64_t frames = 48 * 3600 * 100;
    c.sizes[".beats"] = 0;
    c.sizes[".ecg"] = 4096 + 3 * frames;
    EXPECT_EQ(studyarchive::whyNotLoadable(c), "");
    c.sizes[".ecg"] = 4096 + 3 * (frames + 1);
    EXPECT_EQ(studyarchive::whyNotLoadable(c), "su ECG dura 48:00:01, y un estudio dura como máximo 48 horas");
}

// "Saved" only for what loads back: a study whose ECG header was zeroed,
// whose class file is damaged or whose beats file is cut is refused before
// an archive is written, and told why.
TEST_F(ArchiveDatabaseTest, AStudyThatWouldNotLoadIsNotArchived)
{
    makeArchive();
    struct Case {
        const char* name;
        const char* extension;
        std::function<void(std::string&)> damage;
        const char* said;
    };
    const Case cases[] = {
        {"ECG header zeroed", ".ecg", [](std::string& b) { std::fill(b.begin(), b.begin() + 4096, '\0'); },
         "encabezado"},
        {"class file cut", ".class", [](std::string& b) { b.resize(3000); }, "00000012.class"},
        {"beats file cut", ".beats", [](std::string& b) { b.resize(b.size() - 7); }, "00000012.beats"},
        {"no study record", ".study", [](std::string& b) { b.clear(); }, "registro"},
    };
    auto db = openDb(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = db->studyFilePath(12, c.extension);
        const std::string good = readBytes(path);
        std::string bad = good;
        c.damage(bad);
        writeBytes(path, bad);
        const fs::path zip = dir.path() / "refused.zip";
        try {
            db->saveStudyArchive(12, zip.string());
            ADD_FAILURE() << "saved";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with("El estudio no se guardó en el archivo")) << e.what();
            EXPECT_NE(std::string_view(e.what()).find(c.said), std::string_view::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(zip));
        writeBytes(path, good);
    }
    // Whole again, it is saved and loads back.
    const fs::path zip = dir.path() / "whole.zip";
    db->saveStudyArchive(12, zip.string());
    EXPECT_EQ(openDb(target)->loadStudyArchive(zip.string()), 12);
}

// A processed study opens only over its beats: an archive of one without
// its beats file once loaded, and the study then never opened. It is
// refused at load, naming the file, with nothing left behind; an acquired
// study, whose beats the opening makes, still loads without one.
TEST_F(ArchiveDatabaseTest, AProcessedStudyWithoutItsBeatsFileIsRefused)
{
    makeArchive();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const char* ext : {".study", ".ecg", ".class", ".events", ".report"})
        entries.push_back({"00000012" + std::string(ext), readBytes(source / ("00000012" + std::string(ext)))});
    const fs::path zip = dir.path() / "nobeats.zip";
    auto db = openDb(target);
    const auto before = snapshotOf(target);
    // The missing beats are named even where the class file is larger than
    // no beats allow (the class file's bound is counted from the beats).
    const std::string classes = entries[2].second;
    for (const std::string& classFile : {classes, classes + std::string(64 * 1024, '\0')}) {
        SCOPED_TRACE(classFile.size());
        entries[2].second = classFile;
        writeZip(zip, entries, studyarchive::comment(12));
        try {
            db->loadStudyArchive(zip.string());
            ADD_FAILURE() << "loaded";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "El archivo no es válido: es un estudio procesado y no tiene su archivo 00000012.beats.");
        }
        EXPECT_EQ(snapshotOf(target), before);
        EXPECT_TRUE(studiesOf(*db).empty());
    }
    entries[2].second = classes;

    StudyData acquired = studyRecord(12, 3);
    acquired.status = ACQUIRED_STUDY;
    db->writeStudyFile(dir.path() / "acquired.study", acquired);
    entries[0].second = readBytes(dir.path() / "acquired.study");
    writeZip(zip, entries, studyarchive::comment(12));
    EXPECT_EQ(db->loadStudyArchive(zip.string()), 12);
}

// What the header of an archived ECG allows it to hold.
TEST(ArchiveEcgBound, FollowsTheChannelsAndRateOfTheHeader)
{
    auto header = [](const std::string& channels, const std::string& rate) {
        return "<holterFile><ecg><channels>" + channels + "</channels><samplingRate>" + rate
               + "</samplingRate></ecg></holterFile>";
    };
    const std::uint64_t twoDays = 48 * 3600;
    struct Case {
        std::string header;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {header("2", "250"), 4096 + 2 * 250 * twoDays},
        {header("3", "100"), 4096 + 3 * 100 * twoDays},
        // Beyond what the workstation stores, only the header area.
        {header("4", "10000"), 4096},
        {header("4", "250"), 4096},
        {header("3", "360"), 4096},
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

// "Saved" only for what loads back: without its record or its ECG, a study
// is refused before any archive is written, and a study whose files are
// whole is archived with those files that exist.
TEST_F(ArchiveDatabaseTest, SavingTakesOnlyExistingFilesOfAStudyThatLoadsBack)
{
    auto db = openDb(source);
    writeBytes(db->studyFilePath(5, ".ecg"), "e");
    writeBytes(db->studyFilePath(5, ".events"), "v");
    try {
        db->saveStudyArchive(5, archive.string());
        ADD_FAILURE() << "saved";
    } catch (const ArchiveError& e) {
        EXPECT_TRUE(std::string_view(e.what()).starts_with("El estudio no se guardó en el archivo")) << e.what();
    }
    EXPECT_FALSE(fs::exists(archive));

    // Acquired: a processed study goes only with its beats.
    StudyData acquired = studyRecord(5, 3);
    acquired.status = ACQUIRED_STUDY;
    db->writeStudyFile(db->studyFilePath(5, ".study"), acquired);
    writeBytes(db->studyFilePath(5, ".ecg"), ecgBytes(5, 3, "Ana"));
    db->saveStudyArchive(5, archive.string());
    TZipFileExtractor x(archive.string());
    EXPECT_EQ(x.GetComment(), "[holterArchive]\nStudyID=5\n");
    ASSERT_EQ(x.GetFileCount(), 3);
    EXPECT_EQ(x.GetNextFilename(), "00000005.study");

    EXPECT_THROW(db->saveStudyArchive(5, (dir.path() / "missing/a.zip").string()), FileError);
}

} // namespace
