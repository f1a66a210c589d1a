#pragma once
// The detection of every lead on threads of its own. Each lead runs in four
// stages, each on a thread reading the recording through its own gated
// reader (resampled to 250 Hz when needed), since signals keep no lock; the
// third needs only the lead's state, the others a wavelet transform and
// detector of their own. The first filters the scales block by block, the
// second starts each block's detection on them (thresholds, first line
// search), the third goes on with the detection on the same blocks, the
// fourth delineates the beats the third found and measures each mark's QRS
// energy. The merge takes the marks in block order a few blocks behind. A
// lead's marks depend only on its own samples and each stage does what one
// thread does in the same order, so they are the ones one thread finds.
#include "processing/leadStillness.h"
#include "processing/qrsDetector.h"
#include "processing/waveletQRSDetector.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class THandedScaleTransform;
struct TSignalGate;

namespace holter {
class TThreadPriority;
}

class TLeadDetection {
public:
    using BeatData = TQRSDetector::BeatData;

    // Blocks firstBlock on of each lead, as long as a block starts before
    // endTime (s); startTime and endTime as the merge's detector has them.
    // When `handed` is given, take() hands it the blocks of its scale that
    // the lead threads filtered. The lead threads join `priority` when given.
    TLeadDetection(TSignalGate& recording, int rate, double startTime, double endTime,
                   THandedScaleTransform* handed = nullptr, int handedScale = 0,
                   holter::TThreadPriority* priority = nullptr);
    // Stops the lead threads and waits for them.
    ~TLeadDetection();
    TLeadDetection(const TLeadDetection&) = delete;
    TLeadDetection& operator=(const TLeadDetection&) = delete;

    int leads() const { return static_cast<int>(lanes.size()); }
    // The next block's marks of every lead into marks[0 .. leads() - 1],
    // waiting for them, and into stillness[0 .. leads() - 1] what each
    // lead's TLeadStillness read since the last take, as far as the end of
    // the block after that one (with the first, from the block before the
    // first); a lead's failure is raised here, at the block where it
    // happened, and so is a lead that has no more blocks.
    void take(std::vector<BeatData>* marks, TLeadStillness::Part* stillness = nullptr);

private:
    using Block = std::shared_ptr<const double[]>;
    using Scales = std::array<Block, 4>;

    // What the first stage gives for block `block`: its four scale blocks
    // (null where the scale has none); the second adds the start of the
    // detection of block - 1, the third the beats it found there.
    struct Scaled {
        int block = 0;
        Scales scales;
        bool searched = false; // block - 1 is in the span: first holds its start
        TLeadStillness::Part still; // what the block's samples said
        TWaveletQRSDetector<signed char>::FirstSearch first;
        std::vector<TWaveletQRSDetector<signed char>::Delineation> beats;
    };
    // What the last stage gives for one block: its marks, and the handed
    // scale's blocks of it and of the next one.
    struct Found {
        int block = 0;
        std::vector<BeatData> marks;
        TLeadStillness::Part still;
        Block scale;
        Block nextScale;
    };

    // Items in block order from one thread to the next, a few ahead at
    // most; ended by the producer, with its failure if it failed. A side
    // that has to wait is woken once half the queue has moved, not at every
    // item: a wake-up per block costs more than the block's own work.
    template <class Item>
    class Queue {
    public:
        explicit Queue(const std::atomic<bool>& stopping) : stopping(stopping) {}
        void put(Item&& item);
        // False once the producer ended and nothing is left (failure()
        // tells why), or when the lead threads stop.
        bool take(Item& item);
        void end(std::exception_ptr failure);
        void wake();
        std::exception_ptr failure();

    private:
        const std::atomic<bool>& stopping;
        std::mutex mutex;
        std::condition_variable room;   // the producer waits here
        std::condition_variable filled; // the consumer waits here
        std::deque<Item> ready;
        std::exception_ptr failed;
        bool done = false;
        bool producerWaits = false;
        bool consumerWaits = false;
    };

    struct Lane {
        explicit Lane(const std::atomic<bool>& stopping)
            : scaled(stopping), searched(stopping), detected(stopping), found(stopping)
        {
        }
        Queue<Scaled> scaled;   // filter to search
        Queue<Scaled> searched; // search to detect
        Queue<Scaled> detected; // detect to delineate
        Queue<Found> found;
    };

    // Stops every stage and joins its thread.
    void stop();
    void filter(int lead, Lane& lane);
    void search(int lead, Lane& lane);
    void detect(int lead, Lane& lane);
    void delineate(int lead, Lane& lane);

    TSignalGate& recording;
    const int rate;
    const double startTime;
    const double endTime;
    THandedScaleTransform* const handed;
    const int handedScale;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Lane>> lanes;
    std::vector<std::jthread> threads;
};
