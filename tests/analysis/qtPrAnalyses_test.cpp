#include "analysis/prAnalysis.h"
#include "analysis/qtAnalysis.h"
#include "analysisFixture.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/waveletQRSDetector.h"
#include "support/syntheticEcg.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A beat of a letter type with RR and, per channel, a measure of `kind`.
TBeat measured(TSignal& signal, double t, char type, double rr, TChannelMeasure kind,
               const std::vector<std::optional<double>>& perChannel)
{
    TBeat b = makeBeat(t, TypedClassification::classOf(type), rr);
    b.signal = &signal;
    for (std::size_t c = 0; c < perChannel.size(); ++c)
        if (perChannel[c])
            b.setChannelValue(static_cast<int>(c), kind, *perChannel[c]);
    return b;
}

int countOf(const TAvgGroupTrend& t, int group)
{
    return t.counts.at(static_cast<std::size_t>(group));
}

// Whether any minute of the trend holds a reading.
bool anyReading(const TTrend& t)
{
    for (int i = 0; i < t.count(); ++i)
        if (trendHasReading(t, i))
            return true;
    return false;
}

// The mean of the minutes with a reading.
double meanOfMinutes(const TTrend& t)
{
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < t.count(); ++i)
        if (trendHasReading(t, i)) {
            sum += t.getValue(i);
            ++n;
        }
    return n ? sum / n : 0.0;
}

struct Collector : IQRSDetectorObserver {
    void qrsDetected(TQRSDetector*, TBeat& beat) override { beats.push_back(beat); }
    std::vector<TBeat> beats;
};

// The beats the detector finds in a synthetic recording, each of class
// `classId` and read through `channels` (a signal of as many leads).
std::vector<TBeat> detected(const std::vector<synth::Beat>& beats, const synth::Options& o, int classId,
                            TSignal& channels)
{
    std::vector<std::vector<signed char>> samples;
    for (const auto& c : synth::render(beats, o))
        samples.emplace_back(c.begin(), c.end());
    TMemorySignal signal(o.leads, o.rate, samples);
    TECGWaveletTransform<signed char> transform(&signal);
    TWaveletQRSDetector<signed char> detector(&transform);
    MemoryBeatList list;
    Collector collector;
    detector.beatList = &list;
    detector.addObserver(&collector);
    detector.start(&signal, 0.0, 0.0, -1);
    while (detector.getCurrentTime() < signal.getDuration())
        detector.processNextBlock();
    detector.finish();
    for (TBeat& b : collector.beats) {
        b.signal = &channels;
        b.classId = classId;
    }
    return collector.beats;
}

} // namespace

TEST(QTAnalysis, NormalBeatsGiveQTBazettAndRR)
{
    TypedClassification classes;
    TQTAnalysis qt;
    MemorySignal& s = classes.signal;
    const std::vector<TBeat> beats = {
        measured(s, 10, 'N', 0.64, TChannelMeasure::QT, {0.400}), // QTc 0.400 / 0.8
        measured(s, 20, 'V', 0.50, TChannelMeasure::QT, {0.900}), // not normal: ignored
        measured(s, 30, 'S', 0.50, TChannelMeasure::QT, {0.900}),
        measured(s, 40, '0', 0.50, TChannelMeasure::QT, {0.900}),
        measured(s, 70, 'N', 0.80, TChannelMeasure::QT, {}),      // no QT: RR still counts
        measured(s, 130, 'N', 0.0, TChannelMeasure::QT, {0.300}), // RR 0: QT only
    };
    runOver(qt, beats, 1, classes.get());
    const TAvgGroupTrend& qt0 = *qt.qtTrend->channel(0);
    const TAvgGroupTrend& qtc0 = *qt.qtcTrend->channel(0);
    EXPECT_EQ(qt0.count(), 60);
    EXPECT_DOUBLE_EQ(qt0.getValue(0), 0.400);
    EXPECT_DOUBLE_EQ(qtc0.getValue(0), 0.5);
    EXPECT_DOUBLE_EQ(qt.rrTrend->getValue(0), 0.64);
    EXPECT_EQ(countOf(qt0, 0), 1);
    EXPECT_EQ(countOf(*qt.rrTrend, 0), 1);

    EXPECT_EQ(countOf(qt0, 1), 0);
    EXPECT_DOUBLE_EQ(qt.rrTrend->getValue(1), 0.80);

    EXPECT_DOUBLE_EQ(qt0.getValue(2), 0.300);
    EXPECT_EQ(countOf(qtc0, 2), 0);
    EXPECT_EQ(countOf(*qt.rrTrend, 2), 0);
}

