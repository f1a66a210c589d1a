// Wavelet QRS detection and delineation over synthetic ECG with known
// fiducial points.
#include "model/beat.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/waveletQRSDetector.h"
#include "support/blockReferences.h"
#include "support/memorySignal.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <utility>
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

using Samples = std::vector<std::vector<std::int8_t>>;

// A synthetic recording written to an ECG file, changed by `patch` first
// when one is given.
std::unique_ptr<TSignal> ecgFile(const std::string& path, const std::vector<synth::Beat>& beats,
                                 const synth::Options& o, const std::function<void(Samples&)>& patch = {})
{
    auto file = std::make_unique<TRawFileSignal<signed char>>(path, o.leads, o.rate, 4096, 1);
    auto samples = synth::render(beats, o);
    if (patch)
        patch(samples);
    std::vector<const void*> channels;
    for (const auto& c : samples)
        channels.push_back(c.data());
    file->appendChannels(channels.data(), static_cast<int>(samples[0].size()));
    return file;
}

// A synthetic recording run through the whole detector: samples and beats
// in files, as in a processing run.
struct DetectionRun {
    DetectionRun(const std::vector<synth::Beat>& beats_, const synth::Options& o, int selectedLead = -1,
        bool finish = true, const std::function<void(Samples&)>& patch = {})
        : beats(beats_), options(o), signal(ecgFile((dir.path() / "ecg").string(), beats_, o, patch)),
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

    // Detected fiducials in samples.
    std::vector<int> detected() const
    {
        std::vector<int> out;
        for (const TBeat& b : collector.beats)
            out.push_back(static_cast<int>(std::lround(b.getChannelValue(0, TChannelMeasure::Fiducial) * options.rate)));
        return out;
    }
    // True R positions within the recording.
    std::vector<int> expected() const
    {
        std::vector<int> out;
        for (const synth::Beat& b : beats) {
            const int r = synth::truth(b, options.rate).r;
            if (r < signal->getSampleCount())
                out.push_back(r);
        }
        return out;
    }

    std::vector<synth::Beat> beats;
    synth::Options options;
    TempDir dir;
    std::unique_ptr<TSignal> signal;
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
            // the ST point lies 60 ms after the J point, before the T wave
            EXPECT_EQ(m.stPoint, m.qrsEnd + 15);
            EXPECT_LT(m.stPoint, t.tPeak);
        }
    }
}

// Long QT read as long: beats whose T wave ends a known QT after the QRS
// onset, broader as the QT grows. The known T end is where the tangent to the
// T wave's steepest descent meets the baseline (2 sigma after the centre of a
// Gaussian T), as QT is measured by hand.
TEST(WaveletDelineation, ReadsTheQTOfALongTWave)
{
    struct Case {
        double qt;  // s
        double rr;  // s
        bool pWave; // at 90 bpm a P wave would sit on the long T wave's descent
        double tHeight = 16;
        double pAt = -0.17; // s from R
        bool read = true;
    };
    // At 100 bpm a low T wave: the next beat's P wave, steeper than its
    // descent, lies within the T wave's search. Without P waves a T wave
    // ends at least the shortest PR interval (0.12 s) before the next QRS:
    // at 90 bpm a QT of 0.60 s would end 67 ms before it, and is not read.
    const Case cases[] = {{0.36, 1.0, true},  {0.48, 1.0, true},  {0.60, 1.0, true},
                          {0.70, 1.0, true},  {0.52, 60.0 / 90.0, false},
                          {0.60, 60.0 / 90.0, false, 16, -0.17, false}, {0.36, 0.6, true, 6, -0.15}};
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "QT " << c.qt << " s at RR " << c.rr << " s");
        // QRS of the normal shape: its onset lies 47.5 ms before R.
        const double sigma = c.qt / 9.0;
        const double centre = -0.0475 + c.qt - 2.0 * sigma;
        std::vector<synth::Wave> w = {{-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {centre, c.tHeight, sigma}};
        if (c.pWave)
            w.push_back({c.pAt, 9, 0.018});
        std::vector<synth::Beat> beats;
        for (double t = 0.5; t < o.seconds; t += c.rr)
            beats.push_back({t, synth::Shape::Normal, w});
        const auto marks = leadMarks(beats, o, 0);
        ASSERT_GE(marks.size(), beats.size() - 3);
        // The first beats are read while the mean RR still moves from its
        // starting value towards the rhythm's.
        for (size_t k = 12; k + 1 < marks.size(); ++k) {
            const BeatData& m = marks[k];
            SCOPED_TRACE(testing::Message() << "beat at " << m.sample);
            if (!c.read) {
                EXPECT_FALSE(TQRSDetector::isPresent(m.tEnd));
                continue;
            }
            ASSERT_TRUE(TQRSDetector::isPresent(m.tEnd) && TQRSDetector::isPresent(m.qrsOnset));
            EXPECT_EQ(m.tPolarity, 1);
            EXPECT_NEAR((m.tEnd - m.qrsOnset) / double(o.rate), c.qt, 0.020);
            EXPECT_LT(m.tEnd, marks[k + 1].qrsOnset);
        }
    }
}

