#include "processing/processingRun.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "processing/ecgFilter.h"
#include "support/acquiredStudy.h"
#include "support/oneThreadAtATime.h"
#include "support/database.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ProcessingSpan, LimitsOfTheFixedSpansAndSelections)
{
    using R = TProcessingRun;
    struct Case {
        R::Span span;
        double start, end, duration;
        int hours;
        double expected;
    };
    const double h = 3600.0;
    const Case cases[] = {
        // 0 and 0: the whole recording, up to the limits.
        {R::Span24, 0, 0, 20 * h, 20, 20 * h},
        {R::Span48, 0, 0, 20 * h, 20, 20 * h},
        {R::Span24, 0, 0, 24 * h, 24, 24 * h},
        // Past 24 whole hours, "24 hs." stops at 24 hours.
        {R::Span24, 0, 0, 24 * h + 600, 25, 24 * h},
        {R::Span24, 0, 0, 25.5 * h, 26, 24 * h},
        {R::Span48, 0, 0, 25.5 * h, 26, 25.5 * h},
        {R::Span48, 0, 0, 50 * h, 50, 172800},
        {R::Span24, 0, 0, 50 * h, 50, 24 * h},
        // A selection longer than 48 hours keeps 48 from its start.
        {R::SpanSelection, 1, 50 * h - 1, 50 * h, 50, 1 + 172800},
        {R::SpanSelection, 100, 2000, 50 * h, 50, 2000},
        // A selection reaching past the recording stops at its end.
        {R::SpanSelection, 1, 2000, 40, 1, 40},
        {R::SpanSelection, 1, 60 * h, 50 * h, 50, 1 + 172800},
        {R::SpanSelection, 30 * h, 60 * h, 50 * h, 50, 50 * h},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(R::spanEnd(c.span, c.start, c.end, c.duration, c.hours), c.expected)
            << c.span << " " << c.start << ".." << c.end << " of " << c.duration;
}

// Records the stages and progress a run reports; cancels at a given percent.
struct Recorder : IProcessingRunObserver {
    void stageStarted(Stage stage) override { stages.push_back(stage); }
    void progress(Stage stage, int percent) override
    {
        (stage == Detecting ? detecting : labelling).push_back(percent);
        if (stage == Detecting && run && percent >= cancelAt)
            run->requestCancel();
    }
    void failed(const std::string& message) override { failures.push_back(message); }

    TProcessingRun* run = nullptr;
    int cancelAt = 1000;
    std::vector<Stage> stages;
    std::vector<int> detecting, labelling;
    std::vector<std::string> failures;
};

// A beat list whose writes start failing after a number of beats.
struct FailingBeatList : TBeatList {
    FailingBeatList(TBeatList& inner, int failAfter) : inner(inner), failAfter(failAfter) {}
    int getCount() override { return inner.getCount(); }
    bool getBeat(int i, TBeat& b) override { return inner.getBeat(i, b); }
    bool getNextBeat(int i, TBeat& b) override { return inner.getNextBeat(i, b); }
    bool getPreviousBeat(int i, TBeat& b) override { return inner.getPreviousBeat(i, b); }
    bool getFirstBeat(TBeat& b) override { return inner.getFirstBeat(b); }
    bool getLastBeat(TBeat& b) override { return inner.getLastBeat(b); }
    int addBeat(const TBeat& b) override
    {
        if (inner.getCount() >= failAfter)
            throw holter::FileError("error writing file");
        return inner.addBeat(b);
    }
    void updateBeat(const TBeat& b) override { inner.updateBeat(b); }
    void markDeleted(int i) override { inner.markDeleted(i); }
    void markUndeleted(int i) override { inner.markUndeleted(i); }

    TBeatList& inner;
    int failAfter;
};

struct ProcessingRunTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};

    THolterStudy* newStudy(int rate, double seconds) { return newAcquiredStudy(db, rate, seconds); }

    static std::string fileBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

};

