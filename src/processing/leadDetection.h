#pragma once
// The detection of every lead on a thread of its own. Each lead thread builds
// its own copy of the pipeline (the recording through its own gated reader,
// resampled to 250 Hz when needed, its own wavelet transform and detector),
// since signals keep no lock, and finds its lead's marks block by block a few
// blocks ahead of the merge, which takes them in block order. A lead's marks
// depend only on its own samples, so they are the ones one thread finds.
#include "processing/qrsDetector.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TSignalGate;

class TLeadDetection {
public:
    using BeatData = TQRSDetector::BeatData;

    // Blocks firstBlock on of each lead, as long as a block starts before
    // endTime (s); startTime and endTime as the merge's detector has them.
    TLeadDetection(TSignalGate& recording, int rate, double startTime, double endTime);
    // Stops the lead threads and waits for them.
    ~TLeadDetection();
    TLeadDetection(const TLeadDetection&) = delete;
    TLeadDetection& operator=(const TLeadDetection&) = delete;

    int leads() const { return static_cast<int>(lanes.size()); }
    // The next block's marks of every lead into marks[0 .. leads() - 1],
    // waiting for them; a lead's failure is raised here, at the block where
    // it happened.
    void take(std::vector<BeatData>* marks);

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::vector<BeatData>> ready;
        std::exception_ptr failure;
        bool done = false;
    };

    void detect(int lead, Lane& lane);
    void put(Lane& lane, std::vector<BeatData>&& marks);

    TSignalGate& recording;
    const int rate;
    const double startTime;
    const double endTime;
    std::vector<std::unique_ptr<Lane>> lanes;
    std::atomic<bool> stopping{false};
    std::vector<std::jthread> threads;
};
