#include "processing/clusteringStage.h"

#include "platform/threadPriority.h"
#include "processing/beatClassificator.h"
#include "processing/handedScale.h"

TClusteringStage::TClusteringStage(TBeatClassificator& classificator, THandedScaleTransform* handed,
                                   holter::TThreadPriority* priority)
    : classificator(classificator), handed(handed)
{
    thread = std::jthread([this, priority] {
        const holter::TThreadPriority::Member member(priority);
        classify();
    });
}

TClusteringStage::~TClusteringStage()
{
    stop();
}

void TClusteringStage::stop()
{
    stopping = true;
    blocks.wake();
    if (thread.joinable())
        thread.join();
}

void TClusteringStage::classify()
{
    try {
        Block block;
        while (blocks.take(block)) {
            if (handed) {
                for (TLeadDetection::ScaleBlock& b : block.scaleBlocks)
                    handed->hand(b.lead, b.block, std::move(b.data));
            }
            for (TBeat& beat : block.beats) {
                if (stopping)
                    return;
                classificator.classifyBeat(beat);
            }
        }
    } catch (...) {
        {
            const std::lock_guard lock(failureMutex);
            failed = std::current_exception();
        }
        // The merge must not wait for room that will never come.
        stopping = true;
        blocks.wake();
    }
}

void TClusteringStage::raiseFailure()
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(failureMutex);
        failure = failed;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TClusteringStage::put(Block&& block)
{
    raiseFailure();
    blocks.put(std::move(block));
}

void TClusteringStage::finish()
{
    blocks.end(nullptr);
    if (thread.joinable())
        thread.join();
    raiseFailure();
}