TEST_F(ProcessingRunTest, ResampledRecordingIsDetectedClassifiedAndLabelled)
{
    THolterStudy* study = newStudy(360, 120.0);
    TProcessingRun run(study);
    Recorder recorder;
    ASSERT_TRUE(run.run(&recorder));
    EXPECT_TRUE(recorder.failures.empty());

    using S = IProcessingRunObserver::Stage;
    EXPECT_EQ(recorder.stages, (std::vector<S>{S::Detecting, S::Labelling, S::Finishing}));
    ASSERT_FALSE(recorder.detecting.empty());
    EXPECT_EQ(recorder.detecting.back(), 100);
    for (size_t i = 1; i < recorder.detecting.size(); ++i)
        EXPECT_LE(recorder.detecting[i - 1], recorder.detecting[i]);
    ASSERT_FALSE(recorder.labelling.empty());
    EXPECT_EQ(recorder.labelling.front(), 0);
    EXPECT_DOUBLE_EQ(run.endTime, study->signal->getDuration());

    // 360 Hz, 10.5 blocks, all of it read: a beat every 0.8 s from 0.5 s, the
    // last one unreported (no successor).
    const int beats = study->beats->getCount();
    EXPECT_GE(beats, 147);
    EXPECT_LE(beats, 149);
    TBeat last;
    ASSERT_TRUE(study->beats->getLastBeat(last));
    EXPECT_GT(last.getChannelValue(0, TChannelMeasure::Fiducial), 118.0);
    EXPECT_EQ(classifiedBeats(study), beats);
    const TBeatClass* largest = largestClass(*study->classification);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->label, "N");

    // The run leaves state and saving to its caller.
    EXPECT_EQ(study->status, ACQUIRED_STUDY);
    TProcessingRun::markProcessed(db, *study);
    StudyData record;
    ASSERT_TRUE(db.firstStudy(record));
    EXPECT_EQ(record.status, PROCESSED_STUDY);
    // A study stored as processed has its labelled classes on disk too, not
    // only once it is closed.
    const auto classFile = db.studyFilePath(study->id, ".class");
    const std::string marked = fileBytes(classFile);
    db.closeStudy(study);
    EXPECT_EQ(marked, fileBytes(classFile));
}

// A thread per lead finds what one thread finds: the same beats file and
// class file byte for byte, on recordings with mixed beat shapes, noise
// bursts, a lead that goes flat and one that fails to the recording's end,
// at 250 Hz and resampled from 360 Hz.
TEST_F(ProcessingRunTest, ThreadPerLeadGivesTheFilesOfOneThread)
{
    struct Case {
        int rate, leads;
    };
    for (const Case c : {Case{250, 2}, Case{360, 3}, Case{250, 1}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.leads) + " leads");
        std::vector<synth::Beat> beats;
        const synth::Shape shapes[] = {synth::Shape::Normal, synth::Shape::Normal, synth::Shape::Normal,
                                       synth::Shape::QS, synth::Shape::Normal, synth::Shape::RS,
                                       synth::Shape::Normal, synth::Shape::Spike};
        double t = 0.6;
        for (int k = 0; t < 170.0; ++k) {
            beats.push_back({t, shapes[k % 8]});
            t += k % 8 == 2 ? 0.5 : (k % 8 == 3 ? 1.1 : 0.8);
        }
        synth::Options o;
        o.rate = c.rate;
        o.leads = c.leads;
        o.seconds = 172.0;
        o.noiseSteps = 1.5;
        o.bursts = {{0, 40.0, 6.0}, {-1, 100.0, 3.0}};
        o.flats = {{c.leads - 1, 60.0, 20.0}, {0, 165.0, 7.0}};
        const std::string frames = synth::interleave(synth::render(beats, o));

        std::string files[2][2];
        for (int threaded = 0; threaded < 2; ++threaded) {
            THolterStudy* study = newStudyWithFrames(db, c.rate, c.leads, frames);
            TProcessingRun run(study);
            run.parallelLeads = threaded == 1;
            ASSERT_TRUE(run.run(nullptr));
            EXPECT_GT(study->beats->getCount(), 150);
            TProcessingRun::markProcessed(db, *study);
            const int id = study->id;
            db.closeStudy(study);
            files[threaded][0] = fileBytes(db.studyFilePath(id, ".beats"));
            files[threaded][1] = fileBytes(db.studyFilePath(id, ".class"));
        }
        EXPECT_TRUE(files[0][0] == files[1][0]) << "beats file";
        EXPECT_TRUE(files[0][1] == files[1][1]) << "class file";
    }
}

