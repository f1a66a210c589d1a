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
// converted to double once, then the taps are applied to a few vectors of
// adjacent outputs at a time, held in registers over all taps: each output
// still adds its terms in exactly the order above.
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
void applyTaps(const double* c, int count, const double* xs, double* acc);

// The loops applyTaps may run: the same sums, bit for bit. The AVX2 one is
// taken where the processor has it; the other stays in use elsewhere, so
// the tests run each in turn.
enum class Kernel { Plain, Avx2 };
// Whether this processor runs it.
bool kernelRuns(Kernel kernel);
// The loop applyTaps runs, in every thread.
Kernel kernelInUse();
// Makes applyTaps run it from now on; false, and nothing changed, when the
// processor does not run it.
bool useKernel(Kernel kernel);

// Outputs summed alone, side by side.
inline constexpr int sideBySide = 8;
// The outputs out[k] = sum_j c[j] * xs[k + count - 1 - j], k in
// 0..sideBySide-1, each adding the same terms in the same order as applyTaps,
// so that each is bit for bit what a whole block gives there.
void pointValues(const double* c, int count, const double* xs, double* out);

// Chunks of a block of n outputs, the last one possibly partial.
inline int chunksFor(int n)
{
    return (n + chunkSize - 1) / chunkSize;
}

// Where the input of a filter of `count` taps starts, relative to its first
// output, and how many inputs the chunks of a block of n outputs read.
inline int spanStart(int count)
{
    return count / 2 - count;
}
inline int spanLength(int count, int n)
{
    return chunksFor(n) * chunkSize + count - 1;
}

// The block kernel over an input already gathered: xs[k] holds
// x[spanStart(count) + k] for k in 0..spanLength(count, n) - 1. The n
// doubles go straight to out, so that filters sharing one block gather its
// input once.
inline void convolveGathered(const double* c, int count, const double* xs, int n, double* out)
{
    const int whole = n / chunkSize * chunkSize;
    for (int i0 = 0; i0 < whole; i0 += chunkSize)
        applyTaps(c, count, xs + i0, out + i0);
    if (whole < n) {
        alignas(64) double acc[chunkSize];
        applyTaps(c, count, xs + whole, acc);
        std::copy(acc, acc + (n - whole), out + whole);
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
