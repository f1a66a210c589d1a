// Damaged files of a stored study, opened through the database: no damaged
// number costs a beat its class, the recording's format comes from the
// recording, the removed pauses and the events hold only what the recording
// can have; each file the opening rewrites is kept aside first and the user
// is told which, and how many beats.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyReview.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "support/classConsistency.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kChannels = 2;
constexpr int kRate = 250;
constexpr int kTemplate = 125;
constexpr size_t kBeatRecord = 20 + 52 * kChannels;

// The records of a class file of this study's layout: where each begins and
// ends, its number and its beat count.
struct ClassRecord {
    int32_t id;
    size_t start;
    size_t end;
};

std::vector<ClassRecord> classRecords(const std::string& bytes)
{
    std::vector<ClassRecord> out;
    auto at = [&](size_t offset) {
        return holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
    };
    for (size_t p = 0; p + 72 <= bytes.size();) {
        const int32_t n = at(p + 68);
        const size_t end = p + 92 + 4 * static_cast<size_t>(n) + (8 * kTemplate + 20) * kChannels;
        out.push_back({at(p), p, end});
        p = end;
    }
    return out;
}

void putI32(std::string& bytes, size_t offset, int32_t value)
{
    holter::binio::putI32(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
}

struct DamagedFilesTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";
    std::unique_ptr<TRawFileHolterDatabase> db = open();
    int id = processedStudy();

    std::unique_ptr<TRawFileHolterDatabase> open()
    {
        return std::make_unique<TRawFileHolterDatabase>(folder, dir.path() / "settings.ini");
    }
    fs::path studyFile(int number, const char* extension) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "%08d%s", number, extension);
        return folder / name;
    }
    fs::path file(const char* extension) const { return studyFile(id, extension); }

    // Two minutes of two channels, a beat each 0.8 s in ten classes of
    // several types, some with a subtype, and a deleted beat; stored and
    // closed.
    int processedStudy(int rate = kRate)
    {
        PatientData patient;
        patient.name = "Ana";
        db->addPatient(patient);
        StudyData d;
        d.patientId = patient.id;
        d.studyDateTime = "20260314093000";
        d.recordingDateTime = "20260314100000";
        d.ECGSamplingRate = std::to_string(rate);
        d.ECGChannels = std::to_string(kChannels);
        d.ECGResolution = "8";
        THolterStudy* s = db->createStudy(d);
        std::string frames;
        for (int i = 0; i < 120 * rate; ++i)
            for (int c = 0; c < kChannels; ++c)
                frames += static_cast<char>(40.0 * std::sin(i * (0.05 + 0.02 * c)));
        s->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
        const char* subtypes[] = {nullptr, "ancho", nullptr, "aberrante", nullptr};
        for (int c = 1; c <= 10; ++c)
            s->classification->createClass(c)->setType(c % 5, subtypes[c % 5]);
        for (int i = 0; i < 145; ++i) {
            TBeat b(0, s->signal);
            b.time = 1.0 + 0.8 * i;
            b.duration = 0.1;
            b.setGlobalValue(TGlobalMeasure::RR, 0.8);
            b.setGlobalValue(TGlobalMeasure::MeanRR, 0.8);
            for (int c = 0; c < kChannels; ++c) {
                b.setChannelValue(c, TChannelMeasure::Fiducial, b.time + 0.01 * c);
                b.setChannelValue(c, TChannelMeasure::QrsWidth, 0.08);
                b.setChannelValue(c, TChannelMeasure::QrsPolarity, i % 3 - 1);
            }
            const int index = s->beats->addBeat(b);
            s->classification->getClass(1 + (i * 7) % 10)->addBeat(index);
        }
        s->deleteBeat(40);
        s->status = PROCESSED_STUDY;
        db->saveStudy(s);
        const int number = s->id;
        db->closeStudy(s);
        return number;
    }

    std::vector<int32_t> storedClasses()
    {
        const std::string bytes = readBytes(file(".beats"));
        std::vector<int32_t> out;
        for (size_t p = 0; p + kBeatRecord <= bytes.size(); p += kBeatRecord)
            out.push_back(holter::binio::getI32(reinterpret_cast<const unsigned char*>(bytes.data()) + p + 16));
        return out;
    }

    // Every file of the database folder but its lock, by name.
    std::map<std::string, std::string> folderFiles() const
    {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename() != "LOCK")
                out[e.path().filename().string()] = readBytes(e.path());
        return out;
    }

    // The database closed, the copies aside gone and the three witnesses of
    // the format as they were.
    void putBack(const std::string& index, const std::string& record, const std::string& ecg)
    {
        db.reset();
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".bad") != std::string::npos)
                fs::remove(e.path());
        writeBytes(folder / "STUDIES", index);
        writeBytes(file(".study"), record);
        writeBytes(file(".ecg"), ecg);
    }

    static std::vector<StudyFileNotice::What> kinds(const THolterStudy& s)
    {
        std::vector<StudyFileNotice::What> out;
        for (const StudyFileNotice& n : s.damagedFiles)
            out.push_back(n.what);
        return out;
    }

    // Every beat in the class it stores, and that class there.
    static void expectEveryBeatInItsClass(THolterStudy& s, const std::vector<int32_t>& stored)
    {
        EXPECT_EQ(classInconsistencies(s), std::vector<std::string>());
        TBeat beat;
        ASSERT_EQ(s.beats->getCount(), static_cast<int>(stored.size()));
        for (int i = 0; i < s.beats->getCount(); ++i) {
            ASSERT_TRUE(s.beats->getBeat(i, beat));
            EXPECT_EQ(beat.classId, stored[static_cast<size_t>(i)]) << "beat " << i;
            if (beat.classId > 0) {
                EXPECT_NE(s.classification->getClass(beat.classId), nullptr) << "beat " << i;
            }
        }
    }
};

