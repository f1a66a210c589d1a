#pragma once
// Gain stage: x * gain, clamped to -128..127 for 8-bit output, otherwise
// truncated toward zero. Reads only the current block.
#include "processing/filter.h"
#include "processing/firKernel.h"

template <class T, class U>
class TAmplifyFilter final : public TFilter<T, U> {
public:
    explicit TAmplifyFilter(double gain) : gain(gain) {}

    // Computes like filterWindow, so the output is never left unset.
    void filterBlock(const T* current, U* out, const T*, const T*, int length) const override
    {
        run(current, length, out);
    }

    void filterWindow(const TFilterWindow<T>& window, U* out) const override
    {
        run(window.current, window.length, out);
    }

    double getGain() const { return gain; }

private:
    void run(const T* current, int n, U* out) const
    {
        if (!current) {
            const U zero = fir::toOutput<U>(0.0);
            for (int i = 0; i < n; ++i)
                out[i] = zero;
            return;
        }
        for (int i = 0; i < n; ++i)
            out[i] = fir::toOutput<U>(static_cast<double>(current[i]) * gain);
    }

    const double gain;
};