TEST(QTAnalysis, ChannelsAndHoursZero)
{
    TypedClassification classes;
    MemorySignal two(2, 250, 0);
    TQTAnalysis qt;
    runOver(qt, {measured(two, 10, 'N', 1.0, TChannelMeasure::QT, {std::nullopt, 0.36})}, 1, classes.get());
    EXPECT_EQ(countOf(*qt.qtTrend->channel(0), 0), 0);
    EXPECT_DOUBLE_EQ(qt.qtcTrend->channel(1)->getValue(0), 0.36);
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ(countOf(*qt.qtTrend->channel(c), 0), 0);

    runOver(qt, {measured(two, 10, 'N', 1.0, TChannelMeasure::QT, {0.4, 0.4})}, 0, classes.get());
    EXPECT_EQ(qt.qtTrend->channel(0)->count(), 0);
    EXPECT_EQ(qt.rrTrend->count(), 0);
}

// A lead shows the QT and QTc of its own T waves: one that measured the QT
// on fewer than half of the normal beats that have one in any lead shows
// none (no reading in any minute), whatever the beats it kept read.
TEST(QTAnalysis, ALeadThatMeasuredFewerThanHalfTheBeatsShowsNoQT)
{
    struct Case {
        int lead0; // of 8 normal beats with a QT on lead 1
        bool shown;
    };
    for (const Case& c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{8, true}}) {
        SCOPED_TRACE(testing::Message() << "lead 0 on " << c.lead0 << " of 8 beats");
        TypedClassification classes;
        MemorySignal two(2, 250, 0);
        std::vector<TBeat> beats;
        for (int i = 0; i < 8; ++i)
            beats.push_back(measured(two, 10 + i, 'N', 0.81, TChannelMeasure::QT,
                                     {i < c.lead0 ? std::optional(0.54) : std::nullopt, 0.36}));
        beats.push_back(measured(two, 20, 'N', 0.81, TChannelMeasure::QT, {})); // no QT in any lead
        beats.push_back(measured(two, 30, 'V', 0.81, TChannelMeasure::QT, {std::nullopt, 0.5}));
        TQTAnalysis qt;
        runOver(qt, beats, 1, classes.get());
        EXPECT_EQ(qt.measuredQT(0), c.shown);
        EXPECT_TRUE(qt.measuredQT(1));
        EXPECT_EQ(anyReading(*qt.qtTrend->channel(0)), c.shown);
        EXPECT_EQ(anyReading(*qt.qtcTrend->channel(0)), c.shown);
        if (c.shown) {
            EXPECT_DOUBLE_EQ(qt.qtTrend->channel(0)->getValue(0), 0.54);
            EXPECT_DOUBLE_EQ(qt.qtcTrend->channel(0)->getValue(0), 0.6);
        }
        EXPECT_DOUBLE_EQ(qt.qtcTrend->channel(1)->getValue(0), 0.4);
        EXPECT_EQ(countOf(*qt.qtTrend->channel(1), 0), 8);
    }
}

