#pragma once
// Heart-rate variability from the NN intervals (RR intervals between two
// consecutive normal beats): time-domain measures over the whole recording,
// each hour and the awake and asleep windows, 5-minute indices, the
// triangular index and TINN, and the averaged spectra with their band powers.
#include "analysis/holterAnalysis.h"
#include "analysis/hrvMeasures.h"
#include "analysis/hrvWindowCache.h"
#include "analysis/trend.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class THRVAnalysis : public THolterAnalysis {
public:
    static constexpr const char* NAME = "HRV";
    // Its results, as the views and the report look them up.
    static constexpr const char* NN_TREND = "NN_TREND";
    static constexpr const char* NN_DIFF_TREND = "NN_DIFF_TREND";
    static constexpr const char* AVGNN5_TREND = "AVGNN5_TREND";
    static constexpr const char* SDNN5_TREND = "SDNN5_TREND";
    static constexpr const char* AVGNN = "AVGNN";
    static constexpr const char* SDNN = "SDNN";
    static constexpr const char* SDANN_IDX = "SDANN_IDX";
    static constexpr const char* SDNN_IDX = "SDNN_IDX";
    static constexpr const char* RMSSD = "RMSSD";
    static constexpr const char* PNN50 = "PNN50";
    static constexpr const char* NN_COUNT_PER_HOUR = "NN_COUNT_PER_HOUR";
    static constexpr const char* AVGNN_PER_HOUR = "AVGNN_PER_HOUR";
    static constexpr const char* SDNN_PER_HOUR = "SDNN_PER_HOUR";
    static constexpr const char* RMSSD_PER_HOUR = "RMSSD_PER_HOUR";
    static constexpr const char* PNN50_PER_HOUR = "PNN50_PER_HOUR";
    static constexpr const char* HRV_INDEX = "HRV_INDEX";
    static constexpr const char* TINN_INDEX = "TINN_INDEX";
    static constexpr const char* AVGNN_AWAKE = "AVGNN_AWAKE";
    static constexpr const char* SDNN_AWAKE = "SDNN_AWAKE";
    static constexpr const char* RMSSD_AWAKE = "RMSSD_AWAKE";
    static constexpr const char* PNN50_AWAKE = "PNN50_AWAKE";
    static constexpr const char* AVGNN_ASLEEP = "AVGNN_ASLEEP";
    static constexpr const char* SDNN_ASLEEP = "SDNN_ASLEEP";
    static constexpr const char* RMSSD_ASLEEP = "RMSSD_ASLEEP";
    static constexpr const char* PNN50_ASLEEP = "PNN50_ASLEEP";
    static constexpr const char* TOTAL_POWER_5MIN_TREND = "TOTAL_POWER_5MIN_TREND";
    static constexpr const char* VLF_POWER_5MIN_TREND = "VLF_POWER_5MIN_TREND";
    static constexpr const char* LF_POWER_5MIN_TREND = "LF_POWER_5MIN_TREND";
    static constexpr const char* HF_POWER_5MIN_TREND = "HF_POWER_5MIN_TREND";
    // The spectrum of the whole recording, its band values, and the same for
    // the awake and asleep windows and each hour under these suffixes.
    static constexpr const char* AWAKE_SUFFIX = "_AWAKE";
    static constexpr const char* ASLEEP_SUFFIX = "_ASLEEP";
    static constexpr const char* PER_HOUR_SUFFIX = "_PER_HOUR";
    static constexpr const char* TOTAL_POWER = "TOTAL_POWER";
    static constexpr const char* ULF_POWER = "ULF_POWER";
    static constexpr const char* VLF_POWER = "VLF_POWER";
    static constexpr const char* LF_POWER = "LF_POWER";
    static constexpr const char* HF_POWER = "HF_POWER";
    static constexpr const char* LF_NORM = "LF_NORM";
    static constexpr const char* HF_NORM = "HF_NORM";
    static constexpr const char* LF_HF_RATIO = "LF_HF_RATIO";
    static constexpr const char* PSD = "PSD";
    static constexpr const char* TOTAL_POWER_AWAKE = "TOTAL_POWER_AWAKE";
    static constexpr const char* ULF_POWER_AWAKE = "ULF_POWER_AWAKE";
    static constexpr const char* VLF_POWER_AWAKE = "VLF_POWER_AWAKE";
    static constexpr const char* LF_POWER_AWAKE = "LF_POWER_AWAKE";
    static constexpr const char* HF_POWER_AWAKE = "HF_POWER_AWAKE";
    static constexpr const char* LF_NORM_AWAKE = "LF_NORM_AWAKE";
    static constexpr const char* HF_NORM_AWAKE = "HF_NORM_AWAKE";
    static constexpr const char* LF_HF_RATIO_AWAKE = "LF_HF_RATIO_AWAKE";
    static constexpr const char* PSD_AWAKE = "PSD_AWAKE";
    static constexpr const char* TOTAL_POWER_ASLEEP = "TOTAL_POWER_ASLEEP";
    static constexpr const char* ULF_POWER_ASLEEP = "ULF_POWER_ASLEEP";
    static constexpr const char* VLF_POWER_ASLEEP = "VLF_POWER_ASLEEP";
    static constexpr const char* LF_POWER_ASLEEP = "LF_POWER_ASLEEP";
    static constexpr const char* HF_POWER_ASLEEP = "HF_POWER_ASLEEP";
    static constexpr const char* LF_NORM_ASLEEP = "LF_NORM_ASLEEP";
    static constexpr const char* HF_NORM_ASLEEP = "HF_NORM_ASLEEP";
    static constexpr const char* LF_HF_RATIO_ASLEEP = "LF_HF_RATIO_ASLEEP";
    static constexpr const char* PSD_ASLEEP = "PSD_ASLEEP";
    static constexpr const char* TOTAL_POWER_PER_HOUR = "TOTAL_POWER_PER_HOUR";
    static constexpr const char* ULF_POWER_PER_HOUR = "ULF_POWER_PER_HOUR";
    static constexpr const char* VLF_POWER_PER_HOUR = "VLF_POWER_PER_HOUR";
    static constexpr const char* LF_POWER_PER_HOUR = "LF_POWER_PER_HOUR";
    static constexpr const char* HF_POWER_PER_HOUR = "HF_POWER_PER_HOUR";
    static constexpr const char* LF_NORM_PER_HOUR = "LF_NORM_PER_HOUR";
    static constexpr const char* HF_NORM_PER_HOUR = "HF_NORM_PER_HOUR";
    static constexpr const char* LF_HF_RATIO_PER_HOUR = "LF_HF_RATIO_PER_HOUR";
    static constexpr const char* PSD_PER_HOUR = "PSD_PER_HOUR";

    // The least data a figure needs, after the Task Force of the ESC and
    // NASPE on heart rate variability (Circulation 1996;93:1043-65). A
    // window's time-domain and spectral figures: about 1 min of intervals
    // for the high-frequency band and 2 min for the low-frequency one, taken
    // as the NN intervals of 2 min at 60 bpm (NN differences for RMSSD and
    // pNN50). The triangular index and TINN: "at least 20 min", the NN
    // intervals of 20 min at 60 bpm. SDANN and the SDNN index describe a
    // long-term recording through its 5-min segments: an hour of segments
    // holding NN intervals.
    static constexpr int MIN_WINDOW_NN = 120;
    static constexpr int MIN_GEOMETRIC_NN = 1200;
    static constexpr int MIN_SEGMENTS = 12;

    // Window bounds in s after the recording start; a window whose start
    // lies after its end wraps over the end of the series.
    THRVAnalysis(double awakeStart, double awakeEnd, double asleepStart, double asleepEnd);
    ~THRVAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;
    bool canResume() const override { return true; }
    std::unique_ptr<THolterAnalysis> makeEmpty() const override;
    std::vector<double> streamState() const override { return {lastNN, lastBeatNormal ? 1.0 : 0.0}; }
    void setStreamState(const std::vector<double>& s) override;

    // A figure short of its data above has none, whatever value the pass
    // computed for it (the readers print "-"); a per-hour figure's point is
    // its hour, a 5-minute band power's its segment (a window of its own).
    bool hasData(const std::string& name, int point = -1) const override;

    // Mean and standard deviation (ms) of the NN intervals in (from, to).
    void computeMeanSD(double& mean, double& sd, double from, double to) const;
    // The NN intervals those are computed over: 0 for a window left out
    // (from == to) or one too short to give them.
    int nnCount(double from, double to) const;
    // RMSSD (ms) and pNN50 (%) of the NN differences in (from, to).
    void computeRMSSD(double& rmssd, double& pnn50, double from, double to) const;
    static int findFirstAfter(const TTrend& trend, double t);
    static int findLastBefore(const TTrend& trend, double t);
    // Spectrum (n / 2 points) of the NN intervals in (from, to).
    void computePSD(double* spectrum, int n, double from, double to) const;
    static void computeBandPowers(const double* spectrum, int n, double& ulf, double& vlf, double& lf,
                                  double& hf, double& total);

    double awakeStart;
    double awakeEnd;
    double asleepStart;
    double asleepEnd;

