// Region building from masks, side by side with uniting one rectangle at a time and with Qt's own region
// from a bitmap. Counters: "vs_qt" is this builder's time over Qt's on the same mask.

#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_layouts.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using vexa::layout::main_window::BODY;
using vexa::layout::main_window::PREFERENCES_TAB;
using vexa::layout::main_window::SIZE;

// The main window's outline: a rounded body with the preferences tab on top.
QImage mainMask() {
    QImage mask(SIZE, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(BODY), 16, 16);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(PREFERENCES_TAB), 10, 10);
    painter.fillPath(outline.united(tab), Qt::black);
    return mask;
}

// The worst case: every other pixel inside, so every inside pixel is a run of its own.
QImage alternatingMask(QSize size) {
    QImage mask(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x] = (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return mask;
}

// One small region per run, each united into a copy of the whole: the cost this builder avoids.
QRegion rectAtATime(const QImage& mask) {
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            int end = x;
            while (end < mask.width() && (row[end] & 0xFFFFFF) != 0xFFFFFF) {
                ++end;
            }
            if (end > x) {
                region = region.united(QRect(x, y, end - x, 1));
            }
            x = end + 1;
        }
    }
    return region;
}

QRegion qtOwn(const QImage& mask) {
    return QRegion(QBitmap::fromImage(mask, Qt::MonoOnly | Qt::ThresholdDither));
}

double secondsPerCall(const std::function<void()>& call, int repetitions) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        call();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repetitions;
}

void runBuilder(benchmark::State& state, const QImage& mask, QRegion (*build)(const QImage&)) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(build(mask));
    }
    const double qt = secondsPerCall([&mask] { benchmark::DoNotOptimize(qtOwn(mask)); }, 5);
    const double ours = secondsPerCall([&mask, build] { benchmark::DoNotOptimize(build(mask)); }, 5);
    state.counters["vs_qt"] = ours / qt;
    state.counters["rects"] = static_cast<double>(build(mask).rectCount());
}

QRegion batched(const QImage& mask) {
    return *vexa::CreateRegionFromMask(mask);
}

void BM_Batched_MainMask(benchmark::State& state) {
    runBuilder(state, mainMask(), batched);
}
void BM_RectAtATime_MainMask(benchmark::State& state) {
    runBuilder(state, mainMask(), rectAtATime);
}
void BM_QtBitmap_MainMask(benchmark::State& state) {
    runBuilder(state, mainMask(), qtOwn);
}
void BM_Batched_Alternating(benchmark::State& state) {
    runBuilder(state, alternatingMask(SIZE), batched);
}
void BM_QtBitmap_Alternating(benchmark::State& state) {
    runBuilder(state, alternatingMask(SIZE), qtOwn);
}
// Uniting a copy per rectangle grows with the square of the runs: a small alternating mask shows it.
void BM_Batched_AlternatingSmall(benchmark::State& state) {
    runBuilder(state, alternatingMask(QSize(200, 100)), batched);
}
void BM_RectAtATime_AlternatingSmall(benchmark::State& state) {
    runBuilder(state, alternatingMask(QSize(200, 100)), rectAtATime);
}

BENCHMARK(BM_Batched_MainMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectAtATime_MainMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtBitmap_MainMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batched_Alternating)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBitmap_Alternating)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batched_AlternatingSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectAtATime_AlternatingSmall)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