// One damaged number of the class file once wiped the whole classification:
// reading stopped at it, and the opening put every beat naming a lost class
// in class 0. Now reading goes on at the next record, the classes the file
// lost come back from the beats that name them (without the label the file
// lost), the beats file is not written at all, and the class file is kept
// aside before it is rewritten.
TEST_F(DamagedFilesTest, ClassFileDamageNeverTakesABeatOutOfItsClass)
{
    const std::string original = readBytes(file(".class"));
    const std::vector<ClassRecord> records = classRecords(original);
    ASSERT_EQ(records.size(), 12u);  // -1, 0, 1 .. 10
    const ClassRecord& first = records[0];
    const ClassRecord& fifth = records[6];  // class 5
    const size_t fifthCount = fifth.start + 68;
    const size_t fifthLength = fifth.start + 72
                               + 4 * static_cast<size_t>(holter::binio::getI32(
                                   reinterpret_cast<const unsigned char*>(original.data()) + fifthCount));
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        std::set<int> labelsLost;  // classes whose label no record holds any more
    };
    const Case cases[] = {
        {"first count 0x7fffffff", [&](std::string& b) { putI32(b, first.start + 68, 0x7fffffff); }, {}},
        {"first count -5", [&](std::string& b) { putI32(b, first.start + 68, -5); }, {}},
        {"class 5 count 0x7fffffff", [&](std::string& b) { putI32(b, fifthCount, 0x7fffffff); }, {}},
        {"class 5 count 3 short",
         [&](std::string& b) {
             putI32(b, fifthCount, holter::binio::getI32(reinterpret_cast<const unsigned char*>(b.data()) + fifthCount) - 3);
         },
         {}},
        {"class 5 template length 0x7fffffff", [&](std::string& b) { putI32(b, fifthLength, 0x7fffffff); }, {}},
        {"class 5 template length -1", [&](std::string& b) { putI32(b, fifthLength, -1); }, {}},
        {"class 5 template length 126", [&](std::string& b) { putI32(b, fifthLength, kTemplate + 1); }, {}},
        // Class 4 keeps its number and label, 5 and 6 are gone.
        {"zeros over classes 4 to 6",
         [&](std::string& b) {
             const size_t from = records[5].start + 10;
             b.replace(from, records[8].start - from, records[8].start - from, '\0');
         },
         {5, 6}},
        {"cut inside class 8", [&](std::string& b) { b.resize(records[9].start + 300); }, {9, 10}},
        {"cut inside the first record", [&](std::string& b) { b.resize(30); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    const std::vector<int32_t> stored = storedClasses();
    const std::string beatsBefore = readBytes(file(".beats"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = original;
        c.damage(damaged);
        writeBytes(file(".class"), damaged);

        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        expectEveryBeatInItsClass(*s, stored);
        for (int cls = 1; cls <= 10; ++cls) {
            const TBeatClass* held = s->classification->getClass(cls);
            ASSERT_NE(held, nullptr) << cls;
            if (c.labelsLost.contains(cls)) {
                EXPECT_EQ(held->typeCode, 4) << cls;
            } else {
                EXPECT_EQ(held->typeCode, cls % 5) << cls;
                EXPECT_EQ(held->subtype, cls % 5 == 1 ? "ancho" : cls % 5 == 3 ? "aberrante" : "") << cls;
            }
        }
        // Told once, which file and how many beats; the file as it was kept.
        ASSERT_EQ(kinds(*s), std::vector<StudyFileNotice::What>{StudyFileNotice::ClassesRebuilt});
        const StudyFileNotice notice = s->damagedFiles[0];
        EXPECT_EQ(notice.file, file(".class").string());
        EXPECT_GT(notice.beats, 0);
        EXPECT_EQ(notice.classes, static_cast<int>(c.labelsLost.size()));
        EXPECT_TRUE(readBytes(notice.copy) == damaged);
        db->closeStudy(s);
        EXPECT_TRUE(readBytes(file(".beats")) == beatsBefore);

        s = db->openStudy(id);
        EXPECT_TRUE(s->damagedFiles.empty());
        expectEveryBeatInItsClass(*s, stored);
        db->closeStudy(s);
        fs::remove(notice.copy);
    }
}

// A text of an XML file with the first element `tag` holding `value`.
std::string withElement(std::string text, const std::string& tag, const std::string& value)
{
    const std::string open = "<" + tag + ">";
    const size_t from = text.find(open) + open.size();
    text.replace(from, text.find('<', from) - from, value);
    return text;
}

// Each of a study's three witnesses of its recording format (the ECG
// header, the study file and the index) once could decide it alone: one
// damaged field of the header rewrote a correct index, read the samples at
// another rate and took the labels of most beats. The format is now taken
// where two agree; the lone witness is put right (its copy kept) and named,
// no beat or class changes, and a study whose witnesses agree nowhere is not
// opened and no file of it changes.
TEST_F(DamagedFilesTest, TheRecordingFormatIsTakenWhereTwoOfItsWitnessesAgree)
{
    using What = StudyFileNotice::What;
    using Field = StudyFileNotice::FormatField;
    const std::string index = readBytes(folder / "STUDIES");
    const std::string record = readBytes(file(".study"));
    const std::string ecg = readBytes(file(".ecg"));
    const std::string header = ecg.substr(0, 4096);
    // The header with an element's text changed, as long as before.
    auto headerWith = [&](const std::string& tag, const std::string& value) {
        std::string h = withElement(header.substr(0, header.find('\0')), tag, value);
        h.resize(4096, '\0');
        return h + ecg.substr(4096);
    };
    struct Change {
        fs::path path;
        std::string bytes;  // empty: the file removed
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::vector<What> told;       // empty: the study is not opened
        std::vector<Field> fields;    // of the first notice
        const char* refusalNames = nullptr;
        // No two agreed: the notices must not say the other two do.
        bool alone = false;
    };
    const fs::path studies = folder / "STUDIES";
    const Case cases[] = {
        {"index channels 4", {{studies, withElement(index, "ECGChannels", "4")}}, {What::IndexCorrected},
         {{Field::Channels, "4", 2}}},
        {"index rate zz", {{studies, withElement(index, "ECGSamplingRate", "zz")}}, {What::IndexCorrected},
         {{Field::SamplingRate, "zz", 250}}},
        {"index resolution 0", {{studies, withElement(index, "ECGResolution", "0")}}, {What::IndexCorrected},
         {{Field::Resolution, "0", 8}}},
        {"study file rate 360", {{file(".study"), withElement(record, "ECGSamplingRate", "360")}},
         {What::StudyFileCorrected}, {{Field::SamplingRate, "360", 250}}},
        {"study file missing", {{file(".study"), ""}}, {What::StudyFileCorrected}, {}},
        {"study file not XML", {{file(".study"), "<holterStudy"}}, {What::StudyFileCorrected}, {}},
        {"header rate 360", {{file(".ecg"), headerWith("samplingRate", "360")}}, {What::EcgHeaderCorrected},
         {{Field::SamplingRate, "360", 250}}},
        {"header channels 4", {{file(".ecg"), headerWith("channels", "4")}}, {What::EcgHeaderCorrected},
         {{Field::Channels, "4", 2}}},
        {"header zeroed", {{file(".ecg"), std::string(4096, '\0') + ecg.substr(4096)}}, {What::EcgHeaderCorrected},
         {}},
        {"header rate, study file channels",
         {{file(".ecg"), headerWith("samplingRate", "360")},
          {file(".study"), withElement(record, "ECGChannels", "4")}},
         {What::StudyFileCorrected, What::EcgHeaderCorrected},
         {{Field::Channels, "4", 2}}},
        {"three rates, two never written",
         {{file(".ecg"), headerWith("samplingRate", "360")},
          {file(".study"), withElement(record, "ECGSamplingRate", "500")}},
         {What::StudyFileCorrected, What::EcgHeaderCorrected},
         {{Field::SamplingRate, "500", 250}}, nullptr, true},
        {"three rates", {{file(".ecg"), headerWith("samplingRate", "100")},
                         {file(".study"), withElement(record, "ECGSamplingRate", "360")}},
         {}, {}, "frecuencia de muestreo (grabación: 100, archivo de estudio: 360, índice: 250)"},
        {"header zeroed, index channels 4",
         {{file(".ecg"), std::string(4096, '\0') + ecg.substr(4096)}, {studies, withElement(index, "ECGChannels", "4")}},
         {}, {}, "canales (grabación: ninguno, archivo de estudio: 2, índice: 4)"},
    };
    const std::vector<int32_t> stored = storedClasses();
    const std::string beatsBefore = readBytes(file(".beats"));
    const std::string classesBefore = readBytes(file(".class"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.reset();
        for (const Change& change : c.changes)
            change.bytes.empty() ? (void)fs::remove(change.path) : writeBytes(change.path, change.bytes);
        const std::map<std::string, std::string> found = folderFiles();
        db = this->open();

        if (c.told.empty()) {
            try {
                db->openStudy(id);
                ADD_FAILURE() << "opened";
            } catch (const holter::ModelError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refusalNames), std::string::npos) << e.what();
            }
            EXPECT_FALSE(db->isStudyOpen(id));
            db.reset();
            EXPECT_TRUE(folderFiles() == found) << "a refused opening changed a file";
        } else {
            THolterStudy* s = db->openStudy(id);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->signal->channelCount, kChannels);
            EXPECT_EQ(s->signal->samplingRate, kRate);
            EXPECT_EQ(s->signal->resolutionBits, 8);
            expectEveryBeatInItsClass(*s, stored);
            ASSERT_EQ(kinds(*s), c.told);
            const StudyFileNotice& first = s->damagedFiles[0];
            EXPECT_EQ(first.studyId, id);
            EXPECT_EQ(first.format, c.fields);
            EXPECT_TRUE(first.corrected);
            // The copy holds the witness as it was (the header's own bytes).
            for (const StudyFileNotice& n : s->damagedFiles) {
                const auto was = found.find(fs::path(n.file).filename().string());
                if (n.copy.empty()) {
                    EXPECT_EQ(was, found.end()) << "no copy of a file that was there";
                } else if (n.what == What::EcgHeaderCorrected) {
                    EXPECT_TRUE(readBytes(n.copy) == was->second.substr(0, 4096));
                } else {
                    EXPECT_TRUE(readBytes(n.copy) == was->second);
                }
                const std::string text = studyFileNoticeText(n);
                EXPECT_FALSE(text.empty());
                EXPECT_EQ(n.alone, c.alone);
                if (c.alone) {
                    EXPECT_EQ(text.find("coinciden"), std::string::npos) << text;
                    EXPECT_EQ(text.find("los otros dos"), std::string::npos) << text;
                }
            }
            db->closeStudy(s);
            EXPECT_TRUE(readBytes(file(".beats")) == beatsBefore);
            EXPECT_TRUE(readBytes(file(".class")) == classesBefore);
            EXPECT_TRUE(readBytes(file(".ecg")).substr(4096) == ecg.substr(4096));

            // Every witness agrees at the next start, and the next opening
            // finds nothing to tell.
            db.reset();
            db = this->open();
            const StudyData listed = studiesOf(*db)[0];
            EXPECT_EQ(listed.ECGChannels, "2");
            EXPECT_EQ(listed.ECGSamplingRate, "250");
            EXPECT_EQ(listed.ECGResolution, "8");
            s = db->openStudy(id);
            EXPECT_TRUE(s->damagedFiles.empty());
            db->closeStudy(s);
        }
        putBack(index, record, ecg);
        db = this->open();
    }
}

// Two witnesses damaged alike once outvoted the third: the opening took
// their format, and the next edit wrote the beats at that record layout,
// with no copy kept. A value a processed study is never written with (a rate
// other than 100 or 250 Hz, more than three channels) is no witness, so the
// study opens at its written format. Where both damaged values are ones it
// could be written with and the beats or classes do not fit them, which is
// true is in doubt: the opening once still rewrote the class file from beats
// read at the wrong layout and the one right witness to the wrong value;
// now it writes nothing, every edit is refused (a pause removal too) naming
// why and what to do, and with the true format put back the study opens as
// it was.
TEST_F(DamagedFilesTest, TwoWitnessesDamagedAlikeNeverLeadAnEditIntoTheBeats)
{
    using What = StudyFileNotice::What;
    const fs::path studies = folder / "STUDIES";
    struct Case {
        const char* name;
        int rate;  // of the study as it was stored
        std::vector<std::pair<const char*, std::pair<const char*, const char*>>> changes;  // file, tag, value
        int channels;  // as the study opens
        int openRate;
        std::vector<What> told;  // the first notices
    };
    const Case cases[] = {
        {"header and study file 360 Hz", kRate,
         {{".ecg", {"samplingRate", "360"}}, {".study", {"ECGSamplingRate", "360"}}}, kChannels, kRate,
         {What::StudyFileCorrected, What::EcgHeaderCorrected}},
        {"header and index 4 channels", kRate, {{".ecg", {"channels", "4"}}, {"STUDIES", {"ECGChannels", "4"}}},
         kChannels, kRate, {What::IndexCorrected, What::EcgHeaderCorrected}},
        {"study file and index 100 Hz", kRate,
         {{".study", {"ECGSamplingRate", "100"}}, {"STUDIES", {"ECGSamplingRate", "100"}}}, kChannels, 100,
         {What::EcgHeaderCorrected}},
        {"header and study file 250 Hz of a 100 Hz study", 100,
         {{".ecg", {"samplingRate", "250"}}, {".study", {"ECGSamplingRate", "250"}}}, kChannels, kRate,
         {What::IndexCorrected}},
        {"header and study file 1 channel", kRate, {{".ecg", {"channels", "1"}}, {".study", {"ECGChannels", "1"}}}, 1,
         kRate, {What::IndexCorrected}},
        {"header and index 3 channels", kRate, {{".ecg", {"channels", "3"}}, {"STUDIES", {"ECGChannels", "3"}}}, 3,
         kRate, {What::StudyFileCorrected}},
    };
    const int first = id;
    const int slower = processedStudy(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        id = c.rate == kRate ? first : slower;
        db.reset();
        const std::string index = readBytes(studies);
        const std::string record = readBytes(file(".study"));
        const std::string ecg = readBytes(file(".ecg"));
        const std::vector<int32_t> stored = storedClasses();
        const std::map<std::string, std::string> asStored = folderFiles();
        for (const auto& [which, change] : c.changes) {
            const std::string name = which;
            if (name == ".ecg") {
                std::string h = withElement(ecg.substr(0, ecg.find('\0')), change.first, change.second);
                h.resize(4096, '\0');
                writeBytes(file(".ecg"), h + ecg.substr(4096));
            } else if (name == ".study") {
                writeBytes(file(".study"), withElement(record, change.first, change.second));
            } else {
                // Only this study's record in the index.
                const size_t at = index.find("<study id=\"" + std::to_string(id) + "\"");
                const size_t end = index.find("</study>", at);
                writeBytes(studies, index.substr(0, at)
                                        + withElement(index.substr(at, end - at), change.first, change.second)
                                        + index.substr(end));
            }
        }
        const std::map<std::string, std::string> damaged = folderFiles();
        db = this->open();
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->signal->channelCount, c.channels);
        EXPECT_EQ(s->signal->samplingRate, c.openRate);
        const std::vector<What> told = kinds(*s);
        ASSERT_GE(told.size(), c.told.size());
        EXPECT_EQ(std::vector<What>(told.begin(), told.begin() + static_cast<ptrdiff_t>(c.told.size())), c.told);
        const bool written = c.channels == kChannels && c.openRate == c.rate;
        if (written) {
            EXPECT_EQ(kinds(*s), c.told);
            expectEveryBeatInItsClass(*s, stored);
            s->deleteBeat(3);
            db->closeStudy(s);
            EXPECT_EQ(storedClasses()[3], -1);
        } else {
            for (const StudyFileNotice& n : s->damagedFiles)
                if (n.what == c.told[0]) {
                    EXPECT_TRUE(n.formatInDoubt);
                    EXPECT_NE(studyFileNoticeText(n).find("No se cambió ningún archivo"), std::string::npos);
                }
            const std::function<void()> edits[] = {
                [&] { s->deleteBeat(3); },
                [&] { s->undeleteBeat(40); },
                [&] { const int b[] = {5}; s->reclassifyBeats(b, 1, "V"); },
                [&] { s->reclassifyClass(1, "S"); },
                // As a pause removal asks before it stores the report data.
                [&] { s->checkEditable(); },
            };
            // Nor does any save of a file of the study: its record (the
            // state of a reprocessing, the conclusion, the study data, gain
            // and lead names), its events, its report data. One such save
            // once wrote the doubtful format into all three witnesses.
            const std::function<void()> saves[] = {
                [&] { s->status = ACQUIRED_STUDY; db->saveStudy(s); },
                [&] { s->properties["conclusion"] = "Ritmo sinusal"; db->saveStudy(s); },
                [&] { s->properties["comments"] = "otro"; db->saveStudy(s); },
                [&] { s->signal->setRange(-2.0, 2.0); db->saveStudy(s); },
                [&] { s->signal->channels[0]->setName("V5"); db->saveStudy(s); },
                // Taken back as their callers do.
                [&] {
                    s->events->addEvent()->setDescription("Dolor");
                    try {
                        s->events->save();
                    } catch (...) {
                        s->events->removeEvent(s->events->getCount() - 1);
                        throw;
                    }
                },
                [&] {
                    s->reportData->setUserData("comments", "otro");
                    try {
                        s->reportData->save();
                    } catch (...) {
                        s->reportData->removeUserData("comments");
                        throw;
                    }
                },
            };
            std::vector<std::function<void()>> refused(std::begin(edits), std::end(edits));
            refused.insert(refused.end(), std::begin(saves), std::end(saves));
            for (const auto& edit : refused) {
                try {
                    edit();
                    ADD_FAILURE() << "stored";
                } catch (const holter::ModelError& e) {
                    EXPECT_TRUE(std::string_view(e.what()).starts_with(
                        "No se puede corregir el estudio " + std::to_string(id) + ": sus archivos no coinciden en "
                        "el formato de la grabación")) << e.what();
                }
            }
            db->closeStudy(s);
            db.reset();
            EXPECT_TRUE(folderFiles() == damaged) << "an opening in doubt wrote";
        }
        putBack(index, record, ecg);
        if (!written) {
            // The true format back: the study as it was stored, nothing to tell.
            EXPECT_TRUE(folderFiles() == asStored);
            db = this->open();
            s = db->openStudy(id);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->damagedFiles.empty());
            expectEveryBeatInItsClass(*s, stored);
            db->closeStudy(s);
            db.reset();
        }
        for (const auto& [name, bytes] : asStored)
            writeBytes(folder / name, bytes);
        db = this->open();
    }
}

