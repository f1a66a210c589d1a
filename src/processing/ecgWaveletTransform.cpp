#include "processing/ecgWaveletTransform.h"

#include "platform/errors.h"
#include "processing/waveletFilters.h"

template <class T>
TECGWaveletTransform<T>::TECGWaveletTransform(TSignal* input)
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

template class TECGWaveletTransform<signed char>;
