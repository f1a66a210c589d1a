#include "analysis/hrvAnalysis.h"

#include "model/beat.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

constexpr int SEGMENT = 512;          // NN intervals per transform
constexpr int SPECTRUM = SEGMENT / 2; // points of one spectrum

} // namespace

THRVAnalysis::THRVAnalysis(double awakeStart, double awakeEnd, double asleepStart, double asleepEnd)
    : awakeStart(awakeStart), awakeEnd(awakeEnd), asleepStart(asleepStart), asleepEnd(asleepEnd)
{
    nnTrend = createResult<TTrend>(NN_TREND, figure::spliced);
    nnDiffTrend = createResult<TTrend>(NN_DIFF_TREND, figure::spliced);
    avgNN5Trend = createResult<TAvgGroupTrend>(AVGNN5_TREND, figure::spliced);
    sdNN5Trend = createResult<TStDevGroupTrend>(SDNN5_TREND, figure::spliced);
    avgNN = createResult<TValue>(AVGNN, figure::finished, "Intervalo NN promedio");
    sdNN = createResult<TValue>(SDNN, figure::finished, "SDNN");
    sdannIdx = createResult<TValue>(SDANN_IDX, figure::finished, "Indice SDANN");
    sdnnIdx = createResult<TValue>(SDNN_IDX, figure::finished, "Indice SDNN");
    rmssd = createResult<TValue>(RMSSD, figure::finished, "RMSSD");
    pnn50 = createResult<TValue>(PNN50, figure::finished, "PNN50");
    nnCountPerHour =
        createResult<TCountGroupTrend>(NN_COUNT_PER_HOUR, figure::spliced, "Cantidad de intervalos NN por hora");
    avgNNPerHour = createResult<TTrend>(AVGNN_PER_HOUR, figure::finished, "Intervalo NN promedio por hora");
    sdNNPerHour = createResult<TTrend>(SDNN_PER_HOUR, figure::finished, "SDNN por hora");
    rmssdPerHour = createResult<TTrend>(RMSSD_PER_HOUR, figure::finished, "RMSSD por hora");
    pnn50PerHour = createResult<TTrend>(PNN50_PER_HOUR, figure::finished, "PNN50 por hora");
    hrvIndex = createResult<TValue>(HRV_INDEX, figure::finished, "Indice HRV");
    tinnIndex = createResult<TValue>(TINN_INDEX, figure::finished, "Indice TINN");
    avgNNAwake = createResult<TValue>(AVGNN_AWAKE, figure::finished);
    sdNNAwake = createResult<TValue>(SDNN_AWAKE, figure::finished);
    rmssdAwake = createResult<TValue>(RMSSD_AWAKE, figure::finished);
    pnn50Awake = createResult<TValue>(PNN50_AWAKE, figure::finished);
    avgNNAsleep = createResult<TValue>(AVGNN_ASLEEP, figure::finished);
    sdNNAsleep = createResult<TValue>(SDNN_ASLEEP, figure::finished);
    rmssdAsleep = createResult<TValue>(RMSSD_ASLEEP, figure::finished);
    pnn50Asleep = createResult<TValue>(PNN50_ASLEEP, figure::finished);

    createSpectrumResults<SpectrumValueResults, TValue>(wholeSpectrum, "");
    createSpectrumResults<SpectrumValueResults, TValue>(awakeSpectrum, AWAKE_SUFFIX);
    createSpectrumResults<SpectrumValueResults, TValue>(asleepSpectrum, ASLEEP_SUFFIX);
    createSpectrumResults<SpectrumTrendResults, TTrend>(hourlySpectrum, PER_HOUR_SUFFIX);
    // Zero spectra until a pass computes them, so a reader that comes first
    // finds whole spectra rather than empty arrays.
    for (SpectrumValueResults* s : {&wholeSpectrum, &awakeSpectrum, &asleepSpectrum})
        s->psd->values.assign(SPECTRUM, 0.0);
    hourlySpectrum.psd->values.assign(SPECTRUM, 0.0);
    totalPower5MinTrend = createResult<TTrend>(TOTAL_POWER_5MIN_TREND, figure::finished);
    vlfPower5MinTrend = createResult<TTrend>(VLF_POWER_5MIN_TREND, figure::finished);
    lfPower5MinTrend = createResult<TTrend>(LF_POWER_5MIN_TREND, figure::finished);
    hfPower5MinTrend = createResult<TTrend>(HF_POWER_5MIN_TREND, figure::finished);
}

THRVAnalysis::~THRVAnalysis() = default;