// A per-study file that a copy or a backup may drop: the events file (empty
// on most studies) once stopped the study from opening, and so did the
// class file, which the opening rebuilds from the beats when it is empty.
// Both open now as an empty one would (told, with the beats that lost their
// label), and so does the report data; a study without its beats or its
// recording still does not open, and its opening changes no file.
TEST_F(DamagedFilesTest, AMissingEventsClassOrReportFileOpensAsAnEmptyOne)
{
    using What = StudyFileNotice::What;
    struct Case {
        const char* name;
        const char* extension;
        int status;
        std::vector<What> told;  // empty: the opening fails
    };
    const Case cases[] = {
        {"events", ".events", PROCESSED_STUDY, {What::EventsFileMissing}},
        {"events, acquired", ".events", ACQUIRED_STUDY, {What::EventsFileMissing}},
        {"classes", ".class", PROCESSED_STUDY, {What::ClassFileMissing}},
        {"report", ".report", PROCESSED_STUDY, {What::ReportFileMissing}},
        {"beats", ".beats", PROCESSED_STUDY, {}},
        {"recording", ".ecg", PROCESSED_STUDY, {}},
    };
    const std::vector<int32_t> stored = storedClasses();
    // The beats of the classes above 0: every one of them loses its label.
    const int labelled = static_cast<int>(std::count_if(stored.begin(), stored.end(), [](int32_t c) { return c > 0; }));
    std::map<std::string, std::string> files = folderFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.reset();
        for (const auto& [name, bytes] : files)
            writeBytes(folder / name, bytes);
        if (c.status != PROCESSED_STUDY) {
            // Acquired alike in both witnesses, and with no processing on
            // the disk (one would be kept aside and told).
            writeBytes(folder / "STUDIES", withElement(files["STUDIES"], "status", "ACQUIRED_STUDY"));
            const std::string own = file(".study").filename().string();
            writeBytes(file(".study"), withElement(files[own], "status", "ACQUIRED_STUDY"));
            writeBytes(file(".beats"), "");
            fs::remove(file(".class"));
        }
        fs::remove(file(c.extension));
        const std::map<std::string, std::string> before = folderFiles();
        db = this->open();

        if (c.told.empty()) {
            EXPECT_THROW(db->openStudy(id), holter::FileError);
            db.reset();
            EXPECT_TRUE(folderFiles() == before) << "a failed opening changed a file";
            continue;
        }
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(kinds(*s), c.told);
        const StudyFileNotice& notice = s->damagedFiles[0];
        EXPECT_EQ(notice.file, file(c.extension).string());
        EXPECT_TRUE(notice.copy.empty());
        EXPECT_FALSE(studyFileNoticeText(notice).empty());
        EXPECT_TRUE(fs::exists(file(c.extension)));
        if (c.status == PROCESSED_STUDY) {
            expectEveryBeatInItsClass(*s, stored);
        }
        if (c.told[0] == What::ClassFileMissing) {
            EXPECT_EQ(notice.beats, labelled);
            EXPECT_EQ(notice.classes, 10);
            for (TBeatClass* cls = s->classification->getFirstClass(); cls; cls = s->classification->getNextClass()) {
                EXPECT_EQ(cls->typeCode, 4) << cls->id;
            }
        }
        if (c.told[0] == What::EventsFileMissing) {
            EXPECT_EQ(s->events->getCount(), 0);
        }
        db->closeStudy(s);
        s = db->openStudy(id);
        EXPECT_TRUE(s->damagedFiles.empty());
        db->closeStudy(s);
    }
}