// Two leads, the T wave of lead 0 low beside lead 1's tall one on every beat
// but every fourth, where lead 1's is as low: where a lead's T wave stands
// clear, the low T wave's end is left out, so lead 0 keeps a QT only on the
// few beats where no lead's T wave stands clear, and reads them long. Lead 0
// then shows no QTc, and the QTc the report draws is lead 1's.
TEST(QTAnalysis, ALowTLeadShowsNoQTcFromItsLeftoverBeats)
{
    synth::Options o;
    o.leads = 2;
    o.seconds = 3 * 4096 / 250.0;
    o.leadGain[1] = 1.0;
    const std::vector<synth::Wave> qrs = {{-0.17, 9, 0.018}, {-0.03, -6, 0.007}, {0.0, 60, 0.009}, {0.03, -14, 0.008}};
    auto with = [&](synth::Wave t) {
        auto w = qrs;
        w.push_back(t);
        return w;
    };
    std::vector<synth::Beat> beats;
    int k = 0;
    for (double t = 0.5; t < o.seconds; t += 0.81, ++k) {
        synth::Beat b{t};
        b.leadWaves = {with({0.30, 2, 0.045}), with({0.28, k % 4 == 0 ? 2.0 : 16.0, 0.04})};
        beats.push_back(b);
    }
    TypedClassification classes;
    MemorySignal two(2, 250, 0);
    const std::vector<TBeat> found = detected(beats, o, TypedClassification::classOf('N'), two);
    ASSERT_GE(found.size(), 50u);
    int lead0 = 0, lead1 = 0;
    for (const TBeat& b : found) {
        lead0 += b.hasChannelValue(0, TChannelMeasure::QT);
        lead1 += b.hasChannelValue(1, TChannelMeasure::QT);
    }
    // The fault's ground: lead 0's leftover beats.
    ASSERT_GT(lead0, 0);
    ASSERT_LT(2 * lead0, lead1);

    TQTAnalysis qt;
    runOver(qt, found, 1, classes.get());
    EXPECT_FALSE(anyReading(*qt.qtTrend->channel(0)));
    EXPECT_FALSE(anyReading(*qt.qtcTrend->channel(0)));
    ASSERT_TRUE(anyReading(*qt.qtcTrend->channel(1)));
    // QT 0.42 s at an RR of 0.81 s: QTc 0.467.
    EXPECT_NEAR(meanOfMinutes(*qt.qtcTrend->channel(1)), 0.42 / 0.9, 0.015);
}

TEST(PRAnalysis, EveryBeatWithAMeasureCounts)
{
    TypedClassification classes;
    MemorySignal two(2, 250, 0);
    TPRAnalysis pr;
    const std::vector<TBeat> beats = {
        measured(two, 10, 'N', 0.8, TChannelMeasure::PR, {0.16, 0.18}),
        measured(two, 20, 'V', 0.8, TChannelMeasure::PR, {0.20, std::nullopt}),
        measured(two, 30, '0', 0.8, TChannelMeasure::PR, {0.12, 0.14}),
        measured(two, 4000, '?', 0.8, TChannelMeasure::PR, {0.10, 0.10}), // beyond the hour
    };
    runOver(pr, beats, 1, classes.get());
    EXPECT_EQ(pr.prTrend->channel(0)->times, (std::vector<double>{10, 20, 30, 4000}));
    EXPECT_EQ(pr.prTrend->channel(1)->values, (std::vector<double>{0.18, 0.14, 0.10}));
    EXPECT_NEAR(pr.prTrendPerMinute->channel(0)->getValue(0), 0.16, 1e-12);
    EXPECT_NEAR(pr.prTrendPerMinute->channel(1)->getValue(0), 0.16, 1e-12);
    EXPECT_EQ(pr.prTrend->channel(2)->count(), 0);

    runOver(pr, beats, 0, nullptr);
    EXPECT_EQ(pr.prTrendPerMinute->channel(0)->count(), 0);
    EXPECT_EQ(pr.prTrend->channel(0)->count(), 4);
}
