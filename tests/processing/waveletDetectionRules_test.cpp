// The detection and delineation rules on hand-made detail signals: Gaussian
// bumps placed on the scales at known samples, so that marks, pairs and
// R positions are known exactly.
#include "model/signal.h"
#include "processing/waveletQRSDetector.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Detector = TWaveletQRSDetector<signed char>;
using BeatData = TQRSDetector::BeatData;
constexpr int n = 4096;

// W1 .. W4 over `blocks` consecutive blocks.
struct HandScales {
    explicit HandScales(int blocks_) : blocks(blocks_)
    {
        for (auto& s : data)
            s.assign(static_cast<size_t>(blocks * n), 0.0);
        TMemorySignal signal(1, 250, {std::vector<signed char>(n)});
        Detector::initLeadState(state, &signal, Detector::defaultParameters);
    }

    // A bump of the given sign on W2 .. W4 (and W1) centred at `at` on W4 and
    // W3 and at `at + w2Shift` on W2.
    void bump(int at, double amplitude, int w2Shift = 0, double sigma = 2.0)
    {
        for (int k = 0; k < 4; ++k) {
            const double centre = at + (k == 1 ? w2Shift : 0);
            for (int i = std::max(0, int(centre - 6 * sigma)); i < std::min(blocks * n, int(centre + 6 * sigma) + 1); ++i) {
                const double d = (i - centre) / sigma;
                data[k][static_cast<size_t>(i)] += amplitude * std::exp(-0.5 * d * d);
            }
        }
    }
    // An upright QRS: the falling slope of W2 (negative) then the rising one.
    void qrs(int at, int distance = 10, double amplitude = 40.0)
    {
        bump(at, -amplitude);
        bump(at + distance, amplitude);
    }

    Detector::Scales views(int b) const
    {
        Detector::Scales w;
        for (int k = 0; k < 4; ++k) {
            const double* base = data[k].data();
            w[k].previous = b > 0 ? base + (b - 1) * n : nullptr;
            w[k].current = base + b * n;
            w[k].next = b + 1 < blocks ? base + (b + 1) * n : nullptr;
            w[k].n = n;
        }
        return w;
    }

    // Runs the detection over every block; the reported R waves (absolute).
    std::vector<int> detect()
    {
        std::vector<int> out;
        std::vector<BeatData> buffer(n);
        for (int b = 0; b < blocks; ++b) {
            const int count = Detector::detectQRS(state, views(b), buffer.data());
            for (int i = 0; i < count; ++i)
                out.push_back(buffer[static_cast<size_t>(i)].sample + b * n);
        }
        return out;
    }

    // The detection threshold of W2 (and W3) for block b.
    double threshold2(int b) const
    {
        double e = 0;
        for (int i = 0; i < n; ++i)
            e += data[1][static_cast<size_t>(b * n + i)] * data[1][static_cast<size_t>(b * n + i)];
        return std::sqrt(e / (n + 1)) * 1.25;
    }

    int blocks;
    std::vector<double> data[4];
    Detector::LeadState state;
};

// Where a QRS of `distance` at `at` puts its R wave: the first sample from
// the negative mark on where W2 turns positive.
int zeroCrossing(const HandScales& s, int at)
{
    int k = at;
    while (s.data[1][static_cast<size_t>(k)] <= 0.0)
        ++k;
    return k;
}

} // namespace

TEST(WaveletDetectionRules, ReportsEachRWaveOnceItsSuccessorIsFound)
{
    HandScales s(2);
    std::vector<int> expected;
    for (int at = 200; at < 2 * n - 200; at += 200) {
        s.qrs(at);
        expected.push_back(zeroCrossing(s, at));
    }
    expected.pop_back(); // the last one waits for a successor that never comes
    EXPECT_EQ(s.detect(), expected);
    EXPECT_TRUE(s.state.hasLastR);
}

TEST(WaveletDetectionRules, PairsOppositeMaximaCloserThan38Samples)
{
    for (int distance : {37, 38}) {
        HandScales s(1);
        for (int at = 200; at < 2000; at += 200)
            s.qrs(at, distance == 37 && at == 1000 ? 37 : (at == 1000 ? 38 : 10));
        const auto found = s.detect();
        const bool hasBeat = std::find(found.begin(), found.end(), zeroCrossing(s, 1000)) != found.end();
        EXPECT_EQ(hasBeat, distance == 37) << distance;
    }
}

TEST(WaveletDetectionRules, DiscardsACandidateWithinTheRefractoryPeriod)
{
    // The last R wave at sample 1000 of the block before; one candidate
    // about 0.19 s or 0.21 s after it.
    for (int gap : {47, 53}) {
        HandScales s(1);
        s.qrs(1000 + gap - 5);
        const int z = zeroCrossing(s, 1000 + gap - 5);
        s.state.hasLastR = true;
        s.state.lastR = 1000 + n;
        const auto found = s.detect();
        if (z - 1000 < 50) {
            EXPECT_TRUE(found.empty()) << z - 1000;
            EXPECT_EQ(s.state.lastR, 1000);
        } else {
            EXPECT_EQ(found, std::vector<int>{1000}) << z - 1000;
            EXPECT_EQ(s.state.lastR, z);
        }
    }
}

