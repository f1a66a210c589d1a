// The whole chain on a synthetic recording: wavelet transform, detector,
// clusterizer and labelling.
#include "model/beatClass.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "processing/beatClusterizer.h"
#include "processing/clusterFixtures.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/waveletQRSDetector.h"
#include "support/acquiredStudy.h"
#include "support/memorySignal.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <map>
#include <memory>
#include <vector>

namespace {

// Normal beats every 0.8 s; every fifth beat a wide premature beat 0.5 s
// after the one before (followed by a compensatory pause); every 13th beat
// a narrow premature one at 0.55 s. Each beat with the label it should get.
struct Rhythm {
    std::vector<synth::Beat> beats;
    std::vector<std::string> expected;
};

Rhythm mixedRhythm(double seconds)
{
    Rhythm r;
    double t = 0.6;
    for (int i = 0; t < seconds - 1.0; ++i) {
        synth::Shape shape = synth::Shape::Normal;
        double rr = 0.8;
        std::string label = "N";
        if (i % 5 == 4) {
            shape = synth::Shape::Wide;
            rr = 0.5;
            label = "V";
        } else if (i % 13 == 7) {
            rr = 0.55;
            label = "S";
        } else if (i % 5 == 0 && i > 0) {
            rr = 1.1;
        }
        t += rr;
        r.beats.push_back({t, shape});
        r.expected.push_back(label);
    }
    return r;
}

struct PipelineRun {
    explicit PipelineRun(const std::vector<synth::Beat>& truth, const synth::Options& o)
    {
        std::vector<std::vector<signed char>> samples;
        for (const auto& lead : synth::render(truth, o))
            samples.emplace_back(lead.begin(), lead.end());
        signal = std::make_unique<TMemorySignal>(o.leads, o.rate, std::move(samples));
        transform = std::make_unique<TECGWaveletTransform<signed char>>(signal.get());
        detector = std::make_unique<TWaveletQRSDetector<signed char>>(transform.get());
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "beats").string(), 1);
        classification = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                      (dir.path() / "class").string(), 1);
        clusterizer = std::make_unique<TBeatClusterizer>(transform.get());
        clusterizer->classification = classification.get();

        detector->beatList = beats.get();
        detector->start(signal.get(), 0.0, 0.0, -1);
        clusterizer->start(beats.get(), signal.get(), detector.get());
        while (detector->getCurrentTime() < signal->getDuration())
            detector->processNextBlock();
        detector->finish();
        clusterizer->finish();
    }

    // Class number of every detected beat, in order.
    std::vector<int> classIds()
    {
        std::vector<int> ids;
        TBeat beat;
        for (int i = 0; beats->getBeat(i, beat); ++i)
            ids.push_back(beat.classId);
        return ids;
    }

    TempDir dir;
    std::unique_ptr<TMemorySignal> signal;
    std::unique_ptr<TECGWaveletTransform<signed char>> transform;
    std::unique_ptr<TWaveletQRSDetector<signed char>> detector;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classification;
    std::unique_ptr<TBeatClusterizer> clusterizer;
};

TEST(ClusteringRun, NormalWideAndNarrowPrematureBeatsAreLabelledNVS)
{
    ScopedTypeLabels labels;
    synth::Options o;
    o.seconds = 4096.0 * 30 / 250; // 8 minutes
    o.noiseSteps = 1.0;
    const Rhythm rhythm = mixedRhythm(o.seconds);
    PipelineRun run(rhythm.beats, o);

    const int detected = run.beats->getCount();
    ASSERT_GT(detected, static_cast<int>(rhythm.beats.size()) * 95 / 100);
    std::map<std::string, int> wrong, total;
    // The first beat has no RR: it counts as premature and is left out.
    for (size_t i = 1; i < rhythm.beats.size(); ++i) {
        TBeat beat;
        if (!run.beats->findBeatAt(rhythm.beats[i].rTime, beat))
            continue;
        ASSERT_GT(beat.classId, 0);
        const TBeatClass* c = run.classification->getClass(beat.classId);
        ASSERT_NE(c, nullptr) << "beat " << beat.index << " has a class that does not exist";
        ++total[rhythm.expected[i]];
        if (c->label != rhythm.expected[i])
            ++wrong[rhythm.expected[i]];
    }
    EXPECT_GT(total["V"], 100);
    EXPECT_GT(total["S"], 30);
    // One V beat, whose RR keeps it out of the V cluster, stays alone in its
    // class, and a class of one beat is never V.
    EXPECT_LE(wrong["V"], 1);
    EXPECT_EQ(wrong["S"], 0);
    EXPECT_EQ(wrong["N"], 0);

    for (int id : run.classIds())
        EXPECT_TRUE(id > 0 && run.classification->getClass(id) != nullptr) << id;

    // The largest class is normal.
    const TBeatClass* largest = largestClass(*run.classification);
    EXPECT_EQ(largest->label, "N");

    // A second run gives every beat the same class number and label.
    PipelineRun again(rhythm.beats, o);
    EXPECT_EQ(again.classIds(), run.classIds());
    for (TBeatClass* c = run.classification->getFirstClass(); c; c = run.classification->getNextClass())
        EXPECT_EQ(again.classification->getClass(c->id)->label, c->label) << c->id;
}

} // namespace
