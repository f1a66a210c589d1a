#pragma once
// The block-wise FIR and gain kernels behind the sample filters.
//
// Output i of a block of n samples is
//     y[i] = sum over j = 0..count-1 of c[j] * x[i + count/2 - 1 - j],
// summed in double in increasing j, where x reads the current block for
// 0 <= k < n, the previous block for -n <= k < 0, the next block for
// n <= k < 2n, and 0 for a missing block or anything further out.
//
// The outputs are computed in fixed-size chunks: the chunk's input span is
// converted to double once, then every tap is applied across the whole chunk,
// so the inner loop runs over contiguous arrays and vectorises while each
// output still adds its terms in exactly the order above.
#include <algorithm>
#include <type_traits>
#include <vector>

namespace fir {

inline constexpr int chunkSize = 256;
// Taps up to which the chunk's input span lives on the stack.
inline constexpr int stackTaps = 1024;

// Copies x[first .. first + span - 1] (positions relative to the current
// block) into dst as doubles, zeros where no block covers the position.
template <class T>
void gatherSpan(double* dst, int first, int span, const T* previous, const T* current,
                const T* next, int n)
{
    const T* blocks[3] = {previous, current, next};
    int k = first;
    const int end = first + span;
    // Before the previous block.
    while (k < end && k < -n) {
        *dst++ = 0.0;
        ++k;
    }
    for (int b = 0; b < 3 && k < end; ++b) {
        const int blockStart = (b - 1) * n;
        const int stop = std::min(end, blockStart + n);
        if (k >= stop)
            continue;
        const T* src = blocks[b];
        if (src) {
            const T* p = src + (k - blockStart);
            for (int m = 0, cnt = stop - k; m < cnt; ++m)
                dst[m] = static_cast<double>(p[m]);
        } else {
            std::fill(dst, dst + (stop - k), 0.0);
        }
        dst += stop - k;
        k = stop;
    }
    // After the next block.
    if (k < end)
        std::fill(dst, dst + (end - k), 0.0);
}

// Applies the taps to one chunk: acc[i] = sum_j c[j] * xs[i + count - 1 - j]
// for i in 0..chunkSize-1, terms added in increasing j.
inline void applyTaps(const double* c, int count, const double* xs, double* acc)
{
    for (int i = 0; i < chunkSize; ++i)
        acc[i] = 0.0;
    int j = 0;
    // Four taps per pass keep acc in registers longer; the additions stay in
    // increasing j for every output.
    for (; j + 4 <= count; j += 4) {
        const double c0 = c[j], c1 = c[j + 1], c2 = c[j + 2], c3 = c[j + 3];
        const double* x0 = xs + (count - 1 - j);
        const double* x1 = x0 - 1;
        const double* x2 = x0 - 2;
        const double* x3 = x0 - 3;
        for (int i = 0; i < chunkSize; ++i)
            acc[i] = (((acc[i] + c0 * x0[i]) + c1 * x1[i]) + c2 * x2[i]) + c3 * x3[i];
    }
    for (; j < count; ++j) {
        const double cj = c[j];
        const double* x0 = xs + (count - 1 - j);
        for (int i = 0; i < chunkSize; ++i)
            acc[i] += cj * x0[i];
    }
}

// Runs the convolution over a block of n outputs and hands each computed
// chunk to sink(firstIndex, values, length).
template <class T, class Sink>
void convolveBlock(const double* c, int count, const T* previous, const T* current,
                   const T* next, int n, Sink&& sink)
{
    if (n <= 0)
        return;
    const int h = count / 2;
    const int span = chunkSize + count - 1;
    double stackSpan[chunkSize + stackTaps - 1];
    std::vector<double> heapSpan;
    double* xs = stackSpan;
    if (count > stackTaps) {
        heapSpan.resize(span);
        xs = heapSpan.data();
    }
    alignas(64) double acc[chunkSize];
    for (int i0 = 0; i0 < n; i0 += chunkSize) {
        // The last chunk of a block whose length is not a multiple of the
        // chunk is computed whole; only its first part is handed on.
        gatherSpan(xs, i0 + h - count, span, previous, current, next, n);
        applyTaps(c, count, xs, acc);
        sink(i0, acc, std::min(chunkSize, n - i0));
    }
}

// One output alone, from xs[k] = x[i + count/2 - count + k], k in
// 0..count-1: the same terms added in the same order as the block kernel, so
// the value is bit for bit the one a whole block gives at i.
inline double pointValue(const double* c, int count, const double* xs)
{
    double acc = 0.0;
    for (int j = 0; j < count; ++j)
        acc = acc + c[j] * xs[count - 1 - j];
    return acc;
}

// 8-bit result of a filter sum: clamped, otherwise truncated toward zero.
inline signed char clampToSample(double v)
{
    if (v >= 127.0)
        return 127;
    if (v < -128.0)
        return -128;
    return static_cast<signed char>(static_cast<int>(v));
}

template <class U>
inline U toOutput(double v)
{
    if constexpr (std::is_same_v<U, signed char>)
        return clampToSample(v);
    else
        return static_cast<U>(v);
}

} // namespace fir
