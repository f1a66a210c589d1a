// Wavelet QRS detection and delineation over synthetic ECG with known
// fiducial points.
#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/memorySignal.h"
#include "processing/waveletQRSDetector.h"
#include "support/blockReferences.h"
#include "support/syntheticEcg.h"
#include "testutil/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Detector = TWaveletQRSDetector<signed char>;
using BeatData = TQRSDetector::BeatData;

struct Collector : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector*, TBeat& beat) override { beats.push_back(beat); }
    std::vector<TBeat> beats;
};

std::vector<std::vector<signed char>> toSigned(const std::vector<std::vector<std::int8_t>>& in)
{
    std::vector<std::vector<signed char>> out;
    for (const auto& c : in)
        out.emplace_back(c.begin(), c.end());
    return out;
}

// A synthetic recording run through the whole detector, its beats in a file.
struct DetectionRun {
    DetectionRun(const std::vector<synth::Beat>& beats_, const synth::Options& o, int selectedLead = -1,
        bool finish = true)
        : beats(beats_), options(o),
          signal(std::make_unique<TMemorySignal>(o.leads, o.rate, toSigned(synth::render(beats_, o)))),
          transform(std::make_unique<TECGWaveletTransform<signed char>>(signal.get())),
          detector(std::make_unique<Detector>(transform.get())),
          list(std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "beats").string(), 1))
    {
        detector->beatList = list.get();
        detector->addObserver(&collector);
        detector->start(signal.get(), 0.0, 0.0, selectedLead);
        while (detector->getCurrentTime() < signal->getDuration())
            detector->processNextBlock();
        if (finish)
            detector->finish();
    }

    // Detected fiducials (kind 0) in samples.
    std::vector<int> detected() const
    {
        std::vector<int> out;
        for (const TBeat& b : collector.beats)
            out.push_back(static_cast<int>(std::lround(b.getChannelValue(0, 0) * options.rate)));
        return out;
    }
    // True R positions within the readable whole blocks.
    std::vector<int> expected() const
    {
        std::vector<int> out;
        for (const synth::Beat& b : beats) {
            const int r = synth::truth(b, options.rate).r;
            if (r < signal->blockCount * signal->blockSize)
                out.push_back(r);
        }
        return out;
    }

    std::vector<synth::Beat> beats;
    synth::Options options;
    TempDir dir;
    std::unique_ptr<TMemorySignal> signal;
    std::unique_ptr<TECGWaveletTransform<signed char>> transform;
    std::unique_ptr<Detector> detector;
    std::unique_ptr<TRawFileBeatList> list;
    Collector collector;
};

struct Match {
    int truePositives = 0;
    int missed = 0;
    int extra = 0;
    std::vector<int> errors; // detected - true, of matched beats
    std::vector<int> missedAt;
    std::vector<int> extraAt;
};

