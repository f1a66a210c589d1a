/*
 * Tests for how the raw-file Holter database builds and reopens its parts. A signal's gain range,
 * resolution, rate and channel names come from a study record. Bad records and missing files must
 * throw. Beat, class and event files are made and reopened. New report data takes its options from
 * the defaults. Each test gets a fresh fixture: a temporary folder, a database rooted at its
 * HOLTER.DB subfolder with an ini file beside it, and the path of one ECG file inside that folder.
 */
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "support/database.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace holter;

namespace {

struct ComponentsTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path folder = dir.path() / "HOLTER.DB";
    // The database is built in the member initialisers after folder, so it relies on folder being
    // declared before it.
    std::unique_ptr<TRawFileHolterDatabase> db
        = std::make_unique<TRawFileHolterDatabase>(folder, dir.path() / "holter.ini");
    std::string ecg = (folder / "00000001.ecg").string();

    // Builds a record with a fixed 250 Hz rate and 8-bit resolution, so each case varies only the
    // channel count, the channel names and the gain text.
    static StudyData record(const char* channels, const char* names, const char* gainMin, const char* gainMax)
    {
        StudyData d;
        d.ECGChannels = channels;
        d.ECGSamplingRate = "250";
        d.ECGResolution = "8";
        d.ECGChannelNames = names;
        d.ECGGainMin = gainMin;
        d.ECGGainMax = gainMax;
        return d;
    }
};

TEST_F(ComponentsTest, SignalRangeResolutionAndNames)
{
    struct Case {
        const char* gainMin;
        const char* gainMax;
        double min, max;
    };
    // Zero, empty or unparsable limits fall back to -4 or 4, and a trailing unit is ignored. For
    // example, "-2.5"/"0" gives -2.5..4.0, and "0.00"/"1.5mV" gives -4.0..1.5.
    for (const Case& c : {Case{"-2.5", "2.5", -2.5, 2.5}, Case{"-2.5", "0", -2.5, 4.0}, Case{"", "", -4.0, 4.0},
                          Case{"0.00", "1.5mV", -4.0, 1.5}}) {
        SCOPED_TRACE(std::string(c.gainMin) + " / " + c.gainMax);
        auto s = db->createSignal(ecg, record("2", "", c.gainMin, c.gainMax));
        EXPECT_DOUBLE_EQ(s->minValue, c.min);
        EXPECT_DOUBLE_EQ(s->maxValue, c.max);
        EXPECT_EQ(s->resolutionBits, 8);
        // The LSB is the span over 2^8 steps, e.g. (2.5 - -2.5) / 256 = 5/256 for the first case.
        EXPECT_DOUBLE_EQ(s->lsb, (c.max - c.min) / 256);
        EXPECT_EQ(s->samplingRate, 250);
        EXPECT_EQ(fs::file_size(ecg), 4096u);
    }

    struct Names {
        const char* text;
        std::vector<std::string> expected;
    };
    // Names use "index=name;" with zero-based indexes. An index beyond the channel count, such as
    // 5 for two channels, is ignored, and unnamed channels keep the default "Canal N".
    for (const Names& n : {Names{"1=V5;", {"Canal 1", "V5"}}, Names{"0=I;1=II;", {"I", "II"}},
                           Names{"5=X;", {"Canal 1", "Canal 2"}}, Names{"", {"Canal 1", "Canal 2"}}}) {
        SCOPED_TRACE(n.text);
        auto s = db->openSignal(ecg, record("2", n.text, "", ""));
        ASSERT_EQ(s->channelCount, 2);
        EXPECT_EQ(s->channels[0]->getName(), n.expected[0]);
        EXPECT_EQ(s->channels[1]->getName(), n.expected[1]);
    }
}

TEST_F(ComponentsTest, DefaultNamesFollowTheLanguage)
{
    i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    // The signal is made under English and checked under Spanish. This shows that default names
    // are fixed when the signal is created, not looked up on each read.
    i18n::setLanguage("en");
    auto s = db->createSignal(ecg, record("3", "2=V1;", "", ""));
    i18n::setLanguage("es");
    EXPECT_STREQ(s->channels[0]->getName(), "Channel 1");
    EXPECT_STREQ(s->channels[1]->getName(), "Channel 2");
    EXPECT_STREQ(s->channels[2]->getName(), "V1");
}

