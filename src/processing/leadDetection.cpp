#include "processing/leadDetection.h"

#include "processing/ecgWaveletTransform.h"
#include "processing/handedScale.h"
#include "processing/resampledSignal.h"
#include "processing/signalGate.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/threadPriority.h"

#include <algorithm>
#include <memory>

namespace {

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
            threads.emplace_back([this, i, &lane, priority] {
                const holter::TThreadPriority::Member member(priority);
                measure(i, lane);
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
        lane->delineated.wake();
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
        // The detection of block b reads blocks b - 1 .. b + 1: the blocks
        // go from the one before the first to the one after the last.
        for (int block = first - 1; block <= first || inSpan(block - 1); ++block) {
            if (stopping)
                break;
            Scaled scaled;
            scaled.block = block;
            scaled.searched = inSpan(block - 1);
            for (std::size_t k = 0; k < 4; ++k) {
                auto values = std::make_shared_for_overwrite<double[]>(static_cast<std::size_t>(n));
                if (own.transform.scaleBlock(static_cast<int>(k), lead, block, values.get()))
                    scaled.scales[k] = std::move(values);
            }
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
        // Like the detection, the lead's state alone.
        TGatedSignal reader(recording);
        std::unique_ptr<TSignal> resampled;
        TSignal* signal = signalAtRate(&reader, rate, resampled);
        using Detector = TWaveletQRSDetector<signed char>;
        Detector::LeadState state;
        Detector::initLeadState(state, signal, Detector::defaultParameters);
        const int n = signal->blockSize;
        std::vector<BeatData> buffer(static_cast<std::size_t>(n));
        Scales before, at; // blocks b - 1 and b of the block b + 1 taken
        Scaled next;
        while (lane.detected.take(next)) {
            if (next.searched) {
                const int found = Detector::delineateBeats(state, views(before, at, next.scales, n),
                                                           next.first.thresholds, next.first.flat, next.beats,
                                                           buffer.data());
                Found item;
                item.block = next.block - 1;
                item.marks.assign(buffer.begin(), buffer.begin() + found);
                if (handed) {
                    item.scale = at[static_cast<std::size_t>(handedScale)];
                    item.nextScale = next.scales[static_cast<std::size_t>(handedScale)];
                }
                lane.delineated.put(std::move(item));
            }
            before = std::move(at);
            at = std::move(next.scales);
        }
        failure = lane.detected.failure();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.delineated.end(failure);
}

void TLeadDetection::measure(int lead, Lane& lane)
{
    std::exception_ptr failure;
    try {
        // Its own reader for the QRS energies, read on the combined signal.
        Pipeline own(recording, rate, startTime, endTime);
        Found item;
        while (lane.delineated.take(item)) {
            own.detector.measureQrsEnergies(lead, item.block, item.marks.data(), static_cast<int>(item.marks.size()));
            lane.found.put(std::move(item));
        }
        failure = lane.delineated.failure();
        if (!failure)
            own.detector.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    lane.found.end(failure);
}

void TLeadDetection::take(std::vector<BeatData>* marks, std::vector<ScaleBlock>* scaleBlocks)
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
        const int lead = static_cast<int>(i);
        if (scaleBlocks) {
            scaleBlocks->push_back({lead, found.block, std::move(found.scale)});
            scaleBlocks->push_back({lead, found.block + 1, std::move(found.nextScale)});
        } else if (handed) {
            handed->hand(lead, found.block, std::move(found.scale));
            handed->hand(lead, found.block + 1, std::move(found.nextScale));
        }
    }
}
