// The detection and delineation rules on hand-made detail signals: Gaussian
// bumps placed on the scales at known samples, so that marks, pairs and
// R positions are known exactly.
#include "model/signal.h"
#include "processing/waveletQRSDetector.h"
#include "support/memorySignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

TEST(WaveletDetectionRules, AcceptsAtOnePointOneSecondAndSearchesBackPastOnePointSixSixOfTheRegularMean)
{
    // a regular rhythm at 0.8 s: 1.1 s is accepted; the 0.8 s after it is
    // regular again and the mean is the regular intervals' own
    {
        HandScales s(1);
        s.qrs(990);
        s.qrs(1265); // 1.1 s later
        s.qrs(1465);
        const int r0 = zeroCrossing(s, 990);
        for (int k = 0; k < TRRAverages::held; ++k)
            s.state.intervals.add(0.8);
        s.state.meanRR = 0.8;
        s.state.hasLastR = true;
        s.state.lastR = r0 + n; // shifts by one block at the block start
        s.state.pending = true;
        s.state.pendingIndex = 1265 + n;
        const auto found = s.detect();
        EXPECT_EQ(found.front(), r0);
        EXPECT_NEAR(s.state.meanRR, 0.8, 1e-9);
    }
    // a beat too small for the block's thresholds but above 70 % of them,
    // 0.8 s after the last R wave, is found once the next is 1.6 s away (two
    // regular intervals: past 1.66 of the regular mean)
    for (bool small : {false, true}) {
        HandScales s(1);
        for (int at = 200; at <= 1000; at += 200)
            s.qrs(at);
        s.qrs(1400);
        s.qrs(1600);
        s.qrs(1800);
        const double thr = s.threshold2(0);
        if (small)
            s.qrs(1200, 10, 1.05 * thr / 1.25 / 1.0);
        const double after = s.threshold2(0);
        ASSERT_LT(1.05 * thr / 1.25, after);        // below the threshold ...
        ASSERT_GT(1.05 * thr / 1.25, 0.7 * after);  // ... but not below 70 % of it
        const auto found = s.detect();
        const bool hasSmall = std::any_of(found.begin(), found.end(), [](int r) { return r > 1190 && r < 1220; });
        EXPECT_EQ(hasSmall, small);
        // the beat 1.6 s (or 0.8 s) away is accepted either way
        EXPECT_NE(std::find(found.begin(), found.end(), zeroCrossing(s, 1400)), found.end());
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
    // the R wave before the flat block is handed on as the lead resets
    EXPECT_NE(std::find(found.begin(), found.end(), lastBeforeFlat), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), lastBeforeFlat - 200) != found.end(), true);
    // after it, the first R wave is taken without an RR test
    EXPECT_EQ(std::find(found.begin(), found.end(), zeroCrossing(s, 2 * n + 100)) != found.end(), true);
}

