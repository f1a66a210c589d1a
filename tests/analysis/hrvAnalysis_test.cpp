#include "analysis/hrvAnalysis.h"
#include "analysis/hrvWindowCache.h"
#include "analysis/trend.h"
#include "analysisFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Beats written as letters (see TypedClassification) with their times and
// RR intervals.
std::vector<TBeat> rrBeats(const std::string& types, const std::vector<double>& times,
                           const std::vector<double>& rr)
{
    std::vector<TBeat> out = TypedClassification::beats(types, times);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].setGlobalValue(TGlobalMeasure::RR, rr.at(i));
    return out;
}

// Normal beats one per RR, each at the previous time plus its RR, from `t0`.
std::vector<TBeat> normalRun(double t0, const std::vector<double>& rr)
{
    std::vector<double> times;
    double t = t0;
    for (double r : rr) {
        t += r;
        times.push_back(t);
    }
    return rrBeats(std::string(rr.size(), 'N'), times, rr);
}

void append(std::vector<TBeat>& to, const std::vector<TBeat>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

class HrvAnalysis : public ::testing::Test {
protected:
    // Awake 12:00-18:00 and asleep 00:00-06:00 of a recording started at 0:00.
    THRVAnalysis hrv{43200.0, 64800.0, 86400.0, 21600.0};
    TypedClassification classes;

    void run(const std::vector<TBeat>& beats, int hours = 1) { runOver(hrv, beats, hours, classes.get()); }
    double value(const char* name) const { return dynamic_cast<TValue&>(*hrv.getResult(name)).value; }
    TTrend& trend(const char* name) const { return dynamic_cast<TTrend&>(*hrv.getResult(name)); }
    std::vector<double> points(const char* name) const
    {
        std::vector<double> v;
        for (int i = 0; i < trend(name).count(); ++i)
            v.push_back(trend(name).getValue(i));
        return v;
    }
};

} // namespace

TEST_F(HrvAnalysis, HoldsEverySixtyFiveResults)
{
    EXPECT_EQ(hrv.results.size(), 65u);
    const char* values[] = {"AVGNN", "SDNN", "SDANN_IDX", "SDNN_IDX", "RMSSD", "PNN50", "HRV_INDEX", "TINN_INDEX",
                            "PNN50_ASLEEP", "LF_HF_RATIO", "TOTAL_POWER_AWAKE", "HF_NORM_ASLEEP"};
    for (const char* name : values)
        EXPECT_NE(dynamic_cast<TValue*>(hrv.getResult(name)), nullptr) << name;
    const char* trends[] = {"NN_TREND", "NN_DIFF_TREND", "AVGNN_PER_HOUR", "PNN50_PER_HOUR",
                            "LF_NORM_PER_HOUR", "HF_POWER_5MIN_TREND", "TOTAL_POWER_5MIN_TREND"};
    for (const char* name : trends)
        EXPECT_NE(dynamic_cast<TTrend*>(hrv.getResult(name)), nullptr) << name;
    EXPECT_NE(dynamic_cast<TAvgGroupTrend*>(hrv.getResult("AVGNN5_TREND")), nullptr);
    EXPECT_NE(dynamic_cast<TStDevGroupTrend*>(hrv.getResult("SDNN5_TREND")), nullptr);
    EXPECT_NE(dynamic_cast<TCountGroupTrend*>(hrv.getResult("NN_COUNT_PER_HOUR")), nullptr);
    // Spectra read before any pass are whole and zero: one spectrum each, as
    // for a pass over no hours.
    for (const char* name : {"PSD", "PSD_AWAKE", "PSD_ASLEEP", "PSD_PER_HOUR"}) {
        const auto* spectrum = dynamic_cast<TValueArray*>(hrv.getResult(name));
        ASSERT_NE(spectrum, nullptr) << name;
        EXPECT_EQ(spectrum->values, std::vector<double>(256, 0.0)) << name;
    }
    EXPECT_EQ(hrv.getResult("SDANN_IDX")->description, "Indice SDANN");
    EXPECT_EQ(hrv.getResult("NN_COUNT_PER_HOUR")->description, "Cantidad de intervalos NN por hora");
}

