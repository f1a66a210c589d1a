#pragma once
// FIR filter over a block and its neighbours: y[i] = sum_j c[j] x[i + count/2 - 1 - j].
// 8-bit output is clamped to -128..127 and otherwise truncated toward zero.
#include "platform/check.h"
#include "processing/filter.h"
#include "processing/firKernel.h"

#include <vector>

template <class T, class U>
class TConvolutionFilter final : public TFilter<T, U> {
public:
    // Copies the coefficients; count must be at least 1.
    TConvolutionFilter(const double* coefficients, int count)
        : coefficients(coefficients, coefficients + (count > 0 ? count : 0)), count(count)
    {
        HOLTER_CHECK(count >= 1, "convolutionFilter");
    }
    explicit TConvolutionFilter(const std::vector<double>& taps)
        : TConvolutionFilter(taps.data(), static_cast<int>(taps.size()))
    {
    }

    void filterBlock(const T* current, U* out, const T* previous, const T* next,
                     int length) const override
    {
        run(previous, current, next, length, out);
    }

    void filterWindow(const TFilterWindow<T>& window, U* out) const override
    {
        run(window.previous, window.current, window.next, window.length, out);
    }

    const std::vector<double>& getCoefficients() const { return coefficients; }
    int getCount() const { return count; }

private:
    void run(const T* previous, const T* current, const T* next, int n, U* out) const
    {
        fir::convolveBlock(coefficients.data(), count, previous, current, next, n,
                           [out](int first, const double* values, int len) {
                               U* dst = out + first;
                               for (int i = 0; i < len; ++i)
                                   dst[i] = fir::toOutput<U>(values[i]);
                           });
    }

    const std::vector<double> coefficients;
    const int count;
};