// A beats file whose size is no whole number of records (or more than the
// recording can hold) may have been read with the wrong layout: it is told
// and never written, even where its beats name classes the class file
// lacks (those come back from the beats) or a number below -1 (listed as
// deleted, as it reads).
TEST_F(DamagedFilesTest, ABeatsFileOfTheWrongSizeIsToldAndNeverWritten)
{
    std::string beats = readBytes(file(".beats"));
    putI32(beats, 3 * kBeatRecord + 16, 77);
    putI32(beats, 5 * kBeatRecord + 16, -1744830416);
    beats += std::string(50, '\x01');
    writeBytes(file(".beats"), beats);
    std::vector<int32_t> stored = storedClasses();

    THolterStudy* s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    expectEveryBeatInItsClass(*s, stored);
    ASSERT_NE(s->classification->getClass(77), nullptr);
    EXPECT_EQ(s->classification->getClass(77)->getBeatCount(), 1);
    ASSERT_EQ(kinds(*s), (std::vector<StudyFileNotice::What>{StudyFileNotice::BeatsSizeDamaged,
                                                             StudyFileNotice::ClassesRebuilt}));
    EXPECT_EQ(s->damagedFiles[0].file, file(".beats").string());
    EXPECT_EQ(s->damagedFiles[0].beats, 145);
    const std::vector<int>& deleted = s->classification->getDeletedBeatsClass()->beatIndices;
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), 5), deleted.end());
    TBeat fifth;
    ASSERT_TRUE(s->beats->getBeat(5, fifth));
    EXPECT_FALSE(fifth.valid);
    db->closeStudy(s);
    EXPECT_TRUE(readBytes(file(".beats")) == beats);
}