TEST_F(HrvAnalysis, NormalBeatsChainIntoNNIntervals)
{
    struct Case {
        const char* name;
        std::string types;
        std::vector<double> rr;
        std::vector<double> nnTimes, diffTimes;
    };
    const std::vector<double> rr5{0.8, 0.9, 1.0, 1.1, 1.2};
    const std::vector<Case> cases = {
        {"ventricular breaks", "NNVNN", rr5, {1, 4}, {}},
        {"three normals", "NNN", {0.8, 0.9, 1.0}, {1, 2}, {2}},
        {"unclassified breaks", "NN0NN", rr5, {1, 4}, {}},
        {"unknown class breaks", "NN?NN", rr5, {1, 4}, {}},
        {"false beat is invisible", "NNXNN", rr5, {1, 3, 4}, {3, 4}},
        {"RR 0 breaks", "NNNN", {0.8, 0.0, 0.9, 1.0}, {3}, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> times;
        for (std::size_t i = 0; i < c.types.size(); ++i)
            times.push_back(static_cast<double>(i));
        run(rrBeats(c.types, times, c.rr));
        EXPECT_EQ(trend("NN_TREND").times, c.nnTimes) << c.name;
        EXPECT_EQ(trend("NN_DIFF_TREND").times, c.diffTimes) << c.name;
    }
    // The values: the RR of the beat that ends the interval; differences
    // from the interval before.
    run(rrBeats("NNN", {0, 1, 2}, {0.8, 0.9, 1.05}));
    EXPECT_EQ(trend("NN_TREND").values, (std::vector<double>{0.9, 1.05}));
    EXPECT_NEAR(trend("NN_DIFF_TREND").getValue(0), 0.15, 1e-12);
}

TEST_F(HrvAnalysis, WholeRecordingTimeDomain)
{
    // NN 0.8, 1.0, 0.9, 0.95; differences 0.2, -0.1 and 0.05 less a rounding
    // error, which is not beyond 50 ms.
    run(normalRun(10.0, {0.9, 0.8, 1.0, 0.9, 0.95}));
    EXPECT_NEAR(value("AVGNN"), 912.5, 1e-9);
    EXPECT_NEAR(value("SDNN"), 73.95099728874517, 1e-9);
    EXPECT_NEAR(value("RMSSD"), 132.28756555322948, 1e-9);
    EXPECT_NEAR(value("PNN50"), 200.0 / 3, 1e-9);
    EXPECT_EQ(trend("AVGNN_PER_HOUR").count(), 1);
    EXPECT_NEAR(trend("AVGNN_PER_HOUR").getValue(0), 912.5, 1e-9);
}

TEST_F(HrvAnalysis, HourBoundaryBelongsToNeitherHour)
{
    // NN 0.7 at 3598, 0.8 at 3599, 0.9 at exactly 3600, 1.0 at 3601, 1.1 at 3602.
    run(rrBeats("NNNNNN", {3597, 3598, 3599, 3600, 3601, 3602}, {0.6, 0.7, 0.8, 0.9, 1.0, 1.1}), 2);
    EXPECT_EQ(trend("AVGNN_PER_HOUR").times, (std::vector<double>{0.0, 3600.0}));
    const std::vector<double> means = points("AVGNN_PER_HOUR");
    const std::vector<double> sds = points("SDNN_PER_HOUR");
    EXPECT_NEAR(means[0], 750.0, 1e-9);
    EXPECT_NEAR(means[1], 1050.0, 1e-9);
    EXPECT_NEAR(sds[0], 50.0, 1e-9); // divides by 2
    EXPECT_NEAR(sds[1], 50.0, 1e-9);
    EXPECT_NEAR(value("AVGNN"), 900.0, 1e-9);
    // The count groups are half-open: 3600 falls into hour 1.
    EXPECT_EQ(points("NN_COUNT_PER_HOUR"), (std::vector<double>{2.0, 3.0}));
    // Differences at 3599 (one in hour 0: empty), 3601 and 3602.
    EXPECT_EQ(points("RMSSD_PER_HOUR")[0], 0.0);
    EXPECT_NEAR(points("RMSSD_PER_HOUR")[1], 100.0, 1e-6);
    EXPECT_NEAR(points("PNN50_PER_HOUR")[1], 100.0, 1e-9);
}

TEST_F(HrvAnalysis, AwakeAndAsleepWindows)
{
    struct Case {
        const char* name;
        double awakeStart, awakeEnd;
        double expectedMean; // ms, 0 for an empty window
    };
    // NN near 100 s (three of 0.6), 50000 s (four of 0.7: the chain runs on
    // across the gap) and 80000 s (four of 1.0).
    const std::vector<Case> cases = {
        {"plain window", 40000.0, 60000.0, 700.0},
        {"wraps over the end", 79200.0, 43200.0, (4 * 1.0 + 3 * 0.6) / 7 * 1000},
        {"equal bounds", 50000.5, 50000.5, 0.0},
        {"wraps, nothing before the end", 79200.0, 50.0, 1000.0},
        {"wraps, nothing after the start", 85000.0, 43200.0, 600.0},
        {"wraps round every interval", 60000.0, 55000.0, (3 * 0.6 + 4 * 0.7 + 4 * 1.0) / 11 * 1000},
    };
    std::vector<TBeat> beats = normalRun(100.0, {0.6, 0.6, 0.6, 0.6});
    append(beats, normalRun(50000.0, {0.7, 0.7, 0.7, 0.7}));
    append(beats, normalRun(80000.0, {1.0, 1.0, 1.0, 1.0}));
    for (const Case& c : cases) {
        THRVAnalysis windows(c.awakeStart, c.awakeEnd, c.awakeStart, c.awakeEnd);
        runOver(windows, beats, 24, classes.get());
        const auto v = [&](const char* name) { return dynamic_cast<TValue&>(*windows.getResult(name)).value; };
        EXPECT_NEAR(v("AVGNN_AWAKE"), c.expectedMean, 1e-9) << c.name;
        EXPECT_NEAR(v("AVGNN_ASLEEP"), c.expectedMean, 1e-9) << c.name;
        if (c.expectedMean == 0.0) {
            EXPECT_EQ(v("SDNN_AWAKE"), 0.0) << c.name;
            EXPECT_EQ(v("TOTAL_POWER_AWAKE"), 0.0) << c.name;
            for (double p : dynamic_cast<TValueArray&>(*windows.getResult("PSD_AWAKE")).values)
                ASSERT_EQ(p, 0.0) << c.name;
        } else {
            // A window of equal intervals has no variance, hence no power.
            const bool equal = c.expectedMean == 600.0 || c.expectedMean == 700.0 || c.expectedMean == 1000.0;
            EXPECT_EQ(v("TOTAL_POWER_AWAKE") > 0.0, !equal) << c.name;
        }
    }
}

TEST_F(HrvAnalysis, ExactlyFiftyMillisecondsApartAsStoredIsNoPnn50)
{
    // NN as the beats file gives them back (whole ms times 0.001): 600, 650,
    // 600, 651 ms; only the last difference, 51 ms, lies beyond 50 ms.
    std::vector<double> rr;
    for (int ms : {600, 600, 650, 600, 651})
        rr.push_back(ms * 0.001);
    run(normalRun(10.0, rr));
    ASSERT_EQ(trend("NN_DIFF_TREND").count(), 3);
    EXPECT_NEAR(value("PNN50"), 100.0 / 3, 1e-9);
}

TEST_F(HrvAnalysis, FiveMinuteIndicesAndGeometry)
{
    // Segment 0: NN 0.8 and 1.0 (mean 900, SD 100); segment 1: one NN 0.6.
    std::vector<TBeat> beats = rrBeats("NNN", {10, 11, 12}, {0.8, 0.8, 1.0});
    append(beats, rrBeats("VNN", {400, 401, 402}, {0.5, 0.6, 0.6}));
    run(beats);
    EXPECT_NEAR(value("SDANN_IDX"), 150.0, 1e-9); // means 900 and 600
    EXPECT_NEAR(value("SDNN_IDX"), 100.0, 1e-9);  // the single NN has SD 0
    // Histogram bins 102, 128 and 76, one each: the lowest is the mode.
    EXPECT_EQ(value("HRV_INDEX"), 3.0);
    EXPECT_GT(value("TINN_INDEX"), 0.0);

    // Every NN in one bin.
    run(normalRun(0.0, std::vector<double>(20, 0.8)));
    EXPECT_EQ(value("HRV_INDEX"), 1.0);
    EXPECT_EQ(value("TINN_INDEX"), 15.0);
}

// A 5-minute segment's band powers are a window's spectral figures: they
// need the window's NN intervals, its mean and deviation do not.
TEST_F(HrvAnalysis, AFiveMinuteSegmentsBandPowersNeedTheWindowsIntervals)
{
    // Segment 0: about 300 NN of 0.9 and 1.1 s in turn; segment 1: about 50
    // from 300 s; the rest empty.
    std::vector<double> rr;
    for (int i = 0; i < 350; ++i)
        rr.push_back(i % 2 ? 1.1 : 0.9);
    run(normalRun(0.0, rr));
    ASSERT_GT(trend("LF_POWER_5MIN_TREND").getValue(1), 0.0);  // computed all the same
    for (const char* name : {"TOTAL_POWER_5MIN_TREND", "VLF_POWER_5MIN_TREND", "LF_POWER_5MIN_TREND",
                             "HF_POWER_5MIN_TREND"}) {
        EXPECT_TRUE(hrv.hasData(name, 0)) << name;
        EXPECT_FALSE(hrv.hasData(name, 1)) << name;
        EXPECT_FALSE(hrv.hasData(name, 2)) << name;
        EXPECT_TRUE(hrv.hasData(name)) << name;  // the series as a whole
    }
    for (const char* name : {"AVGNN5_TREND", "SDNN5_TREND"})
        EXPECT_TRUE(hrv.hasData(name, 1)) << name;
}

TEST_F(HrvAnalysis, FewerThanTwoNNTakesTheShortPath)
{
    for (const std::string types : {"VVV", "NN"}) {
        run(rrBeats(types, {10, 11, 12}, {0.8, 0.8, 0.8}), 3);
        for (const char* name : {"AVGNN", "SDNN", "RMSSD", "HRV_INDEX", "TINN_INDEX", "TOTAL_POWER", "LF_NORM"})
            EXPECT_EQ(value(name), 0.0) << types << " " << name;
        for (const char* name : {"AVGNN_PER_HOUR", "SDNN_PER_HOUR", "RMSSD_PER_HOUR", "PNN50_PER_HOUR",
                                 "TOTAL_POWER_PER_HOUR", "ULF_POWER_PER_HOUR", "LF_HF_RATIO_PER_HOUR"})
            EXPECT_EQ(points(name), (std::vector<double>{0, 0, 0})) << types << " " << name;
        EXPECT_EQ(trend("TOTAL_POWER_5MIN_TREND").count(), 0);
        EXPECT_EQ(dynamic_cast<TValueArray&>(*hrv.getResult("PSD_PER_HOUR")).values, std::vector<double>(1024, 0.0));
    }
    EXPECT_EQ(trend("NN_TREND").count(), 1);
}

TEST_F(HrvAnalysis, HoursZeroLeavesOnlyTheWholeRecordingEmpty)
{
    THRVAnalysis h0(1.0, 100.0, 0.0, 0.0);
    runOver(h0, normalRun(0.0, {0.8, 0.8, 0.9, 0.8}), 0, classes.get());
    const auto v = [&](const char* name) { return dynamic_cast<TValue&>(*h0.getResult(name)).value; };
    EXPECT_EQ(v("AVGNN"), 0.0);
    EXPECT_EQ(v("RMSSD"), 0.0);
    EXPECT_NEAR(v("AVGNN_AWAKE"), 2500.0 / 3, 1e-9);
    EXPECT_EQ(v("HRV_INDEX"), 1.0); // three NN, two of them in the mode bin
    EXPECT_EQ(dynamic_cast<TValueArray&>(*h0.getResult("PSD_PER_HOUR")).values.size(), 256u);
}

TEST_F(HrvAnalysis, SpectraOfAConstantSeries)
{
    // 600 intervals of 0.8 s: 480 s, so 5-minute segments 0 and 1 hold NN.
    // Equal intervals have no variance, hence no power in any band.
    run(normalRun(0.0, std::vector<double>(601, 0.8)), 2);
    for (const char* name : {"TOTAL_POWER", "ULF_POWER", "LF_POWER", "HF_POWER", "LF_NORM", "LF_HF_RATIO"})
        EXPECT_EQ(value(name), 0.0) << name;
    for (double p : dynamic_cast<TValueArray&>(*hrv.getResult("PSD")).values)
        ASSERT_EQ(p, 0.0);

    const std::vector<double>& perHour = dynamic_cast<TValueArray&>(*hrv.getResult("PSD_PER_HOUR")).values;
    ASSERT_EQ(perHour.size(), 3u * 256);
    EXPECT_EQ(trend("TOTAL_POWER_PER_HOUR").times, (std::vector<double>{0.0, 3600.0}));
    EXPECT_EQ(points("LF_NORM_PER_HOUR"), (std::vector<double>{0.0, 0.0}));

    const TTrend& fiveMin = trend("TOTAL_POWER_5MIN_TREND");
    ASSERT_EQ(fiveMin.count(), 24);
    EXPECT_EQ(fiveMin.getTime(1), 300.0);
    EXPECT_EQ(fiveMin.getValue(0), 0.0);
    EXPECT_EQ(trend("LF_POWER_5MIN_TREND").count(), 24);
}

TEST_F(HrvAnalysis, ABreathingOscillationReadsTheSameOverEverySpan)
{
    // Two hours at 75 bpm whose interval swings at 0.25 Hz with 800 ms²:
    // the whole recording, each hour and each five minutes read that power
    // in HF, and the spectrum peaks at 0.25 Hz.
    std::vector<double> rr;
    for (double t = 0.0; t < 7200.0 - 2.0;) {
        rr.push_back(0.8 + std::sqrt(2 * 800e-6) * std::sin(2 * 3.14159265358979 * 0.25 * t));
        t += rr.back();
    }
    run(normalRun(0.0, rr), 2);
    EXPECT_NEAR(value("HF_POWER"), 800.0, 80.0);
    EXPECT_NEAR(value("TOTAL_POWER"), 800.0, 80.0);
    EXPECT_GT(value("HF_NORM"), 99.0);
    const std::vector<double>& psd = dynamic_cast<TValueArray&>(*hrv.getResult("PSD")).values;
    EXPECT_EQ(std::max_element(psd.begin(), psd.end()) - psd.begin(), 128);
    for (double p : points("HF_POWER_PER_HOUR"))
        EXPECT_NEAR(p, 800.0, 80.0);
    const std::vector<double> fiveMin = points("HF_POWER_5MIN_TREND");
    ASSERT_EQ(fiveMin.size(), 24u);
    for (double p : fiveMin)
        EXPECT_NEAR(p, 800.0, 80.0);
}

TEST_F(HrvAnalysis, ASecondPassGivesTheSameResults)
{
    std::vector<double> rr;
    for (int i = 0; i < 700; ++i)
        rr.push_back(0.8 + 0.05 * std::sin(i * 0.7));
    const std::vector<TBeat> beats = normalRun(0.0, rr);
    run(beats, 1);
    const double total = value("TOTAL_POWER");
    const double sdnn = value("SDNN");
    const int nn = trend("NN_TREND").count();
    const int hourPoints = trend("AVGNN_PER_HOUR").count();
    run(beats, 1);
    EXPECT_EQ(value("TOTAL_POWER"), total);
    EXPECT_EQ(value("SDNN"), sdnn);
    EXPECT_EQ(trend("NN_TREND").count(), nn);
    EXPECT_EQ(trend("AVGNN_PER_HOUR").count(), hourPoints);
    EXPECT_EQ(nn, 699);
}

// The windows of the last pass are recognised by their values alone: an
// interval changed in one segment makes that segment and its hour new, and
// leaves the others as they were.
TEST(HRVWindowCache, TellsTheWindowsWhoseIntervalsChanged)
{
    TTrend nn, diff;
    for (int i = 0; i < 40; ++i) {
        nn.add(10.0 * i + 5.0, 0.8 + 0.001 * i);
        diff.add(10.0 * i + 5.0, 0.001);
    }
    THRVWindowCache cache;
    cache.compare(nn, diff);
    EXPECT_FALSE(cache.unchanged(0.0, 300.0)); // nothing kept yet
    EXPECT_FALSE(cache.unchanged(300.0, 600.0));
    EXPECT_FALSE(cache.unchanged(0.0, 600.0));
    cache.keep();

    const TTrendColumn changed{0.9}; // at 355 s
    nn.values.insert(nn.values.erase(nn.values.begin() + 35, nn.values.begin() + 36), changed.begin(), changed.end());
    cache.compare(nn, diff);
    struct Case {
        double from, to;
        bool unchanged;
    };
    for (const Case& c : {Case{0.0, 300.0, true}, Case{300.0, 600.0, false}, Case{0.0, 600.0, false},
                          Case{100.0, 200.0, false}}) // not a window of the last pass
        EXPECT_EQ(cache.unchanged(c.from, c.to), c.unchanged) << c.from << " - " << c.to;
    cache.keep();

    // A window that wraps past the end of the day (from > to) is never
    // taken over, even with every value as it was: its digest would have
    // to follow the wrap.
    cache.compare(nn, diff);
    EXPECT_TRUE(cache.unchanged(300.0, 600.0));
    EXPECT_FALSE(cache.unchanged(350.0, 50.0));
    cache.keep();
    cache.compare(nn, diff);
    EXPECT_FALSE(cache.unchanged(350.0, 50.0));
    EXPECT_TRUE(cache.unchanged(300.0, 600.0));
    cache.clear();
    EXPECT_FALSE(cache.unchanged(0.0, 300.0));
}