// The lead threads read the recording while the merge's classes read it
// for their templates: never at the same time.
TEST_F(ProcessingRunTest, TheRecordingIsReadByOneThreadAtATime)
{
    synth::Options o;
    o.leads = 3;
    o.seconds = 300.0;
    o.noiseSteps = 1.0;
    THolterStudy* study = newStudyWithFrames(db, 250, 3, synth::interleave(synth::render(synth::regular(0.5, 0.8, o.seconds), o)));
    auto* stored = study->signal;
    OneThreadAtATime guarded(db.studyFilePath(study->id, ".ecg"), 3);
    ASSERT_EQ(guarded.getSampleCount(), stored->getSampleCount());
    study->signal = &guarded;
    study->classification->signal = &guarded;
    TProcessingRun run(study);
    const bool completed = run.run(nullptr);
    study->signal = stored;
    study->classification->signal = stored;
    EXPECT_TRUE(completed);
    EXPECT_FALSE(guarded.overlapped);
    db.closeStudy(study);
}

// A Cancel asked for before the worker reaches the run is not lost: the run
// detects nothing and answers cancelled.
TEST_F(ProcessingRunTest, ACancelBeforeTheRunStartsIsHonoured)
{
    THolterStudy* study = newStudy(250, 120.0);
    TProcessingRun run(study);
    run.requestCancel();
    Recorder recorder;
    EXPECT_FALSE(run.run(&recorder));
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_TRUE(recorder.detecting.empty());
    EXPECT_EQ(study->beats->getCount(), 0);
    db.closeStudy(study);
}

TEST_F(ProcessingRunTest, CancelledRunLabelsWhatWasDetected)
{
    THolterStudy* study = newStudy(250, 120.0);
    TProcessingRun run(study);
    Recorder recorder;
    recorder.run = &run;
    recorder.cancelAt = 20;
    EXPECT_FALSE(run.run(&recorder));
    EXPECT_TRUE(run.isCancelRequested());
    EXPECT_LT(recorder.detecting.back(), 100);

    using S = IProcessingRunObserver::Stage;
    EXPECT_EQ(recorder.stages, (std::vector<S>{S::Detecting, S::Labelling, S::Finishing}));
    const int beats = study->beats->getCount();
    EXPECT_GT(beats, 10);
    EXPECT_LT(beats, 100);
    EXPECT_EQ(classifiedBeats(study), beats);
    db.closeStudy(study);
}

TEST_F(ProcessingRunTest, AnErrorWhileDetectingEndsTheRunAndKeepsWhatWasMade)
{
    THolterStudy* study = newStudy(250, 120.0);
    TBeatList* stored = study->beats;
    FailingBeatList failing(*stored, 20);
    study->beats = &failing;
    TProcessingRun run(study);
    Recorder recorder;
    const bool completed = run.run(&recorder);
    study->beats = stored;

    EXPECT_FALSE(completed);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0], "Error durante el procesamiento: No se pudo escribir el archivo");
    // No labelling after the failure; the beats written so far stay.
    using S = IProcessingRunObserver::Stage;
    EXPECT_EQ(recorder.stages, std::vector<S>{S::Detecting});
    EXPECT_EQ(stored->getCount(), 20);
    db.closeStudy(study);
}