// The removed pauses once read "nan" as a time: it matched every pause and
// kept every new removal out. Only finite times inside the recording are
// read; anything else is told, the report data kept aside first, and a new
// removal is stored.
TEST_F(DamagedFilesTest, RemovedPausesHoldOnlyTimesOfTheRecording)
{
    struct Case {
        const char* text;
        std::set<double> read;
        bool damaged;
    };
    const Case cases[] = {
        {"12.5;33.3", {12.5, 33.3}, false}, {"nan", {}, true},          {"inf;12.5", {12.5}, true},
        {"-1;12.5", {12.5}, true},          {"1e9;12.5", {12.5}, true}, {"12.5;abc", {12.5}, true},
        {"12.5;;33.3", {12.5, 33.3}, true}, {"-nan;nan", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            THolterStudy* s = db->openStudy(id);
            s->reportData->setUserData("analysis/removedPauses", c.text);
            s->reportData->save();
            db->closeStudy(s);
        }
        const std::string report = readBytes(file(".report"));
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(holter::removedPauses(*s->reportData), c.read);
        if (c.damaged) {
            ASSERT_EQ(kinds(*s), std::vector<StudyFileNotice::What>{StudyFileNotice::RemovedPausesDamaged});
            EXPECT_EQ(s->damagedFiles[0].file, file(".report").string());
            EXPECT_EQ(readBytes(s->damagedFiles[0].copy), report);
            fs::remove(s->damagedFiles[0].copy);
        } else {
            EXPECT_TRUE(s->damagedFiles.empty());
        }
        // A removal after the opening is stored.
        std::set<double> more = holter::removedPauses(*s->reportData);
        more.insert(99.2);
        holter::setRemovedPauses(*s->reportData, more);
        s->reportData->save();
        db->closeStudy(s);
        s = db->openStudy(id);
        EXPECT_TRUE(holter::removedPauses(*s->reportData).contains(99.2));
        EXPECT_TRUE(s->damagedFiles.empty());
        db->closeStudy(s);
    }
}