TEST(WaveletDetectionRules, AcceptsAtOnePointOneSecondAndSearchesBackAtOnePointTwo)
{
    // meanRR 0.8 s: 1.1 s is accepted and moves the mean to 0.86 s
    {
        HandScales s(1);
        s.qrs(990);
        s.qrs(1265); // 1.1 s later
        s.qrs(1465);
        const int r0 = zeroCrossing(s, 990);
        s.state.meanRR = 0.8;
        s.state.hasLastR = true;
        s.state.lastR = r0 + n; // shifts by one block at the block start
        s.state.pending = true;
        s.state.pendingIndex = 1265 + n;
        const auto found = s.detect();
        EXPECT_EQ(found.front(), r0);
        // the mean moved once for 1.1 s and once for the 0.8 s that follows
        EXPECT_NEAR(s.state.meanRR, 0.8 * (0.8 * 0.8 + 0.2 * 1.1) + 0.2 * 0.8, 1e-9);
    }
    // a beat too small for the block's thresholds but above 70 % of them,
    // 0.6 s after the last R wave, is found once the next is 1.2 s away
    for (bool small : {false, true}) {
        HandScales s(1);
        for (int at = 200; at <= 1000; at += 200)
            s.qrs(at);
        s.qrs(1300);
        s.qrs(1500);
        s.qrs(1700);
        const double thr = s.threshold2(0);
        if (small)
            s.qrs(1150, 10, 1.05 * thr / 1.25 / 1.0);
        const double after = s.threshold2(0);
        ASSERT_LT(1.05 * thr / 1.25, after);        // below the threshold ...
        ASSERT_GT(1.05 * thr / 1.25, 0.7 * after);  // ... but not below 70 % of it
        const auto found = s.detect();
        const bool hasSmall = std::any_of(found.begin(), found.end(), [](int r) { return r > 1140 && r < 1170; });
        EXPECT_EQ(hasSmall, small);
        // the beat 1.2 s (or 0.6 s) away is accepted either way
        EXPECT_NE(std::find(found.begin(), found.end(), zeroCrossing(s, 1300)), found.end());
    }
}

TEST(WaveletDetectionRules, CompletesAPairWhosePartnerLiesInTheNextBlock)
{
    HandScales s(2);
    for (int at = 3296; at < 4000; at += 200)
        s.qrs(at);
    // W4 extrema inside block 0, the W2 maxima 8 samples later: the positive
    // one already in block 1
    s.bump(4080, -40, 8);
    s.bump(4090, 40, 8);
    for (int at = 4290; at < 6000; at += 200)
        s.qrs(at);
    const auto found = s.detect();
    EXPECT_NE(std::find(found.begin(), found.end(), zeroCrossing(s, 4088)), found.end());
}

TEST(WaveletDetectionRules, FindsAQRSWhoseTwoMaximaLinesLieInDifferentBlocks)
{
    // The falling slope's line ends in block 0, the rising one's starts in
    // block 1: neither block marks both, and neither mark may be taken for
    // an isolated one before the other is there. The next beat follows
    // closely, so that no search back would find a lost beat again.
    for (int split : {-10, -6, -2}) {
        HandScales s(3);
        for (int at = n - 1400; at < n - 100; at += 200)
            s.qrs(at);
        s.bump(n + split, -40, 2);
        s.bump(n + split + 11, 40, -2);
        for (int at = n + split + 70; at < 3 * n - 100; at += 200)
            s.qrs(at);
        const int r = zeroCrossing(s, n + split);
        const auto found = s.detect();
        EXPECT_NE(std::find(found.begin(), found.end(), r), found.end()) << split;
    }
}

TEST(WaveletDetectionRules, MarksOfTheSearchBackPassTheRedundancyTestBesideItsRange)
{
    // After the beat at 1000, a wave too small for the block's thresholds
    // but not for 70 % of them: the line of its positive slope lies inside
    // the search-back range (from 0.2 s after the R wave), its mark 6 samples
    // earlier, just before that range and within 0.2 s of the beat's own
    // stronger positive mark. The next beat comes 1.2 s later.
    HandScales s(1);
    for (int at = 200; at <= 1000; at += 200)
        s.qrs(at);
    s.qrs(1300);
    for (int at = 1500; at < n - 200; at += 200)
        s.qrs(at);
    const int r = zeroCrossing(s, 1000);
    const double thr = s.threshold2(0);
    const double small = 1.05 * thr / 1.25;
    s.bump(r + 51, small, -6);
    s.bump(r + 75, -small);
    const double after = s.threshold2(0);
    ASSERT_LT(small, after);
    ASSERT_GT(small, 0.7 * after);
    const auto found = s.detect();
    EXPECT_NE(std::find(found.begin(), found.end(), r), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), zeroCrossing(s, 1300)), found.end());
    EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](int x) { return x > r + 10 && x < r + 100; }));
}