namespace {

// The marks -n .. 2n - 1 as a plain row, beside the marker.
struct PlainMarks {
    std::vector<int> at = std::vector<int>(3 * n, 0);
    int get(int i) const { return i < -n || i >= 2 * n ? 0 : at[static_cast<size_t>(i + n)]; }
    void set(int i, int mark)
    {
        if (i >= -n && i < 2 * n)
            at[static_cast<size_t>(i + n)] = mark;
    }
};

int sign(double v)
{
    return (v > 0.0) - (v < 0.0);
}

bool strictAt(const Detector::ScaleView& w, int i, int d)
{
    const double a = w(i - d), b = w(i), c = w(i + d);
    return (a < b && c < b) || (b < a && b < c);
}

bool extremumAt(const Detector::ScaleView& w, int i)
{
    return strictAt(w, i, 2) || strictAt(w, i, 3);
}

// The marking rules as plain loops over every index of every window: what
// the detector's own walks must give.
void plainLines(PlainMarks& m, const Detector::Scales& w, const double thr[3], int from, int to)
{
    const double radius = 250 * Detector::defaultParameters.searchRadius;
    for (int i = std::max(from, -n); i <= std::min(to, 2 * n - 1); ++i) {
        const double v4 = w[3](i);
        if (!(std::fabs(v4) >= thr[2] && strictAt(w[3], i, 2)))
            continue;
        for (int j = int(std::trunc(i - radius)); j <= i + radius; ++j) {
            const double v3 = w[2](j);
            if (!(sign(v3) == sign(v4) && std::fabs(v3) >= thr[1] && extremumAt(w[2], j)))
                continue;
            for (int h = int(std::trunc(j - radius)); h <= j + radius; ++h) {
                const double v2 = w[1](h);
                if (sign(v2) == sign(v3) && std::fabs(v2) >= thr[0] && (extremumAt(w[1], h) || strictAt(w[1], h, 4)))
                    m.set(h, sign(v2));
            }
        }
    }
}

void plainIsolated(PlainMarks& m, int from, int to)
{
    for (int i = std::max(from, -n); i <= std::min(to, 2 * n - 1); ++i) {
        const int mark = m.get(i);
        bool partner = mark == 0;
        for (int k = int(std::trunc(i - 37.5)); k <= i + 37.5 && !partner; ++k)
            partner = m.get(k) == -mark;
        if (!partner)
            m.set(i, 0);
    }
}

void plainRedundant(PlainMarks& m, const Detector::ScaleView& w3, int from, int to)
{
    for (int i = std::max(from, -n); i <= std::min(to, 2 * n - 1); ++i) {
        const int mark = m.get(i);
        for (int k = i - 50; k <= i + 50 && mark != 0; ++k) {
            if (k == i || m.get(k) != mark)
                continue;
            if (std::fabs(w3(i)) < std::fabs(w3(k))) {
                m.set(i, 0);
                break;
            }
            m.set(k, 0);
        }
    }
}

// Scales of few levels, so that neighbours are often equal and W2 .. W4
// often read 0, with marks already set here and there.
struct CoarseScales {
    explicit CoarseScales(unsigned seed) : scales(3)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> level(-3, 3);
        for (auto& s : scales.data)
            for (double& v : s)
                v = level(random);
        std::uniform_int_distribution<int> anywhere(-n, 2 * n - 1), one(0, 40);
        for (int k = 0; k < 400; ++k) {
            const int at = anywhere(random), mark = one(random) == 0 ? 0 : (k % 2 ? 1 : -1);
            scales.state.marker->set(at, mark);
            plain.set(at, mark);
        }
    }
    void expectSameMarks(const char* what) const
    {
        int differ = 0;
        for (int i = -n; i < 2 * n; ++i)
            differ += scales.state.marker->get(i) != plain.get(i);
        EXPECT_EQ(differ, 0) << what;
    }

    HandScales scales;
    PlainMarks plain;
};

} // namespace

TEST(WaveletDetectionRules, MarksWhatEveryLineAndWindowWouldMarkOneByOne)
{
    // The middle block with both neighbours, the first (none before) and
    // the last (none after); ranges over all three blocks and beyond, one
    // block, a few samples at an edge, and none.
    struct Range {
        int from, to;
    };
    const Range ranges[] = {{-n - 60, 2 * n + 60}, {0, n - 1}, {n - 7, n + 5}, {-3, 2}, {5, 4}};
    const double levels[][3] = {{2, 2, 2}, {1, 3, 2}, {0, 0, 0}};
    unsigned seed = 1;
    for (int b = 0; b < 3; ++b) {
        for (const Range& r : ranges) {
            for (const auto& thr : levels) {
                SCOPED_TRACE(testing::Message() << "block " << b << " range " << r.from << ".." << r.to << " thr "
                                                << thr[0] << "," << thr[1] << "," << thr[2]);
                CoarseScales s(seed++);
                const Detector::Scales w = s.scales.views(b);
                Detector::markLines(s.scales.state, w[1], w[2], w[3], thr, r.from, r.to);
                plainLines(s.plain, w, thr, r.from, r.to);
                s.expectSameMarks("lines");
                Detector::removeIsolated(s.scales.state, r.from, r.to);
                plainIsolated(s.plain, r.from, r.to);
                s.expectSameMarks("isolated");
                Detector::removeRedundant(s.scales.state, w[2], r.from, r.to);
                plainRedundant(s.plain, w[2], r.from, r.to);
                s.expectSameMarks("redundant");
            }
        }
    }
}

namespace {

// A wave on W4 alone: its first slope at `first`, its second `apart`
// samples later, `amplitude` on the first (the second has the other sign).
void w4Wave(HandScales& s, int first, int apart, double amplitude)
{
    for (int at : {first, first + apart}) {
        for (int i = at - 12; i <= at + 12; ++i) {
            const double d = (i - at) / 2.0;
            s.data[3][static_cast<size_t>(i)] += (at == first ? amplitude : -amplitude) * std::exp(-0.5 * d * d);
        }
    }
}

} // namespace

