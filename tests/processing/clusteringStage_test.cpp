// The clustering's thread: every beat classified in the order handed by the
// end of stream, a failure raised at the merge's next block (also to a merge
// waiting for room), and a run left midway ending it at once.
#include "processing/clusteringStage.h"

#include "platform/errors.h"
#include "processing/beatClassificator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace {

// Records the beats it is given; fails at one, and may hold the first beat
// until released.
class Recorder : public TBeatClassificator {
public:
    void classifyBeat(TBeat& beat) override
    {
        if (held) {
            held = false;
            release.get_future().wait();
        }
        if (beat.index == failAt)
            throw holter::FileError("error writing file");
        std::this_thread::sleep_for(perBeat);
        const std::lock_guard lock(mutex);
        seen.push_back(beat.index);
    }
    std::vector<int> classified()
    {
        const std::lock_guard lock(mutex);
        return seen;
    }

    int failAt = -1;
    bool held = false;
    std::promise<void> release;
    std::chrono::microseconds perBeat{0};

private:
    std::mutex mutex;
    std::vector<int> seen;
};

// Block b holds beats b * perBlock .. (b + 1) * perBlock - 1.
TClusteringStage::Block block(int b, int perBlock)
{
    TClusteringStage::Block out;
    for (int i = 0; i < perBlock; ++i)
        out.beats.emplace_back(b * perBlock + i);
    return out;
}

TEST(ClusteringStage, ClassifiesEveryBeatInOrderByTheEndOfStream)
{
    Recorder recorder;
    recorder.perBeat = std::chrono::microseconds(200);
    TClusteringStage stage(recorder, nullptr);
    for (int b = 0; b < 20; ++b)
        stage.put(block(b, 3));
    stage.put({}); // an empty block, as the merge hands on a block with no beat
    stage.finish();
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(recorder.classified(), expected);
}

TEST(ClusteringStage, RaisesAFailureAtTheMergesNextBlockOrAtTheEnd)
{
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "at the end" : "at the next block");
        Recorder recorder;
        recorder.failAt = 7;
        TClusteringStage stage(recorder, nullptr);
        stage.put(block(0, 5));
        stage.put(block(1, 5));
        if (atTheEnd) {
            EXPECT_THROW(stage.finish(), holter::FileError);
        } else {
            // The failure is raised at the first block after it is known.
            bool raised = false;
            for (int b = 2; b < 200 && !raised; ++b) {
                try {
                    stage.put(block(b, 5));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                } catch (const holter::FileError&) {
                    raised = true;
                }
            }
            EXPECT_TRUE(raised);
        }
        // Nothing after the failing beat was classified.
        EXPECT_EQ(recorder.classified(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    }
}

TEST(ClusteringStage, AFailureFreesAMergeWaitingForRoom)
{
    Recorder recorder;
    recorder.held = true;
    recorder.failAt = 0;
    TClusteringStage stage(recorder, nullptr);
    // The thread holds block 0 while the merge fills the queue and waits.
    auto merge = std::async(std::launch::async, [&] {
        for (int b = 0; b < 40; ++b)
            stage.put(block(b, 1));
    });
    EXPECT_EQ(merge.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    recorder.release.set_value();
    ASSERT_EQ(merge.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(merge.get(), holter::FileError);
}

TEST(ClusteringStage, EndsItsThreadAtOnceWhenLeftMidway)
{
    // A block takes a second: the thread stops within the beat under way,
    // not at the end of its block.
    Recorder recorder;
    recorder.perBeat = std::chrono::milliseconds(50);
    auto left = std::chrono::steady_clock::now();
    {
        TClusteringStage stage(recorder, nullptr);
        for (int b = 0; b < 4; ++b)
            stage.put(block(b, 20));
        while (recorder.classified().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        left = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(500));
    EXPECT_LT(recorder.classified().size(), 20u);
}

} // namespace