template <class Bundle, class T>
void THRVAnalysis::createSpectrumResults(Bundle& bundle, const std::string& suffix)
{
    bundle.total = createResult<T>(TOTAL_POWER + suffix, figure::finished);
    bundle.ulf = createResult<T>(ULF_POWER + suffix, figure::finished);
    bundle.vlf = createResult<T>(VLF_POWER + suffix, figure::finished);
    bundle.lf = createResult<T>(LF_POWER + suffix, figure::finished);
    bundle.hf = createResult<T>(HF_POWER + suffix, figure::finished);
    bundle.lfNorm = createResult<T>(LF_NORM + suffix, figure::finished);
    bundle.hfNorm = createResult<T>(HF_NORM + suffix, figure::finished);
    bundle.lfHfRatio = createResult<T>(LF_HF_RATIO + suffix, figure::finished);
    // One spectrum, or one for each hour and the one after them.
    constexpr bool hourly = std::is_same_v<Bundle, SpectrumTrendResults>;
    bundle.psd = createResult<TValueArray>(PSD + suffix, figure::finished, [this](TValueArray& psd) {
        const auto spectra = hourly ? static_cast<std::size_t>(std::max(hours, 0) + 1) : std::size_t{1};
        psd.values.assign(spectra * SPECTRUM, 0.0);
    });
}

void THRVAnalysis::start()
{
    const int groupHours = std::max(hours, 0);
    nnTrend->reset();
    nnTrend->reserve(beatsOfPass());
    avgNN5Trend->setup(300.0, groupHours * 12);
    avgNN5Trend->reset();
    sdNN5Trend->setup(300.0, groupHours * 12);
    sdNN5Trend->reset();
    nnDiffTrend->reset();
    nnDiffTrend->reserve(beatsOfPass());
    nnCountPerHour->setup(3600.0, groupHours);
    nnCountPerHour->reset();
    resetFinished();
    lastNN = 0.0;
    lastBeatNormal = false;
}

std::unique_ptr<THolterAnalysis> THRVAnalysis::makeEmpty() const
{
    auto made = std::make_unique<THRVAnalysis>(awakeStart, awakeEnd, asleepStart, asleepEnd);
    made->setHours(hours);
    return made;
}

void THRVAnalysis::setStreamState(const std::vector<double>& s)
{
    lastNN = s.at(0);
    lastBeatNormal = s.at(1) != 0.0;
}

void THRVAnalysis::processBeat(const TBeat& beat)
{
    const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
    if (beatTypeCode(beat) != typeN || !(rr > 0.0)) {
        lastBeatNormal = false;
        lastNN = 0.0;
        return;
    }
    const double t = beat.time;
    bool isNN = false;
    if (lastBeatNormal) {
        nnCountPerHour->add(t, 1.0);
        nnTrend->add(t, rr);
        avgNN5Trend->add(t, rr * 1000);
        sdNN5Trend->add(t, rr * 1000);
        if (lastNN > 0.0)
            nnDiffTrend->add(t, rr - lastNN);
        isNN = true;
    }
    lastNN = isNN ? rr : 0.0;
    lastBeatNormal = true;
}

void THRVAnalysis::computeMeanSD(double& mean, double& sd, double from, double to) const
{
    const hrv::MeanSD r = hrv::meanSD(nnTrend->values, hrv::timeWindow(nnTrend->times, from, to));
    mean = r.mean;
    sd = r.sd;
}

namespace {

int windowCount(const TTrend& series, double from, double to)
{
    if (from == to)
        return 0;
    const hrv::Window w = hrv::timeWindow(series.times, from, to);
    return w.empty() ? 0 : w.count;
}

int segmentsHolding(const TGroupTrend& segments)
{
    int n = 0;
    for (int i = 0; i < segments.count(); ++i)
        n += segments.getValue(i) > 0.0 ? 1 : 0;
    return n;
}

bool strip(std::string& name, const char* suffix)
{
    const std::string s = suffix;
    if (name.size() <= s.size() || name.compare(name.size() - s.size(), s.size(), s) != 0)
        return false;
    name.resize(name.size() - s.size());
    return true;
}

} // namespace

int THRVAnalysis::nnCount(double from, double to) const
{
    return windowCount(*nnTrend, from, to);
}

bool THRVAnalysis::windowHasData(double from, double to, bool differences) const
{
    return windowCount(differences ? *nnDiffTrend : *nnTrend, from, to) >= MIN_WINDOW_NN;
}

bool THRVAnalysis::hourHasData(int hour, bool differences) const
{
    return hour >= 0 && hour < hours && windowHasData(3600.0 * hour, 3600.0 * hour + 3600.0, differences);
}