TEST_F(ComponentsTest, BadRecordsAndMissingFilesFailCleanly)
{
    EXPECT_THROW(db->openSignal((folder / "missing.ecg").string(), record("2", "", "", "")), FileError);
    // Channel counts of zero, empty, 5 or non-numeric are all rejected.
    for (const char* channels : {"0", "", "5", "x"})
        EXPECT_THROW(db->createSignal(ecg, record(channels, "", "", "")), ModelError) << channels;
    // Rate 1 would give class templates of no samples and abort the program.
    for (const char* rate : {"", "1", "10001"}) {
        StudyData bad = record("2", "", "", "");
        bad.ECGSamplingRate = rate;
        EXPECT_THROW(db->createSignal(ecg, bad), ModelError) << rate;
        EXPECT_THROW(db->openSignal(ecg, bad), ModelError) << rate;
    }
    for (const char* resolution : {"0", "", "31", "2000"}) {
        StudyData bad = record("2", "", "", "");
        bad.ECGResolution = resolution;
        EXPECT_THROW(db->createSignal(ecg, bad), ModelError) << resolution;
    }
    // The minimum gain must be strictly below the maximum. Both an inverted range (3 > 2) and an
    // equal one (-2 == -2) throw.
    EXPECT_THROW(db->createSignal(ecg, record("2", "", "3", "2")), ModelError);
    EXPECT_THROW(db->createSignal(ecg, record("2", "", "-2", "-2")), ModelError);

    auto s = db->createSignal(ecg, record("1", "", "", ""));
    EXPECT_THROW(db->openBeatList(s.get(), (folder / "none.beats").string()), FileError);
    EXPECT_THROW(db->openEventList(s.get(), (folder / "none.events").string()), FileError);
}

TEST_F(ComponentsTest, BeatClassAndEventFilesAreMadeAndReopened)
{
    auto s = db->createSignal(ecg, record("2", "", "", ""));
    const std::string beats = (folder / "00000001.beats").string();
    const std::string classes = (folder / "00000001.class").string();
    const std::string events = (folder / "00000001.events").string();
    // Stale bytes are placed first so the later size check shows that createBeatList truncates an
    // existing file.
    writeBytes(beats, "old");
    {
        auto list = db->createBeatList(s.get(), beats);
        EXPECT_EQ(list->getCount(), 0);
        auto cls = db->createClassification(s.get(), list.get(), classes);
        cls->save();
        auto ev = db->createEventList(s.get(), events);
        ev->addEvent();
        ev->save();
    }
    EXPECT_EQ(fs::file_size(beats), 0u);
    auto list = db->openBeatList(s.get(), beats);
    EXPECT_EQ(list->getCount(), 0);
    auto cls = db->openClassification(s.get(), list.get(), classes);
    EXPECT_EQ(cls->getClassCount(), 0);
    EXPECT_NE(cls->getDeletedBeatsClass(), nullptr);
    EXPECT_EQ(db->openEventList(s.get(), events)->getCount(), 1);
    // A missing class file throws even when the beat list it refers to is valid.
    EXPECT_THROW(db->openClassification(s.get(), list.get(), (folder / "none.class").string()), FileError);
}

TEST_F(ComponentsTest, NewReportDataCopiesTheDefaultOptions)
{
    db->setDefaultReportOption("printBPMGraphic", "false");
    db->setDefaultReportOption("fullDisclosureStartTime", "08:30");
    // An unknown key is accepted as a default but never copied into reports, so it reads back as
    // empty.
    db->setDefaultReportOption("notAPrintOption", "x");
    const std::string path = (folder / "00000001.report").string();
    db->createReportData(path);
    // The report stays "false" because createReportData copies the defaults at creation time.
    db->setDefaultReportOption("printBPMGraphic", "true"); // later changes do not reach it

    auto report = db->openReportData(path);
    EXPECT_EQ(report->getOption("printBPMGraphic"), "false");
    EXPECT_EQ(report->getOption("fullDisclosureStartTime"), "08:30");
    EXPECT_EQ(report->getOption("notAPrintOption"), "");
    // All 24 are stored, even those at their built-in default.
    const std::string bytes = readBytes(path);
    for (const char* key : kPrintOptionKeys)
        EXPECT_NE(bytes.find(std::string("key=\"") + key + "\""), std::string::npos) << key;
    // Only the exact key names are written, so a similarly named key must not appear.
    EXPECT_EQ(bytes.find("fullDisclosureStartDateTime"), std::string::npos);
}

} // namespace