// A fast rhythm whose P waves come at a PR that changes from beat to beat
// (a wandering pacemaker): the next beat's P wave lies within the T wave's
// search, steeper than its descent, and earlier than this beat's PR would
// put it. The T wave is read up to its own end, never into that P wave.
TEST(WaveletDelineation, ATWaveEndsBeforeTheNextPWaveWhateverItsPR)
{
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    const double qt = 0.34, rr = 0.6; // 100 bpm
    const double sigma = qt / 9.0, centre = -0.0475 + qt - 2.0 * sigma;
    std::vector<synth::Beat> beats;
    int k = 0;
    for (double t = 0.5; t < o.seconds; t += rr, ++k) {
        const double pAt = k % 2 ? -0.21 : -0.14;
        beats.push_back({t, synth::Shape::Normal,
                         {{-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {centre, 6, sigma}, {pAt, 9, 0.018}}});
    }
    const auto marks = leadMarks(beats, o, 0);
    ASSERT_GE(marks.size(), beats.size() - 3);
    for (size_t i = 12; i + 1 < marks.size(); ++i) {
        const BeatData& m = marks[i];
        const BeatData& next = marks[i + 1];
        SCOPED_TRACE(testing::Message() << "beat at " << m.sample);
        ASSERT_TRUE(TQRSDetector::isPresent(m.tEnd) && TQRSDetector::isPresent(m.qrsOnset));
        EXPECT_NEAR((m.tEnd - m.qrsOnset) / double(o.rate), qt, 0.020);
        ASSERT_TRUE(TQRSDetector::isPresent(next.pOnset));
        EXPECT_LE(m.tEnd, next.pOnset);
    }
}

// A normal beat followed by a premature ventricular beat that one lead
// alone sees (the other is off for its QRS): no lead keeps a T end at or
// past that beat's QRS onset, so no QT runs into it.
TEST(WaveletDelineation, NoTEndReachesAPrematureBeatOneLeadSees)
{
    synth::Options o;
    o.leads = 2;
    o.seconds = 3 * 4096 / 250.0;
    std::vector<synth::Beat> beats{{0.5}};
    std::vector<double> premature;
    while (beats.back().rTime < o.seconds - 2.0) {
        const double t = beats.back().rTime;
        if (beats.size() % 6 == 0) {
            beats.push_back({t + 0.40, synth::Shape::Wide});
            premature.push_back(t + 0.40);
            o.flats.push_back({1, t + 0.40 - 0.07, 0.19});
            beats.push_back({t + 1.2});
        } else {
            beats.push_back({t + 0.8});
        }
    }
    DetectionRun run(beats, o);
    ASSERT_GE(premature.size(), 8u);
    int checked = 0;
    for (double v : premature) {
        const synth::Beat& vBeat = *std::find_if(beats.begin(), beats.end(), [v](const synth::Beat& b) { return b.rTime == v; });
        const double vOnset = synth::truth(vBeat, o.rate).qrsOnset / double(o.rate);
        const double nOnset = synth::truth({v - 0.40}, o.rate).qrsOnset / double(o.rate);
        for (const TBeat& b : run.collector.beats) {
            if (std::abs(b.getChannelValue(0, TChannelMeasure::Fiducial) - (v - 0.40)) > 0.02)
                continue;
            ++checked;
            for (int lead = 0; lead < 2; ++lead) {
                SCOPED_TRACE(testing::Message() << "normal beat before " << v << " s, lead " << lead);
                if (b.hasChannelValue(lead, TChannelMeasure::QT)) {
                    EXPECT_LT(b.getChannelValue(lead, TChannelMeasure::QT), vOnset - nOnset);
                }
            }
        }
    }
    EXPECT_EQ(checked, int(premature.size()));
}

// A T wave followed by a larger second wave (the second hump of a notched T
// wave, or a U wave): the T wave is the first wave after the QRS, and the
// later one does not move its end out past the first wave's.
TEST(WaveletDelineation, TheTWaveIsTheFirstWaveAfterTheQRS)
{
    struct Case {
        const char* what;
        synth::Wave first, second;
    };
    const Case cases[] = {
        {"notched T wave", {0.24, 10, 0.03}, {0.36, 16, 0.035}},
        {"a U wave taller than the T wave", {0.24, 10, 0.03}, {0.44, 14, 0.04}},
        {"inverted, its second hump deeper", {0.24, -10, 0.03}, {0.36, -16, 0.035}},
    };
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<synth::Beat> beats;
        for (double t = 0.5; t < o.seconds; t += 1.0)
            beats.push_back({t, synth::Shape::Normal,
                             {{-0.17, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, c.first, c.second}});
        const auto marks = leadMarks(beats, o, 0);
        ASSERT_GE(marks.size(), beats.size() - 3);
        // Where the first wave ends: where the tangent to its descent meets
        // the baseline, 2 sigma after its centre.
        const double firstEnd = c.first.offset + 2.0 * c.first.sigma;
        for (size_t k = 2; k + 1 < marks.size(); ++k) {
            const BeatData& m = marks[k];
            SCOPED_TRACE(testing::Message() << "beat at " << m.sample);
            ASSERT_TRUE(TQRSDetector::isPresent(m.tEnd));
            EXPECT_EQ(m.tPolarity, c.first.amplitude > 0 ? 1 : -1);
            EXPECT_NEAR(m.tPeak, m.sample + c.first.offset * o.rate, 3);
            EXPECT_NEAR((m.tEnd - m.sample) / double(o.rate), firstEnd, 0.020);
        }
    }
}

// A slow heart's T wave whose upstroke pauses on its way up (a shoulder, the
// signal flat or barely falling for a moment) is one wave: it ends where its
// descent ends, and is not dropped for a first slope that fades into another
// of its own sign.
TEST(WaveletDelineation, ATWaveWhoseUpstrokePausesIsOneWave)
{
    struct Case {
        const char* what;
        synth::Wave shoulder;
    };
    const Case cases[] = {
        {"a shoulder that stays level", {0.24, 5, 0.035}},
        {"a shoulder that barely falls", {0.22, 4, 0.035}},
        {"inverted", {0.24, -5, 0.035}},
    };
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const synth::Wave t{0.34, c.shoulder.amplitude > 0 ? 10.0 : -10.0, 0.05};
        std::vector<synth::Beat> beats;
        for (double at = 0.5; at < o.seconds; at += 1.2)
            beats.push_back({at, synth::Shape::Normal,
                             {{-0.17, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, c.shoulder, t}});
        const auto marks = leadMarks(beats, o, 0);
        ASSERT_GE(marks.size(), beats.size() - 3);
        for (size_t k = 2; k + 1 < marks.size(); ++k) {
            const BeatData& m = marks[k];
            SCOPED_TRACE(testing::Message() << "beat at " << m.sample);
            ASSERT_TRUE(TQRSDetector::isPresent(m.tEnd));
            EXPECT_EQ(m.tPolarity, t.amplitude > 0 ? 1 : -1);
            EXPECT_NEAR(m.tPeak, m.sample + t.offset * o.rate, 4);
            // The tangent to the descent meets the baseline 2 sigma after
            // the peak.
            EXPECT_NEAR((m.tEnd - m.sample) / double(o.rate), t.offset + 2.0 * t.sigma, 0.020);
        }
    }
}

// At 100 bpm, P waves with a PR of 0.2 s: narrow ones, found, on every other
// beat, and between them wide ones whose slopes lie too far apart for the P
// search. Where the next P wave is not found, the T wave still ends before
// it: this beat's own PR before the next QRS bounds it, not the shortest PR
// (0.12 s), which lies inside the wide P wave, whose slope would be read
// for the T wave's.
TEST(WaveletDelineation, ATWaveEndsThisBeatsPRBeforeANextQRSWhosePWaveIsNotFound)
{
    synth::Options o;
    o.leads = 1;
    o.seconds = 2 * 4096 / 250.0;
    const double qt = 0.34, rr = 0.6, pr = 0.2;
    const double sigma = qt / 9.0, centre = -0.0475 + qt - 2.0 * sigma;
    for (double wideP : {12.0, -12.0}) {
        SCOPED_TRACE(testing::Message() << "wide P wave of " << wideP);
        std::vector<synth::Beat> beats;
        int k = 0;
        for (double t = 0.5; t < o.seconds; t += rr, ++k) {
            const double pSigma = k % 2 ? 0.055 : 0.018;
            const synth::Wave p{-0.0475 - pr + 2.5 * pSigma, k % 2 ? wideP : 9.0, pSigma};
            beats.push_back({t, synth::Shape::Normal,
                             {{-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {centre, 8, sigma}, p}});
        }
        const auto marks = leadMarks(beats, o, 0);
        ASSERT_GE(marks.size(), beats.size() - 3);
        int checked = 0;
        for (size_t i = 12; i + 1 < marks.size(); ++i) {
            const BeatData& m = marks[i];
            const BeatData& next = marks[i + 1];
            if (!TQRSDetector::isPresent(m.pOnset))
                continue;
            SCOPED_TRACE(testing::Message() << "beat at " << m.sample);
            ++checked;
            EXPECT_NEAR((m.qrsOnset - m.pOnset) / double(o.rate), pr, 0.012);
            ASSERT_FALSE(TQRSDetector::isPresent(next.pOnset));
            ASSERT_TRUE(TQRSDetector::isPresent(m.tEnd) && TQRSDetector::isPresent(m.qrsOnset));
            EXPECT_NEAR((m.tEnd - m.qrsOnset) / double(o.rate), qt, 0.020);
            EXPECT_LE(m.tEnd, next.qrsOnset - pr * o.rate);
        }
        EXPECT_GE(checked, 15);
    }
}

// The ST level each lead reports, in mm at 10 mm/mV as the ST analysis reads
// it: a shift placed on one lead alone is found on that lead and nowhere else.
// After a deep S wave the ST segment rises into a broad T wave without a
// turn: the level is still read on the segment, not on the S wave.
TEST(WaveletDelineation, MeasuresAKnownSTShiftOnItsOwnLead)
{
    struct Case {
        synth::Shape shape;
        int lead;
        double steps; // elevated, depressed or flat
    };
    std::vector<Case> cases;
    for (synth::Shape shape : {synth::Shape::Normal, synth::Shape::DeepS})
        for (int lead : {0, 1})
            for (double steps : {6.0, -6.0, 0.0})
                cases.push_back({shape, lead, steps});
    for (const Case& c : cases) {
        synth::Options o;
        o.leads = 2;
        o.seconds = 2 * 4096 / 250.0;
        o.stShift[c.lead] = c.steps;
        DetectionRun run(synth::regular(0.5, 0.8, o.seconds, c.shape), o);
        const double mmPerStep = 10.0 * run.signal->lsb;
        ASSERT_GT(run.collector.beats.size(), 10u);
        for (size_t k = 2; k < run.collector.beats.size(); ++k) {
            const TBeat& b = run.collector.beats[k];
            for (int lead = 0; lead < 2; ++lead) {
                SCOPED_TRACE(testing::Message() << "shape " << int(c.shape) << ", shift " << c.steps << " on lead "
                                                << c.lead << ", beat " << k << ", lead " << lead);
                ASSERT_TRUE(b.hasChannelValue(lead, TChannelMeasure::StLevel));
                const double expected = lead == c.lead ? c.steps * mmPerStep : 0.0;
                EXPECT_NEAR(b.getChannelValue(lead, TChannelMeasure::StLevel) * mmPerStep, expected, 0.1);
            }
        }
    }
}

namespace {

// The beats one lead finds, each with the mean RR it was found with, as the
// processing run's detection stages hand them on: the block's thresholds and
// first marks (findLines), then the beat search on the lead's own state.
std::vector<Detector::Delineation> foundBeats(TSignal& signal, int lead)
{
    TECGWaveletTransform<signed char> transform(&signal);
    Detector detector(&transform);
    detector.start(&signal, 0.0, 0.0, -1);
    Detector::LeadState state;
    Detector::initLeadState(state, &signal, Detector::defaultParameters);
    const int n = signal.blockSize;
    std::vector<Detector::Delineation> out, found;
    for (int b = 0; b < signal.blockCount; ++b) {
        std::vector<TSignal::BlockRef> held;
        Detector::Scales w;
        for (int k = 0; k < 4; ++k) {
            TSignal& scale = *transform.getScale(k);
            for (int d = -1; d <= 1; ++d)
                held.push_back(scale.blockRef(lead, b + d));
            const auto at = held.end() - 3;
            w[static_cast<size_t>(k)] = {at[0].as<double>(), at[1].as<double>(), at[2].as<double>(), n};
        }
        Detector::FirstSearch first;
        detector.findLines(lead, b, w, first);
        Detector::findBeats(state, w, first.thresholds, first.flat, &first, found);
        for (Detector::Delineation d : found) {
            d.r += b * n;
            d.next += b * n;
            out.push_back(d);
        }
    }
    detector.finish();
    return out;
}

} // namespace

// A slow heart with tall T waves, from the recording's start and again after
// a flat stretch (a lead off): every beat is found and no T wave, and the
// mean RR the T wave's search and the search back go by reaches the rhythm
// within ten beats of each start.
TEST(WaveletQRSDetector, LearnsASlowRhythmFromItsFirstBeats)
{
    // Blocks 2 and 3 flat: a block only partly flat has thresholds lowered by
    // its flat part.
    const double flatFrom = 2 * 4096 / 250.0, flatTo = 4 * 4096 / 250.0;
    for (double bpm : {35.0, 40.0, 45.0, 50.0}) {
        SCOPED_TRACE(testing::Message() << bpm << " a minute");
        const double rr = 60.0 / bpm;
        synth::Options o;
        o.leads = 2;
        o.seconds = 7 * 4096 / 250.0;
        o.flats = {{-1, flatFrom, flatTo - flatFrom}};
        // A T wave as tall as half the R wave, steep enough to pass the
        // lowered thresholds of a search back.
        const std::vector<synth::Wave> waves = {
            {-0.2, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {0.32, 30, 0.035}};
        std::vector<synth::Beat> beats;
        for (double t = 0.5; t < o.seconds - 0.5; t += rr) {
            if (t < flatFrom - 0.6 || t > flatTo + 0.3)
                beats.push_back({t, synth::Shape::Normal, waves});
        }
        DetectionRun run(beats, o);
        // The last R wave waits for a successor: every other beat, the one
        // before the flat stretch too, and nothing else.
        std::vector<int> truth = run.expected();
        truth.pop_back();
        const Match m = match(truth, run.detected(), o.rate);
        EXPECT_EQ(m.missedAt, std::vector<int>{});
        EXPECT_EQ(m.extraAt, std::vector<int>{});

        TMemorySignal signal(o.leads, o.rate, toSigned(synth::render(beats, o)));
        for (int lead = 0; lead < o.leads; ++lead) {
            const auto found = foundBeats(signal, lead);
            for (const bool afterFlat : {false, true}) {
                std::vector<double> means;
                for (const auto& d : found) {
                    if ((d.r > flatTo * o.rate) == afterFlat)
                        means.push_back(d.meanRR);
                }
                SCOPED_TRACE(testing::Message() << "lead " << lead << (afterFlat ? ", after the flat stretch" : ", from the start"));
                ASSERT_GE(means.size(), 12u);
                for (size_t k = 10; k < means.size(); ++k)
                    EXPECT_NEAR(means[k], rr, 0.02 * rr) << "beat " << k;
            }
        }
    }
}

namespace {

// A beat whose T wave ends `qt` after its QRS onset (as in
// ReadsTheQTOfALongTWave), with a P wave `pAt` before its R wave (none at 0)
// and a T wave `tHeight` tall.
std::vector<synth::Wave> beatWaves(double qt, double pAt, double tHeight = 16)
{
    const double sigma = qt / 9.0;
    std::vector<synth::Wave> w = {{-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008},
                                  {-0.0475 + qt - 2.0 * sigma, tHeight, sigma}};
    if (pAt != 0.0)
        w.push_back({pAt, 9, 0.018});
    return w;
}

// Motion artefact from `from` to `to` seconds: noise, and sharp swings of
// either sign every 0.15 to 0.45 s, as electrodes settle.
void addArtefact(std::vector<synth::Beat>& beats, synth::Options& o, double from, double to)
{
    std::mt19937 rng(7);
    auto uniform = [&rng](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
    for (double t = from + uniform(0.0, 0.3); t < to; t += uniform(0.15, 0.45)) {
        const double a = uniform(25, 60) * (rng() % 2 ? 1 : -1);
        beats.push_back({t, synth::Shape::Spike, {{0.0, a, 0.006}, {0.014, -0.7 * a, 0.006}}});
    }
    o.bursts.push_back({-1, from, to - from});
    o.burstSteps = 4;
    std::sort(beats.begin(), beats.end(), [](const auto& a, const auto& b) { return a.rTime < b.rTime; });
}

// A known rhythm: its beats, and for each the interval it follows, its QT
// and whether it has a P wave; `settle` marks the beats from which the
// rhythm starts again (after the start, an artefact, a lead off or a change
// of rate).
struct Rhythm {
    std::vector<synth::Beat> beats;
    synth::Options options;
    struct Known {
        int r;
        double rr, qt;
        bool pWave;
        bool settled; // ten beats or more after the rhythm last started again, before it changes
    };
    std::vector<Known> known;
    int sinceStart = 0;

    // `count` beats every `rr` seconds from `at` (default: one rr after the
    // last beat); QT by Bazett's formula at a QTc of 536 ms unless given.
    void add(int count, double rr, bool restart, double at = -1, double qt = 0, double pAt = -0.17)
    {
        double t = at >= 0 ? at : known.empty() ? 0.5 : known.back().r / double(options.rate) + rr;
        // A beat whose successor comes at another rate has its T wave
        // or the next P wave where that rate puts them: not judged.
        if (restart && !known.empty())
            known.back().settled = false;
        if (restart)
            sinceStart = 0;
        for (int k = 0; k < count; ++k, t += rr) {
            const double q = qt > 0 ? qt : 0.536 * std::sqrt(rr);
            beats.push_back({t, synth::Shape::Normal, beatWaves(q, pAt, 24)});
            known.push_back({int(std::lround(t * options.rate)), rr, q, pAt != 0.0, sinceStart++ >= 10});
        }
    }
};

} // namespace

// Whatever a recording starts with, and after a lead off and a change of
// rate, each lead learns the rhythm's mean RR within ten beats, and from
// then on reads every beat's QT and P wave.
TEST(WaveletQRSDetector, LearnsTheRhythmFromAnyStart)
{
    struct Case {
        const char* name;
        void (*build)(Rhythm&);
    };
    const Case cases[] = {
        {"8 s of artefact first",
         [](Rhythm& h) {
             addArtefact(h.beats, h.options, 0.0, 8.0);
             h.add(70, 1.0, true, 8.3);
         }},
        {"a premature pair first",
         [](Rhythm& h) {
             h.add(1, 1.0, true, 0.5);
             h.add(2, 0.45, false);
             h.add(70, 1.0, false, 0.5 + 0.9 + 1.45);
         }},
        {"a 2.6 s pause first",
         [](Rhythm& h) {
             h.add(1, 1.0, true, 0.5);
             h.add(70, 1.0, false, 3.1);
         }},
        {"40 a minute, then 75",
         [](Rhythm& h) {
             h.add(25, 1.5, true);
             h.add(50, 0.8, true);
         }},
        {"160 a minute, then 60",
         [](Rhythm& h) {
             h.add(10, 0.375, true, 0.5, 0.25, -0.1);
             h.add(60, 1.0, true);
         }},
        {"a lead off for 40 s",
         [](Rhythm& h) {
             h.add(30, 1.0, true);
             h.options.flats = {{-1, 31.0, 40.0}};
             addArtefact(h.beats, h.options, 71.0, 77.0);
             h.add(40, 1.0, true, 77.3);
         }},
        {"80 a minute, 40, and 80 again",
         [](Rhythm& h) {
             h.add(30, 0.75, true);
             h.add(30, 1.5, true);
             h.add(30, 0.75, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rhythm h;
        h.options.leads = 2;
        c.build(h);
        h.options.seconds = h.known.back().r / double(h.options.rate) + 1.5;
        TMemorySignal signal(h.options.leads, h.options.rate, toSigned(synth::render(h.beats, h.options)));
        auto knownAt = [&](int r) -> const Rhythm::Known* {
            for (const auto& k : h.known) {
                if (std::abs(k.r - r) <= 4)
                    return &k;
            }
            return nullptr;
        };
        for (int lead = 0; lead < h.options.leads; ++lead) {
            SCOPED_TRACE(testing::Message() << "lead " << lead);
            int settled = 0;
            std::vector<double> meanOff, qtOff, pOff; // the beats, in seconds
            for (const auto& d : foundBeats(signal, lead)) {
                const Rhythm::Known* k = knownAt(d.r);
                if (k && k->settled) {
                    ++settled;
                    if (std::fabs(d.meanRR - k->rr) > 0.15 * k->rr)
                        meanOff.push_back(d.r / double(h.options.rate));
                }
            }
            const auto marks = leadMarks(h.beats, h.options, lead);
            for (size_t i = 0; i + 1 < marks.size(); ++i) {
                const BeatData& m = marks[i];
                const Rhythm::Known* k = knownAt(m.sample);
                if (!k || !k->settled)
                    continue;
                const double at = m.sample / double(h.options.rate);
                if (!TQRSDetector::isPresent(m.tEnd) || !TQRSDetector::isPresent(m.qrsOnset)
                    || std::fabs((m.tEnd - m.qrsOnset) / double(h.options.rate) - k->qt) > 0.020)
                    qtOff.push_back(at);
                if (TQRSDetector::isPresent(m.pPeak) != k->pWave)
                    pOff.push_back(at);
            }
            EXPECT_GE(settled, 20);
            EXPECT_EQ(meanOff, std::vector<double>{});
            EXPECT_EQ(qtOff, std::vector<double>{});
            EXPECT_EQ(pOff, std::vector<double>{});
        }
    }
}

// At 140-150 a minute the next beat's P window reaches back over this
// beat's T wave: the T wave is not taken for that P wave, so every beat reads
// its QT, and a P wave found begins after the T end before it.
TEST(WaveletDelineation, TheNextPSearchTakesNoTWaveAtAFastRate)
{
    struct Case {
        double bpm;
        double pHeight; // R wave 60
        double pr;      // P peak to R wave, seconds
    };
    // Sinus tachycardia, a normal QTc of 420 ms, the P wave close after the
    // T end; a low P wave, a smaller one, and a clear one.
    const Case cases[] = {{140, 3, 0.14}, {150, 5, 0.14}, {150, 3, 0.12}, {150, 9, 0.14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " a minute, P wave " << c.pHeight << " at " << c.pr << " s");
        const double rr = 60.0 / c.bpm;
        const double qt = 0.42 * std::sqrt(rr);
        const double sigma = qt / 9.0;
        const std::vector<synth::Wave> waves = {{-c.pr, c.pHeight, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009},
                                                {0.03, -14, 0.008}, {-0.0475 + qt - 2.0 * sigma, 24, sigma}};
        synth::Options o;
        o.leads = 2;
        o.seconds = 40.0;
        std::vector<synth::Beat> beats;
        for (double t = 0.5; t < o.seconds - 1.0; t += rr)
            beats.push_back({t, synth::Shape::Normal, waves});
        for (int lead = 0; lead < o.leads; ++lead) {
            SCOPED_TRACE(testing::Message() << "lead " << lead);
            const auto marks = leadMarks(beats, o, lead);
            ASSERT_GT(marks.size(), 60u);
            std::vector<double> qtOff, pInT; // the beats, in seconds
            for (size_t i = 10; i + 1 < marks.size(); ++i) {
                const BeatData& m = marks[i];
                const BeatData& next = marks[i + 1];
                const double at = m.sample / double(o.rate);
                if (!TQRSDetector::isPresent(m.tEnd) || !TQRSDetector::isPresent(m.qrsOnset)
                    || std::fabs((m.tEnd - m.qrsOnset) / double(o.rate) - qt) > 0.020)
                    qtOff.push_back(at);
                else if (TQRSDetector::isPresent(next.pOnset) && next.pOnset < m.tEnd - 0.01 * o.rate)
                    pInT.push_back(at);
            }
            EXPECT_EQ(qtOff, std::vector<double>{});
            EXPECT_EQ(pInT, std::vector<double>{});
            // The clear P wave is still found on every beat.
            if (c.pHeight >= 9) {
                for (size_t i = 10; i + 1 < marks.size(); ++i)
                    EXPECT_TRUE(TQRSDetector::isPresent(marks[i].pPeak)) << marks[i].sample / double(o.rate) << " s";
            }
        }
    }
}

// A slow heart with pauses of 2 to 6 s and tall T waves: the search back
// in each pause takes no T wave for a beat, so each pause is one interval.
TEST(WaveletQRSDetector, TakesNoTWaveForABeatInAPause)
{
    synth::Options o;
    o.leads = 2;
    // A pause keeps its baseline's swing: without it, every lead held at one
    // level for seconds is a recording without signal, not a pause.
    o.wanderSteps = 2.0;
    // A T wave as tall as half the R wave and steep, which the lowered
    // thresholds of a search back pass.
    const std::vector<synth::Wave> waves = {
        {-0.2, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}, {0.32, 30, 0.035}};
    std::vector<synth::Beat> beats;
    double t = 0.5;
    auto add = [&](int count, double rr) {
        for (int k = 0; k < count; ++k, t += rr)
            beats.push_back({t, synth::Shape::Normal, waves});
    };
    add(12, 1.2);
    for (double pause : {2.0, 3.0, 4.0, 5.0, 6.0}) {
        t += pause - 1.2;
        add(11, 1.2);
    }
    o.seconds = t + 0.5;
    DetectionRun run(beats, o);
    std::vector<int> truth = run.expected();
    truth.pop_back(); // the last R wave waits for a successor
    const Match m = match(truth, run.detected(), o.rate);
    EXPECT_EQ(m.extraAt, std::vector<int>{});
    EXPECT_EQ(m.missedAt, std::vector<int>{});
    std::vector<double> pauses;
    for (const TBeat& b : run.collector.beats) {
        if (b.getGlobalValue(TGlobalMeasure::RR) > 1.5)
            pauses.push_back(std::round(b.getGlobalValue(TGlobalMeasure::RR) * 10) / 10);
    }
    EXPECT_EQ(pauses, (std::vector<double>{2.0, 3.0, 4.0, 5.0, 6.0}));
}

namespace {

// Sinus rhythm with premature narrow and wide beats, a pause, faster
// stretches and bigeminy.
std::vector<synth::Beat> mixedRhythm(double seconds)
{
    using synth::Shape;
    std::vector<synth::Beat> beats{{0.6, Shape::Normal}};
    auto add = [&](double rr, Shape shape = Shape::Normal) { beats.push_back({beats.back().rTime + rr, shape}); };
    for (int i = 0; i < 25; ++i)
        add(0.8);
    add(0.5); // premature narrow beat
    add(1.1);
    for (int i = 0; i < 10; ++i)
        add(0.8);
    add(0.45, Shape::Wide); // premature ventricular beat
    add(1.15);
    for (int i = 0; i < 8; ++i)
        add(0.8);
    add(2.5); // pause
    for (int i = 0; i < 20; ++i)
        add(0.6);
    for (int i = 0; i < 15; ++i) // 150 per minute
        add(0.4);
    for (int i = 0; i < 8; ++i) { // bigeminy
        add(0.5, Shape::Wide);
        add(0.95);
    }
    while (beats.back().rTime + 1.0 < seconds)
        add(0.85);
    return beats;
}

} // namespace

TEST(WaveletQRSDetector, FindsTheBeatsOfANoisyThreeLeadRecording)
{
    synth::Options o;
    o.leads = 3;
    o.seconds = 8 * 4096 / 250.0;
    o.wanderSteps = 10;
    o.humSteps = 2;
    o.noiseSteps = 1;
    o.bursts = {{1, 60.0, 1.0}};
    o.flats = {{2, 40.0, 40.0}}; // lead 2 off for a whole block and more
    const auto beats = mixedRhythm(o.seconds);
    DetectionRun run(beats, o);
    auto truth = run.expected();
    truth.pop_back(); // the last R wave is never reported
    const Match m = match(truth, run.detected(), o.rate);
    const double se = double(m.truePositives) / truth.size();
    const double ppv = double(m.truePositives) / (m.truePositives + m.extra);
    EXPECT_GE(se, 0.995) << "missed " << testing::PrintToString(m.missedAt);
    EXPECT_GE(ppv, 0.995) << "extra " << testing::PrintToString(m.extraAt);
    EXPECT_LE(std::abs(median(m.errors)), 1);

    // every beat carries the global measures and ascends in time
    double previous = -1;
    for (const TBeat& b : run.collector.beats) {
        EXPECT_GE(b.time, previous);
        previous = b.time;
        EXPECT_GE(b.getGlobalValue(TGlobalMeasure::RR), 0.0);
        EXPECT_GE(b.getGlobalValue(TGlobalMeasure::HeartRate), 0.0);
    }
    EXPECT_EQ(run.list->getCount(), static_cast<int>(run.collector.beats.size()));
    // the heart rate settles at 75 per minute in the first sinus stretch
    EXPECT_NEAR(run.collector.beats[20].getGlobalValue(TGlobalMeasure::HeartRate), 75.0, 1.0);
}

TEST(WaveletQRSDetector, InventsNothingWhereEveryLeadIsFlat)
{
    // Block 2 (32.8 s .. 49.2 s) entirely flat, and the blocks on either
    // side partly; no beat of the rhythm (every 0.75 s from 0.5 s) at its
    // edges.
    for (const auto& [from, seconds] : {std::pair{30.0, 25.0}, std::pair{30.2, 20.0}}) {
        SCOPED_TRACE(testing::Message() << seconds << " s flat");
        synth::Options o;
        o.leads = 2;
        o.seconds = 5 * 4096 / 250.0;
        o.noiseSteps = 0.5;
        o.flats = {{-1, from, seconds}};
        const double to = from + seconds;
        auto beats = synth::regular(0.5, 0.75, o.seconds);
        DetectionRun run(beats, o);
        const auto found = run.detected();
        for (int r : found)
            EXPECT_FALSE(r > from * o.rate + 40 && r < to * o.rate) << r;
        // every beat outside the flat stretch is there, the one before it
        // too (handed on as the leads start afresh), but the last one
        std::vector<int> truth;
        for (int r : run.expected()) {
            if (r < (from - 0.1) * o.rate || r > (to + 0.2) * o.rate)
                truth.push_back(r);
        }
        const Match m = match(truth, found, o.rate);
        EXPECT_EQ(m.missedAt, std::vector<int>{truth.back()});
        EXPECT_EQ(m.extra, 0);
    }
}

TEST(WaveletQRSDetector, DetectsInTheSelectedLeadOnly)
{
    synth::Options o;
    o.leads = 2;
    o.seconds = 3 * 4096 / 250.0;
    const auto beats = synth::regular(0.5, 0.8, o.seconds);
    DetectionRun run(beats, o, 1);
    ASSERT_GE(run.collector.beats.size(), run.expected().size() - 1);
    for (const TBeat& b : run.collector.beats) {
        EXPECT_FALSE(b.hasChannelValue(0, TChannelMeasure::RWave));
        EXPECT_EQ(b.getChannelValue(0, TChannelMeasure::QrsPolarity), 0.0);
        EXPECT_TRUE(b.hasChannelValue(1, TChannelMeasure::RWave));
    }
}

TEST(WaveletQRSDetector, KeepsTheBlockCacheBoundedAndGivesEveryBlockBack)
{
    synth::Options o;
    o.leads = 3;
    o.seconds = 50 * 4096 / 250.0;
    o.noiseSteps = 1;
    const auto beats = synth::regular(0.5, 0.7, o.seconds);
    for (bool finish : {true, false}) {
        TMemorySignal signal(o.leads, o.rate, toSigned(synth::render(beats, o)));
        TECGWaveletTransform<signed char> transform(&signal);
        {
            Detector detector(&transform);
            detector.start(&signal, 0.0, 0.0, -1);
            int block = 0;
            for (; block < 40; ++block) {
                detector.processNextBlock();
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(transform.getScale(k)->loadedBlockCount(), 65);
            }
            if (finish)
                detector.finish();
            // an error in the run: the detector goes without finish
        }
        for (int k = 0; k < 4; ++k) {
            std::vector<std::pair<int, int>> suspects;
            for (int lead = 0; lead < o.leads; ++lead) {
                for (int b = 37; b <= 40; ++b)
                    suspects.push_back({lead, b});
            }
            EXPECT_EQ(heldBlockReferences(*transform.getScale(k), suspects), 0) << k << " " << finish;
        }
    }
}

// One electrode off while the other lead stays clean: the lead reads 0, full
// scale or mains hum alone, for 40 s or as briefly as a loose connector, in
// the middle or from the recording's start. The clean lead's beats stand as
// if the failed lead were absent, at the steps in and out too: every beat
// found, none added, no interval longer than the rhythm's.
TEST(WaveletQRSDetector, ALeadThatFailsCostsTheCleanLeadNoBeat)
{
    const double rr = 0.8;
    struct Fault {
        const char* name;
        std::function<std::int8_t(int)> sample;
    };
    const Fault faults[] = {
        {"zeros", [](int) { return std::int8_t(0); }},
        {"full scale", [](int) { return std::int8_t(127); }},
        {"50 Hz hum", [](int i) { return std::int8_t(std::lround(30 * std::sin(2 * M_PI * 50.0 * i / 250.0))); }},
        {"60 Hz hum", [](int i) { return std::int8_t(std::lround(30 * std::sin(2 * M_PI * 60.0 * i / 250.0))); }},
    };
    struct Span {
        double from, to;
    };
    const Span spans[] = {{30.0, 70.0}, {30.0, 31.5}, {30.03, 32.03}, {30.07, 33.07}, {0.0, 3.0}};
    for (const Span& span : spans) {
        for (const int failing : {0, 1}) {
            for (const Fault& fault : faults) {
                SCOPED_TRACE(testing::Message() << "lead " << failing << ": " << fault.name << " from " << span.from
                                                << " to " << span.to << " s");
                synth::Options o;
                o.leads = 2;
                o.seconds = 100.0;
                o.noiseSteps = 0.5;
                // Lead 1 the weaker: a failing lead 0 outweighed it at its steps.
                o.leadGain[1] = 0.3;
                const auto beats = synth::regular(0.5, rr, o.seconds);
                DetectionRun run(beats, o, -1, true, [&](Samples& samples) {
                    auto& lead = samples[static_cast<size_t>(failing)];
                    for (int i = int(std::lround(span.from * o.rate)); i < int(std::lround(span.to * o.rate)); ++i)
                        lead[static_cast<size_t>(i)] = fault.sample(i);
                });
                auto truth = run.expected();
                truth.pop_back(); // the last R wave is never reported
                const auto found = run.detected();
                const Match m = match(truth, found, o.rate);
                EXPECT_EQ(m.missedAt, std::vector<int>{});
                EXPECT_EQ(m.extraAt, std::vector<int>{});
                for (size_t k = 1; k < found.size(); ++k)
                    EXPECT_LT(found[k] - found[k - 1], 1.2 * rr * o.rate) << "at " << found[k];
                // the failed lead measures no ST or QT at its steps
                for (const TBeat& b : run.collector.beats) {
                    const double t = b.getChannelValue(0, TChannelMeasure::Fiducial);
                    if ((span.from > 0.0 && std::fabs(t - span.from) < 1.0) || std::fabs(t - span.to) < 1.0) {
                        EXPECT_FALSE(b.hasChannelValue(failing, TChannelMeasure::StLevel)) << "at " << t;
                        EXPECT_FALSE(b.hasChannelValue(failing, TChannelMeasure::QT)) << "at " << t;
                    }
                }
            }
        }
    }
}

// A real pause in which one lead lies still at its baseline while the other
// shows no beat either: no lead has failed there, and the beats on both
// sides of the pause stand, the one that ends it found on whichever lead
// shows it.
TEST(WaveletQRSDetector, APauseWithOneLeadStillKeepsTheBeatsAroundIt)
{
    const double pauseFrom = 20.5, pause = 4.8;
    for (const int shownBy : {-1, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "the beat ending the pause shown by lead " << shownBy);
        synth::Options o;
        o.leads = 2;
        o.seconds = 40.0;
        // Lead 1's baseline stays alive through the pause (the recording's
        // 0.05 mV is about 6 of its steps).
        o.noiseSteps = 3.0;
        o.wanderSteps = 2.0;
        auto beats = synth::regular(0.5, 0.8, pauseFrom);
        for (const synth::Beat& b : synth::regular(pauseFrom + pause, 0.8, o.seconds))
            beats.push_back(b);
        if (shownBy >= 0) {
            synth::Beat& ending = beats[beats.size() - synth::regular(pauseFrom + pause, 0.8, o.seconds).size()];
            ending.leadWaves.resize(2);
            ending.leadWaves[static_cast<size_t>(1 - shownBy)] = {{0.0, 0.0, 0.01}};
        }
        // Lead 0 still at its level from the last T wave's end to the next
        // beat's P wave.
        double before = 0.0;
        for (const synth::Beat& b : beats)
            if (b.rTime < pauseFrom)
                before = b.rTime;
        DetectionRun run(beats, o, -1, true, [&](Samples& samples) {
            auto& lead = samples[0];
            const int from = int((before + 0.5) * o.rate), to = int((pauseFrom + pause - 0.3) * o.rate);
            for (int i = from; i < to; ++i)
                lead[static_cast<size_t>(i)] = lead[static_cast<size_t>(from)];
        });
        auto truth = run.expected();
        truth.pop_back();
        const Match m = match(truth, run.detected(), o.rate);
        EXPECT_EQ(m.missedAt, std::vector<int>{});
        EXPECT_EQ(m.extraAt, std::vector<int>{});
        // Lead 0 takes its part in the beats around the pause wherever it
        // shows them: it has not failed.
        const double ends = pauseFrom + pause;
        for (const TBeat& b : run.collector.beats) {
            const double t = b.getChannelValue(0, TChannelMeasure::Fiducial);
            const bool near = std::fabs(t - before) < 1.5 || std::fabs(t - ends) < 1.5;
            if (near && !(shownBy == 1 && std::fabs(t - ends) < 0.1)) {
                EXPECT_TRUE(b.hasChannelValue(0, TChannelMeasure::RWave)) << "at " << t;
            }
        }
    }
}
