#include "processing/leadDetection.h"

#include "processing/ecgWaveletTransform.h"
#include "processing/handedScale.h"
#include "processing/noSignalStretches.h"
#include "processing/resampledSignal.h"
#include "processing/signalGate.h"

#include "platform/check.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/threadPriority.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Blocks a stage may run ahead of the next: enough to keep every core busy
// while the next catches up, few enough to hold little memory.
constexpr std::size_t kAhead = 8;
// A waiting side is woken when the queue has half of that left (producer)
// or ready (consumer).
constexpr std::size_t kHalf = kAhead / 2;

// The detector's view of blocks b - 1, b and b + 1.
TWaveletQRSDetector<signed char>::Scales views(const std::array<std::shared_ptr<const double[]>, 4>& before,
                                               const std::array<std::shared_ptr<const double[]>, 4>& at,
                                               const std::array<std::shared_ptr<const double[]>, 4>& after, int n)
{
    TWaveletQRSDetector<signed char>::Scales w;
    for (std::size_t k = 0; k < 4; ++k)
        w[k] = {before[k].get(), at[k].get(), after[k].get(), n};
    return w;
}

// A stage's own copy of the pipeline, since signals keep no lock.
struct Pipeline {
    Pipeline(TSignalGate& recording, int rate, double startTime, double endTime)
        : reader(recording), signal(signalAtRate(&reader, rate, resampled)), transform(signal), detector(&transform)
    {
        detector.start(signal, startTime, endTime, -1);
    }

    TGatedSignal reader;
    std::unique_ptr<TSignal> resampled;
    TSignal* signal;
    TECGWaveletTransform<signed char> transform;
    TWaveletQRSDetector<signed char> detector;
};

} // namespace

template <class Item>
void TLeadDetection::Queue<Item>::put(Item&& item)
{
    std::unique_lock lock(mutex);
    if (ready.size() >= kAhead) {
        producerWaits = true;
        room.wait(lock, [&] { return stopping || ready.size() <= kHalf; });
        producerWaits = false;
    }
    ready.push_back(std::move(item));
    if (consumerWaits && ready.size() >= kHalf)
        filled.notify_one();
}

template <class Item>
bool TLeadDetection::Queue<Item>::take(Item& item)
{
    std::unique_lock lock(mutex);
    if (ready.empty() && !done && !stopping) {
        consumerWaits = true;
        filled.wait(lock, [&] { return stopping || done || ready.size() >= kHalf; });
        consumerWaits = false;
    }
    if (stopping || ready.empty())
        return false;
    item = std::move(ready.front());
    ready.pop_front();
    if (producerWaits && ready.size() <= kHalf)
        room.notify_one();
    return true;
}

template <class Item>
void TLeadDetection::Queue<Item>::end(std::exception_ptr failure)
{
    const std::lock_guard lock(mutex);
    failed = failure;
    done = true;
    filled.notify_all();
}

template <class Item>
void TLeadDetection::Queue<Item>::wake()
{
    const std::lock_guard lock(mutex);
    room.notify_all();
    filled.notify_all();
}

template <class Item>
std::exception_ptr TLeadDetection::Queue<Item>::failure()
{
    const std::lock_guard lock(mutex);
    return failed;
}

TLeadDetection::TLeadDetection(TSignalGate& recording, int rate, double startTime, double endTime,
                               THandedScaleTransform* handed, int handedScale,
                               holter::TThreadPriority* priority)
    : recording(recording), rate(rate), startTime(startTime), endTime(endTime), handed(handed),
      handedScale(handedScale)
{
    const int count = std::min(recording.signal->channelCount, TQRSDetector::maxLeads);
    for (int i = 0; i < count; ++i)
        lanes.push_back(std::make_unique<Lane>(stopping));
    try {
        for (int i = 0; i < count; ++i) {
            Lane& lane = *lanes[static_cast<std::size_t>(i)];
            threads.emplace_back([this, i, &lane, priority] {
                const holter::TThreadPriority::Member member(priority);
                filter(i, lane);
            });
            threads.emplace_back([this, i, &lane, priority] {
                const holter::TThreadPriority::Member member(priority);
                search(i, lane);
            });
            threads.emplace_back([this, i, &lane, priority] {
                const holter::TThreadPriority::Member member(priority);
                detect(i, lane);
            });
            threads.emplace_back([this, i, &lane, priority] {
                const holter::TThreadPriority::Member member(priority);
                delineate(i, lane);
            });
        }
    } catch (...) {
        // A thread that could not be made: the ones started would otherwise
        // wait on their queues for ever while being joined.
        stop();
        throw;
    }
}

TLeadDetection::~TLeadDetection()
{
    stop();
}

void TLeadDetection::stop()
{
    stopping = true;
    for (auto& lane : lanes) {
        lane->scaled.wake();
        lane->searched.wake();
        lane->detected.wake();
        lane->found.wake();
    }
    threads.clear(); // joins
}