bool THRVAnalysis::hasData(const std::string& name, int point) const
{
    if (!getResult(name))
        return false;
    if (name == SDANN_IDX)
        return segmentsHolding(*avgNN5Trend) >= MIN_SEGMENTS;
    if (name == SDNN_IDX)
        return segmentsHolding(*sdNN5Trend) >= MIN_SEGMENTS;
    if (name == HRV_INDEX || name == TINN_INDEX)
        return nnTrend->count() >= MIN_GEOMETRIC_NN;
    // A 5-minute segment's band powers are a window's spectral figures.
    static const char* const segmentPowers[] = {TOTAL_POWER_5MIN_TREND, VLF_POWER_5MIN_TREND, LF_POWER_5MIN_TREND,
                                                HF_POWER_5MIN_TREND};
    if (std::find(std::begin(segmentPowers), std::end(segmentPowers), name) != std::end(segmentPowers))
        return point < 0 || windowHasData(300.0 * point, 300.0 * (point + 1), false);
    // The windowed figures: whole recording, awake, asleep or an hour.
    std::string stem = name;
    const bool perHour = strip(stem, PER_HOUR_SUFFIX);
    double from = 0.0;
    double to = std::max(hours, 0) * 3600.0;
    if (strip(stem, AWAKE_SUFFIX)) {
        from = awakeStart;
        to = awakeEnd;
    } else if (strip(stem, ASLEEP_SUFFIX)) {
        from = asleepStart;
        to = asleepEnd;
    }
    const bool differences = stem == RMSSD || stem == PNN50;
    static const char* const windowed[] = {AVGNN,   SDNN,    RMSSD,   PNN50,   TOTAL_POWER, ULF_POWER,
                                           VLF_POWER, LF_POWER, HF_POWER, LF_NORM, HF_NORM, LF_HF_RATIO, PSD};
    if (std::find(std::begin(windowed), std::end(windowed), stem) == std::end(windowed))
        return true; // the series, their 5-minute means and deviations, and the counts
    return perHour ? hourHasData(point, differences) : windowHasData(from, to, differences);
}

void THRVAnalysis::computeRMSSD(double& rmssdOut, double& pnn50Out, double from, double to) const
{
    const hrv::SuccessiveDiffs r =
        hrv::successiveDiffs(nnDiffTrend->values, hrv::timeWindow(nnDiffTrend->times, from, to));
    rmssdOut = r.rmssd;
    pnn50Out = r.pnn50;
}

int THRVAnalysis::findFirstAfter(const TTrend& trend, double t)
{
    return hrv::findFirstAfter(trend.times, t);
}

int THRVAnalysis::findLastBefore(const TTrend& trend, double t)
{
    return hrv::findLastBefore(trend.times, t);
}

void THRVAnalysis::computePSD(double* spectrum, int n, double from, double to) const
{
    hrv::computePSD(nnTrend->values, hrv::timeWindow(nnTrend->times, from, to), spectrum, n);
}

void THRVAnalysis::computeBandPowers(const double* spectrum, int n, double& ulf, double& vlf, double& lf,
                                     double& hf, double& total)
{
    const hrv::BandPowers p = hrv::computeBandPowers(spectrum, n);
    ulf = p.ulf;
    vlf = p.vlf;
    lf = p.lf;
    hf = p.hf;
    total = p.total;
}

void THRVAnalysis::computeSpectrum(SpectrumValueResults& spectrum, double from, double to)
{
    computePSD(spectrum.psd->values.data(), SEGMENT, from, to);
    const hrv::SpectrumValues v = hrv::spectrumValues(hrv::computeBandPowers(spectrum.psd->values.data(), SEGMENT));
    spectrum.total->value = v.total;
    spectrum.ulf->value = v.ulf;
    spectrum.vlf->value = v.vlf;
    spectrum.lf->value = v.lf;
    spectrum.hf->value = v.hf;
    spectrum.lfNorm->value = v.lfNorm;
    spectrum.hfNorm->value = v.hfNorm;
    spectrum.lfHfRatio->value = v.lfHfRatio;
}

void THRVAnalysis::computeWindow(double from, double to, TValue& avgnn, TValue& sdnn, TValue& rmssdOut,
                                 TValue& pnn50Out, SpectrumValueResults& spectrum)
{
    if (from == to)
        return;
    computeMeanSD(avgnn.value, sdnn.value, from, to);
    computeRMSSD(rmssdOut.value, pnn50Out.value, from, to);
    computeSpectrum(spectrum, from, to);
}

