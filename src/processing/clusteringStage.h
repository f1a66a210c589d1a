#pragma once
// The clustering of the processing run on a thread of its own. The merge of
// the leads hands it, block by block, the beats it appended and the blocks
// of the handed scale the clustering reads around them; the thread hands
// the blocks on and classifies the beats in that order, as the merge did
// when it classified each beat as it appended it. What the classifier reads
// must be its own (a reader and a transform of the recording, signals keep
// no lock) or locked (the beat list the merge appends to).
#include "model/beat.h"
#include "processing/leadDetection.h"
#include "processing/stageQueue.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class TBeatClassificator;
class THandedScaleTransform;

namespace holter {
class TThreadPriority;
}

class TClusteringStage {
public:
    struct Block {
        std::vector<TLeadDetection::ScaleBlock> scaleBlocks;
        std::vector<TBeat> beats;
    };

    // None is owned; each must outlive the stage. `handed` may be null. The
    // thread joins `priority` when given.
    TClusteringStage(TBeatClassificator& classificator, THandedScaleTransform* handed,
                     holter::TThreadPriority* priority = nullptr);
    // Stops the thread where it is and waits for it.
    ~TClusteringStage();
    TClusteringStage(const TClusteringStage&) = delete;
    TClusteringStage& operator=(const TClusteringStage&) = delete;

    // The next block's beats; waits while the thread is a few blocks
    // behind. A failure of the thread is raised here, at the first block
    // after it.
    void put(Block&& block);
    // No more blocks: waits until every beat given is classified, and
    // raises the thread's failure.
    void finish();

private:
    void stop();
    void classify();
    void raiseFailure();

    TBeatClassificator& classificator;
    THandedScaleTransform* const handed;
    std::atomic<bool> stopping{false};
    TStageQueue<Block> blocks{stopping};
    std::mutex failureMutex;
    std::exception_ptr failed;
    std::jthread thread;
};