TEST(WaveletDelineationRules, TheTWindowGrowsWithTheRRAndEndsBeforeTheNextBeat)
{
    // An upright T wave on W4 alone: its rising slope `rise`, its falling one
    // 20 samples later. The T end is where the falling slope has fallen
    // below 0.4 of its extreme: 3 samples after it; a slope that has not
    // faded by the bound is no slope of the T wave. Nothing lies on W2, so the next
    // QRS onset is taken 0.05 s before the next R wave; the next beat has no
    // P wave, so unless it is premature (under 0.85 of the mean RR) the T
    // wave also ends 0.12 s before that onset.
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
        {60, r + 100, 0.8, false, absent},  // premature: next - 0.1 s = r + 75 cuts the falling slope
        {60, r + 200, 0.8, true, r + 83},
        {60, r + 250, 0.25, false, absent}, // 0.6 x sqrt(0.25) s = r + 75
        {60, r + 250, 0.3, true, r + 83},   // r + 82
        {60, r + 108, 0.8, true, r + 83},   // premature: next - 0.1 s = r + 83, the end just within
        {60, r + 105, 0.8, false, absent},  // premature: next - 0.1 s = r + 80, the slope at the bound
        {120, r + 250, 1.0, true, r + 143}, // a late T wave: r + 0.6 s = r + 150
        {120, r + 250, 0.5, false, absent}, // r + 106
        {120, r + 167, 1.0, false, absent}, // premature: the next beat 0.1 s after r + 142
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rise " << c.rise << " next " << c.next << " meanRR " << c.meanRR);
        HandScales s(1);
        w4Wave(s, r + c.rise, 20, -10);
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, c.next, c.meanRR);
        EXPECT_EQ(TQRSDetector::isPresent(b.tPeak), c.found);
        EXPECT_EQ(b.tEnd, c.tEnd);
        if (c.found) {
            EXPECT_EQ(b.tPolarity, 1);
            EXPECT_NEAR(b.tPeak, r + c.rise + 10, 1);
            EXPECT_EQ(b.tOnset, r + c.rise - 5);
        }
        EXPECT_EQ(b.qrsPolarity, 0); // nothing on W2
    }
}

// A T wave stands clear of the lead's noise when both its slopes pass a
// quarter of the RMS of scale 2^4, half the block threshold of that scale:
// one that the search finds (above a fifth of the threshold, and above an
// eighth of the steeper slope) but that is lower does not.
TEST(WaveletDelineationRules, ATWaveStandsClearWhenBothSlopesPassAQuarterOfTheRMS)
{
    const int r = 1000;
    struct Case {
        double rise, fall; // the slopes' heights on W4, threshold 1
        bool clear;
    };
    const Case cases[] = {{-10, 10, true}, {-0.6, 0.6, true}, {-0.4, 0.4, false}, {-3, 0.4, false}, {-0.4, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slopes " << c.rise << " / " << c.fall);
        HandScales s(1);
        for (const auto& [at, height] : {std::pair{r + 60, c.rise}, std::pair{r + 80, c.fall}}) {
            for (int i = at - 12; i <= at + 12; ++i) {
                const double d = (i - at) / 2.0;
                s.data[3][static_cast<size_t>(i)] += height * std::exp(-0.5 * d * d);
            }
        }
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, r + 200, 0.8);
        ASSERT_TRUE(TQRSDetector::isPresent(b.tPeak));
        EXPECT_EQ(b.tPolarity, 1);
        EXPECT_EQ(b.tSignificant, c.clear);
    }
}

// The P wave is looked for back from its own QRS: the wave nearest the QRS
// (within 0.34 s of its onset, its two slopes within 0.11 s) is the P wave,
// whatever came before it. The QRS onset is taken 0.05 s before the R wave
// here (nothing on W2): the window reaches back to r - 97.
TEST(WaveletDelineationRules, ThePWaveIsTheWaveNearestItsQRS)
{
    const int r = 2000;
    struct Case {
        const char* what;
        int first, apart; // the P wave's slopes
        bool tBefore;     // a steeper wave (a T wave) 60 samples before it
        bool found;
    };
    const Case cases[] = {
        {"alone", r - 45, 10, false, true},
        {"after a steeper T wave", r - 45, 10, true, true},
        {"slopes 0.11 s apart", r - 60, 27, false, true},
        {"slopes more than 0.11 s apart", r - 60, 29, false, false},
        {"beyond the window", r - 100, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandScales s(1);
        w4Wave(s, c.first, c.apart, 10); // inverted: falling slope first
        if (c.tBefore)
            w4Wave(s, c.first - 60, 20, -30);
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, r + 200, 0.8);
        EXPECT_EQ(TQRSDetector::isPresent(b.pPeak), c.found);
        if (c.found) {
            EXPECT_EQ(b.pPolarity, -1);
            EXPECT_NEAR(b.pPeak, c.first + c.apart / 2, 1);
            EXPECT_EQ(b.pOnset, c.first - 3); // trunc(first - 2.5)
            EXPECT_EQ(b.pEnd, c.first + c.apart + 2);
        }
    }
}

