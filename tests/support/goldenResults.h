#pragma once
// The golden study's results, set by hand: every hourly figure of the report
// and of the tables view its own number, so a column or a row that reads
// another figure's result prints a number its reference does not hold.
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/channelResult.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/trend.h"
#include "analysis/trigeminyAnalysis.h"
#include "support/reportStudy.h"

#include <stdexcept>
#include <string>
#include <vector>

struct GoldenHourly {
    const char* analysis;
    const char* result;
    int channel; // -1: not a channel bundle
    double value; // every hour of the day
};

inline const std::vector<GoldenHourly>& goldenHourly()
{
    using H = THeartRateAnalysis;
    using A = TAbnormalBeatAnalysis;
    using S = TSTAnalysis;
    using V = THRVAnalysis;
    static const std::vector<GoldenHourly> values = {
        {H::NAME, H::BEAT_COUNT_PER_HOUR, -1, 4500},
        {H::NAME, H::MIN_BPM_PER_HOUR, -1, 52},
        {H::NAME, H::AVG_BPM_PER_HOUR, -1, 75.4},
        {H::NAME, H::MAX_BPM_PER_HOUR, -1, 131},
        {A::PVC, A::TOTAL_COUNT_PER_HOUR, -1, 21},
        {A::PVC, A::PAIR_COUNT_PER_HOUR, -1, 6},
        {A::PVC, A::RUN_COUNT_PER_HOUR, -1, 2},
        {A::PSVC, A::TOTAL_COUNT_PER_HOUR, -1, 17},
        {A::PSVC, A::PAIR_COUNT_PER_HOUR, -1, 5},
        {A::PSVC, A::RUN_COUNT_PER_HOUR, -1, 3},
        {TBigeminyAnalysis::NAME, TBigeminyAnalysis::COUNT_PER_HOUR, -1, 9},
        {TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::COUNT_PER_HOUR, -1, 7},
        {TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_COUNT_PER_HOUR, -1, 4},
        {TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_BEAT_COUNT_PER_HOUR, -1, 38},
        {TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_COUNT_PER_HOUR, -1, 11},
        {S::NAME, S::STLEVEL_PER_HOUR, 0, -0.35},
        {S::NAME, S::STLEVEL_PER_HOUR, 1, 0.45},
        {S::NAME, S::EVENT_COUNT_PER_HOUR, 0, 13},
        {S::NAME, S::EVENT_COUNT_PER_HOUR, 1, 14},
        {S::NAME, S::MAX_ELEVATION_PER_HOUR, 0, 1.2},
        {S::NAME, S::MAX_ELEVATION_PER_HOUR, 1, 1.6},
        {S::NAME, S::MAX_DEPRESSION_PER_HOUR, 0, 2.1},
        {S::NAME, S::MAX_DEPRESSION_PER_HOUR, 1, 2.4},
        {V::NAME, V::NN_COUNT_PER_HOUR, -1, 4321},
        {V::NAME, V::AVGNN_PER_HOUR, -1, 812},
        {V::NAME, V::SDNN_PER_HOUR, -1, 61},
        {V::NAME, V::RMSSD_PER_HOUR, -1, 33},
        {V::NAME, V::PNN50_PER_HOUR, -1, 12.4},
        {V::NAME, V::TOTAL_POWER_PER_HOUR, -1, 2950},
        {V::NAME, V::ULF_POWER_PER_HOUR, -1, 1480},
        {V::NAME, V::VLF_POWER_PER_HOUR, -1, 880},
        {V::NAME, V::LF_POWER_PER_HOUR, -1, 410},
        {V::NAME, V::HF_POWER_PER_HOUR, -1, 180},
        {V::NAME, V::LF_NORM_PER_HOUR, -1, 69},
        {V::NAME, V::HF_NORM_PER_HOUR, -1, 31},
        {V::NAME, V::LF_HF_RATIO_PER_HOUR, -1, 2.28},
    };
    return values;
}

inline void setGoldenResults(const ReportStudy& s)
{
    s.result<TValue>(THeartRateAnalysis::NAME, THeartRateAnalysis::AVG_BPM).value = 74.6;
    s.result<TEvent>(THeartRateAnalysis::NAME, THeartRateAnalysis::MIN_BPM).set(3725.0, 0, 51.2);
    s.result<TValue>(THRVAnalysis::NAME, THRVAnalysis::SDNN).value = 120.4;
    s.result<TValue>(TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::TOTAL_COUNT).value = 12;
    // The NN intervals the HRV figures need to print, in every hour of the
    // day; no difference between them.
    auto& nn = s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_TREND);
    auto& diffs = s.result<TTrend>(THRVAnalysis::NAME, THRVAnalysis::NN_DIFF_TREND);
    for (int i = 1; i <= 24 * 180; ++i) {
        nn.add(i * 20.0, 0.8);
        diffs.add(i * 20.0, 0.0);
    }
    for (const GoldenHourly& h : goldenHourly()) {
        TResult* r = &s.result<TResult>(h.analysis, h.result);
        auto* trend = dynamic_cast<TTrend*>(h.channel < 0 ? r : channelMember(r, h.channel));
        if (!trend)
            throw std::logic_error(std::string("no hourly trend ") + h.analysis + "/" + h.result);
        const std::vector<double> day(24, h.value);
        if (auto* groups = dynamic_cast<TGroupTrend*>(trend))
            ReportStudy::setGroups(*groups, day);
        else
            ReportStudy::setPoints(*trend, day);
    }
}