TEST(WaveletDetectionRules, AFlatBlockResetsTheLead)
{
    HandScales s(3);
    for (int at = 200; at < n - 100; at += 200)
        s.qrs(at);
    const int lastBeforeFlat = zeroCrossing(s, (n - 101) / 200 * 200);
    for (int at = 2 * n + 100; at < 3 * n - 100; at += 200)
        s.qrs(at);
    const auto found = s.detect();
    // the R wave before the flat block is never reported
    EXPECT_EQ(std::find(found.begin(), found.end(), lastBeforeFlat), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), lastBeforeFlat - 200) != found.end(), true);
    // after it, the first R wave is taken without an RR test
    EXPECT_EQ(std::find(found.begin(), found.end(), zeroCrossing(s, 2 * n + 100)) != found.end(), true);
}

TEST(WaveletDelineationRules, TheTWindowGrowsWithTheRRAndEndsBeforeTheNextBeat)
{
    // An upright T wave on W4 alone: its rising slope `rise`, its falling one
    // 20 samples later. The T end is where the falling slope has fallen
    // below 0.4 of its extreme: 3 samples after it; a slope that has not
    // faded by the bound leaves it unknown.
    const int r = 1000;
    struct Case {
        int rise;
        int next;
        double meanRR;
        bool found; // the T wave
        int tEnd;
    };
    const int absent = TQRSDetector::absent;
    const Case cases[] = {
        {60, r + 100, 0.8, false, absent},  // next - 0.1 s = r + 75 cuts the falling slope
        {60, r + 200, 0.8, true, r + 83},
        {60, r + 250, 0.25, false, absent}, // 0.6 x sqrt(0.25) s = r + 75
        {60, r + 250, 0.3, true, r + 83},   // r + 82
        {60, r + 108, 0.8, true, r + 83},   // next - 0.1 s = r + 83: the end just within
        {60, r + 105, 0.8, true, absent},   // next - 0.1 s = r + 80: the slope at the bound
        {120, r + 250, 1.0, true, r + 143}, // a late T wave: r + 0.6 s = r + 150
        {120, r + 250, 0.5, false, absent}, // r + 106
        {120, r + 167, 1.0, true, absent},  // the next beat 0.1 s after r + 142
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rise " << c.rise << " next " << c.next << " meanRR " << c.meanRR);
        HandScales s(1);
        for (int at : {r + c.rise, r + c.rise + 20}) {
            for (int i = at - 12; i <= at + 12; ++i) {
                const double d = (i - at) / 2.0;
                s.data[3][static_cast<size_t>(i)] += (at == r + c.rise ? -10 : 10) * std::exp(-0.5 * d * d);
            }
        }
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, c.next, c.meanRR);
        EXPECT_EQ(TQRSDetector::isPresent(b.tPeak), c.found);
        EXPECT_EQ(b.tEnd, c.tEnd);
        if (c.found) {
            EXPECT_EQ(b.tPolarity, 1);
            EXPECT_NEAR(b.tPeak, r + c.rise + 10, 1);
            EXPECT_EQ(b.tOnset, r + c.rise - 5);
            // the next P search starts from the T end, else 0.1 s after the peak
            EXPECT_EQ(s.state.lastTEnd, c.tEnd != absent ? c.tEnd : b.tPeak + 25);
        } else {
            // the next P search starts from the R wave instead
            EXPECT_EQ(s.state.lastTEnd, r + 100);
        }
        EXPECT_TRUE(s.state.hasLastTEnd);
        EXPECT_EQ(b.qrsPolarity, 0); // nothing on W2
    }
}

TEST(WaveletDelineationRules, ARecentTEndMovesThePWindow)
{
    // An inverted P wave on W4: falling slope 45, rising one 35 samples before r.
    const int r = 2000;
    for (bool recentT : {false, true}) {
        HandScales s(1);
        for (int at : {r - 45, r - 35}) {
            for (int i = at - 12; i <= at + 12; ++i) {
                const double d = (i - at) / 2.0;
                s.data[3][static_cast<size_t>(i)] += (at == r - 45 ? 10 : -10) * std::exp(-0.5 * d * d);
            }
        }
        s.state.hasLastTEnd = recentT;
        s.state.lastTEnd = r - 25; // 0.1 s before r: the window would start after its end
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, r + 200, 0.8);
        EXPECT_EQ(TQRSDetector::isPresent(b.pPeak), !recentT);
        if (!recentT) {
            EXPECT_EQ(b.pPolarity, -1);
            EXPECT_NEAR(b.pPeak, r - 40, 1);
            EXPECT_EQ(b.pOnset, r - 48); // trunc(r - 45 - 2.5)
            EXPECT_EQ(b.pEnd, r - 33);
        }
    }
}