void THRVAnalysis::finish()
{
    const SpectrumTrendResults& h = hourlySpectrum;
    if (nnTrend->count() < 2) {
        windowCache.clear();
        for (int i = 0; i < hours; ++i) {
            for (TTrend* t : {avgNNPerHour.get(), sdNNPerHour.get(), rmssdPerHour.get(), pnn50PerHour.get(),
                              h.total.get(), h.ulf.get(), h.vlf.get(), h.lf.get(), h.hf.get(), h.lfNorm.get(),
                              h.hfNorm.get(), h.lfHfRatio.get()})
                t->add(3600.0 * i, 0.0);
        }
        return;
    }

    // With hours 0 the whole recording is the empty window (0, 0).
    const double end = std::max(hours, 0) * 3600.0;
    computeMeanSD(avgNN->value, sdNN->value, 0.0, end);
    computeRMSSD(rmssd->value, pnn50->value, 0.0, end);
    computeWindow(awakeStart, awakeEnd, *avgNNAwake, *sdNNAwake, *rmssdAwake, *pnn50Awake, awakeSpectrum);
    computeWindow(asleepStart, asleepEnd, *avgNNAsleep, *sdNNAsleep, *rmssdAsleep, *pnn50Asleep, asleepSpectrum);

    // Windows of another grid than the kept one are all new.
    windowCache.compare(*nnTrend, *nnDiffTrend);
    const auto hourCount = static_cast<std::size_t>(std::max(hours, 0));
    if (hourFigures.size() != hourCount || segmentFigures.size() != hourCount * 12) {
        windowCache.clear();
        hourFigures.assign(hourCount, HourFigures{});
        segmentFigures.assign(hourCount * 12, hrv::SpectrumValues{});
    }
    for (int i = 0; i < hours; ++i) {
        const double from = 3600.0 * i;
        HourFigures& f = hourFigures[static_cast<std::size_t>(i)];
        if (!windowCache.unchanged(from, from + 3600.0))
            computeHour(f, from, from + 3600.0);
        avgNNPerHour->add(from, f.mean);
        sdNNPerHour->add(from, f.sd);
        rmssdPerHour->add(from, f.rmssd);
        pnn50PerHour->add(from, f.pnn50);
    }

    std::vector<double> means;
    std::vector<double> deviations;
    for (int i = 0; i < avgNN5Trend->count(); ++i) {
        means.push_back(avgNN5Trend->getValue(i));
        deviations.push_back(sdNN5Trend->getValue(i));
    }
    sdannIdx->value = hrv::sdannIndex(means);
    sdnnIdx->value = hrv::sdnnIndex(deviations);

    const hrv::Histogram bins = hrv::nnHistogram(nnTrend->values);
    hrvIndex->value = hrv::triangularIndex(nnTrend->count(), bins);
    tinnIndex->value = hrv::tinn(bins);

    finishSpectra();
    windowCache.keep();
}

void THRVAnalysis::computeHour(HourFigures& f, double from, double to) const
{
    computeMeanSD(f.mean, f.sd, from, to);
    computeRMSSD(f.rmssd, f.pnn50, from, to);
    computePSD(f.psd.data(), SEGMENT, from, to);
    f.spectrum = hrv::spectrumValues(hrv::computeBandPowers(f.psd.data(), SEGMENT));
}

void THRVAnalysis::finishSpectra()
{
    computeSpectrum(wholeSpectrum, 0.0, std::max(hours, 0) * 3600.0);

    std::array<double, SPECTRUM> spectrum{};
    SpectrumTrendResults& h = hourlySpectrum;
    for (int i = 0; i < hours; ++i) {
        const double from = 3600.0 * i;
        const HourFigures& f = hourFigures[static_cast<std::size_t>(i)];
        std::copy(f.psd.begin(), f.psd.end(), h.psd->values.begin() + static_cast<std::ptrdiff_t>(i) * SPECTRUM);
        const hrv::SpectrumValues& v = f.spectrum;
        h.ulf->add(from, v.ulf);
        h.vlf->add(from, v.vlf);
        h.lf->add(from, v.lf);
        h.hf->add(from, v.hf);
        h.total->add(from, v.total);
        h.lfNorm->add(from, v.lfNorm);
        h.hfNorm->add(from, v.hfNorm);
        h.lfHfRatio->add(from, v.lfHfRatio);
    }

    for (int i = 0; i < hours * 12; ++i) {
        const double from = 300.0 * i;
        hrv::SpectrumValues& v = segmentFigures[static_cast<std::size_t>(i)];
        if (!windowCache.unchanged(from, from + 300.0)) {
            computePSD(spectrum.data(), SEGMENT, from, from + 300.0);
            v = hrv::spectrumValues(hrv::computeBandPowers(spectrum.data(), SEGMENT));
        }
        vlfPower5MinTrend->add(from, v.vlf);
        lfPower5MinTrend->add(from, v.lf);
        hfPower5MinTrend->add(from, v.hf);
        totalPower5MinTrend->add(from, v.total);
    }
}