void TLeadDetection::filter(int lead, Lane& lane)
{
    std::exception_ptr failure;
    try {
        Pipeline own(recording, rate, startTime, endTime);
        TSignal* signal = own.signal;
        const int n = signal->blockSize;
        const int first = signal->timeToSample(startTime) / n;
        auto inSpan = [&](int block) { return block >= first && signal->sampleToTime(block * n) < endTime; };
        // The lead's stillness, read as the merge's detector would read it.
        TLeadStillness still(signal->samplingRate, signal->lsb,
                             TNoSignalStretches::leastSamples(signal->samplingRate),
                             std::int64_t{std::max(first - 1, 0)} * n);
        // The detection of block b reads blocks b - 1 .. b + 1: the blocks
        // go from the one before the first to the one after the last.
        for (int block = first - 1; block <= first || inSpan(block - 1); ++block) {
            if (stopping)
                break;
            Scaled scaled;
            scaled.block = block;
            scaled.searched = inSpan(block - 1);
            const std::int64_t from = std::int64_t{block} * n;
            const std::int64_t to = std::min<std::int64_t>(from + n, signal->getSampleCount());
            if (block >= 0 && from < to && still.end() == from) {
                const TSignal::BlockRef ref = signal->blockRef(lead, block);
                HOLTER_CHECK(ref, "leadDetection");
                still.read(ref.as<signed char>(), static_cast<int>(to - from), scaled.still);
            } else {
                // Past the recording: nothing read, but what is under way
                // still goes with the block.
                still.read(nullptr, 0, scaled.still);
            }
            std::array<std::shared_ptr<double[]>, 4> values;
            std::array<double*, 4> out;
            for (std::size_t k = 0; k < 4; ++k) {
                values[k] = std::make_shared_for_overwrite<double[]>(static_cast<std::size_t>(n));
                out[k] = values[k].get();
            }
            if (own.transform.scaleBlocks(lead, block, out))
                for (std::size_t k = 0; k < 4; ++k)
                    scaled.scales[k] = std::move(values[k]);
            lane.scaled.put(std::move(scaled));
        }
        own.detector.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.scaled.end(failure);
}

void TLeadDetection::search(int lead, Lane& lane)
{
    std::exception_ptr failure;
    try {
        Pipeline own(recording, rate, startTime, endTime);
        const int n = own.signal->blockSize;
        Scales before, at; // blocks b - 1 and b of the block b + 1 taken
        Scaled next;
        while (lane.scaled.take(next)) {
            if (next.searched)
                own.detector.findLines(lead, next.block - 1, views(before, at, next.scales, n), next.first);
            before = std::move(at);
            at = next.scales;
            // Scale 2^1 counts in the thresholds alone: the later stages
            // need not hold it in their queues.
            if (!handed || handedScale != 0)
                next.scales[0].reset();
            lane.searched.put(std::move(next));
        }
        failure = lane.scaled.failure();
        if (!failure)
            own.detector.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.searched.end(failure);
}

void TLeadDetection::detect(int lead, Lane& lane)
{
    std::exception_ptr failure;
    try {
        // The detection reads only the scales it is given: the lead's state
        // alone, not a pipeline of its own (a transform holds megabytes).
        TGatedSignal reader(recording);
        std::unique_ptr<TSignal> resampled;
        TSignal* signal = signalAtRate(&reader, rate, resampled);
        using Detector = TWaveletQRSDetector<signed char>;
        Detector::LeadState state;
        Detector::initLeadState(state, signal, Detector::defaultParameters);
        const int n = signal->blockSize;
        Scales before, at; // blocks b - 1 and b of the block b + 1 taken
        Scaled next;
        while (lane.searched.take(next)) {
            if (next.searched)
                Detector::findBeats(state, views(before, at, next.scales, n), next.first.thresholds, next.first.flat,
                                    &next.first, next.beats);
            before = std::move(at);
            at = next.scales;
            lane.detected.put(std::move(next));
        }
        failure = lane.searched.failure();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.detected.end(failure);
}

void TLeadDetection::delineate(int lead, Lane& lane)
{
    std::exception_ptr failure;
    try {
        // Its own reader for the QRS energies, read on the combined signal.
        Pipeline own(recording, rate, startTime, endTime);
        TWaveletQRSDetector<signed char>& detector = own.detector;
        const int n = own.signal->blockSize;
        std::vector<BeatData> buffer(static_cast<std::size_t>(n));
        Scales before, at; // blocks b - 1 and b of the block b + 1 taken
        TLeadStillness::Part still; // read since the last block handed on
        Scaled next;
        while (lane.detected.take(next)) {
            TLeadStillness::join(still, std::move(next.still));
            if (next.searched) {
                const int block = next.block - 1;
                const int found = detector.delineateScales(lead, views(before, at, next.scales, n), next.first,
                                                           next.beats, buffer.data());
                detector.measureQrsEnergies(lead, block, buffer.data(), found);
                Found item;
                item.block = block;
                item.marks.assign(buffer.begin(), buffer.begin() + found);
                item.still = std::exchange(still, TLeadStillness::Part());
                if (handed) {
                    item.scale = at[static_cast<std::size_t>(handedScale)];
                    item.nextScale = next.scales[static_cast<std::size_t>(handedScale)];
                }
                lane.found.put(std::move(item));
            }
            before = std::move(at);
            at = std::move(next.scales);
        }
        failure = lane.detected.failure();
        if (!failure)
            detector.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.found.end(failure);
}

void TLeadDetection::take(std::vector<BeatData>* marks, TLeadStillness::Part* stillness)
{
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        Found found;
        if (!lanes[i]->found.take(found)) {
            if (const std::exception_ptr failure = lanes[i]->found.failure())
                std::rethrow_exception(failure);
            // The merge asks only for blocks of the span: a lead that has no
            // more would leave the rest of the recording without its beats.
            throw holter::HolterError(holter::i18n::fillIn(
                holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                              "La detección de la derivación %s terminó antes del final del "
                                              "rango a procesar."),
                {std::to_string(i + 1)}));
        }
        marks[i] = std::move(found.marks);
        if (stillness)
            stillness[i] = std::move(found.still);
        if (handed) {
            const int lead = static_cast<int>(i);
            handed->hand(lead, found.block, std::move(found.scale));
            handed->hand(lead, found.block + 1, std::move(found.nextScale));
        }
    }
}