// Beat-by-beat matching within +-150 ms.
Match match(const std::vector<int>& truth, const std::vector<int>& found, int rate)
{
    Match m;
    const int window = static_cast<int>(0.15 * rate);
    std::vector<bool> used(found.size(), false);
    for (int r : truth) {
        int best = -1;
        for (size_t i = 0; i < found.size(); ++i) {
            if (!used[i] && std::abs(found[i] - r) <= window
                && (best < 0 || std::abs(found[i] - r) < std::abs(found[static_cast<size_t>(best)] - r)))
                best = static_cast<int>(i);
        }
        if (best < 0) {
            ++m.missed;
            m.missedAt.push_back(r);
        } else {
            used[static_cast<size_t>(best)] = true;
            ++m.truePositives;
            m.errors.push_back(found[static_cast<size_t>(best)] - r);
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (!used[i]) {
            ++m.extra;
            m.extraAt.push_back(found[i]);
        }
    }
    return m;
}

int median(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

TEST(WaveletQRSDetector, FindsEveryBeatOfACleanSinusRhythm)
{
    synth::Options o;
    o.leads = 2;
    o.seconds = 4 * 4096 / 250.0;
    const auto beats = synth::regular(0.5, 0.8, o.seconds);
    DetectionRun run(beats, o);
    const Match m = match(run.expected(), run.detected(), o.rate);
    EXPECT_EQ(m.truePositives + m.missed, static_cast<int>(run.expected().size()));
    EXPECT_EQ(m.missed, 1) << "only the last R wave stays unreported";

    EXPECT_EQ(m.extra, 0);
    EXPECT_LE(std::abs(median(m.errors)), 1);
    for (int e : m.errors)
        EXPECT_LE(std::abs(e), 2);
}

namespace {

// The delineated marks of one lead, positions made absolute.
std::vector<BeatData> leadMarks(const std::vector<synth::Beat>& beats, const synth::Options& o, int lead)
{
    TMemorySignal signal(o.leads, o.rate, toSigned(synth::render(beats, o)));
    TECGWaveletTransform<signed char> transform(&signal);
    Detector detector(&transform);
    detector.start(&signal, 0.0, 0.0, -1);
    std::vector<BeatData> out, buffer(4096);
    for (int b = 0; b < signal.blockCount; ++b) {
        const int n = detector.detectBlock(lead, b, buffer.data());
        for (int i = 0; i < n; ++i) {
            BeatData m = buffer[static_cast<size_t>(i)];
            m.sample += b * 4096;
            for (auto f : BeatData::pointFields) {
                if (TQRSDetector::isPresent(m.*f))
                    m.*f += b * 4096;
            }
            out.push_back(m);
        }
    }
    detector.finish();
    return out;
}

} // namespace

TEST(WaveletDelineation, PutsThePointsWhereTheWavesAre)
{
    using synth::Shape;
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    const int peakTolerance = 3;   // 12 ms
    const int boundTolerance = 10; // 40 ms
    for (Shape shape : {Shape::Normal, Shape::InvertedT, Shape::QS, Shape::RS, Shape::NoP}) {
        const auto beats = synth::regular(0.5, 0.8, o.seconds, shape);
        const auto marks = leadMarks(beats, o, 0);
        ASSERT_GE(marks.size(), beats.size() - 3);
        for (size_t k = 1; k + 1 < marks.size(); ++k) {
            const BeatData& m = marks[k];
            synth::Truth t;
            for (const auto& b : beats) {
                if (std::abs(synth::truth(b, o.rate).r - m.sample) <= 4)
                    t = synth::truth(b, o.rate);
            }
            ASSERT_GE(t.r, 0) << "no beat near " << m.sample;
            SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " beat at " << t.r);
            EXPECT_EQ(m.qrsPolarity, t.qrsPolarity);
            EXPECT_EQ(m.pPolarity, t.pPolarity);
            EXPECT_EQ(m.tPolarity, t.tPolarity);
            EXPECT_NEAR(m.qrsOnset, t.qrsOnset, boundTolerance);
            EXPECT_NEAR(m.qrsEnd, t.qrsEnd, boundTolerance);
            EXPECT_NEAR(m.tPeak, t.tPeak, peakTolerance);
            EXPECT_NEAR(m.tOnset, t.tOnset, boundTolerance);
            EXPECT_NEAR(m.tEnd, t.tEnd, boundTolerance);
            if (t.pPolarity != 0) {
                EXPECT_NEAR(m.pPeak, t.pPeak, peakTolerance);
                EXPECT_NEAR(m.pOnset, t.pOnset, boundTolerance);
                EXPECT_NEAR(m.pEnd, t.pEnd, boundTolerance);
            } else {
                EXPECT_FALSE(TQRSDetector::isPresent(m.pPeak));
            }
            switch (shape) {
            case Shape::QS: // one negative deflection: Q and S at its nadir, no R
                EXPECT_FALSE(TQRSDetector::isPresent(m.rPeak));
                EXPECT_EQ(m.qPeak, m.sPeak);
                EXPECT_NEAR(m.qPeak, t.r, peakTolerance);
                EXPECT_FALSE(TQRSDetector::isPresent(m.isoelectric));
                break;
            case Shape::RS: // small r 6 samples before the deep S
                EXPECT_NEAR(m.rPeak, t.r - 6, peakTolerance);
                EXPECT_NEAR(m.sPeak, t.r + 2, peakTolerance);
                EXPECT_FALSE(TQRSDetector::isPresent(m.qPeak));
                break;
            default:
                EXPECT_NEAR(m.rPeak, t.r, peakTolerance);
                EXPECT_NEAR(m.qPeak, t.r - 8, peakTolerance);
                EXPECT_NEAR(m.sPeak, t.r + 8, peakTolerance);
                EXPECT_TRUE(TQRSDetector::isPresent(m.isoelectric));
            }
            // the ST point lies between the S wave and the T wave
            EXPECT_GT(m.stPoint, t.r);
            EXPECT_LT(m.stPoint, t.tPeak);
        }
    }
}
