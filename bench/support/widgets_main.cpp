// The main of benchmarks that build widgets: they never need a screen, so Qt runs offscreen unless the
// environment chooses otherwise (an X display, where one is needed, is only where keys are typed).

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
