#include "processing/firKernel.h"

#include <algorithm>
#include <atomic>

// Built with -ffp-contract=off (src/CMakeLists.txt): every loop here rounds
// each product before adding it, whatever the target flags, or the kernels
// and the point sums would differ in the last bit.

namespace fir {

namespace {

// The chunk one output after another, four taps per pass over it: acc stays
// in the cache, and the additions stay in increasing j for every output.
void applyTapsPlain(const double* c, int count, const double* xs, double* acc)
{
    for (int i = 0; i < chunkSize; ++i)
        acc[i] = 0.0;
    int j = 0;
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

#if defined(__x86_64__) || defined(__i386__)
using Quad = double __attribute__((vector_size(32)));

// Eight vectors of four adjacent outputs stay in registers over all the
// taps. Element-wise products and sums only, and AVX2 without FMA: every
// lane rounds each product, then adds its output's terms in increasing j,
// exactly as the plain loop does.
[[gnu::target("avx2")]] void applyTapsAvx2(const double* c, int count, const double* xs, double* acc)
{
    constexpr int width = 4;
    constexpr int group = 8;
    static_assert(chunkSize % (group * width) == 0);
    for (int i0 = 0; i0 < chunkSize; i0 += group * width) {
        Quad a[group];
        for (int g = 0; g < group; ++g)
            a[g] = Quad{};
        const double* last = xs + i0 + count - 1;
        for (int j = 0; j < count; ++j) {
            const Quad cj = {c[j], c[j], c[j], c[j]};
            const double* x = last - j;
            for (int g = 0; g < group; ++g) {
                Quad v;
                __builtin_memcpy(&v, x + g * width, sizeof v);
                a[g] += cj * v;
            }
        }
        for (int g = 0; g < group; ++g)
            __builtin_memcpy(acc + i0 + g * width, &a[g], sizeof a[g]);
    }
}

bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#else
bool hasAvx2()
{
    return false;
}
#endif

std::atomic<Kernel>& chosenKernel()
{
    static std::atomic<Kernel> chosen{hasAvx2() ? Kernel::Avx2 : Kernel::Plain};
    return chosen;
}

} // namespace

bool kernelRuns(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Plain: return true;
    case Kernel::Avx2: return hasAvx2();
    }
    return false;
}

Kernel kernelInUse()
{
    return chosenKernel().load(std::memory_order_relaxed);
}

bool useKernel(Kernel kernel)
{
    if (!kernelRuns(kernel))
        return false;
    chosenKernel().store(kernel, std::memory_order_relaxed);
    return true;
}

void applyTaps(const double* c, int count, const double* xs, double* acc)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kernelInUse() == Kernel::Avx2) {
        applyTapsAvx2(c, count, xs, acc);
        return;
    }
#endif
    applyTapsPlain(c, count, xs, acc);
}

void pointValues(const double* c, int count, const double* xs, double* out)
{
    double acc[sideBySide] = {};
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const double c0 = c[j], c1 = c[j + 1], c2 = c[j + 2], c3 = c[j + 3];
        const double* x = xs + (count - 1 - j);
        for (int k = 0; k < sideBySide; ++k)
            acc[k] = (((acc[k] + c0 * x[k]) + c1 * x[k - 1]) + c2 * x[k - 2]) + c3 * x[k - 3];
    }
    for (; j < count; ++j) {
        const double* x = xs + (count - 1 - j);
        for (int k = 0; k < sideBySide; ++k)
            acc[k] = acc[k] + c[j] * x[k];
    }
    std::copy(acc, acc + sideBySide, out);
}

} // namespace fir