// The next beat's P wave bounds the T wave, and is that beat's own when it
// comes to be delineated; a premature next beat is given none, and bounds
// the T wave by its QRS alone.
TEST(WaveletDelineationRules, TheNextPWaveBoundsTheTWaveAndIsKept)
{
    const int r = 1000;
    // A low upright T wave rising at r + 60, falling at r + 80 (its end at
    // r + 83), and the next beat's steeper upright P wave rising at r + 100
    // (its onset r + 97), falling at r + 110: within the T wave's search.
    struct Case {
        const char* what;
        int next;
        bool premature; // under 0.85 of the mean RR of 0.8 s: 170 samples
    };
    const Case cases[] = {{"regular", r + 190, false}, {"premature", r + 160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandScales s(1);
        w4Wave(s, r + 60, 20, -4);
        w4Wave(s, r + 100, 10, -20);
        const double thresholds[4] = {1, 1, 1, 1};
        const BeatData b = Detector::delineateBeat(s.state, s.views(0), thresholds, r, c.next, 0.8);
        ASSERT_TRUE(TQRSDetector::isPresent(b.tEnd));
        EXPECT_LT(b.tEnd, c.next - 25);
        if (!c.premature) {
            EXPECT_EQ(b.tPeak, r + 70);
            EXPECT_EQ(b.tEnd, r + 83);
        }
        const BeatData next = Detector::delineateBeat(s.state, s.views(0), thresholds, c.next, c.next + 200, 0.8);
        EXPECT_EQ(TQRSDetector::isPresent(next.pOnset), !c.premature);
        if (!c.premature) {
            EXPECT_EQ(next.pPolarity, 1);
            EXPECT_EQ(next.pOnset, r + 97);
            EXPECT_EQ(next.pEnd, r + 112);
        }
    }
}

// The delineation of a block's beats, as its own stage runs it: the next
// beat's P wave found (or refused, for a premature beat) when the beat
// before was delineated is kept across the block's edge, where the next
// beat is delineated on the next block's scales.
TEST(WaveletDelineationRules, TheNextPWaveIsKeptAcrossTheBlockEdge)
{
    const int r = n - 100;
    struct Case {
        const char* what;
        int next;
        bool premature;
    };
    const Case cases[] = {{"regular", r + 190, false}, {"premature", r + 160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandScales s(2);
        w4Wave(s, r + 60, 20, -4);
        w4Wave(s, r + 100, 10, -20); // the next beat's P wave, at the edge
        const double thresholds[4] = {1, 1, 1, 1};
        BeatData out[2];
        ASSERT_EQ(Detector::delineateBeats(s.state, s.views(0), thresholds, false, {{r, c.next, 0.8}}, out), 1);
        EXPECT_EQ(out[0].sample, r);
        const int next = c.next - n; // block-relative in block 1
        ASSERT_EQ(Detector::delineateBeats(s.state, s.views(1), thresholds, false, {{next, next + 200, 0.8}}, out),
                  1);
        EXPECT_EQ(out[0].sample, next);
        EXPECT_EQ(TQRSDetector::isPresent(out[0].pOnset), !c.premature);
        if (!c.premature) {
            EXPECT_EQ(out[0].pPolarity, 1);
            EXPECT_EQ(out[0].pOnset, r + 97 - n);
            EXPECT_EQ(out[0].pEnd, r + 112 - n);
        }
    }
}

namespace {

// A beat whose R wave is at r with a P wave (or none), a QRS and a T wave,
// and the next beat 200 samples later with its P wave and QRS.
void beatAndNext(HandScales& s, int r, bool withP = true)
{
    if (withP)
        w4Wave(s, r - 45, 10, 10);
    s.qrs(r - 5);
    w4Wave(s, r + 60, 20, -10);
    w4Wave(s, r + 150, 10, 10);
    s.qrs(r + 195);
}

BeatData shifted(BeatData b, int by)
{
    b.sample += by;
    for (auto field : BeatData::pointFields) {
        if (TQRSDetector::isPresent(b.*field))
            b.*field += by;
    }
    return b;
}

// Everything the delineation sets, in one list to compare.
std::vector<int> delineated(const BeatData& b)
{
    std::vector<int> out{b.sample, b.pPolarity, b.qrsPolarity, b.tPolarity, b.tSignificant};
    for (auto field : BeatData::pointFields)
        out.push_back(b.*field);
    return out;
}

} // namespace

// The same beat is delineated alike wherever the block edges fall around
// it: across the edge before or after its block, at the recording's first
// and last samples (nothing beyond), and by one state delineating them all
// in turn, whatever an earlier beat left in it. Points are truncated
// towards zero, so a beat is compared with the same beat at positions of
// the same sign, well inside a block. A beat long after the last one takes
// nothing of its own from the blocks, and the same P wave of the next.
TEST(WaveletDelineationRules, TheBlockEdgesChangeNothing)
{
    const double thresholds[4] = {1, 1, 1, 1};
    struct Reference {
        BeatData beat, nextP;
    };
    // At r = 2000 in the block delineated, or r = -2000 in the one before.
    auto reference = [&](int r, bool withP = true) {
        HandScales s(2);
        beatAndNext(s, n + r, withP);
        Reference out;
        out.beat = Detector::delineateBeat(s.state, s.views(1), thresholds, r, r + 200, 0.8);
        out.nextP = s.state.nextP;
        return out;
    };
    const Reference after = reference(2000), before = reference(-2000), noP = reference(2000, false);
    for (const Reference& ref : {after, before}) {
        ASSERT_TRUE(TQRSDetector::isPresent(ref.beat.pPeak));
        ASSERT_TRUE(TQRSDetector::isPresent(ref.beat.qrsOnset));
        ASSERT_TRUE(TQRSDetector::isPresent(ref.beat.tEnd));
        ASSERT_TRUE(TQRSDetector::isPresent(ref.beat.isoelectric));
        ASSERT_TRUE(TQRSDetector::isPresent(ref.nextP.pPeak));
    }

    struct Case {
        const char* what;
        int blocks, block; // the scales' blocks, the one delineated
        int at;            // the beat's R wave, from the first block's start
        bool withP = true; // without, its P window is searched to its start
    };
    const Case cases[] = {
        {"both beats in the block before, the next one's QRS across the edge", 3, 1, n - 250},
        {"the next beat's QRS in the block after", 3, 1, 2 * n - 250},
        {"its P window in the block before", 3, 1, n + 120},
        {"at the recording's start", 1, 0, 70},
        {"at the recording's start, no P wave", 1, 0, 70, false},
        {"at the recording's end", 2, 1, 2 * n - 225},
        {"the recording's only block", 1, 0, n - 225},
    };
    TMemorySignal signal(1, 250, {std::vector<signed char>(n)});
    Detector::LeadState state;
    Detector::initLeadState(state, &signal, Detector::defaultParameters);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandScales s(c.blocks);
        beatAndNext(s, c.at, c.withP);
        const int r = c.at - c.block * n;
        const Reference& ref = !c.withP ? noP : (r < 0 ? before : after);
        const int by = ref.beat.sample - r;
        state.hasNextP = false;
        // What an earlier beat may have left in the state's copies.
        for (auto& copy : state.spanCopies) {
            copy.resize(1000);
            for (std::size_t i = 0; i < copy.size(); ++i)
                copy[i] = i % 4 == 0 ? 30.0 : (i % 4 == 2 ? -30.0 : 0.0);
        }
        const BeatData b = Detector::delineateBeat(state, s.views(c.block), thresholds, r, r + 200, 0.8);
        EXPECT_EQ(delineated(shifted(b, by)), delineated(ref.beat));
        EXPECT_EQ(delineated(shifted(state.nextP, by)), delineated(ref.nextP));
    }
    {
        SCOPED_TRACE("long after the last beat");
        HandScales s(1);
        beatAndNext(s, 1800);
        state.hasNextP = false;
        const int r = 1800 - 3 * n;
        const BeatData b = Detector::delineateBeat(state, s.views(0), thresholds, r, 2000, 0.8);
        BeatData none;
        none.sample = r;
        EXPECT_EQ(delineated(b), delineated(none));
        EXPECT_EQ(delineated(shifted(state.nextP, 200)), delineated(after.nextP));
    }
}
