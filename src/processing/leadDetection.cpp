#include "processing/leadDetection.h"

#include "processing/ecgWaveletTransform.h"
#include "processing/resampledSignal.h"
#include "processing/signalGate.h"
#include "processing/waveletQRSDetector.h"

#include <algorithm>
#include <memory>

namespace {

// Blocks a lead may run ahead of the merge: enough to keep every core busy
// while the merge catches up, few enough to hold little memory.
constexpr std::size_t kAhead = 8;

} // namespace

TLeadDetection::TLeadDetection(TSignalGate& recording, int rate, double startTime, double endTime)
    : recording(recording), rate(rate), startTime(startTime), endTime(endTime)
{
    const int count = std::min(recording.signal->channelCount, TQRSDetector::maxLeads);
    for (int i = 0; i < count; ++i)
        lanes.push_back(std::make_unique<Lane>());
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this, i] { detect(i, *lanes[static_cast<std::size_t>(i)]); });
}

TLeadDetection::~TLeadDetection()
{
    stopping = true;
    for (auto& lane : lanes) {
        const std::lock_guard lock(lane->mutex);
        lane->changed.notify_all();
    }
    threads.clear(); // joins
}

void TLeadDetection::put(Lane& lane, std::vector<BeatData>&& marks)
{
    std::unique_lock lock(lane.mutex);
    lane.changed.wait(lock, [&] { return stopping || lane.ready.size() < kAhead; });
    lane.ready.push_back(std::move(marks));
    lane.changed.notify_all();
}

void TLeadDetection::detect(int lead, Lane& lane)
{
    try {
        TGatedSignal reader(recording);
        std::unique_ptr<TSignal> resampled;
        TSignal* signal = signalAtRate(&reader, rate, resampled);
        TECGWaveletTransform<signed char> transform(signal);
        TWaveletQRSDetector<signed char> detector(&transform);
        detector.start(signal, startTime, endTime, -1);
        const int n = signal->blockSize;
        std::vector<BeatData> buffer(static_cast<std::size_t>(n));
        for (int block = signal->timeToSample(startTime) / n; signal->sampleToTime(block * n) < endTime; ++block) {
            if (stopping)
                break;
            const int found = detector.detectBlock(lead, block, buffer.data());
            put(lane, std::vector<BeatData>(buffer.begin(), buffer.begin() + found));
        }
        detector.finish();
    } catch (...) {
        const std::lock_guard lock(lane.mutex);
        lane.failure = std::current_exception();
    }
    const std::lock_guard lock(lane.mutex);
    lane.done = true;
    lane.changed.notify_all();
}

void TLeadDetection::take(std::vector<BeatData>* marks)
{
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        Lane& lane = *lanes[i];
        std::unique_lock lock(lane.mutex);
        lane.changed.wait(lock, [&] { return !lane.ready.empty() || lane.done; });
        if (lane.ready.empty()) {
            if (lane.failure)
                std::rethrow_exception(lane.failure);
            // Asked past the span: nothing there.
            marks[i].clear();
            continue;
        }
        marks[i] = std::move(lane.ready.front());
        lane.ready.pop_front();
        lane.changed.notify_all();
    }
}
