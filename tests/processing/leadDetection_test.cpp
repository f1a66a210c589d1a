// The lead threads against one thread: the same marks block by block, a
// failure raised at the block one thread fails at, a run dropped midway;
// and the merge's scale taking the blocks they hand it.
#include "processing/ecgWaveletTransform.h"
#include "processing/handedScale.h"
#include "processing/leadDetection.h"
#include "processing/signalGate.h"
#include "processing/waveletQRSDetector.h"
#include "platform/errors.h"
#include "support/memorySignal.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using BeatData = TQRSDetector::BeatData;
using Detector = TWaveletQRSDetector<signed char>;

// A recording whose blocks from `failFrom` on cannot be read.
class Recording : public MemorySignal {
public:
    Recording(const synth::Options& o, int failFrom = -1)
        : MemorySignal(o.leads, o.rate, static_cast<int>(o.seconds * o.rate)), failFrom(failFrom)
    {
        synth::Options shaped = o;
        shaped.noiseSteps = 1.5;
        shaped.bursts = {{0, 20.0, 4.0}};
        shaped.flats = {{o.leads - 1, 45.0, 10.0}};
        const auto leads = synth::render(synth::regular(0.6, 0.8, o.seconds), shaped);
        for (int c = 0; c < o.leads; ++c) {
            const auto& lead = leads[static_cast<std::size_t>(c)];
            std::copy_n(lead.begin(), std::min<std::size_t>(lead.size(), static_cast<std::size_t>(sampleCount)),
                        values[static_cast<std::size_t>(c)].begin());
        }
    }

    void* loadBlock(int channel, int block) override
    {
        if (failFrom >= 0 && block >= failFrom)
            throw std::runtime_error("block " + std::to_string(block) + " unreadable");
        return MemorySignal::loadBlock(channel, block);
    }

private:
    int failFrom;
};

// One thread's marks of every lead in block `block`, the energies measured
// as the lead threads measure them; nullopt when that block fails. It reads
// through the lead threads' gate: the recording itself keeps no lock.
struct OneThread {
    OneThread(TSignalGate& gate, double start, double end)
        : reader(gate), transform(&reader), detector(&transform)
    {
        detector.start(&reader, start, end, -1);
    }
    std::optional<std::vector<std::vector<BeatData>>> marks(int block)
    {
        std::vector<std::vector<BeatData>> leads;
        try {
            for (int lead = 0; lead < reader.channelCount; ++lead) {
                std::vector<BeatData> found(static_cast<std::size_t>(reader.blockSize));
                found.resize(static_cast<std::size_t>(detector.detectBlock(lead, block, found.data())));
                detector.measureQrsEnergies(lead, block, found.data(), static_cast<int>(found.size()));
                leads.push_back(found);
            }
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
        return leads;
    }

    TGatedSignal reader;
    TECGWaveletTransform<signed char> transform;
    Detector detector;
};

void expectSameMarks(const std::vector<BeatData>& expected, const std::vector<BeatData>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("mark " + std::to_string(k));
        const BeatData& e = expected[k];
        const BeatData& a = actual[k];
        EXPECT_EQ(e.sample, a.sample);
        for (auto field : BeatData::pointFields)
            EXPECT_EQ(e.*field, a.*field);
        EXPECT_EQ(e.pPolarity, a.pPolarity);
        EXPECT_EQ(e.qrsPolarity, a.qrsPolarity);
        EXPECT_EQ(e.tPolarity, a.tPolarity);
        EXPECT_EQ(e.qrsEnergy, a.qrsEnergy);
    }
}

} // namespace

// Every block of the span in order, with no block lost, doubled or moved,
// from a span that starts and ends inside blocks to the partial last block
// of the recording; a block asked for past the span is a failure.
TEST(LeadDetection, GivesEveryBlockTheMarksOfOneThread)
{
    struct Case {
        int leads;
        double seconds, start, end;
    };
    for (const Case c : {Case{2, 70.3, 0.0, 70.3}, Case{3, 90.0, 20.0, 61.0}, Case{1, 40.0, 0.0, 40.0}}) {
        SCOPED_TRACE(std::to_string(c.leads) + " leads, " + std::to_string(c.start) + " to " + std::to_string(c.end));
        synth::Options o;
        o.leads = c.leads;
        o.seconds = c.seconds;
        Recording recording(o);
        TSignalGate gate(&recording);
        OneThread one(gate, c.start, c.end);
        TLeadDetection threads(gate, 250, c.start, c.end);
        ASSERT_EQ(threads.leads(), c.leads);

        std::vector<BeatData> marks[TQRSDetector::maxLeads];
        const int n = recording.blockSize;
        int found = 0;
        int block = recording.timeToSample(c.start) / n;
        for (; recording.sampleToTime(block * n) < c.end; ++block) {
            SCOPED_TRACE("block " + std::to_string(block));
            const auto expected = one.marks(block);
            ASSERT_TRUE(expected);
            threads.take(marks);
            for (int lead = 0; lead < c.leads; ++lead) {
                expectSameMarks((*expected)[static_cast<std::size_t>(lead)], marks[lead]);
                found += static_cast<int>(marks[lead].size());
            }
        }
        // Most beats, each lead's at most once.
        EXPECT_GT(found, c.leads * (c.end - c.start) / 0.8 / 2);
        EXPECT_THROW(threads.take(marks), holter::HolterError);
    }
}

