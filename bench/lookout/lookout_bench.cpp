// Lookout's resident memory once it is idle on a filled store, beside a bare Qt program that holds the
// same tray icons (goal: at most 1.25 times).

#include "bench/support/filled_settings.h"
#include "bench/support/program_runs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace vexa {
namespace {

// Once the program is up, its memory is read every 100 ms until it has not moved for a second: what it
// holds then is what it holds while idle.
double idleResidentKiB(qint64 pid) {
    constexpr int STEADY_READS = 10;
    constexpr int MOST_READS = 300;
    double last = bench::residentKiB(pid);
    int steady = 0;
    for (int read = 0; read < MOST_READS && steady < STEADY_READS; ++read) {
        QThread::msleep(100);
        const double now = bench::residentKiB(pid);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    return last;
}

// Starts the program, waits for the line it writes once it is up, reads its idle memory and ends it;
// 0 when it never came up.
double idleMemoryOf(const char* program, const QByteArray& readyLine) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromUtf8(program), {});
    QByteArray output;
    double resident = 0;
    while (process.waitForReadyRead(30000)) {
        output += process.readAll();
        if (output.contains(readyLine)) {
            resident = idleResidentKiB(process.processId());
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return resident;
}

void BM_IdleResidentMemory(benchmark::State& state) {
    double lookout = 0;
    double bare = 0;
    for (auto _ : state) {
        lookout = idleMemoryOf(LOOKOUT_PATH, "session notifications registered");
        bare = idleMemoryOf(BARE_PATH, "ready");
        if (lookout == 0 || bare == 0) {
            state.SkipWithError("a program did not come up");
            return;
        }
    }
    state.counters["lookout_rss_KiB"] = lookout;
    state.counters["bare_rss_KiB"] = bare;
    state.counters["ratio"] = lookout / bare;
    state.counters["goal_ratio"] = 1.25;
}
BENCHMARK(BM_IdleResidentMemory)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
} // namespace vexa

int main(int argc, char** argv) {
    // A session of the benchmark's own: a runtime folder for the single-instance lock and a filled store
    // that is not the user's.
    const QTemporaryDir session;
    vexa::bench::useOwnSession(session);
    QCoreApplication application(argc, argv);
    vexa::bench::saveFilledSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
