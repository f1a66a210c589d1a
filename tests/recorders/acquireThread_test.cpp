#include "recorders/acquireThread.h"

#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "platform/fakeClock.h"
#include "recorders/lptSource.h"
#include "recorders/rawFileSource.h"
#include "recorders/scriptedSource.h"
#include "support/acquiredStudy.h"
#include "support/fileBytes.h"
#include "support/simParallelPort.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// No device setting stored: the default device file and IDs.
const RecorderDeviceSettings kDefaultDevices{};

struct AcquireThreadTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    THolterStudy* study = newStudyWithFrames(db, 250, 3, "");

    ~AcquireThreadTest() override { db.closeStudy(study); }

    // Runs the worker to its end on a local event loop, as the dialog does.
    void run(TAcquireThread& worker)
    {
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        worker.start();
        loop.exec();
        ASSERT_TRUE(worker.wait(1000)) << "the worker did not end";
    }

    // The bytes of the study's ECG file after its header.
    std::string stored()
    {
        return readBytes(study->signal->getPath()).substr(static_cast<size_t>(study->signal->getHeaderSize()));
    }
};

std::string bytes(int n, int seed)
{
    std::string b;
    for (int i = 0; i < n; ++i)
        b += static_cast<char>(i * 13 + seed);
    return b;
}

} // namespace

TEST_F(AcquireThreadTest, EveryByteReachesTheSignalInOrderAndProgressIsReportedPerRead)
{
    // Reads that split frames, and an empty read in between.
    const std::string a = bytes(3 * 1000 + 2, 1), b = bytes(0, 0), c = bytes(3 * 500 + 1, 5);
    ScriptedSource source({ScriptedSource::bytes(a), ScriptedSource::bytes(b), ScriptedSource::bytes(c)});
    TAcquireThread worker(&source, study->signal);
    std::vector<int> progress;
    std::vector<int> counts;
    worker.onProgress = [&](TAcquireThread* w) {
        progress.push_back(w->getProgress());
        counts.push_back(w->getCount());
    };
    run(worker);

    EXPECT_TRUE(worker.isCompleted());
    EXPECT_EQ(worker.getErrorText(), "");
    EXPECT_TRUE(source.called("close"));
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(counts, (std::vector<int>{3002, 0, 1501}));
    const std::string s = stored();
    EXPECT_EQ(s.size(), a.size() + c.size());
    EXPECT_TRUE(s == a + b + c);
    EXPECT_EQ(study->signal->getSampleCount(), 1501);
}

// A file is copied a megabyte per read and per hand-over to the signal,
// whatever its length; the stored samples are the file's, byte for byte.
TEST_F(AcquireThreadTest, AFileIsCopiedInWholeBuffersAndStoredUnchanged)
{
    constexpr int kBlock = TAcquireThread::kBufferSize;
    const struct {
        const char* name;
        int bytes;
        std::vector<int> counts;
        std::vector<int> progress;
    } cases[] = {
        // The end meets a full read (and cuts a frame: 2 MiB is no multiple
        // of three); one more read finds nothing.
        {"two whole buffers", 2 * kBlock, {kBlock, kBlock, 0}, {50, 100, 100}},
        // The last read is short.
        {"not a whole buffer", 2 * kBlock + 3 * 1000 + 1, {kBlock, kBlock, 3001}, {49, 99, 100}},
        {"less than one buffer", 3 * 7, {21}, {100}},
        {"no samples", 0, {0}, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string samples = bytes(c.bytes, 3);
        const auto path = dir.path() / "recording.ecg";
        writeBytes(path, std::string(4096, 'H') + samples);
        THolterStudy* target = newStudyWithFrames(db, 250, 3, "");
        TRawFileSource source(path.string(), 3, 250, 4096);
        TAcquireThread worker(&source, target->signal);
        std::vector<int> counts, progress;
        worker.onProgress = [&](TAcquireThread* w) {
            counts.push_back(w->getCount());
            progress.push_back(w->getProgress());
        };
        run(worker);

        EXPECT_TRUE(worker.isCompleted());
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(progress, c.progress);
        const std::string stored =
            readBytes(target->signal->getPath()).substr(static_cast<size_t>(target->signal->getHeaderSize()));
        EXPECT_EQ(stored.size(), samples.size());
        EXPECT_TRUE(stored == samples);
        EXPECT_EQ(target->signal->getSampleCount(), c.bytes / 3);
        db.closeStudy(target);
    }
}

// The read that came is stored before the failure of its progress ends the
// worker, as every read before a failure is.
TEST_F(AcquireThreadTest, AReadIsStoredWhenItsProgressFails)
{
    const std::string a = bytes(300, 2);
    ScriptedSource source({ScriptedSource::bytes(a), ScriptedSource::bytes(a)});
    source.throwIn = "getProgress";
    source.throwText = "sin avance";
    TAcquireThread worker(&source, study->signal);
    int reports = 0;
    worker.onProgress = [&](TAcquireThread*) { ++reports; };
    run(worker);

    EXPECT_FALSE(worker.isCompleted());
    EXPECT_EQ(worker.getErrorText(), "sin avance");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(stored() == a);
}

TEST_F(AcquireThreadTest, AFailureWhileAppendingEndsTheWorkerWithItsText)
{
    // The failure happens on the owning thread; it must come back to the
    // worker instead of unwinding through the event loop.
    ScriptedSource source({ScriptedSource::bytes(bytes(30, 0)), ScriptedSource::bytes(bytes(30, 1))});
    TAcquireThread worker(&source, study->signal);
    int reports = 0;
    worker.onProgress = [&](TAcquireThread*) {
        if (++reports == 1)
            throw holter::FileError("error writing file");
    };
    run(worker);

    EXPECT_FALSE(worker.isCompleted());
    EXPECT_EQ(worker.getErrorText(), "No se pudo escribir el archivo");
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(source.called("close"));
}

// A parallel-port recorder that falls silent after 100 bytes: the read that
// times out hands them over, they are stored like any other, and the
// transfer then fails with the read error.
TEST_F(AcquireThreadTest, ARecorderFallingSilentKeepsWhatItSent)
{
    holter::TFakeClock clock;
    holter::ScopedClock scoped{clock};
    SimParallelPort port;
    port.bytes = bytes(600, 3);
    port.stallAfter = 100;
    port.clock = &clock;
    port.msPerStatusRead = 1;
    TLPTSource source("LPT1", kDefaultDevices);
    TAcquireThread worker(&source, study->signal);
    run(worker);

    EXPECT_FALSE(worker.isCompleted());
    EXPECT_EQ(worker.getErrorText(), "error de lectura");
    EXPECT_TRUE(stored() == port.bytes.substr(0, 100));
    EXPECT_EQ(study->signal->getSampleCount(), 33);
}