// Lead threads that end before the merge has the span's last block, without
// an error of their own: the merge's next block fails, naming the lead,
// rather than going on with no beats for the rest of the recording.
TEST(LeadDetection, LeadsEndingBeforeTheMergeFailTheNextBlock)
{
    synth::Options o;
    o.seconds = 60.0;
    Recording recording(o);
    TSignalGate gate(&recording);
    TLeadDetection threads(gate, 250, 0.0, 30.0);
    std::vector<BeatData> marks[TQRSDetector::maxLeads];
    const int blocks = (30 * 250 + recording.blockSize - 1) / recording.blockSize;
    for (int block = 0; block < blocks; ++block)
        threads.take(marks);
    try {
        threads.take(marks);
        FAIL() << "no failure past the lead threads' last block";
    } catch (const holter::HolterError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "La detección de la derivación 1 terminó antes del final del rango a procesar.");
    }
}

// A block that cannot be read fails the lead at the block one thread fails
// at, after every block before it came whole: at the first block, while
// every stage is still filling, and a few blocks in.
TEST(LeadDetection, RaisesAFailureAtTheBlockOneThreadFailsAt)
{
    for (const int failFrom : {0, 4}) {
        SCOPED_TRACE("unreadable from block " + std::to_string(failFrom));
        synth::Options o;
        o.seconds = 120.0;
        Recording recording(o, failFrom);
        TSignalGate gate(&recording);
        OneThread one(gate, 0.0, o.seconds);
        TLeadDetection threads(gate, 250, 0.0, o.seconds);

        std::vector<BeatData> marks[TQRSDetector::maxLeads];
        int block = 0;
        for (; auto expected = one.marks(block); ++block) {
            threads.take(marks);
            for (int lead = 0; lead < o.leads; ++lead)
                expectSameMarks((*expected)[static_cast<std::size_t>(lead)], marks[lead]);
        }
        EXPECT_EQ(block > 0, failFrom > 0);
        try {
            threads.take(marks);
            FAIL() << "no failure at block " << block;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "block " + std::to_string(failFrom) + " unreadable");
        }
    }
}

// A run left midway (a Cancel, a failure of the merge) with every queue full
// ends its threads and frees what they held. A run that cannot end fails
// here within a bounded wait, not by the test runner's time-out.
TEST(LeadDetection, EndsItsThreadsWhenLeftMidway)
{
    synth::Options o;
    o.seconds = 800.0; // more blocks than every stage may hold ahead
    Recording recording(o);
    TSignalGate gate(&recording);
    for (int taken : {0, 1, 3}) {
        SCOPED_TRACE(taken);
        auto leftMidway = std::async(std::launch::async, [&] {
            std::vector<BeatData> marks[TQRSDetector::maxLeads];
            TLeadDetection threads(gate, 250, 0.0, o.seconds);
            for (int k = 0; k < taken; ++k)
                threads.take(marks);
            // Time for every stage to fill its queue and wait on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        });
        if (leftMidway.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // The threads never end: nothing to wait for, and nothing to
            // return to either.
            ADD_FAILURE() << "a run left after " << taken << " blocks did not end its threads within 60 s";
            std::fflush(nullptr);
            std::_Exit(1);
        }
        leftMidway.get();
    }
}

// The merge's scale reads a handed block as it was handed and computes
// every other: a block not handed, one handed and then left behind, and one
// that reads past the samples.
TEST(HandedScale, ReadsHandedBlocksAndComputesTheOthers)
{
    synth::Options o;
    o.seconds = 300.3; // 19 blocks, the last partial
    Recording recording(o);
    TECGWaveletTransform<signed char> computed(&recording);
    THandedScaleTransform handed(computed, 2);
    EXPECT_EQ(handed.getScale(1), computed.getScale(1));
    EXPECT_EQ(handed.getCombinedSignal(), computed.getCombinedSignal());

    const int n = recording.blockSize;
    auto hand = [&](int channel, int block, double value) {
        auto data = std::make_shared<double[]>(static_cast<std::size_t>(n));
        std::fill(data.get(), data.get() + n, value);
        handed.hand(channel, block, std::move(data));
    };
    // handedValue 0: the computed scale's values.
    auto expectReads = [&](int channel, int block, double handedValue) {
        SCOPED_TRACE(std::to_string(channel) + ", block " + std::to_string(block));
        std::vector<double> expected(static_cast<std::size_t>(n), handedValue);
        if (handedValue == 0.0)
            computed.getScale(2)->getSamples(channel, block * n, n, expected.data());
        std::vector<double> read(static_cast<std::size_t>(n));
        handed.getScale(2)->getSamples(channel, block * n, n, read.data());
        EXPECT_EQ(expected, read);
    };
    hand(0, 2, 7.0);
    hand(1, 2, 8.0);
    expectReads(0, 2, 7.0);
    expectReads(1, 2, 8.0);
    expectReads(0, 3, 0.0);
    hand(0, 4, 10.0);
    hand(0, 14, 11.0); // leaves block 4 behind
    expectReads(0, 4, 0.0);
    expectReads(0, 14, 11.0);
    hand(0, 17, 12.0); // its filter reaches past the last sample
    expectReads(0, 17, 0.0);
}
