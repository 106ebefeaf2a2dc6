// Key capture through HookBox.so, each way beside its floor (x11_key_bench.cpp, window_key_bench.cpp).
// Counters: median_us and p99_us; x_floor_median is the median over its floor's median in the same run.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The capturing window never needs a screen; the X display is only where keys are typed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
