#pragma once
// Heart-rate variability from the NN intervals (RR intervals between two
// consecutive normal beats): time-domain measures over the whole recording,
// each hour and the awake and asleep windows, 5-minute indices, the
// triangular index and TINN, and the averaged spectra with their band powers.
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"

#include <memory>
#include <string>

class THRVAnalysis : public THolterAnalysis {
public:
    // Window bounds in s after the recording start; a window whose start
    // lies after its end wraps over the end of the series.
    THRVAnalysis(double awakeStart, double awakeEnd, double asleepStart, double asleepEnd);
    ~THRVAnalysis() override;

    void start() override;
    void processBeat(const TBeat& beat) override;
    void finish() override;

    // Mean and standard deviation (ms) of the NN intervals in (from, to).
    void computeMeanSD(double& mean, double& sd, double from, double to) const;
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
