/*
 * Builds, over one 250 Hz input, four double detail signals and an 8-bit combined signal, each a
 * generated signal running its own convolution filter. combinedSamples and scaleBlocks reuse those
 * filters outside the signals' caches: the first sums only the asked-for outputs, eight at a time;
 * the second reads the input once for one block of all four scales.
 */
#include "processing/ecgWaveletTransform.h"

#include "platform/errors.h"
#include "processing/firKernel.h"
#include "processing/waveletFilters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

template <class T>
TECGWaveletTransform<T>::TECGWaveletTransform(TSignal* input) : input(input)
{
    if (!input || input->samplingRate != 250)
        throw holter::ModelError(
            "TECGWaveletTransform : input signal must have 250hz sampling rate");
    const WaveletFilters taps = buildWaveletFilters();
    for (int i = 0; i < 4; ++i) {
        scaleFilters[i] = std::make_unique<TConvolutionFilter<T, double>>(taps.details[i]);
        scales[i] = std::make_unique<TGeneratedSignal<T, double>>(input, scaleFilters[i].get());
    }
    combinedFilter = std::make_unique<TConvolutionFilter<T, signed char>>(taps.combined);
    combined = std::make_unique<TGeneratedSignal<T, signed char>>(input, combinedFilter.get());
}

template <class T>
TECGWaveletTransform<T>::~TECGWaveletTransform()
{
    // Each signal before its filter.
    for (int i = 0; i < 4; ++i) {
        // Generated signals need their filters to outlive them, hence signal then filter.
        scales[i].reset();
        scaleFilters[i].reset();
    }
    combined.reset();
    combinedFilter.reset();
}

template <class T>
TSignal* TECGWaveletTransform<T>::getScale(int index)
{
    if (index < 0 || index >= 4)
        return nullptr;
    return scales[index].get();
}

template <class T>
TSignal* TECGWaveletTransform<T>::getCombinedSignal()
{
    return combined.get();
}

template <class T>
void TECGWaveletTransform<T>::combinedSamples(int channel, int start, int count, double* out)
{
    if (count < 1)
        return;
    const std::vector<double>& c = combinedFilter->getCoefficients();
    const int taps = static_cast<int>(c.size());
    // The input as the filter's blocks hold it: zeros outside the samples;
    // the sums go in whole groups, the last one on zeros past the span.
    const int groups = (count + fir::sideBySide - 1) / fir::sideBySide;
    const int held = count + taps - 1;
    combinedInput.assign(static_cast<size_t>(groups * fir::sideBySide + taps - 1), 0.0);
    combinedSums.resize(static_cast<size_t>(groups * fir::sideBySide));
    double* xs = combinedInput.data();
    // Reading from start + spanStart(taps) makes sum k the output at start + k, centred as in the
    // filter's blocks.
    input->getSamples(channel, start + taps / 2 - taps, held, xs);
    for (int g = 0; g < groups; ++g)
        fir::pointValues(c.data(), taps, xs + g * fir::sideBySide, combinedSums.data() + g * fir::sideBySide);
    const int samples = combined->getSampleCount();
    for (int i = 0; i < count; ++i) {
        const int p = start + i;
        // Outside the signal's length 0; elsewhere the combined signal's own 8-bit clamp, so
        // values match its samples.
        out[i] = p < 0 || p >= samples
                     ? 0.0
                     : static_cast<double>(fir::clampToSample(combinedSums[static_cast<size_t>(i)]));
    }
}

template <class T>
bool TECGWaveletTransform<T>::scaleBlocks(int channel, int block, const std::array<double*, 4>& out)
{
    if (block < 0 || block >= input->blockCount || channel < 0 || channel >= input->channelCount)
        return false;
    const int n = input->blockSize;
    // One span of input, from where the scale reaching furthest back starts
    // to where the one reaching furthest ahead ends, serves all four.
    int first = 0;
    int end = 0;
    for (const auto& f : scaleFilters) {
        const int count = f->getCount();
        first = std::min(first, fir::spanStart(count));
        end = std::max(end, fir::spanStart(count) + fir::spanLength(count, n));
    }
    gathered.resize(static_cast<std::size_t>(end - first));
    {
        TFilterWindow<T> window;
        // The braces give the three borrowed blocks back before any convolution runs.
        window.borrow(input, channel, block);
        fir::gatherSpan(gathered.data(), first, end - first, window.previous, window.current, window.next, n);
    }
    // Zeros past the last sample, as the scales' own blocks hold them.
    const std::int64_t valid = std::int64_t{input->getSampleCount()} - std::int64_t{block} * n;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<double>& c = scaleFilters[k]->getCoefficients();
        const int count = static_cast<int>(c.size());
        // Each filter starts spanStart(count) - first doubles in, e.g. 15 when first is -20 and
        // its own start is -5.
        fir::convolveGathered(c.data(), count, gathered.data() + (fir::spanStart(count) - first), n, out[k]);
        if (valid < n)
            std::fill(out[k] + std::max<std::int64_t>(valid, 0), out[k] + n, 0.0);
    }
    return true;
}

// Builds the signed char version here, matching the header's extern declaration.
template class TECGWaveletTransform<signed char>;
