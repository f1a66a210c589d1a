#pragma once
// main() of the benchmarks that draw widgets: they need a QApplication,
// offscreen unless the caller chose a platform.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

#define HOLTER_QT_BENCHMARK_MAIN()                                  \
    int main(int argc, char** argv)                                 \
    {                                                               \
        if (!std::getenv("QT_QPA_PLATFORM"))                        \
            setenv("QT_QPA_PLATFORM", "offscreen", 1);              \
        QApplication app(argc, argv);                               \
        benchmark::Initialize(&argc, argv);                         \
        benchmark::RunSpecifiedBenchmarks();                        \
        benchmark::Shutdown();                                      \
        return 0;                                                   \
    }