// An events file of random bytes once read as thousands of events, and a
// huge one was read whole: records that are no events are passed over, the
// file is read only as far as a recording of this length can have events,
// and either is told with the file kept aside.
TEST_F(DamagedFilesTest, EventFilesHoldOnlyEventsOfTheRecording)
{
    auto record = [](double start, double length, const std::string& text) {
        std::string r(TRawFileHolterEventList::kRecordSize, '\0');
        std::memcpy(r.data(), &start, 8);
        std::memcpy(r.data() + 8, &length, 8);
        std::memcpy(r.data() + 16, text.data(), text.size());
        r[272] = 1;
        return r;
    };
    std::mt19937 random(70);
    std::string noise(2 << 20, '\0');
    for (char& b : noise)
        b = static_cast<char>(random());
    const std::string good = record(10.0, 5.0, "Dolor") + record(60.0, 2.0, "Mareo");
    struct Case {
        const char* name;
        std::string bytes;  // empty: a sparse file of 200 MB of zeros
        int events;
        bool damaged;
    };
    const Case cases[] = {
        {"two events", good, 2, false},
        {"random bytes", noise, 0, true},
        {"a record of NaN between two events", record(10.0, 5.0, "Dolor")
                                                   + record(std::numeric_limits<double>::quiet_NaN(), 1.0, "x")
                                                   + record(60.0, 2.0, "Mareo"), 2, true},
        {"a start after the recording", good + record(500.0, 1.0, "tarde"), 2, true},
        {"a description that is no text", good + record(30.0, 1.0, "a\x01\x02"), 2, true},
        {"200 MB of zeros", "", static_cast<int>(TRawFileHolterEventList::mostEvents(120.0)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty()) {
            writeBytes(file(".events"), "");
            fs::resize_file(file(".events"), 200u << 20);
        } else {
            writeBytes(file(".events"), c.bytes);
        }
        THolterStudy* s = db->openStudy(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->events->getCount(), c.events);
        if (c.damaged) {
            ASSERT_EQ(kinds(*s), std::vector<StudyFileNotice::What>{StudyFileNotice::Damaged});
            EXPECT_EQ(s->damagedFiles[0].file, file(".events").string());
            EXPECT_EQ(fs::file_size(s->damagedFiles[0].copy), c.bytes.empty() ? 200u << 20 : c.bytes.size());
            fs::remove(s->damagedFiles[0].copy);
        } else {
            EXPECT_TRUE(s->damagedFiles.empty());
        }
        db->closeStudy(s);
    }
}

// An ECG file cut under a processed study once opened silently: the beats
// past its end are told (and kept).
TEST_F(DamagedFilesTest, ACutRecordingIsTold)
{
    const std::string ecg = readBytes(file(".ecg"));
    writeBytes(file(".ecg"), ecg.substr(0, 4096 + 60 * kRate * kChannels));
    THolterStudy* s = db->openStudy(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->beats->getCount(), 145);
    ASSERT_EQ(kinds(*s), std::vector<StudyFileNotice::What>{StudyFileNotice::RecordingCut});
    EXPECT_EQ(s->damagedFiles[0].file, file(".ecg").string());
    EXPECT_EQ(s->damagedFiles[0].beats, 145 - 74);  // the beats after 60 s
    db->closeStudy(s);
}

// Deleting a study takes the copies its openings kept aside; a recording
// kept aside under its number, and another study's copies, stay.
TEST_F(DamagedFilesTest, DeletingAStudyRemovesItsCopiesAside)
{
    const int other = processedStudy();
    std::vector<fs::path> gone;
    for (const char* name : {".class.bad", ".class.bad.1", ".beats.bad", ".events.bad", ".report.bad.12"})
        gone.push_back(fs::path(file(".study")).replace_extension(name));
    std::vector<fs::path> kept = {fs::path(file(".study")).replace_extension(".ecg.bad"),
                                  fs::path(file(".study")).replace_extension(".class.bad.x"),
                                  db->studyFilePath(other, ".class.bad")};
    for (const auto& list : {gone, kept})
        for (const fs::path& p : list)
            writeBytes(p, "copy");
    db->deleteStudy(id);
    for (const fs::path& p : gone)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
}

// An archive load killed after its ECG was moved in, before its study
// record: the files of a number without a study record were never a study
// (its record comes first), and are moved out of the folder at the next
// start and told, whatever their age; before, they stayed unlisted through
// every start.
TEST_F(DamagedFilesTest, AnArchiveLoadCutShortLeavesNoUnlistedFiles)
{
    const fs::path zip = dir.path() / "study.zip";
    db->saveStudyArchive(id, zip.string());
    db.reset();
    const std::string studies = readBytes(folder / "STUDIES");
    const std::string patients = readBytes(folder / "PATIENTS");
    const fs::file_time_type indexTime = fs::last_write_time(folder / "STUDIES");
    db = open();
    const int loaded = db->loadStudyArchive(zip.string());
    db.reset();
    // As the kill left them: the record not yet in, the tables as before
    // (older than the files the load moved in).
    fs::remove(studyFile(loaded, ".study"));
    writeBytes(folder / "STUDIES", studies);
    writeBytes(folder / "PATIENTS", patients);
    fs::last_write_time(folder / "STUDIES", indexTime - std::chrono::hours(1));

    db = open();
    std::vector<std::string> moved;
    for (const fs::path& p : db->movedAtStartUp())
        moved.push_back(p.filename().string());
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> expected;
    for (const char* extension : {".beats", ".class", ".ecg", ".events", ".report"})
        expected.push_back(studyFile(loaded, extension).filename().string());
    EXPECT_EQ(moved, expected);
    for (const char* extension : {".ecg", ".beats"})
        EXPECT_FALSE(fs::exists(studyFile(loaded, extension)));
    EXPECT_EQ(studiesOf(*db).size(), 1u);
    db.reset();
    db = open();
    EXPECT_TRUE(db->movedAtStartUp().empty());
}

// The database refuses to delete a patient whom a study refers to; once the
// study is gone, the patient can go.
TEST_F(DamagedFilesTest, APatientWithStudiesIsNotDeleted)
{
    const int patient = studiesOf(*db)[0].patientId;
    EXPECT_THROW(db->deletePatient(patient), holter::ModelError);
    PatientData p;
    EXPECT_TRUE(db->findPatient(patient, p));
    db->deleteStudy(id);
    db->deletePatient(patient);
    EXPECT_FALSE(db->findPatient(patient, p));
}

// A patient record whose number does not read once dropped the patient
// without a word: the start tells it, keeps the table as it was, and brings
// the patient of a study back from its recording's header.
TEST_F(DamagedFilesTest, ADamagedPatientRecordIsToldAndItsPatientComesBack)
{
    const int patient = studiesOf(*db)[0].patientId;
    db.reset();
    std::string table = readBytes(folder / "PATIENTS");
    const std::string number = "id=\"" + std::to_string(patient) + "\"";
    table.replace(table.find(number), number.size(), "id=\"2x\"");
    writeBytes(folder / "PATIENTS", table);

    db = open();
    const auto& notice = db->damagedPatientTableAtStartUp();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->recovered, 1);
    EXPECT_EQ(readBytes(notice->copy), table);
    PatientData p;
    ASSERT_TRUE(db->findPatient(patient, p));
    EXPECT_EQ(p.name, "Ana");
    db.reset();
    db = open();
    EXPECT_FALSE(db->damagedPatientTableAtStartUp().has_value());
}

} // namespace
