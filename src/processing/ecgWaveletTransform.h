#pragma once
// Undecimated dyadic quadratic-spline wavelet transform of a 250 Hz ECG: the
// detail signals of scales 2^1..2^4 (doubles) and the combined band-pass
// signal (8-bit), each a generated signal computed block by block on demand.
// Detail filters are antisymmetric and of even length: every scale sits half
// a sample before its index and reads a rising slope as negative. The input
// is not owned and must outlive the transform.
#include "processing/convolutionFilter.h"
#include "processing/generatedSignal.h"
#include "processing/waveletTransform.h"

#include <array>
#include <memory>
#include <vector>

template <class T>
class TECGWaveletTransform : public TWaveletTransform {
public:
    // Raises holter::ModelError "TECGWaveletTransform : input signal must
    // have 250hz sampling rate" before building anything for any other rate.
    explicit TECGWaveletTransform(TSignal* input);
    ~TECGWaveletTransform() override;

    TSignal* getScale(int index) override;
    TSignal* getCombinedSignal() override;
    // count samples of the combined signal from start, as its getSamples
    // gives them, computed at those samples alone: a few samples per beat
    // cost no whole block of the filter.
    void combinedSamples(int channel, int start, int count, double* out);
    // Block `block` of one channel of every scale, out[k] (blockSize values)
    // as getScale(k) holds it, computed without their caches from one read
    // of the input; false, out untouched, where the scales have no such
    // block.
    bool scaleBlocks(int channel, int block, const std::array<double*, 4>& out);

private:
    TSignal* input;
    // Filters are declared before the signals that use them, so that the
    // signals go first on destruction.
    std::array<std::unique_ptr<TConvolutionFilter<T, double>>, 4> scaleFilters;
    std::unique_ptr<TConvolutionFilter<T, signed char>> combinedFilter;
    std::array<std::unique_ptr<TGeneratedSignal<T, double>>, 4> scales;
    std::unique_ptr<TGeneratedSignal<T, signed char>> combined;
    // combinedSamples' input and sums, kept from call to call.
    std::vector<double> combinedInput;
    std::vector<double> combinedSums;
    // The input of scaleBlocks as doubles, kept between blocks.
    std::vector<double> gathered;
};

extern template class TECGWaveletTransform<signed char>;
