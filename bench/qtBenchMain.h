#pragma once
// main() of the benchmarks that draw widgets: they need a QApplication,
// offscreen unless the caller chose a platform.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace holter::bench {

// What holds widgets must go before the QApplication: a benchmark hands its
// tear-down here, and main runs them, last first, after the last benchmark.
inline std::vector<std::function<void()>>& atEnd()
{
    static std::vector<std::function<void()>> tearDowns;
    return tearDowns;
}

} // namespace holter::bench

#define HOLTER_QT_BENCHMARK_MAIN()                                  \
    int main(int argc, char** argv)                                 \
    {                                                               \
        if (!std::getenv("QT_QPA_PLATFORM"))                        \
            setenv("QT_QPA_PLATFORM", "offscreen", 1);              \
        QApplication app(argc, argv);                               \
        benchmark::Initialize(&argc, argv);                         \
        benchmark::RunSpecifiedBenchmarks();                        \
        benchmark::Shutdown();                                      \
        auto& tearDowns = holter::bench::atEnd();                   \
        while (!tearDowns.empty()) {                                \
            tearDowns.back()();                                     \
            tearDowns.pop_back();                                   \
        }                                                           \
        return 0;                                                   \
    }
