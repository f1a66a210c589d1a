// The FIR kernels against each other: the AVX2 loop, the plain loop a
// processor without AVX2 runs, and the outputs summed alone must give the
// same doubles, bit for bit, for any tap count and block length.
#include "processing/firKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The kernel in use for a scope, the previous one back after it.
class KernelInUse {
public:
    explicit KernelInUse(fir::Kernel kernel) : previous(fir::kernelInUse()) { EXPECT_TRUE(fir::useKernel(kernel)); }
    ~KernelInUse() { fir::useKernel(previous); }
    KernelInUse(const KernelInUse&) = delete;
    KernelInUse& operator=(const KernelInUse&) = delete;

private:
    fir::Kernel previous;
};

std::vector<double> randomValues(std::size_t n, double scale, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-scale, scale);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(gen);
    return v;
}

// One chunk of outputs of `count` taps under the kernel.
std::vector<double> chunk(fir::Kernel kernel, const std::vector<double>& c, const std::vector<double>& xs)
{
    KernelInUse in(kernel);
    std::vector<double> acc(fir::chunkSize);
    fir::applyTaps(c.data(), static_cast<int>(c.size()), xs.data(), acc.data());
    return acc;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Past the longest filter the program builds, and both sides of the span
// the kernel keeps on the stack.
std::vector<int> tapCounts()
{
    std::vector<int> counts;
    for (int count = 1; count <= 400; ++count)
        counts.push_back(count);
    for (int count : {fir::stackTaps - 1, fir::stackTaps, fir::stackTaps + 1, 1500})
        counts.push_back(count);
    return counts;
}

} // namespace

TEST(FirKernel, PlainRunsEverywhereAndTheSwitchRefusesWhatTheProcessorLacks)
{
    EXPECT_TRUE(fir::kernelRuns(fir::Kernel::Plain));
    const fir::Kernel before = fir::kernelInUse();
    EXPECT_EQ(before, fir::kernelRuns(fir::Kernel::Avx2) ? fir::Kernel::Avx2 : fir::Kernel::Plain);
    {
        KernelInUse plain(fir::Kernel::Plain);
        EXPECT_EQ(fir::kernelInUse(), fir::Kernel::Plain);
        EXPECT_EQ(fir::useKernel(fir::Kernel::Avx2), fir::kernelRuns(fir::Kernel::Avx2));
    }
    EXPECT_EQ(fir::kernelInUse(), before);
}

TEST(FirKernel, PlainAndAvx2GiveTheSameBitsForEveryTapCount)
{
    if (!fir::kernelRuns(fir::Kernel::Avx2))
        GTEST_SKIP() << "no AVX2 on this processor";
    for (int count : tapCounts()) {
        const auto c = randomValues(static_cast<std::size_t>(count), 1.0, static_cast<unsigned>(count));
        const auto xs = randomValues(static_cast<std::size_t>(fir::chunkSize + count - 1), 128.0, 7u + count);
        ASSERT_TRUE(sameBits(chunk(fir::Kernel::Plain, c, xs), chunk(fir::Kernel::Avx2, c, xs))) << count << " taps";
    }
}

TEST(FirKernel, OutputsSummedAloneEqualTheKernelsForEveryTapCount)
{
    for (int count : tapCounts()) {
        const auto c = randomValues(static_cast<std::size_t>(count), 1.0, 3u * count);
        // pointValues reads back to three inputs before its first output.
        const auto padded = randomValues(static_cast<std::size_t>(fir::chunkSize + count + 2), 128.0, 11u + count);
        const std::vector<double> xs(padded.begin() + 3, padded.end());
        std::vector<double> alone(fir::chunkSize);
        for (int k = 0; k < fir::chunkSize; k += fir::sideBySide)
            fir::pointValues(c.data(), count, xs.data() + k, alone.data() + k);
        for (fir::Kernel kernel : {fir::Kernel::Plain, fir::Kernel::Avx2}) {
            if (fir::kernelRuns(kernel)) {
                ASSERT_TRUE(sameBits(alone, chunk(kernel, c, xs)))
                    << count << " taps, " << (kernel == fir::Kernel::Plain ? "plain" : "AVX2");
            }
        }
    }
}

// A block of any length: whole chunks, then the remainder of the last one.
TEST(FirKernel, EveryRemainderOfABlockGivesTheSameBitsUnderBothKernels)
{
    if (!fir::kernelRuns(fir::Kernel::Avx2))
        GTEST_SKIP() << "no AVX2 on this processor";
    for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 382}) {
        const auto c = randomValues(static_cast<std::size_t>(count), 1.0, 5u * count);
        const auto xs = randomValues(static_cast<std::size_t>(fir::spanLength(count, 2 * fir::chunkSize)), 128.0,
                                     13u + count);
        for (int n = fir::chunkSize; n < 2 * fir::chunkSize; ++n) {
            std::vector<double> plain(static_cast<std::size_t>(n)), avx2(plain.size());
            {
                KernelInUse in(fir::Kernel::Plain);
                fir::convolveGathered(c.data(), count, xs.data(), n, plain.data());
            }
            {
                KernelInUse in(fir::Kernel::Avx2);
                fir::convolveGathered(c.data(), count, xs.data(), n, avx2.data());
            }
            ASSERT_TRUE(sameBits(plain, avx2)) << count << " taps, " << n << " outputs";
        }
    }
}