private:
    // The eight band values of one spectrum, as single values or per-hour
    // trends, and the spectrum itself.
    struct SpectrumValueResults {
        std::unique_ptr<TValue> total, ulf, vlf, lf, hf, lfNorm, hfNorm, lfHfRatio;
        std::unique_ptr<TValueArray> psd;
    };
    struct SpectrumTrendResults {
        std::unique_ptr<TTrend> total, ulf, vlf, lf, hf, lfNorm, hfNorm, lfHfRatio;
        std::unique_ptr<TValueArray> psd;
    };
    template <class Bundle, class T>
    void createSpectrumResults(Bundle& bundle, const std::string& suffix);
    // Spectrum of (from, to) and its eight band values.
    void computeSpectrum(SpectrumValueResults& spectrum, double from, double to);
    // Time-domain and spectral values of one window, when its bounds differ.
    void computeWindow(double from, double to, TValue& avgnn, TValue& sdnn, TValue& rmssd, TValue& pnn50,
                       SpectrumValueResults& spectrum);
    void finishSpectra();
    // NN intervals (or differences) enough for a window's figures.
    bool windowHasData(double from, double to, bool differences) const;
    bool hourHasData(int hour, bool differences) const;

    // What an hour's and a five-minute segment's figures are computed from
    // kept for the next pass, which takes them over for a window whose
    // intervals did not change.
    struct HourFigures {
        double mean = 0.0, sd = 0.0, rmssd = 0.0, pnn50 = 0.0;
        std::array<double, 256> psd{};
        hrv::SpectrumValues spectrum;
    };
    void computeHour(HourFigures& figures, double from, double to) const;
    THRVWindowCache windowCache;
    std::vector<HourFigures> hourFigures;
    std::vector<hrv::SpectrumValues> segmentFigures;

    std::unique_ptr<TTrend> nnTrend;
    std::unique_ptr<TTrend> nnDiffTrend;
    std::unique_ptr<TAvgGroupTrend> avgNN5Trend;
    std::unique_ptr<TStDevGroupTrend> sdNN5Trend;
    std::unique_ptr<TValue> avgNN;
    std::unique_ptr<TValue> sdNN;
    std::unique_ptr<TValue> sdannIdx;
    std::unique_ptr<TValue> sdnnIdx;
    std::unique_ptr<TValue> rmssd;
    std::unique_ptr<TValue> pnn50;
    std::unique_ptr<TCountGroupTrend> nnCountPerHour;
    std::unique_ptr<TTrend> avgNNPerHour;
    std::unique_ptr<TTrend> sdNNPerHour;
    std::unique_ptr<TTrend> rmssdPerHour;
    std::unique_ptr<TTrend> pnn50PerHour;
    std::unique_ptr<TValue> hrvIndex;
    std::unique_ptr<TValue> tinnIndex;
    std::unique_ptr<TValue> avgNNAwake;
    std::unique_ptr<TValue> sdNNAwake;
    std::unique_ptr<TValue> rmssdAwake;
    std::unique_ptr<TValue> pnn50Awake;
    std::unique_ptr<TValue> avgNNAsleep;
    std::unique_ptr<TValue> sdNNAsleep;
    std::unique_ptr<TValue> rmssdAsleep;
    std::unique_ptr<TValue> pnn50Asleep;
    SpectrumValueResults wholeSpectrum;
    SpectrumValueResults awakeSpectrum;
    SpectrumValueResults asleepSpectrum;
    SpectrumTrendResults hourlySpectrum;
    std::unique_ptr<TTrend> totalPower5MinTrend;
    std::unique_ptr<TTrend> vlfPower5MinTrend;
    std::unique_ptr<TTrend> lfPower5MinTrend;
    std::unique_ptr<TTrend> hfPower5MinTrend;

    double lastNN = 0.0;
    bool lastBeatNormal = false;
};