// A recording whose file loses its samples while the study is open (a
// network drive gone, a disk fault) fails the run with the file's message;
// zeros would pass for a flat line of the patient's ECG.
TEST_F(ProcessingRunTest, AnUnreadableRecordingFailsTheRunWithItsMessage)
{
    THolterStudy* study = newStudy(250, 120.0);
    const auto ecg = db.studyFilePath(study->id, ".ecg");
    std::filesystem::resize_file(ecg, 4096 + 2 * 4096 * 2);  // two of seven blocks left
    TProcessingRun run(study);
    Recorder recorder;
    EXPECT_FALSE(run.run(&recorder));
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0], "Error durante el procesamiento: No se pudo leer el archivo");
    db.closeStudy(study);
}

TEST_F(ProcessingRunTest, SelectionIsProcessedFromItsStart)
{
    THolterStudy* study = newStudy(250, 120.0);
    TProcessingRun run(study);
    run.span = TProcessingRun::SpanSelection;
    run.startTime = 40.0;
    run.endTime = 80.0;
    ASSERT_TRUE(run.run(nullptr));
    TBeat first, last;
    ASSERT_TRUE(study->beats->getFirstBeat(first));
    ASSERT_TRUE(study->beats->getLastBeat(last));
    // Whole blocks: detection starts at the block holding the start; no
    // beat after the selection's end is kept.
    EXPECT_GE(first.time, 32.0);
    EXPECT_LE(last.getChannelValue(0, TChannelMeasure::Fiducial), 80.0);
    EXPECT_GT(last.getChannelValue(0, TChannelMeasure::Fiducial), 79.0);
    db.closeStudy(study);
}

// A recording whose end falls inside a block: the partial last block is
// read, shown and searched like the others, and nothing is found past the
// last sample.
TEST_F(ProcessingRunTest, TheLastPartialBlockIsShownAndSearched)
{
    const int samples = 3 * 4096 + 700; // 51.95 s, beats every 0.8 s to 51.7 s
    const double seconds = samples / 250.0;
    synth::Options o;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    const auto leads = synth::render(synth::regular(0.5, 0.8, seconds), o);
    THolterStudy* study = newStudyWithFrames(db, 250, 2, synth::interleave(leads));
    ASSERT_EQ(study->signal->getSampleCount(), samples);

    // Read, and through the display's filter chain shown, to the last sample.
    {
        TECGFilter shown(study->signal, TECGFilterSettings{});
        std::vector<double> stored(700), display(700);
        for (int c = 0; c < 2; ++c) {
            study->signal->getSamples(c, 3 * 4096, 700, stored.data());
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ(stored[i], leads[c][3 * 4096 + i]) << c << " " << i;
            shown.output->getSamples(c, 3 * 4096, 700, display.data());
            // The R wave at 51.7 s stands out of the filtered strip.
            EXPECT_GT(*std::max_element(display.begin() + 500, display.end()), 30.0) << c;
        }
    }

    TProcessingRun run(study);
    ASSERT_TRUE(run.run(nullptr));
    EXPECT_DOUBLE_EQ(run.endTime, seconds);
    // The beat at 50.9 s, in the last two seconds, is found (the one at
    // 51.7 s has no successor to report it); nothing past the end.
    bool nearEnd = false;
    TBeat beat;
    for (int i = 0; study->beats->getBeat(i, beat); ++i) {
        const double t = beat.getChannelValue(0, TChannelMeasure::Fiducial);
        EXPECT_LT(t, seconds);
        nearEnd = nearEnd || std::fabs(t - 50.9) < 0.05;
    }
    EXPECT_TRUE(nearEnd);
    EXPECT_EQ(classifiedBeats(study), study->beats->getCount());
    db.closeStudy(study);
}

} // namespace
